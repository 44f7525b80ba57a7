#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/network/net_callback.h"
#include "shell/network/network.h"

namespace quellix {

class myNetworkManager;

/// Hands each network event to every listener of the manager, in the order they registered.
class GsNetCallback : public INetworkCallback {
public:
    explicit GsNetCallback(myNetworkManager* manager) : m_manager(manager) {}

    void OnAccept(uint16_t listenPort, uint32_t connectionId, uint32_t peerAddress, uint16_t peerPort) override;
    void OnRecv(uint32_t connectionId, const char* body, uint32_t length) override;
    void OnDisconnect(uint32_t connectionId) override;
    void OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char* host,
                   const char* port) override;

private:
    template <class Call>
    void forEachListener(const Call& call);

    myNetworkManager* m_manager;
};

/// The game network as the rest of the system sees it. GL thread only; every event arrives inside `Update`.
class myNetworkManager {
public:
    static constexpr size_t kMaxCallbacks = 32;
    static constexpr NetworkConfig kConfig{512, 1'048'576};

    static myNetworkManager* GetSingleton();
    /// Destroys the manager and its network; the next `GetSingleton` builds new ones. Called from a listener during
    /// `Update`, that `Update` delivers nothing more, and the manager goes when it returns.
    static void DestroySingleton();

    /// Ignored once 32 are registered. The listener has to outlive its registration.
    void RegisterCallback(IEngineNetCallback* callback);

    /// Starts the I/O thread, and delivers events to the listeners again after a `Stop`.
    bool Start();
    void Update();
    /// Stops the threads and discards undelivered events; later events reach nobody until the next `Start`.
    void Stop();

    /// Opens a listening socket; its id goes to `outId`.
    bool Listen(uint16_t port, int backlog, uint32_t* outId, const char* address);
    /// Connects on the calling thread, for up to `timeoutMs`.
    bool Connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs);
    /// Connects in the background: `OnConnect` with the connect id stored in `outConnectId` follows in a later
    /// `Update`. False when 256 requests are waiting.
    bool ConnectAsyn(const char* host, const char* port, int32_t* outConnectId, unsigned long timeoutMs);
    /// Queues one frame.
    bool Send(uint32_t connectionId, const char* bytes, uint32_t length) {
        return m_network->basic().SendPackage(connectionId, bytes, length);
    }
    /// Closes the connection soon, without writing what is still queued on it.
    void Disconnect(uint32_t connectionId) { m_network->basic().Remove(connectionId); }
    /// The peer's dotted IPv4 address, valid until the next call; null for an id that is not a connection.
    const char* GetPeerName(uint32_t connectionId) { return m_network->basic().GetPeerName(connectionId); }

    /// The last connection error, which the I/O thread sets.
    std::string GetErrorString() const { return m_network->basic().GetErrorString(); }
    void CleanError() { m_network->basic().CleanErrorString(); }

private:
    friend class GsNetCallback;

    myNetworkManager();
    ~myNetworkManager() = default;

    static inline myNetworkManager* s_instance = nullptr;

    const NetworkConfig m_config = kConfig;
    // Declared before the network, which calls it, so that it outlives the network.
    GsNetCallback m_callback{this};
    std::unique_ptr<myNetwork> m_network;
    IEngineNetCallback* m_callbacks[kMaxCallbacks] = {};
    size_t m_callbackCount = 0;
    int m_updateDepth = 0;
    bool m_dying = false;
};

}  // namespace quellix
