#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "foundation/object/object.h"
#include "quellix/script/script_handler.h"
#include "shell/lua/binding.h"

namespace quellix {

class myTimerQuest;

/// One quest: its handler, when it runs next and when it ends.
struct TimerQuestItem {
    uint32_t id = 0;
    ScriptHandler handler;
    bool endless = false;
    double interval = 0;
    double end = 0;
    double next = 0;
    /// Of a run-times quest: its count, and the runs made. Only an interval of 0 or less needs them.
    int times = -1;
    int runs = 0;
    myTimerQuest* owner = nullptr;

    /// Calls the handler once; true when the quest has finished.
    bool Run();
};

/// Calls script functions after a delay, periodically for a while, or a number of times, on the scripts' own clock.
///
/// GL thread only. A handler may cancel any quest, add new ones, stop or delete this object.
class myTimerQuest : public CCObject {
public:
    myTimerQuest() = default;
    ~myTimerQuest() override;

    /// Each gives the quest's id. A delay or interval that is infinite or not a number, or a duration that is not a
    /// number, adds nothing: it logs a warning and gives 0.
    uint32_t AddDelayQuest(LUA_FUNCTION handler, double delay);
    uint32_t AddPeriodQuest(LUA_FUNCTION handler, double interval, double duration);
    uint32_t AddRunTimesQuest(LUA_FUNCTION handler, double interval, int times);
    void CancelQuest(uint32_t id) { m_liveIds.erase(id); }
    /// Runs every quest due at or before `now`, each at most once. A time that is infinite or not a number is refused
    /// with a warning, and the clock stays.
    void Update(double now);
    /// Drops every quest without a call, also those that a running `Update` has taken out.
    void Stop();

    bool IsLive(uint32_t id) const { return m_liveIds.contains(id); }
    double Now() const { return m_now; }

private:
    using Queue = std::multimap<double, std::unique_ptr<TimerQuestItem>>;

    uint32_t add(LUA_FUNCTION handler, double firstWait, double interval, double end, bool endless, int times = -1);

    Queue m_queue;
    uint32_t m_lastId = 0;
    double m_now = 0;
    std::set<uint32_t> m_liveIds;
    /// Raised by `Stop`, so that an `Update` in progress drops what it has taken out.
    uint32_t m_stops = 0;
};

}  // namespace quellix
