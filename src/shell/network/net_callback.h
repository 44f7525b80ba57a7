#pragma once

#include <cstdint>

namespace quellix {

/// What the network tells its owner, on the GL thread. Addresses and ports are in host byte order.
class INetworkCallback {
public:
    virtual ~INetworkCallback() = default;

    virtual void OnAccept(uint16_t listenPort, uint32_t connectionId, uint32_t peerAddress, uint16_t peerPort) = 0;
    /// `body` is valid only during the call.
    virtual void OnRecv(uint32_t connectionId, const char* body, uint32_t length) = 0;
    virtual void OnDisconnect(uint32_t connectionId) = 0;
    /// The end of a `ConnectAsyn`; `connectionId` means something only when `connected`.
    virtual void OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char* host,
                           const char* port) = 0;
};

/// The same events as the network manager hands them to its listeners, such as the game protocol's analyzer.
class IEngineNetCallback {
public:
    virtual ~IEngineNetCallback() = default;

    virtual void OnAccept(uint16_t listenPort, uint32_t connectionId, uint32_t peerAddress, uint16_t peerPort) = 0;
    virtual void OnRecv(uint32_t connectionId, const char* body, int length) = 0;
    virtual void OnDisconnect(uint32_t connectionId) = 0;
    virtual void OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char* host,
                           const char* port) = 0;
};

/// Drops every event: the network's callback while nobody listens.
class DefaultCallback : public INetworkCallback {
public:
    void OnAccept(uint16_t, uint32_t, uint32_t, uint16_t) override {}
    void OnRecv(uint32_t, const char*, uint32_t) override {}
    void OnDisconnect(uint32_t) override {}
    void OnConnect(bool, int32_t, uint32_t, const char*, const char*) override {}
};

}  // namespace quellix
