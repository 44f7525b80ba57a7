/*
 * Owns the single network object and fans its events out to registered listeners. Calls go
 * straight down to the network, while events come back up during `Update` through the callback
 * member, which loops over the listener array. Destruction requested by a listener is put off
 * until the outermost `Update` unwinds, because the network and the loop are still on the stack.
 */
#include "shell/network/network_manager.h"

#include <utility>

namespace quellix {

template <class Call>
void GsNetCallback::forEachListener(const Call& call) {
    // A listener registered during the event hears the next one.
    const size_t count = m_manager->m_callbackCount;
    // The flag is read again before each call: if the second of three listeners destroys the
    // manager, the third is not called.
    for (size_t i = 0; i < count && !m_manager->m_dying; ++i) call(m_manager->m_callbacks[i]);
}

void GsNetCallback::OnAccept(uint16_t listenPort, uint32_t connectionId, uint32_t peerAddress, uint16_t peerPort) {
    forEachListener([&](IEngineNetCallback* each) { each->OnAccept(listenPort, connectionId, peerAddress, peerPort); });
}

void GsNetCallback::OnRecv(uint32_t connectionId, const char* body, uint32_t length) {
    // A body is at most the configured largest, which fits an int.
    forEachListener([&](IEngineNetCallback* each) { each->OnRecv(connectionId, body, static_cast<int>(length)); });
}

void GsNetCallback::OnDisconnect(uint32_t connectionId) {
    forEachListener([&](IEngineNetCallback* each) { each->OnDisconnect(connectionId); });
}

void GsNetCallback::OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char* host,
                              const char* port) {
    forEachListener([&](IEngineNetCallback* each) { each->OnConnect(connected, connectId, connectionId, host, port); });
}

myNetworkManager::myNetworkManager() : m_network(std::make_unique<myNetwork>(m_config)) {
    m_network->SetCallback(&m_callback);
}

myNetworkManager* myNetworkManager::GetSingleton() {
    if (!s_instance) s_instance = new myNetworkManager;
    return s_instance;
}

void myNetworkManager::DestroySingleton() {
    // Cleared first, so a `GetSingleton` during a postponed destruction builds a new manager
    // instead of returning the dying one.
    myNetworkManager* manager = std::exchange(s_instance, nullptr);
    if (!manager) return;
    if (manager->m_updateDepth == 0) {
        delete manager;
        return;
    }
    manager->m_dying = true;
    manager->m_network->Halt();
}

void myNetworkManager::RegisterCallback(IEngineNetCallback* callback) {
    // Duplicates are not filtered: a listener registered twice hears each event twice.
    if (m_callbackCount < kMaxCallbacks) m_callbacks[m_callbackCount++] = callback;
}

bool myNetworkManager::Start() {
    // `Stop` detached the listeners, so they are attached again before the I/O thread starts.
    m_network->SetCallback(&m_callback);
    return m_network->Start();
}

void myNetworkManager::Update() {
    ++m_updateDepth;
    m_network->Update();
    // With a nested `Update` the depth goes 2, 1, 0, and only the outer call deletes. No member
    // may be touched after this.
    if (--m_updateDepth == 0 && m_dying) delete this;
}

void myNetworkManager::Stop() {
    m_network->Stop();
    m_network->SetCallback(nullptr);
}

bool myNetworkManager::Listen(uint16_t port, int backlog, uint32_t* outId, const char* address) {
    return m_network->Listen(port, backlog, outId, address);
}

bool myNetworkManager::Connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs) {
    return m_network->Connect(host, port, outId, timeoutMs);
}

bool myNetworkManager::ConnectAsyn(const char* host, const char* port, int32_t* outConnectId, unsigned long timeoutMs) {
    return m_network->ConnectAsyn(host, port, outConnectId, timeoutMs);
}

}  // namespace quellix
