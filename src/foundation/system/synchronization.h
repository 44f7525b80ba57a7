#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace quellix {

/// How a timed wait ended.
enum class WaitResult { Error = -1, Signalled = 0, TimedOut = 1 };

/// A mutex that is not recursive. Hold it with `std::scoped_lock`.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex() { pthread_mutex_destroy(&m_mutex); }

    bool Lock() { return pthread_mutex_lock(&m_mutex) == 0; }
    bool TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }
    bool Unlock() { return pthread_mutex_unlock(&m_mutex) == 0; }

    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
};

/// A count of units that threads take and give back.
class Semaphore {
public:
    explicit Semaphore(unsigned count) { sem_init(&m_semaphore, 0, count); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore() { sem_destroy(&m_semaphore); }

    void Down();
    WaitResult TryDown(uint32_t milliseconds);
    void Up() { sem_post(&m_semaphore); }

private:
    sem_t m_semaphore;
};

/// Wakes a waiting thread. It keeps no state: a signal that finds no waiter is lost.
class Event {
public:
    void Wait();
    WaitResult Wait(uint32_t milliseconds);
    /// Returns as soon as `ready` is true. No wake-up is lost when the other thread makes it true and then signals.
    /// `ready` runs under the event's own lock, so do not signal while holding a lock that it takes.
    WaitResult Wait(uint32_t milliseconds, const std::function<bool()>& ready);

    void Signal();
    void SignalAll();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};

}  // namespace quellix
