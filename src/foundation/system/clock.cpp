/*
 * Wall-clock readings here all go through one microsecond function, whose source can be swapped
 * through an atomic pointer, so stopwatches, frame clocks, day numbers and timeval values step
 * together. Processor time and sleeping stay with the system and ignore the swap. A stopwatch
 * stores its starting points and subtracts them on each reading; the frame clock samples one only
 * when it is updated.
 */
#include "foundation/system/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quellix {
namespace {

constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
// The processor readings below subtract raw clock ticks and take them for microseconds.
static_assert(CLOCKS_PER_SEC == kMicrosecondsPerSecond);

std::atomic<int64_t (*)()> g_wallClock = nullptr;

}  // namespace

int64_t wallClockMicroseconds() {
    using namespace std::chrono;
    // One load serves both the test and the call, so a concurrent reset to null cannot slip in
    // between.
    if (const auto source = g_wallClock.load()) return source();
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void setWallClock(int64_t (*microseconds)()) { g_wallClock = microseconds; }

std::tm localTimeNow() {
    const auto now = static_cast<std::time_t>(CCTime::curTimeSecond());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void PISleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t PITime() { return static_cast<uint32_t>(wallClockMicroseconds() / 1000); }

uint32_t GetDayID(int year, int month, int day) {
    // The values 124, 4 and 9 give 0x0904007C. The day sits highest, so ids can be compared for
    // equality but not for order.
    return (year & 0xFFFFu) | (month & 0xFFu) << 16 | (day & 0xFFu) << 24;
}

uint32_t GetDayID() {
    const std::tm today = localTimeNow();
    return GetDayID(today.tm_year, today.tm_mon, today.tm_mday);
}

void myTimer::reset() {
    m_wallStart = wallClockMicroseconds();
    m_processorStart = std::clock();
}

uint32_t myTimer::getMilliseconds() const {
    // Seconds and microseconds are subtracted apart, so the result is truncated as the microseconds differ.
    const int64_t now = wallClockMicroseconds();
    const int64_t seconds = now / kMicrosecondsPerSecond - m_wallStart / kMicrosecondsPerSecond;
    const int64_t microseconds = now % kMicrosecondsPerSecond - m_wallStart % kMicrosecondsPerSecond;
    // From 1.999900 s to 2.000100 s this is 1000 + (-999800 / 1000) = 1, though only 200
    // microseconds have passed.
    return static_cast<uint32_t>(seconds * 1000 + microseconds / 1000);
}

uint32_t myTimer::getMicroseconds() const { return static_cast<uint32_t>(wallClockMicroseconds() - m_wallStart); }

uint32_t myTimer::getMillisecondsCPU() const {
    return static_cast<uint32_t>((int64_t{std::clock()} - m_processorStart) / 1000);
}

uint32_t myTimer::getMicrosecondsCPU() const { return static_cast<uint32_t>(int64_t{std::clock()} - m_processorStart); }

void myTimerHolder::Update() {
    const uint32_t now = m_timer.getMilliseconds();
    // The first call measures from the construction of m_timer, since m_now starts at 0.
    m_lastElapsed = now - m_now;
    m_now = now;
}

int CCTime::gettimeofdayVandrel(cc_timeval* now, void*) {
    if (!now) return 0;
    const int64_t microseconds = wallClockMicroseconds();
    now->tv_sec = static_cast<int32_t>(microseconds / kMicrosecondsPerSecond);
    now->tv_usec = static_cast<int32_t>(microseconds % kMicrosecondsPerSecond);
    return 0;
}

double CCTime::timersubVandrel(const cc_timeval* start, const cc_timeval* end) {
    if (!start || !end) return 0;
    // Doubles keep the part below a millisecond: from 1 s 500 us to 2 s is 999.5.
    const auto milliseconds = [](const cc_timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return milliseconds(*end) - milliseconds(*start);
}

int64_t CCTime::curTimeSecond() { return wallClockMicroseconds() / kMicrosecondsPerSecond; }

}  // namespace quellix
