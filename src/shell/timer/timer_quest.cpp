#include "shell/timer/timer_quest.h"

#include <cmath>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

/// A delay quest runs once: its end lies before its second run.
constexpr double kDelayInterval = 10.0;
constexpr double kDelayEndMargin = 1.0;
/// A run-times quest ends a tenth of an interval after its last run, so that rounding neither adds nor drops one.
constexpr double kRunTimesMargin = 0.1;

myCCLuaEngine* luaEngine() {
    CCScriptEngineProtocol* engine = scriptEngine();
    return engine && engine->getScriptType() == ScriptType::Lua ? static_cast<myCCLuaEngine*>(engine) : nullptr;
}

}  // namespace

bool TimerQuestItem::Run() {
    if (!owner->IsLive(id)) return true;
    myCCLuaEngine* engine = luaEngine();
    if (!engine) return true;
    // A handler that cannot be called ends the quest; one that raises goes on, as the engine reports the error.
    // The call leaves the stack as it found it, so a binding that runs this update keeps its own values.
    if (!engine->pushFunction(handler.id())) return true;
    lua_pop(engine->getLuaState(), 1);
    if (engine->executeFunctionByHandler(handler.id(), 0) != 0) return true;
    next += interval;
    ++runs;
    if (endless) return false;
    if (interval > 0) return next > end;
    // Without a positive interval the next time never passes the end: count the runs, or wait for the clock.
    return times >= 0 ? runs >= times : owner->Now() > end;
}

myTimerQuest::~myTimerQuest() { Stop(); }

uint32_t myTimerQuest::add(LUA_FUNCTION handler, double firstWait, double interval, double end, bool endless,
                           int times) {
    // The queue is ordered by due time, in which a time that is no number has no place, and a wait or an interval
    // without end would have a quest run at every update or at none. The clock itself is always finite.
    if (!std::isfinite(firstWait) || !std::isfinite(interval) || std::isnan(end)) {
        CCLog(kLogWarning, "timer quests: a wait of %g, an interval of %g or an end of %g is refused; nothing is added",
              firstWait, interval, end);
        const ScriptHandler refused(handler);  // lets the script's function go
        return 0;                              // no quest has id 0
    }
    auto item = std::make_unique<TimerQuestItem>();
    item->id = ++m_lastId;
    item->handler.reset(handler);
    item->endless = endless;
    item->interval = interval;
    item->end = end;
    item->next = m_now + firstWait;
    item->times = times;
    item->owner = this;
    m_liveIds.insert(item->id);
    const double due = item->next;
    m_queue.emplace(due, std::move(item));
    return m_lastId;
}

uint32_t myTimerQuest::AddDelayQuest(LUA_FUNCTION handler, double delay) {
    const double next = m_now + delay;
    return add(handler, delay, kDelayInterval, next + kDelayEndMargin, false);
}

uint32_t myTimerQuest::AddPeriodQuest(LUA_FUNCTION handler, double interval, double duration) {
    return add(handler, interval, interval, m_now + duration, duration < 0);
}

uint32_t myTimerQuest::AddRunTimesQuest(LUA_FUNCTION handler, double interval, int times) {
    const double end = m_now + times * interval + kRunTimesMargin * interval;
    return add(handler, interval, interval, end, times < 0, times);
}

void myTimerQuest::Update(double now) {
    // A clock without end would leave every quest due at each update, or at none.
    if (!std::isfinite(now)) {
        CCLog(kLogWarning, "timer quests: a clock of %g is refused; it stays %g", now, m_now);
        return;
    }
    m_now = now;
    // A handler may delete this object: it lives until the walk is over.
    Ref<myTimerQuest> self(this);
    std::vector<std::unique_ptr<TimerQuestItem>> due;
    const auto last = m_queue.upper_bound(now);
    for (auto it = m_queue.begin(); it != last; ++it) due.push_back(std::move(it->second));
    m_queue.erase(m_queue.begin(), last);

    const uint32_t stops = m_stops;
    for (auto& item : due) {
        const bool finished = item->Run();
        // `Stop` or `delete` from a handler drops the rest, the running item included.
        if (m_stops != stops || isSingleReference()) return;
        if (finished) {
            m_liveIds.erase(item->id);
        } else {
            const double next = item->next;
            m_queue.emplace(next, std::move(item));
        }
    }
}

void myTimerQuest::Stop() {
    ++m_stops;
    // Handlers are given back after the queue is empty, so that nothing sees it half cleared.
    Queue dropped;
    dropped.swap(m_queue);
}

}  // namespace quellix
