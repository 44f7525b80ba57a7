/*
 * Counts main-loop passes, turns the count into a frame rate about once a second, and averages the
 * last ten rates into a quality level. Holds and an ignore deadline block only the level change,
 * while sampling goes on. Times are microseconds relative to `m_start`, which the stopwatches
 * share.
 */
#include "quellix/base/performance_module.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "foundation/object/shared_instance.h"

namespace quellix {

myPerformanceModule* myPerformanceModule::sharePerformance() {
    // Lives until the process ends: the map and the particles read it while the director goes down.
    static SharedInstance<myPerformanceModule> module;
    return module.get();
}

myPerformanceModule::myPerformanceModule() : m_start(wallClockMicroseconds()) {
    m_history.fill(kAssumedFrameRate);
    m_ignoreUntil = now();
}

void myPerformanceModule::Restart() {
    // Must come first, since `now()` below subtracts it.
    m_start = wallClockMicroseconds();
    m_bStarted = m_bMemStatistics = m_bFrameStatistics = m_bResourceStatistics = false;
    m_nFrameCounter = m_nFrameRate = 0;
    m_lastSampleTime = m_lastLevelTime = 0;
    m_history.fill(kAssumedFrameRate);
    m_nLevel = SC_HIGH;
    m_ignoreUntil = now();
    m_bHold = m_bBackgroundHold = false;
    m_nParticleSystems = m_nParticleTechniques = 0;
    m_uThirdStatCounter = 0;
    m_simpleTimers.clear();
    m_timeMarks.clear();
}

int64_t myPerformanceModule::now() const { return wallClockMicroseconds() - m_start; }

void myPerformanceModule::ManualUpdate() {
    ++m_nFrameCounter;
    const int64_t time = now();
    if (time - m_lastSampleTime <= kSampleMicroseconds) return;

    m_nFrameRate = std::exchange(m_nFrameCounter, 0);
    std::copy_backward(m_history.begin(), m_history.end() - 1, m_history.end());
    m_history.front() = m_nFrameRate;

    if (time - m_lastLevelTime > kLevelMicroseconds) {
        // Integer division: nine samples of 20 and one of 60 sum to 240, average 24 and still give
        // `SC_HIGH`; ten of 20 give `SC_LOW`.
        const int32_t average = std::accumulate(m_history.begin(), m_history.end(), 0) / 10;
        const int32_t candidate = average >= 24 ? SC_HIGH : average >= 15 ? SC_LOW : SC_VERY_LOW;
        if (time > m_ignoreUntil && !m_bHold && !m_bBackgroundHold) {
            m_nLevel = candidate;
            // Stamped only when a level is applied, so after a long hold the next sample can set
            // it at once.
            m_lastLevelTime = time;
        }
    }
    m_lastSampleTime = time;
}

void myPerformanceModule::IgnoreSCLevelFTS() { m_ignoreUntil = now() + kIgnoreMicroseconds; }

void myPerformanceModule::ResetSCLevel() {
    m_nLevel = SC_HIGH;
    m_lastLevelTime = now();
}

void myPerformanceModule::ResumeSCLevel() {
    m_bHold = false;
    // One new sample then still averages at least 54, so frames counted during the hold cannot
    // lower the level.
    m_history.fill(kAssumedFrameRate);
}

uint32_t myPerformanceModule::StartSimpleTimer(const std::string& name) {
    const int64_t time = now();
    m_simpleTimers.insert_or_assign(name, time);
    // The returned value wraps after about 71 minutes; the map keeps all 64 bits.
    return static_cast<uint32_t>(time);
}

int32_t myPerformanceModule::StopSimpleTimer(const std::string& name) {
    const auto timer = m_simpleTimers.find(name);
    if (timer == m_simpleTimers.end()) return -1;
    const int64_t elapsed = now() - timer->second;
    m_simpleTimers.erase(timer);
    return static_cast<int32_t>(std::min<int64_t>(elapsed, INT32_MAX));
}

int32_t GetPrintLevel(int32_t n) {
    int32_t level = 3;
    // Zero stops at once and gives 3; 10000 gives -1.
    for (; n != 0 && n % 10 == 0; n /= 10) --level;
    return level;
}

}  // namespace quellix
