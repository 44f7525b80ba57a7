#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/socket.h"
#include "shell/network/network_manager.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::StartsWith;

constexpr std::string_view kPolicyAnswer{
    "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"*\" /></cross-domain-policy>", 89};
constexpr std::string_view kPolicyRequest{"<policy-file-request/>", 23};

std::string lengthWord(uint32_t length) {
    return {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
            static_cast<char>(length >> 24)};
}

std::string frame(std::string_view body) { return lengthWord(static_cast<uint32_t>(body.size())).append(body); }

/// A loopback port that nothing listens on.
uint16_t freePort() {
    const int socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(PISocket::Bind(socket, &address), 0);
    EXPECT_EQ(PISocket::SockName(socket, &address), 0);
    PISocket::Close(socket);
    return ntohs(address.sin_port);
}

/// The far end of a connection, as a plain blocking socket of the test.
class Peer {
public:
    explicit Peer(uint16_t port) {
        m_socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
        const int noDelay = 1;
        PISocket::SetSockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(PISocket::Connect(m_socket, &address), 0);
    }
    explicit Peer(int socket, bool) : m_socket(socket) {}
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { close(); }

    /// False when the other side has closed the connection meanwhile.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = PISocket::Send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(sent);
        }
        return true;
    }

    /// Exactly `count` bytes, or fewer when the connection ends first.
    std::string read(size_t count) {
        std::string bytes(count, '\0');
        size_t got = 0;
        while (got < count && PISocket::Wait(m_socket, POLLIN, 20'000) == 1) {
            const ssize_t part = PISocket::Recv(m_socket, bytes.data() + got, count - got, 0);
            if (part <= 0) break;
            got += part;
        }
        bytes.resize(got);
        return bytes;
    }

    /// Whether the other side closed the connection.
    bool closedByOtherSide() {
        char byte;
        return PISocket::Wait(m_socket, POLLIN, 20'000) == 1 && PISocket::Recv(m_socket, &byte, 1, 0) <= 0;
    }

    uint16_t localPort() const {
        sockaddr_in address{};
        PISocket::SockName(m_socket, &address);
        return ntohs(address.sin_port);
    }

    void close() {
        PISocket::Close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket;
};

/// One delivered event.
struct Event {
    enum Kind { Accept, Recv, Disconnect, Connect } kind;
    uint32_t id = 0;
    std::string body;
    bool connected = false;
    int32_t connectId = 0;
    uint16_t port = 0;
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
};

/// Keeps what the network delivers, in order, and runs an optional reaction to each event.
class Recorder : public IEngineNetCallback {
public:
    void OnAccept(uint16_t listenPort, uint32_t id, uint32_t peerAddress, uint16_t peerPort) override {
        add({Event::Accept, id, {}, false, 0, listenPort, peerAddress, peerPort});
    }
    void OnRecv(uint32_t id, const char* body, int length) override {
        add({Event::Recv, id, std::string(body, length), false});
    }
    void OnDisconnect(uint32_t id) override { add({Event::Disconnect, id, {}}); }
    void OnConnect(bool connected, int32_t connectId, uint32_t id, const char*, const char*) override {
        add({Event::Connect, connected ? id : 0, {}, connected, connectId, 0});
    }

    size_t count(Event::Kind kind) const { return std::ranges::count(events, kind, &Event::kind); }
    std::vector<std::string> bodies() const {
        std::vector<std::string> all;
        for (const Event& event : events) {
            if (event.kind == Event::Recv) all.push_back(event.body);
        }
        return all;
    }

    std::vector<Event> events;
    std::function<void(const Event&)> react;

private:
    void add(Event event) {
        events.push_back(event);
        if (react) react(events.back());
    }
};

class Network : public testing::Test {
protected:
    void SetUp() override {
        manager = myNetworkManager::GetSingleton();
        manager->RegisterCallback(&recorder);
        ASSERT_TRUE(manager->Start());
    }
    void TearDown() override { myNetworkManager::DestroySingleton(); }

    /// Runs `Update` until `done` holds, as a frame loop would. False after a long while.
    bool updateUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            manager->Update();
            std::this_thread::yield();
        }
        return true;
    }

    /// Listens on a loopback port; returns the port.
    uint16_t listen() {
        const uint16_t port = freePort();
        EXPECT_TRUE(manager->Listen(port, 64, &listenerId, "127.0.0.1"));
        return port;
    }

    /// The id of the connection that the listener accepts next.
    uint32_t accepted() {
        const size_t before = recorder.count(Event::Accept);
        EXPECT_TRUE(updateUntil([&] { return recorder.count(Event::Accept) > before; }));
        for (auto event = recorder.events.rbegin(); event != recorder.events.rend(); ++event) {
            if (event->kind == Event::Accept) return event->id;
        }
        return UINT32_MAX;
    }

    bool receivedFrames(size_t count) {
        return updateUntil([&] { return recorder.count(Event::Recv) >= count; });
    }
    bool disconnected(size_t count = 1) {
        return updateUntil([&] { return recorder.count(Event::Disconnect) >= count; });
    }

    myNetworkManager* manager = nullptr;
    Recorder recorder;
    uint32_t listenerId = UINT32_MAX;
};

TEST_F(Network, AssemblesFramesHoweverTheBytesArrive) {
    const std::vector<std::string> bodies = {"", "a", "hello", std::string(5'000, 'x') + "end", "last"};
    std::string stream;
    for (const std::string& body : bodies) stream += frame(body);

    const uint16_t port = listen();
    // Merged into one write, one byte to a write, and in pieces that cut both lengths and bodies.
    for (const size_t piece : {stream.size(), size_t{1}, size_t{7}}) {
        SCOPED_TRACE(piece);
        recorder.events.clear();
        Peer peer(port);
        const uint32_t id = accepted();
        for (size_t at = 0; at < stream.size(); at += piece) peer.write(std::string_view(stream).substr(at, piece));

        ASSERT_TRUE(receivedFrames(bodies.size()));
        EXPECT_THAT(recorder.bodies(), ElementsAreArray(bodies));
        for (const Event& event : recorder.events) {
            if (event.kind == Event::Recv) {
                EXPECT_EQ(event.id, id);
            }
        }
    }
}

TEST_F(Network, AcceptsTheLargestBodyAndDropsAConnectionThatAnnouncesMore) {
    const uint16_t port = listen();
    constexpr uint32_t kLargest = 1'048'576;
    {
        std::string body(kLargest, '\0');
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
        Peer peer(port);
        const uint32_t id = accepted();
        peer.write(frame(body));
        ASSERT_TRUE(receivedFrames(1));
        EXPECT_TRUE(recorder.events.back().body == body);

        peer.close();
        ASSERT_TRUE(disconnected());
        EXPECT_EQ(recorder.events.back().id, id);
        EXPECT_THAT(manager->GetErrorString(), StartsWith("Recv ret  [0] Errno["));
    }
    for (const uint32_t length : {kLargest + 1, 0x8000'0000u, 0xFFFF'FFFFu}) {
        SCOPED_TRACE(length);
        recorder.events.clear();
        manager->CleanError();
        Peer peer(port);
        const uint32_t id = accepted();
        peer.write(lengthWord(length) + "body");
        ASSERT_TRUE(disconnected());
        EXPECT_EQ(recorder.events.back().id, id);
        EXPECT_EQ(recorder.count(Event::Recv), 0u);
        EXPECT_EQ(manager->GetErrorString(), "flash");
        EXPECT_TRUE(peer.closedByOtherSide());
    }
}

TEST_F(Network, AnswersAPolicyRequestAndReadsTheFramesAfterIt) {
    const uint16_t port = listen();
    Peer peer(port);
    accepted();
    peer.write(std::string(kPolicyRequest) + frame("after"));
    EXPECT_EQ(peer.read(kPolicyAnswer.size()), kPolicyAnswer);
    ASSERT_TRUE(receivedFrames(1));

    peer.write(frame("more"));
    ASSERT_TRUE(receivedFrames(2));
    EXPECT_THAT(recorder.bodies(), ElementsAre("after", "more"));
    EXPECT_EQ(recorder.count(Event::Disconnect), 0u);

    // Behind a frame in the same read it is a bad length.
    peer.write(frame("x") + std::string(kPolicyRequest));
    ASSERT_TRUE(disconnected());
    EXPECT_EQ(manager->GetErrorString(), "flash");
}

TEST_F(Network, SendsFramesAndRefusesIdsThatAreNoConnection) {
    const uint16_t port = listen();
    Peer peer(port);
    const uint32_t id = accepted();
    const Event& accept = recorder.events.back();
    EXPECT_EQ(accept.port, port);
    EXPECT_EQ(accept.peerAddress, INADDR_LOOPBACK);
    EXPECT_EQ(accept.peerPort, peer.localPort());
    EXPECT_STREQ(manager->GetPeerName(id), "127.0.0.1");
    EXPECT_EQ(manager->GetPeerName(listenerId), nullptr);

    // Far more than the socket holds at once, so that writing waits for the peer.
    std::string large(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(manager->Send(id, "abc", 3));
    ASSERT_TRUE(manager->Send(id, large.data(), static_cast<uint32_t>(large.size())));
    ASSERT_TRUE(manager->Send(id, nullptr, 0));
    ASSERT_TRUE(manager->Send(id, "z", 1));
    EXPECT_EQ(peer.read(7), frame("abc"));
    EXPECT_TRUE(peer.read(4 + large.size()) == frame(large));
    EXPECT_EQ(peer.read(9), frame("") + frame("z"));

    EXPECT_FALSE(manager->Send(listenerId, "abc", 3));
    EXPECT_FALSE(manager->Send(id + 100, "abc", 3));
    EXPECT_EQ(manager->GetPeerName(id + 100), nullptr);
}

TEST_F(Network, DeliversFarMoreWaitingMessagesThanTheQueueHoldsOnceEachInOrder) {
    constexpr uint32_t kCount = 3'000;
    ManualClock clock;
    // Each message takes a millisecond of the frame, so one Update stops at the first clock reading past 8 ms.
    size_t deliveredThisUpdate = 0, mostInOneUpdate = 0;
    recorder.react = [&](const Event& event) {
        if (event.kind != Event::Recv) return;
        clock.advanceMilliseconds(1);
        mostInOneUpdate = std::max(mostInOneUpdate, ++deliveredThisUpdate);
    };

    const uint16_t port = listen();
    Peer peer(port);
    accepted();
    std::string stream;
    for (uint32_t i = 0; i < kCount; ++i) stream += frame(lengthWord(i));
    peer.write(stream);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (recorder.count(Event::Recv) < kCount && std::chrono::steady_clock::now() < deadline) {
        deliveredThisUpdate = 0;
        manager->Update();
    }
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < kCount; ++i) expected.push_back(lengthWord(i));
    EXPECT_THAT(recorder.bodies(), ElementsAreArray(expected));
    EXPECT_LE(mostInOneUpdate, 11u);
}

TEST_F(Network, ReportsRefusedConnectsAndRefusesRequestsBeyondTheQueue) {
    const std::string port = std::to_string(freePort());
    // With 256 results undelivered the connect threads wait, and then the request queue fills.
    std::vector<int32_t> queued;
    int32_t refusedId = -1;
    for (int attempt = 0; attempt < 1'000 && refusedId < 0; ++attempt) {
        int32_t connectId = -1;
        if (manager->ConnectAsyn("127.0.0.1", port.c_str(), &connectId, 5'000)) {
            queued.push_back(connectId);
        } else {
            refusedId = connectId;
        }
    }
    ASSERT_GE(queued.size(), 256u);
    ASSERT_LE(queued.size(), 514u);
    EXPECT_EQ(refusedId, static_cast<int32_t>(queued.size())) << "a refused request uses up its id";

    ASSERT_TRUE(updateUntil([&] { return recorder.count(Event::Connect) == queued.size(); }));
    std::vector<int32_t> reported;
    for (const Event& event : recorder.events) {
        EXPECT_FALSE(event.connected);
        reported.push_back(event.connectId);
    }
    // Two threads connect, so the results may come in another order.
    EXPECT_THAT(reported, testing::UnorderedElementsAreArray(queued));
}

TEST_F(Network, StopDiscardsWhatWaitsAndAStartDeliversAgain) {
    const std::string refused = std::to_string(freePort());
    int32_t connectId = -1;
    while (manager->ConnectAsyn("127.0.0.1", refused.c_str(), &connectId, 5'000)) continue;
    // The connect threads are waiting for room for their results, which Stop must not leave them doing.
    manager->Stop();
    manager->Update();
    EXPECT_TRUE(recorder.events.empty());

    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(manager->ConnectAsyn("127.0.0.1", refused.c_str(), &connectId, 5'000));
    ASSERT_TRUE(updateUntil([&] { return recorder.count(Event::Connect) == 1; }));
    EXPECT_EQ(recorder.events.back().connectId, connectId);
}

TEST_F(Network, ConnectsAtOnceAndCarriesFramesBetweenItsOwnEnds) {
    const uint16_t port = listen();
    uint32_t unused;
    EXPECT_FALSE(manager->Listen(port, 8, &unused, "127.0.0.1")) << "the port is taken";
    EXPECT_FALSE(manager->Connect("127.0.0.1", std::to_string(freePort()).c_str(), &unused, 5'000));

    uint32_t clientId = UINT32_MAX;
    ASSERT_TRUE(manager->Connect("127.0.0.1", std::to_string(port).c_str(), &clientId, 5'000));
    const uint32_t serverId = accepted();
    EXPECT_NE(serverId, clientId);
    EXPECT_STREQ(manager->GetPeerName(clientId), "127.0.0.1");

    ASSERT_TRUE(manager->Send(clientId, "ping", 4));
    ASSERT_TRUE(receivedFrames(1));
    ASSERT_TRUE(manager->Send(serverId, "pong", 4));
    ASSERT_TRUE(receivedFrames(2));
    const std::vector<Event>& events = recorder.events;
    EXPECT_EQ(events[events.size() - 2].id, serverId);
    EXPECT_EQ(events.back().id, clientId);
    EXPECT_THAT(recorder.bodies(), ElementsAre("ping", "pong"));

    // Closing one end closes the other.
    manager->Disconnect(clientId);
    ASSERT_TRUE(disconnected(2));
    EXPECT_FALSE(manager->Send(clientId, "late", 4));
}

/// Accepts connections on its own thread, greets each with a frame and drops it.
class GreetingServer {
public:
    GreetingServer() {
        m_socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(PISocket::Bind(m_socket, &address), 0);
        EXPECT_EQ(PISocket::Listen(m_socket, 128), 0);
        EXPECT_EQ(PISocket::SockName(m_socket, &address), 0);
        port = std::to_string(ntohs(address.sin_port));
        m_thread = std::thread([this] {
            while (!m_stopping) {
                if (PISocket::Wait(m_socket, POLLIN, 50) != 1) continue;
                const int connection = PISocket::Accept(m_socket, nullptr);
                if (connection < 0) continue;
                const std::string greeting = frame("hello");
                PISocket::Send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL);
                PISocket::Close(connection);
                ++greeted;
            }
        });
    }
    ~GreetingServer() {
        m_stopping = true;
        m_thread.join();
        PISocket::Close(m_socket);
    }

    std::string port;
    std::atomic<int> greeted = 0;

private:
    int m_socket;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

TEST_F(Network, KeepsConnectReceiveAndDisconnectInOrderThroughAStormOfConnects) {
    GreetingServer server;
    constexpr int kConnects = 300, kBatch = 100;
    // Which ids are open now, and what each connect id has seen.
    std::map<uint32_t, int32_t> open;
    std::map<int32_t, std::string> story;
    recorder.react = [&](const Event& event) {
        switch (event.kind) {
        case Event::Connect:
            ASSERT_TRUE(event.connected);
            EXPECT_FALSE(open.contains(event.id)) << "id " << event.id << " was given out twice";
            open[event.id] = event.connectId;
            story[event.connectId] += "connect ";
            // Every third connection is dropped from this side at once.
            if (event.connectId % 3 == 0) manager->Disconnect(event.id);
            break;
        case Event::Recv:
            ASSERT_TRUE(open.contains(event.id)) << "a frame on id " << event.id << " that is not open";
            story[open[event.id]] += event.body + " ";
            break;
        case Event::Disconnect:
            ASSERT_TRUE(open.contains(event.id)) << "a close of id " << event.id << " that is not open";
            story[open[event.id]] += "close";
            open.erase(event.id);
            break;
        case Event::Accept: FAIL();
        }
    };

    int issued = 0;
    while (issued < kConnects) {
        for (int i = 0; i < kBatch; ++i) {
            int32_t connectId;
            ASSERT_TRUE(manager->ConnectAsyn("127.0.0.1", server.port.c_str(), &connectId, 5'000));
            EXPECT_EQ(connectId, issued++);
        }
        // The server greets and drops them all before anything is delivered, so that their frames and closes can
        // wait beside their connect results.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.greeted < issued && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_EQ(server.greeted, issued);
        ASSERT_TRUE(updateUntil([&] { return recorder.count(Event::Disconnect) == static_cast<size_t>(issued); }));
    }
    ASSERT_EQ(story.size(), size_t{kConnects});
    for (const auto& [connectId, seen] : story) {
        if (connectId % 3 == 0) {
            EXPECT_THAT(seen, testing::AnyOf("connect close", "connect hello close")) << connectId;
        } else {
            EXPECT_EQ(seen, "connect hello close") << connectId;
        }
    }
}

TEST_F(Network, GivesAnIdToANewConnectionOnlyOnceItsCloseWasDelivered) {
    const uint16_t port = listen();
    Peer first(port);
    const uint32_t firstId = accepted();
    manager->Disconnect(firstId);
    ASSERT_TRUE(first.closedByOtherSide());
    EXPECT_FALSE(manager->Send(firstId, "x", 1)) << "a closed connection takes no frames";

    // The policy answer shows that the second connection is in the table, while the first one's close is undelivered.
    Peer second(port);
    second.write(kPolicyRequest);
    EXPECT_EQ(second.read(kPolicyAnswer.size()), kPolicyAnswer);
    const uint32_t secondId = accepted();
    EXPECT_NE(secondId, firstId);
    ASSERT_EQ(recorder.count(Event::Disconnect), 1u);

    // Once it was, the most recently freed id goes first.
    Peer third(port);
    EXPECT_EQ(accepted(), firstId);
}

TEST_F(Network, DropsGarbageWithoutEndingTheProcess) {
    const uint16_t port = listen();
    std::mt19937 random(2024);
    constexpr int kPeers = 6;
    for (int i = 0; i < kPeers; ++i) {
        Peer peer(port);
        accepted();
        std::string garbage(64 * 1024, '\0');
        for (char& byte : garbage) byte = static_cast<char>(random());
        // Some begin with a sound frame, and some announce a body that never comes.
        if (i % 2 == 0) garbage.insert(0, frame("sound"));
        if (i == 1) garbage = lengthWord(1'000) + "short";
        peer.write(garbage);
        peer.close();
    }
    ASSERT_TRUE(disconnected(kPeers));
    EXPECT_EQ(recorder.count(Event::Accept), size_t{kPeers});
    for (const std::string& body : recorder.bodies()) EXPECT_EQ(body, "sound");
}

TEST_F(Network, DeliversNothingMoreOnceDestroyedInsideItsUpdate) {
    Recorder later;
    manager->RegisterCallback(&later);
    recorder.react = [&](const Event& event) {
        if (event.kind == Event::Recv) myNetworkManager::DestroySingleton();
    };
    const uint16_t port = listen();
    Peer peer(port);
    accepted();
    peer.write(frame("one") + frame("two"));
    ASSERT_TRUE(receivedFrames(1));
    EXPECT_EQ(recorder.count(Event::Recv), 1u);
    EXPECT_EQ(later.count(Event::Recv), 0u) << "the listener after the one that destroyed it";

    // A new manager starts afresh.
    manager = myNetworkManager::GetSingleton();
    ASSERT_TRUE(manager->Start());
    manager->Update();
}

}  // namespace
}  // namespace quellix
