/*
 * Checks the wrappers for threads, semaphores, events, mutexes, thread-local values, clocks and
 * sockets. The thread tests pass Run() a lambda that captures locals by reference, and Join() is
 * what makes the results ready to read and keeps those locals alive long enough. Most timing
 * checks install a ManualClock, so time moves only when the test advances it and exact values can
 * be compared. The socket tests connect over loopback to a Listener, which binds a free port and
 * reports it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "foundation/system/clock.h"
#include "foundation/system/socket.h"
#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

TEST(Thread, RunsJoinsAndForgetsItsThread) {
    Thread thread;
    EXPECT_FALSE(thread.Join()) << "nothing ran yet";
    // With no thread to let go of, Detach() reports 0, while Join() reports false.
    EXPECT_EQ(thread.Detach(), 0);

    std::atomic<bool> ran = false;
    // Needs no atomic: the worker writes it, and it is read only after Join().
    pthread_t runner = 0;
    ASSERT_TRUE(thread.Run(
        [&] {
            runner = Thread::GetCurrentThreadID();
            ran = true;
        },
        0));
    // Must be taken before Join(), which sets the stored id back to 0.
    const pthread_t started = thread.GetThreadID();
    EXPECT_NE(started, pthread_t{0});
    ASSERT_TRUE(thread.Join());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pthread_equal(runner, started));
    EXPECT_EQ(thread.GetThreadID(), pthread_t{0});
    EXPECT_FALSE(thread.Join()) << "a joined thread is forgotten";
}

TEST(Thread, GivesEveryWorkerAStackAJavaVmAccepts) {
    Thread thread;
    size_t stackSize = 0;
    ASSERT_TRUE(thread.Run(
        [&] {
            pthread_attr_t attributes;
            // Asks for the attributes the running thread really has, not those it was started
            // with. The call may allocate, so the attributes have to be destroyed.
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stackSize);
            pthread_attr_destroy(&attributes);
        },
        Thread::kWorkerStackSize));
    ASSERT_TRUE(thread.Join());
    EXPECT_GE(stackSize, 512u * 1024);
}

TEST(Thread, TerminateLeavesTheThreadRunning) {
    // Holds the worker back until Up(), so it is certainly still running when Terminate() is
    // called.
    Semaphore go(0);
    std::atomic<bool> finished = false;
    Thread thread;
    ASSERT_TRUE(thread.Run(
        [&] {
            go.Down();
            finished = true;
        },
        0));
    // A stopped worker would leave finished false, and a dropped handle would make the Join()
    // below fail.
    EXPECT_FALSE(thread.Terminate());
    go.Up();
    ASSERT_TRUE(thread.Join()) << "the thread is still attached";
    EXPECT_TRUE(finished);
}

TEST(Semaphore, CountsUnitsAcrossThreads) {
    Semaphore units(0);
    // A time of 0 only looks: it takes a unit if one is there and otherwise returns at once.
    EXPECT_EQ(units.TryDown(0), WaitResult::TimedOut);
    EXPECT_EQ(units.TryDown(20), WaitResult::TimedOut);

    Thread producer;
    ASSERT_TRUE(producer.Run(
        [&] {
            for (int i = 0; i < 100; ++i) units.Up();
        },
        0));
    // The semaphore remembers units nobody waits for yet, so the order of the two loops does not
    // matter. After 100 successful takes all 100 units are used up, and the next look finds none.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(units.TryDown(10'000), WaitResult::Signalled);
    EXPECT_EQ(units.TryDown(0), WaitResult::TimedOut);
    ASSERT_TRUE(producer.Join());

    Semaphore two(2);
    // Of the 2 units, Down() takes one and the first TryDown() the other, so the second TryDown()
    // finds 0.
    two.Down();
    EXPECT_EQ(two.TryDown(0), WaitResult::Signalled);
    EXPECT_EQ(two.TryDown(0), WaitResult::TimedOut);
}

TEST(Event, LosesASignalThatFindsNoWaiter) {
    Event event;
    // Unlike a semaphore's unit, this signal is not stored for the Wait() that follows.
    event.Signal();
    EXPECT_EQ(event.Wait(30), WaitResult::TimedOut);
}

TEST(Event, WakesAWaitingThread) {
    Event event;
    std::atomic<bool> woken = false;
    Thread signaller;
    // A signal is lost while the waiter is not yet waiting, so it is repeated until one arrives.
    ASSERT_TRUE(signaller.Run(
        [&] {
            while (!woken) event.Signal();
        },
        0));
    EXPECT_EQ(event.Wait(60'000), WaitResult::Signalled);
    // Must come before Join(), since the signaller loops until it sees this flag.
    woken = true;
    ASSERT_TRUE(signaller.Join());
}

TEST(Mutex, ExcludesOtherThreads) {
    Mutex mutex;
    ASSERT_TRUE(mutex.Lock());
    // Starts as true, so the check below fails unless the other thread really tried and was turned
    // away.
    std::atomic<bool> tookIt = true;
    Thread other;
    ASSERT_TRUE(other.Run([&] { tookIt = mutex.TryLock(); }, 0));
    ASSERT_TRUE(other.Join());
    EXPECT_FALSE(tookIt);
    EXPECT_TRUE(mutex.Unlock());
}

TEST(TLSKey, HoldsAValuePerThread) {
    TLSKey key;
    int mine = 1, theirs = 2;
    key.SetKey(&mine);
    // Starts as a non-null pointer, so the null seen below must come from GetKey() in the other
    // thread.
    const void* seenThere = &mine;
    const void* setThere = nullptr;
    Thread other;
    ASSERT_TRUE(other.Run(
        [&] {
            seenThere = key.GetKey();
            key.SetKey(&theirs);
            setThere = key.GetKey();
        },
        0));
    ASSERT_TRUE(other.Join());
    EXPECT_EQ(seenThere, nullptr);
    EXPECT_EQ(setThere, &theirs);
    EXPECT_EQ(key.GetKey(), &mine);
}

TEST(Clock, PacksDayIds) {
    // The year fills the low 16 bits, the month the next 8 and the day the top 8: 7 << 24 is
    // 117,440,512, 2 << 16 is 131,072, and adding 115 gives 117,571,699.
    EXPECT_EQ(GetDayID(115, 2, 7), 117'571'699u);
    // 0x12345 keeps 0x2345, 0x1FF keeps 0xFF and 0x101 keeps 0x01, so no part spills into its
    // neighbour.
    EXPECT_EQ(GetDayID(0x12345, 0x1FF, 0x101), 0x01FF2345u) << "each part is cut to its width";

    const std::tm today = localTimeNow();
    EXPECT_EQ(GetDayID(), GetDayID(today.tm_year, today.tm_mon, today.tm_mday));
}

TEST(Clock, TimersReadTheWallClock) {
    ManualClock clock(1'000);
    clock.advanceMicroseconds(999'500);
    const myTimer timer;
    clock.advanceMicroseconds(900);  // across a whole second
    EXPECT_EQ(timer.getMicroseconds(), 900u);
    // The clock went from 1,000 s and 999,500 µs to 1,001 s and 400 µs. The seconds give 1,000 ms
    // and the microseconds -999 ms once the fraction is dropped, so 0.9 ms reads as 1.
    EXPECT_EQ(timer.getMilliseconds(), 1u) << "seconds and microseconds are subtracted apart";

    myTimerHolder frames;
    EXPECT_EQ(frames.GetNowTimeI(), 0u);
    EXPECT_EQ(frames.GetLastElapseTimeI(), 0u);
    clock.advanceMilliseconds(100);
    frames.Update();
    // GetNowTimeI() repeats the 100 stored by the last Update(), while GetImmTimeI() reads the
    // clock: 100 + 16 = 116. The next Update() stores 116 and keeps the difference of 16 as the
    // last elapse.
    clock.advanceMilliseconds(16);
    EXPECT_EQ(frames.GetNowTimeI(), 100u) << "it stands still between updates";
    EXPECT_EQ(frames.GetImmTimeI(), 116u);
    frames.Update();
    EXPECT_EQ(frames.GetNowTimeI(), 116u);
    EXPECT_EQ(frames.GetLastElapseTimeI(), 16u);
    EXPECT_DOUBLE_EQ(frames.GetLastElapseTime(), 0.016);
    EXPECT_DOUBLE_EQ(frames.GetNowTime(), 0.116);

    const uint32_t before = PITime();
    clock.advanceMilliseconds(5);
    EXPECT_EQ(PITime() - before, 5u);
    // All advances so far bring the clock to 1,001.1214 s, and the fraction is dropped.
    EXPECT_EQ(CCTime::curTimeSecond(), 1'001);
}

TEST(Clock, MeasuresBetweenTimeValues) {
    ManualClock clock(50);
    cc_timeval start, end;
    EXPECT_EQ(CCTime::gettimeofdayVandrel(&start, nullptr), 0);
    EXPECT_EQ(CCTime::gettimeofdayVandrel(nullptr, nullptr), 0);
    clock.advanceMicroseconds(1'250'500);
    CCTime::gettimeofdayVandrel(&end, nullptr);
    EXPECT_EQ(start.tv_sec, 50);
    EXPECT_EQ(end.tv_sec, 51);
    EXPECT_EQ(end.tv_usec, 250'500);
    // The earlier time goes first and the result is in milliseconds with its fraction: 1 s gives
    // 1,000 and 250,500 µs give 250.5. A null on either side gives 0.
    EXPECT_DOUBLE_EQ(CCTime::timersubVandrel(&start, &end), 1250.5);
    EXPECT_EQ(CCTime::timersubVandrel(nullptr, &end), 0);
    EXPECT_EQ(CCTime::timersubVandrel(&start, nullptr), 0);
}

/// A TCP listener on a free loopback port.
class Listener {
public:
    explicit Listener(int backlog = 8) {
        m_socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(PISocket::Bind(m_socket, &address), 0);
        EXPECT_EQ(PISocket::Listen(m_socket, backlog), 0);
        // The port was left at 0, which lets the system choose one in Bind(). Only this call
        // writes the chosen port into address, so it must come after it.
        EXPECT_EQ(PISocket::SockName(m_socket, &address), 0);
    }
    ~Listener() { PISocket::Close(m_socket); }

    std::string port() const { return std::to_string(ntohs(address.sin_port)); }
    int accept(sockaddr_in* peer = nullptr) { return PISocket::Accept(m_socket, peer); }
    const sockaddr* generic() const { return reinterpret_cast<const sockaddr*>(&address); }

    sockaddr_in address{};

private:
    int m_socket;
};

class Socket : public testing::Test {
protected:
    void SetUp() override { PISocket::Startup(); }
};

TEST_F(Socket, ConnectsWithinTheTimeAndCarriesBytes) {
    Listener listener;
    // The kernel completes the connection into the listen queue, so this succeeds on one thread
    // before accept() is called.
    const int client = PISocket::Connect(listener.generic(), sizeof listener.address, 5'000);
    ASSERT_GE(client, 0);
    EXPECT_TRUE(fcntl(client, F_GETFL) & O_NONBLOCK);

    sockaddr_in peer{};
    const int server = listener.accept(&peer);
    ASSERT_GE(server, 0);
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    EXPECT_EQ(PISocket::Send(server, "ping", 4, 0), 4);
    char received[4] = {};
    // The client is left non-blocking, so Recv() could find nothing yet; Wait() returns 1 for the
    // one descriptor that became readable.
    ASSERT_EQ(PISocket::Wait(client, POLLIN, 5'000), 1);
    EXPECT_EQ(PISocket::Recv(client, received, sizeof received, 0), 4);
    EXPECT_EQ(std::string_view(received, 4), "ping");

    sockaddr_in name{};
    EXPECT_EQ(PISocket::PeerName(client, &name), 0);
    EXPECT_EQ(name.sin_port, listener.address.sin_port);

    // Starts as -1, so the 0 below shows that the option was written and no error is pending.
    int error = -1;
    socklen_t length = sizeof error;
    EXPECT_EQ(PISocket::GetSockopt(client, SOL_SOCKET, SO_ERROR, &error, &length), 0);
    EXPECT_EQ(error, 0);

    EXPECT_EQ(PISocket::Close(server), 0);
    EXPECT_EQ(PISocket::Close(client), 0);
    // Closing -1 counts as success, so the result of a failed Connect() can be passed on
    // unchecked, as tests below do.
    EXPECT_EQ(PISocket::Close(-1), 0);
}

TEST_F(Socket, FailsOnAnImmediateError) {
    Listener listener;
    // An address too short to be one is refused by connect() at once, before anything can become writable.
    EXPECT_EQ(PISocket::Connect(listener.generic(), 4, 1'000), -1);
    EXPECT_EQ(PISocket::Errno(), EINVAL);
}

TEST_F(Socket, FailsWhenRefused) {
    sockaddr_in closed{};
    {
        // Lends its port and closes it at the end of the block, which leaves an address where
        // nobody listens.
        const Listener gone;
        closed = gone.address;
    }
    EXPECT_EQ(PISocket::Connect(reinterpret_cast<const sockaddr*>(&closed), sizeof closed, 5'000), -1);
    EXPECT_EQ(PISocket::Errno(), ECONNREFUSED);
    EXPECT_THAT(PISocket::GetErrStr(ECONNREFUSED), testing::Not(testing::IsEmpty()));
}

TEST_F(Socket, GivesUpAfterTheTime) {
    // With a backlog of 0 the kernel takes one connection and drops the SYNs of the rest, which then go unanswered.
    Listener listener(0);
    std::vector<int> queued;
    int timedOut = 0;
    // Stops at the first timeout. Connections that still get through are kept and closed at the
    // end.
    for (int attempt = 0; attempt < 4 && timedOut == 0; ++attempt) {
        const int client = PISocket::Connect(listener.generic(), sizeof listener.address, 200);
        if (client >= 0) {
            queued.push_back(client);
        } else {
            EXPECT_EQ(PISocket::Errno(), ETIMEDOUT);
            ++timedOut;
        }
    }
    EXPECT_EQ(timedOut, 1);
    for (int client : queued) PISocket::Close(client);
}

TEST_F(Socket, ConnectsOnDescriptorsBeyondASelectSet) {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1'200) GTEST_SKIP() << "the process may not open 1,200 files";
    // Raises the soft limit to at least 1,200 but never lowers it; the hard limit stays.
    const rlimit raised{std::max<rlim_t>(limit.rlim_cur, 1'200), limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

    std::vector<int> fillers;
    // dup() returns the lowest free number, so copies of descriptor 0 fill the gaps and push the
    // sockets below past 1,024.
    for (int filler = dup(0); filler >= 0 && filler < 1'100; filler = dup(0)) fillers.push_back(filler);
    Listener listener;
    const int client = PISocket::Connect(listener.generic(), sizeof listener.address, 5'000);
    // An fd_set has bits for 0 to 1,023 only, so a wait built on select() could not hold this
    // descriptor.
    EXPECT_GE(client, 1'024);
    PISocket::Close(client);
    for (int filler : fillers) close(filler);
    setrlimit(RLIMIT_NOFILE, &limit);
}

TEST_F(Socket, ResolvesNumericServicesOnly) {
    Listener listener;
    addrinfo* list = nullptr;
    // The return value is the number of addresses found, and the caller frees the list.
    ASSERT_GE(PISocket::GetIPList("127.0.0.1", listener.port().c_str(), &list), 1);
    freeaddrinfo(list);
    EXPECT_EQ(PISocket::GetIPList("127.0.0.1", "http", &list), 0);

    // The name may also resolve to an IPv6 address, where this IPv4 listener does not answer, so
    // one failed address must not end the attempt.
    const int byName = PISocket::Connect("localhost", listener.port().c_str(), 5'000);
    EXPECT_GE(byName, 0) << "each address of the host is tried in turn";
    PISocket::Close(byName);
    EXPECT_EQ(PISocket::Connect("127.0.0.1", "http", 5'000), -1);
}

}  // namespace
}  // namespace quellix
