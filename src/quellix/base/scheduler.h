#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/object/containers.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/base/scheduler_script_entry.h"
#include "quellix/base/timer.h"

namespace quellix {

/// Runs per-frame updates by priority, timed selectors by target, and script timers, once per drawn frame.
///
/// GL thread only. Any callback may schedule or unschedule anything, its own entry included.
class myCCScheduler : public CCObject {
public:
    /// The priority of the director's own services, which run before every other update.
    static constexpr int kPrioritySystem = INT_MIN;

    myCCScheduler() = default;
    ~myCCScheduler() override;

    float getTimeScale() const { return m_fTimeScale; }
    /// Multiplies every delta; 0 stops the clock. A scale that is negative, infinite or not a number is refused with a
    /// warning, and the scale stays as it was.
    void setTimeScale(float scale);

    void update(float dt) override;

    /// Calls the target's selector every `interval` seconds (0 or below: every frame); scheduling it again only
    /// changes the interval. An interval that is infinite or not a number is refused with a warning.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, uint32_t repeat, float delay,
                          bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
        scheduleSelector(selector, target, interval, CCTimer::kRepeatForever, 0, paused);
    }
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);

    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllForTarget(CCObject* target);
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll() { unscheduleAllWithMinPriority(INT_MIN); }

    /// Returns the entry's id, which the script later hands to `unscheduleScriptEntry`; an interval that is infinite
    /// or not a number schedules nothing, with a warning, and gives 0.
    unsigned scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned id);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);
    /// The targets that were paused, autoreleased.
    CCSet* pauseAllTargets() { return pauseAllTargetsWithMinPriority(INT_MIN); }
    CCSet* pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(CCSet* targets);

    /// The targets of per-frame updates with their priorities, in the order in which they run.
    std::vector<std::pair<CCObject*, int>> updateTargets() const;

private:
    struct UpdateEntry {
        Ref<CCObject> target;
        int priority = 0;
        bool paused = false;
        bool markedForDeletion = false;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateIndexEntry {
        UpdateList* list;
        UpdateList::iterator entry;
    };

    struct TimerElement {
        Ref<CCObject> target;
        std::vector<Ref<CCTimer>> timers;
        ptrdiff_t timerIndex = 0;  // of the timer being run
        bool paused = false;
    };
    using TimerList = std::list<TimerElement>;

    void appendIn(UpdateList& list, CCObject* target, int priority, bool paused);
    void removeUpdateEntry(const UpdateIndexEntry& index);
    void removeTimerAt(TimerElement& element, size_t index);
    void removeElementIfUnused(TimerList::iterator element);
    void updateTimers(float dt);
    void removeMarked();
    UpdateList* listFor(int priority);
    static bool acceptsInterval(float interval);

    float m_fTimeScale = 1.0f;
    UpdateList m_negativeUpdates;
    UpdateList m_zeroUpdates;
    UpdateList m_positiveUpdates;
    std::unordered_map<const CCObject*, UpdateIndexEntry> m_updateIndex;
    TimerList m_timerElements;  // in the order in which targets were first given a timer
    std::unordered_map<const CCObject*, TimerList::iterator> m_timerIndex;
    bool m_bUpdateHashLocked = false;
    std::vector<Ref<myCCSchedulerScriptHandlerEntry>> m_scriptEntries;
};

}  // namespace quellix
