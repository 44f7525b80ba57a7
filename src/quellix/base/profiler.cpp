/*
 * Times named blocks of code. A begin call stamps the start in the timer of that name, and the
 * matching end call works the elapsed time into its statistics. The name is the only link between
 * the two calls, through the dictionary of one shared profiler. Begin makes a missing timer, while
 * end and reset only look one up and change nothing when there is none.
 */
#include "quellix/base/profiler.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "foundation/object/shared_instance.h"
#include "foundation/text/format.h"

namespace quellix {

bool CCProfilingTimer::initWithName(const std::string& name) {
    m_name = name;
    reset();
    return true;
}

void CCProfilingTimer::reset() {
    m_dAverageTime = m_dMaxTime = m_dTotalTime = 0;
    m_dMinTime = 10000.0;
    m_nNumberOfCalls = 0;
    // A block that is running across a reset is measured from the reset on.
    CCTime::gettimeofdayVandrel(&m_startTime);
}

const char* CCProfilingTimer::description() const {
    // Shared by all timers, so the returned text holds only until the next call on any of them.
    static std::string text;
    text = formatText("%s: avg time, %fms", m_name.c_str(), m_dAverageTime);
    return text.c_str();
}

myCCProfiler* myCCProfiler::sharedProfiler() {
    static SharedInstance<myCCProfiler> shared;
    return shared.get();
}

CCProfilingTimer* myCCProfiler::createAndAddTimerWithName(const char* name) {
    const Ref<CCProfilingTimer> timer = makeRef<CCProfilingTimer>();
    timer->initWithName(name);
    m_timers.setObject(timer, name);
    return timer;
}

CCProfilingTimer* myCCProfiler::timerWithName(const char* name) const {
    return static_cast<CCProfilingTimer*>(m_timers.objectForKey(name));
}

void CCProfilingBeginTimingBlock(const char* name) {
    myCCProfiler* profiler = myCCProfiler::sharedProfiler();
    CCProfilingTimer* timer = profiler->timerWithName(name);
    if (!timer) timer = profiler->createAndAddTimerWithName(name);
    // Read after the lookup, so that finding or creating the timer is not part of the measured
    // time.
    CCTime::gettimeofdayVandrel(&timer->m_startTime);
    ++timer->m_nNumberOfCalls;
}

void CCProfilingEndTimingBlock(const char* name) {
    CCProfilingTimer* timer = myCCProfiler::sharedProfiler()->timerWithName(name);
    if (!checkThat(timer, "timer", "CCProfilingTimer  not found")) return;
    cc_timeval now;
    CCTime::gettimeofdayVandrel(&now);
    const double duration = CCTime::timersubVandrel(&timer->m_startTime, &now);
    // The newest duration gets half the weight: starting from 0, two runs of 8 ms give 4, then 6.
    timer->m_dAverageTime = (timer->m_dAverageTime + duration) / 2;
    timer->m_dTotalTime += duration;
    timer->m_dMaxTime = std::max(timer->m_dMaxTime, duration);
    timer->m_dMinTime = std::min(timer->m_dMinTime, duration);
}

void CCProfilingResetTimingBlock(const char* name) {
    CCProfilingTimer* timer = myCCProfiler::sharedProfiler()->timerWithName(name);
    if (checkThat(timer, "timer", "CCProfilingTimer not found")) timer->reset();
}

}  // namespace quellix
