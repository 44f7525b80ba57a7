#pragma once

#include <cstdint>

#include "shell/network/net_callback.h"

namespace quellix {

class myCCLuaEngine;
class myNetworkManager;

/// Decodes each incoming game message into the read buffer of `Protocal` and hands the network's events to the
/// scripts' globals `OnNetRecv`, `OnNetAsyncConnected`, `OnNetDisconnect` and `OnHandleSceneChange`. GL thread.
class myProtocalAnalyzer : public IEngineNetCallback {
public:
    /// Registers `Protocal` in the engine's state the first time, and reads the codec's settings. The network is
    /// the one whose events it hears.
    void Init(myCCLuaEngine* engine, myNetworkManager* network);

    void OnAccept(uint16_t listenPort, uint32_t connectionId, uint32_t peerAddress, uint16_t peerPort) override;
    void OnRecv(uint32_t connectionId, const char* body, int length) override;
    void OnDisconnect(uint32_t connectionId) override;
    void OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char* host,
                   const char* port) override;

private:
    void deliver(int32_t type, uint32_t connectionId, const char* payload, int32_t length);
    void unwrapSceneChange(uint32_t connectionId, const char* body, int length);
    void decipher(uint32_t connectionId, const char* body, int length);

    myCCLuaEngine* m_engine = nullptr;
    myNetworkManager* m_network = nullptr;
    int32_t m_sceneType = 0;
};

}  // namespace quellix
