#include "shell/network/network.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "foundation/system/clock.h"
#include "foundation/system/socket.h"
#include "shell/network/listen_handler.h"
#include "shell/network/net_jobs.h"
#include "shell/network/tcp_handler.h"

namespace quellix {
namespace {

/// How long an idle connect thread waits before it looks at its flag again.
constexpr uint32_t kConnectIdleMs = 1'000;
/// How long a connect thread waits for room for its result before it looks at its flag again.
constexpr uint32_t kResultWaitMs = 100;

}  // namespace

myNetwork::myNetwork(const NetworkConfig& config)
    : m_config(config), m_jobs(static_cast<uint32_t>(config.jobCapacity)), m_basic(&m_jobs) {
    PISocket::Startup();
}

myNetwork::~myNetwork() {
    StopConnectThreads();
    m_basic.Stop();
    discardQueued();
}

void myNetwork::Stop() {
    StopConnectThreads();
    m_basic.Stop();
    discardQueued();
}

void myNetwork::discardQueued() {
    while (auto job = m_jobs.TryPop()) delete *job;
    while (m_requests.TryPop()) continue;
    // Nobody has heard of these connections, so they go without an event.
    while (auto result = m_results.TryPop()) {
        if (result->connected) m_basic.Discard(result->connectionId);
    }
}

void myNetwork::Update() {
    const CommonTimer timer;
    const uint32_t start = timer.getMicroseconds();
    int sinceClockRead = 0;
    while (!m_halted) {
        const auto job = m_jobs.TryPop();
        if (!job) break;
        (*job)->Invoke(m_callback);
        delete *job;  // with a received body: OnRecv has the bytes only during the call
        if (++sinceClockRead == kJobsBetweenClockReads) {
            sinceClockRead = 0;
            if (timer.getMicroseconds() - start > kUpdateBudgetMicroseconds) break;
        }
    }
    while (!m_halted) {
        auto result = m_results.TryPop();
        if (!result) break;
        // Only now is the socket read, so that its frames and its close come after this event.
        if (result->connected) m_basic.Watch(result->connectionId);
        m_callback->OnConnect(result->connected, result->connectId, result->connectionId, result->host.c_str(),
                              result->port.c_str());
    }
}

bool myNetwork::Listen(uint16_t port, int backlog, uint32_t* outId, const char* address) {
    auto* handler = new myListenHandler(static_cast<uint32_t>(m_config.maxBodyLength));
    if (handler->Listen(port, backlog, address) < 0) {
        delete handler;
        return false;
    }
    const uint32_t id = m_basic.Add(handler);
    if (outId) *outId = id;
    return true;
}

bool myNetwork::Connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs) {
    return connect(host, port, outId, timeoutMs, /*watch=*/true);
}

bool myNetwork::connect(const char* host, const char* port, uint32_t* outId, unsigned long timeoutMs, bool watch) {
    if (!host || !port) return false;
    const auto milliseconds = static_cast<uint32_t>(std::min<unsigned long>(timeoutMs, UINT32_MAX));
    const int socket = PISocket::Connect(host, port, milliseconds);
    if (socket < 0) return false;
    const uint32_t id = m_basic.Add(new myTcpHandler(socket, static_cast<uint32_t>(m_config.maxBodyLength)), watch);
    if (outId) *outId = id;
    return true;
}

bool myNetwork::ConnectAsyn(const char* host, const char* port, int32_t* outConnectId, unsigned long timeoutMs) {
    CheckConnectThreadStart();
    const int32_t connectId = m_connectCounter++;
    if (outConnectId) *outConnectId = connectId;
    if (!m_requests.TryPush({connectId, host ? host : "", port ? port : "", timeoutMs})) return false;
    m_connectEvent.Signal();
    return true;
}

void myNetwork::CheckConnectThreadStart() {
    if (m_connecting.exchange(true)) return;
    for (Thread& thread : m_connectThreads) thread.Run([this] { ConnectThreadHelper(); }, Thread::kWorkerStackSize);
}

void myNetwork::StopConnectThreads() {
    if (!m_connecting.exchange(false)) return;
    m_connectEvent.SignalAll();
    for (Thread& thread : m_connectThreads) thread.Join();
}

void myNetwork::ConnectThreadHelper() {
    while (m_connecting) {
        bool took = false;
        // Taking the request inside the wait's check loses no signal of a request pushed meanwhile.
        m_connectEvent.Wait(kConnectIdleMs, [&] {
            return !m_connecting || (took = m_requests.items().TryDown(0) == WaitResult::Signalled);
        });
        if (!took) continue;
        ConnectStruct request = m_requests.LockAndPop();
        m_requests.freeSlots().Up();

        ConnectResult result{request.connectId, std::move(request.host), std::move(request.port)};
        result.connected = connect(result.host.c_str(), result.port.c_str(), &result.connectionId, request.timeoutMs,
                                   /*watch=*/false);
        // The GL thread may be slow to take results: wait for room, but not past a stop.
        while (m_results.freeSlots().TryDown(kResultWaitMs) != WaitResult::Signalled) {
            if (!m_connecting) {
                if (result.connected) m_basic.Discard(result.connectionId);
                return;
            }
        }
        m_results.LockAndPush(std::move(result));
        m_results.items().Up();
    }
}

}  // namespace quellix
