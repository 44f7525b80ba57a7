/*
 * Keeps timing statistics per name, fed by free functions that mark where a block begins and ends.
 * The shared profiler holds the timers, and each timer carries its start time from the begin call
 * to the end call. There is one start per name, so a second begin before the end replaces the
 * first.
 */
#pragma once

#include <string>

#include "foundation/object/containers.h"
#include "foundation/system/clock.h"

namespace quellix {

/// One named timing block: its last start and the durations seen, in milliseconds.
class CCProfilingTimer : public CCObject {
public:
    bool initWithName(const std::string& name);
    void reset();
    /// "NAME: avg time, AVERAGEms".
    const char* description() const;

    const std::string& name() const { return m_name; }
    int32_t count() const { return m_nNumberOfCalls; }
    double averageTime() const { return m_dAverageTime; }
    double minTime() const { return m_dMinTime; }
    double maxTime() const { return m_dMaxTime; }
    double totalTime() const { return m_dTotalTime; }

private:
    friend void CCProfilingBeginTimingBlock(const char* name);
    friend void CCProfilingEndTimingBlock(const char* name);

    std::string m_name;
    cc_timeval m_startTime;
    double m_dAverageTime = 0;
    // Starts high so that the first shorter duration replaces it; minTime() reads 10000 until
    // then.
    double m_dMinTime = 10000.0;
    double m_dMaxTime = 0;
    double m_dTotalTime = 0;
    // Raised at begin, so a block that is still running is already counted.
    int32_t m_nNumberOfCalls = 0;
};

/// Named timing blocks. GL thread only.
class myCCProfiler : public CCObject {
public:
    static myCCProfiler* sharedProfiler();

    CCProfilingTimer* createAndAddTimerWithName(const char* name);
    CCProfilingTimer* timerWithName(const char* name) const;
    // A later begin under this name starts over with a new timer.
    void releaseTimer(const char* name) { m_timers.removeObjectForKey(name); }
    void releaseAllTimers() { m_timers.removeAllObjects(); }
    /// Prints nothing.
    void displayTimers() const {}

private:
    CCDictionary m_timers;
};

void CCProfilingBeginTimingBlock(const char* name);
void CCProfilingEndTimingBlock(const char* name);
void CCProfilingResetTimingBlock(const char* name);

}  // namespace quellix
