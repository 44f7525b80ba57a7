#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>

#include "foundation/object/object.h"
#include "shell/network/protocal_analyzer.h"

namespace quellix {

template <class T>
class SharedInstance;

class myNetworkManager;

/// The scripts' handle on the game network (Lua "CCNetManager"): starts, pumps and stops it, and opens and closes
/// connections. Creating it registers `Protocal`. GL thread only.
class myCCNetManager : public CCObject {
public:
    /// Made on first use, and again after `DeleteMe`.
    static myCCNetManager* sharedNetManager();

    ~myCCNetManager() override;

    /// Lets the analyzer hear the network and starts it. Each call registers the analyzer once more.
    void Start();
    /// Delivers the network's events to the scripts; once a frame.
    void Update();
    void Stop();

    /// A listening socket's id, or -1.
    int Listen(int port, int backlog, const char* address);
    /// The connect id that the result of the background connect carries, or -1 when too many are waiting.
    int ConnectAsyn(const char* host, int port, int timeoutMs);
    /// Connects on the calling thread: the connection id, or -1.
    int Connect(const char* host, int port, int timeoutMs);
    /// Queues `length` bytes as one frame, as they are. False for a negative length.
    bool Send(uint32_t connectionId, const char* bytes, int length);
    void Disconnect(uint32_t connectionId);
    /// The peer's dotted address, or null.
    const char* GetPeerName(uint32_t connectionId);

    /// Destroys the facade, its analyzer and the network. From inside `Update` nothing more is delivered, and all
    /// three are freed once that `Update` returns.
    void DeleteMe();

private:
    friend class SharedInstance<myCCNetManager>;
    static SharedInstance<myCCNetManager>& shared();

    myCCNetManager();

    myNetworkManager* m_network = nullptr;  // the network singleton; null once deleted
    std::unique_ptr<myProtocalAnalyzer> m_analyzer;
};

/// Opens the "CCNetManager" binding.
int luaopen_net_manager(lua_State* L);

}  // namespace quellix
