/*
 * Offers the network to the game as one shared object and exposes it to Lua. Start registers the
 * protocol analyzer as the network's callback, and Update then delivers the waiting events to it.
 * The calls forward to m_network and fail or do nothing once that is null, as it is after
 * DeleteMe.
 */
#include "shell/network/net_manager.h"

#include <string>

#include "foundation/math/saturate.h"
#include "foundation/object/ref.h"
#include "foundation/object/shared_instance.h"
#include "shell/lua/binding.h"
#include "shell/lua/lua_engine.h"
#include "shell/network/network_manager.h"

int tolua_net_manager_open(lua_State* L);

namespace quellix {
namespace {

// Keeps the low 16 bits, so 65537 becomes "1".
std::string portText(int port) { return std::to_string(static_cast<uint16_t>(port)); }

/// `Send(connectionId, bytes, length)`: the first `length` bytes of the string as one frame; false, with nothing
/// sent, for a length below 0 or beyond the string.
int sendFrame(lua_State* L) {
    tolua_Error error;
    if (!isBoundUserType(L, 1, "CCNetManager", 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !isBoundText(L, 3, 0, &error) || !tolua_isnumber(L, 4, 0, &error) || !tolua_isnoobj(L, 5, &error)) {
        tolua_error(L, "#ferror in function 'Send'.", &error);
        return 0;
    }
    auto* self = static_cast<myCCNetManager*>(boundObjectAt(L, 1, nullptr));
    size_t size = 0;
    const char* bytes = lua_tolstring(L, 3, &size);
    const double length = lua_tonumber(L, 4);
    // The length is checked as a double before it is cast to int, so a fraction is cut only after
    // the check and a NaN fails it. `size` counts zero bytes too, which lets binary strings
    // through.
    const bool sent = self && length >= 0 && length <= static_cast<double>(size) &&
                      self->Send(saturate<uint32_t>(lua_tonumber(L, 2)), bytes, static_cast<int>(length));
    lua_pushboolean(L, sent);
    return 1;
}

}  // namespace

myCCNetManager* myCCNetManager::sharedNetManager() { return shared().get(); }

SharedInstance<myCCNetManager>& myCCNetManager::shared() {
    static SharedInstance<myCCNetManager> manager;
    return manager;
}

myCCNetManager::myCCNetManager()
    : m_network(myNetworkManager::GetSingleton()), m_analyzer(std::make_unique<myProtocalAnalyzer>()) {
    m_analyzer->Init(myCCLuaEngine::defaultEngine(), m_network);
}

myCCNetManager::~myCCNetManager() { shared().forget(this); }

void myCCNetManager::Start() {
    if (!m_network) return;
    // Registered before the start, so the analyzer is in place when events begin.
    m_network->RegisterCallback(m_analyzer.get());
    m_network->Start();
}

void myCCNetManager::Update() {
    if (!m_network) return;
    // A listener may delete the facade; it and its analyzer live until the delivery is over.
    const Ref<myCCNetManager> keep(this);
    m_network->Update();
}

void myCCNetManager::Stop() {
    if (m_network) m_network->Stop();
}

int myCCNetManager::Listen(int port, int backlog, const char* address) {
    uint32_t id = 0;
    if (!m_network || !m_network->Listen(static_cast<uint16_t>(port), backlog, &id, address)) return -1;
    // The id shares the int with the -1 of a failure.
    return static_cast<int>(id);
}

int myCCNetManager::ConnectAsyn(const char* host, int port, int timeoutMs) {
    int32_t connectId = -1;
    if (!m_network || !host) return -1;
    if (!m_network->ConnectAsyn(host, portText(port).c_str(), &connectId, static_cast<unsigned long>(timeoutMs))) {
        return -1;
    }
    // This numbers the attempt, not the connection: OnConnect later brings it back as `connectId`,
    // together with the connection's own id.
    return connectId;
}

int myCCNetManager::Connect(const char* host, int port, int timeoutMs) {
    uint32_t id = 0;
    if (!m_network || !host) return -1;
    if (!m_network->Connect(host, portText(port).c_str(), &id, static_cast<unsigned long>(timeoutMs))) return -1;
    return static_cast<int>(id);
}

bool myCCNetManager::Send(uint32_t connectionId, const char* bytes, int length) {
    // Null bytes are accepted with a length of 0, which sends an empty frame.
    if (!m_network || length < 0 || (!bytes && length > 0)) return false;
    return m_network->Send(connectionId, bytes, static_cast<uint32_t>(length));
}

void myCCNetManager::Disconnect(uint32_t connectionId) {
    if (m_network) m_network->Disconnect(connectionId);
}

const char* myCCNetManager::GetPeerName(uint32_t connectionId) {
    return m_network ? m_network->GetPeerName(connectionId) : nullptr;
}

void myCCNetManager::DeleteMe() {
    // Does nothing on an object that is no longer the shared one.
    if (shared().existing() != this) return;
    shared().purge([](myCCNetManager& manager) {
        // Cleared before the singleton is destroyed, since a reference such as the one in Update
        // can keep this object alive; later calls then find null and not a destroyed network.
        manager.m_network = nullptr;
        myNetworkManager::DestroySingleton();
    });
}

int luaopen_net_manager(lua_State* L) {
    tolua_net_manager_open(L);
    // The metatable is looked up after tolua_net_manager_open has run, and sendFrame then takes
    // the "Send" entry in place of any that is there. lua_rawset stores it without running
    // metamethods.
    luaL_getmetatable(L, "CCNetManager");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "Send");
        lua_pushcfunction(L, sendFrame);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 0;
}

}  // namespace quellix
