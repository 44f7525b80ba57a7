#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"
#include "shell/network/basic_network.h"
#include "shell/network/net_callback.h"
#include "shell/network/thread_queue.h"

namespace quellix {

class Job;

struct NetworkConfig {
    int32_t jobCapacity;
    /// The largest frame body accepted from a peer.
    int32_t maxBodyLength;
};

/// The connections, the two connect threads, and the delivery of what happened on the GL thread.
class myNetwork {
public:
    struct ConnectStruct {
        int32_t connectId = 0;
        std::string host;
        std::string port;  // decimal digits
        unsigned long timeoutMs = 0;
    };

    struct ConnectResult {
        int32_t connectId = 0;
        std::string host;
        std::string port;
        bool connected = false;
        uint32_t connectionId = 0;  // meaningful only when connected
    };

    static constexpr uint32_t kConnectQueueCapacity = 256;
    /// How long one `Update` may deliver jobs, and after how many jobs it looks at the clock.
    static constexpr uint32_t kUpdateBudgetMicroseconds = 8'000;
    static constexpr int kJobsBetweenClockReads = 11;

    explicit myNetwork(const NetworkConfig& config);
    myNetwork(const myNetwork&) = delete;
    myNetwork& operator=(const myNetwork&) = delete;
    /// Stops the threads and closes every connection, reporting nothing.
    ~myNetwork();

    /// Every event goes to `callback`; null drops them.
    void SetCallback(INetworkCallback* callback) { m_callback = callback ? callback : &m_defaultCallback; }

    bool Start() { return m_basic.Start(); }
    /// Stops the threads and discards what was not delivered; the connections stay.
    void Stop();
    /// Delivers jobs for about 8 ms at most, then every connect result. GL thread.
    void Update();
    /// Ends the `Update` under way once the event being delivered returns, for an owner that is going away.
    void Halt() { m_halted = true; }

    bool Listen(uint16_t port, int backlog, uint32_t* outId, const char* address);
    /// Connects on the calling thread.
    bool Connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs);
    /// Always uses up a connect id; false when the request queue is full.
    bool ConnectAsyn(const char* host, const char* port, int32_t* outConnectId, unsigned long timeoutMs);

    myBasicNetwork& basic() { return m_basic; }

private:
    bool connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs, bool watch);
    void CheckConnectThreadStart();
    void StopConnectThreads();
    void ConnectThreadHelper();
    /// Drops what waits in the queues.
    void discardQueued();

    const NetworkConfig m_config;
    _ThreadQueue<Job*> m_jobs;
    myBasicNetwork m_basic;
    DefaultCallback m_defaultCallback;
    INetworkCallback* m_callback = &m_defaultCallback;
    bool m_halted = false;

    int32_t m_connectCounter = 0;
    _ThreadQueue<ConnectStruct> m_requests{kConnectQueueCapacity};
    _ThreadQueue<ConnectResult> m_results{kConnectQueueCapacity};
    Thread m_connectThreads[2];
    Event m_connectEvent;
    std::atomic<bool> m_connecting = false;
};

}  // namespace quellix
