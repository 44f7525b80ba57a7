/*
 * Implements the waits of a counting semaphore and of a stateless event. Timed semaphore waits
 * turn their duration into an absolute deadline, while the event hands its duration to a condition
 * variable.
 */
#include "foundation/system/synchronization.h"

#include <cerrno>
#include <chrono>

namespace quellix {
namespace {

timespec deadlineIn(uint32_t milliseconds) {
    using namespace std::chrono;
    // sem_timedwait measures its deadline against the real-time clock, hence system_clock.
    const auto deadline = system_clock::now().time_since_epoch() + std::chrono::milliseconds(milliseconds);
    const auto whole = duration_cast<seconds>(deadline);
    // A deadline of 10.25 s becomes 10 s and 250000000 ns.
    return {static_cast<time_t>(whole.count()), static_cast<long>(nanoseconds(deadline - whole).count())};
}

}  // namespace

void Semaphore::Down() {
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR) continue;
}

WaitResult Semaphore::TryDown(uint32_t milliseconds) {
    // A free unit is taken at once, so a time of 0 polls without blocking.
    if (sem_trywait(&m_semaphore) == 0) return WaitResult::Signalled;
    if (milliseconds == 0) return WaitResult::TimedOut;

    const timespec deadline = deadlineIn(milliseconds);
    while (sem_timedwait(&m_semaphore, &deadline) != 0) {
        // After an interruption the same absolute deadline is used again, so the total wait does
        // not grow.
        if (errno != EINTR) return errno == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Error;
    }
    return WaitResult::Signalled;
}

void Event::Wait() {
    std::unique_lock lock(m_mutex);
    // Without a condition to test, a spurious wake-up also ends this wait.
    m_condition.wait(lock);
}

WaitResult Event::Wait(uint32_t milliseconds) {
    std::unique_lock lock(m_mutex);
    const auto status = m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds));
    return status == std::cv_status::timeout ? WaitResult::TimedOut : WaitResult::Signalled;
}

WaitResult Event::Wait(uint32_t milliseconds, const std::function<bool()>& ready) {
    std::unique_lock lock(m_mutex);
    const bool isReady = m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    return isReady ? WaitResult::Signalled : WaitResult::TimedOut;
}

void Event::Signal() {
    // The lock keeps a signal from falling between a waiter's test of its condition and its going
    // to sleep.
    std::scoped_lock lock(m_mutex);
    m_condition.notify_one();
}

void Event::SignalAll() {
    std::scoped_lock lock(m_mutex);
    m_condition.notify_all();
}

}  // namespace quellix
