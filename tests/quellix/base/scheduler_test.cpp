/*
 * Exercises the director's scheduler: updates by priority, selector timers, script timers,
 * pausing, time scale, and changes made from inside callbacks. Probes write their name into a
 * shared log when they are called and when they die, so one list shows order, count and lifetime
 * together. Tests schedule probes, advance time with frames of a fixed length and compare the log
 * or the elapsed times. The scheduler outlives each test, so the fixture clears it afterwards.
 */
#include "quellix/base/scheduler.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A target that reports its updates and timer calls, and runs a hook in them.
class Probe : public CCObject {
public:
    Probe(std::string name, std::vector<std::string>& log, std::set<Probe*>& live)
        : m_name(std::move(name)), m_log(log), m_live(live) {
        // The set holds plain pointers and no references, so it can tell which probes are still
        // alive without keeping them alive.
        m_live.insert(this);
    }
    ~Probe() override {
        m_live.erase(this);
        // The death goes into the same log as the calls, which lets a test check at which point of
        // a frame the last reference was dropped.
        m_log.push_back(m_name + " died");
    }

    void update(float dt) override {
        m_log.push_back(m_name);
        lastDt = dt;
        // The hook comes last, so the call is already logged when the hook changes the schedule.
        if (onUpdate) onUpdate();
    }
    void tick(float elapsed) {
        m_log.push_back(m_name + " tick");
        ticks.push_back(elapsed);
        if (onTick) onTick();
    }
    void tock(float) {
        m_log.push_back(m_name + " tock");
        if (onTock) onTock();
    }

    std::function<void()> onUpdate, onTick, onTock;
    std::vector<float> ticks;
    float lastDt = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    std::set<Probe*>& m_live;
};

class Scheduler : public testing::Test {
protected:
    void SetUp() override { scheduler = myCCDirector::sharedDirector()->getScheduler(); }
    void TearDown() override {
        // The director's scheduler outlives the test: what the test left scheduled would run in the next test, the
        // probes logging into a dead `log`. The director's own services stay.
        const std::vector<Probe*> left(live.begin(), live.end());
        // Unscheduling can drop a probe's last reference, and its destructor then erases it from
        // `live`. Walking a copy keeps that from breaking the iteration.
        for (Probe* probe : left) scheduler->unscheduleAllForTarget(probe);
        // Starting one above the system priority spares the targets that sit exactly at it,
        // because the minimum itself is included.
        scheduler->unscheduleAllWithMinPriority(myCCScheduler::kPrioritySystem + 1);
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The Ref takes over the reference that `new` gives, so the caller is the sole holder until
    // the probe is scheduled.
    Ref<Probe> probe(const std::string& name) { return Ref<Probe>::adopt(new Probe(name, log, live)); }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) scheduler->update(dt);
    }

    myCCScheduler* scheduler = nullptr;
    std::vector<std::string> log;
    std::set<Probe*> live;
};

TEST_F(Scheduler, UpdatesRunByPriorityThenInOrderOfScheduling) {
    Ref<Probe> five = probe("5"), minusOne = probe("-1"), zero = probe("0"), first = probe("min1"),
               second = probe("min2");
    scheduler->scheduleUpdateForTarget(five, 5, false);
    scheduler->scheduleUpdateForTarget(minusOne, -1, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(first, INT_MIN, false);
    scheduler->scheduleUpdateForTarget(second, INT_MIN, false);
    // Scheduling again keeps the first priority.
    scheduler->scheduleUpdateForTarget(five, -100, false);

    scheduler->update(0.1f);
    // Had the second call moved \"5\" to -100, it would run between \"min2\" and \"-1\". The two
    // probes at INT_MIN show that equal priorities keep the order in which they were scheduled.
    EXPECT_THAT(log, ElementsAre("min1", "min2", "-1", "0", "5"));
}

TEST_F(Scheduler, UpdatesUnscheduledFromInsideTheFrame) {
    Ref<Probe> self = probe("self"), revived = probe("revived"), victim = probe("victim");
    self->onUpdate = [&] { scheduler->unscheduleUpdateForTarget(self); };
    revived->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(revived);
        // Coming back at priority 7 puts the probe behind the part of the list being walked, yet
        // it must not run twice in this frame. The log has it once here and once in each of the
        // next two frames.
        scheduler->scheduleUpdateForTarget(revived, 7, false);
    };
    // The victim's only holder is the scheduler: it dies at the end of the frame, not in the middle of the walk.
    Probe* victimPointer = victim.get();
    scheduler->scheduleUpdateForTarget(self, 0, false);
    scheduler->scheduleUpdateForTarget(revived, 0, false);
    scheduler->scheduleUpdateForTarget(victim, 0, false);
    // The pointer is captured by value because `victim` is set to null before the frame runs. The
    // victim stands behind \"self\" at the same priority, so its turn is still to come and has to
    // be skipped.
    self->onUpdate = [&, victimPointer] {
        scheduler->unscheduleUpdateForTarget(self);
        scheduler->unscheduleUpdateForTarget(victimPointer);
    };
    victim = nullptr;

    scheduler->update(0.1f);
    EXPECT_THAT(log, ElementsAre("self", "revived", "victim died"));
    log.clear();
    frames(2, 0.1f);
    EXPECT_THAT(log, ElementsAre("revived", "revived"));
}

TEST_F(Scheduler, TimersFireAfterTheirFirstTickRepeatPlusOneTimes) {
    struct Case {
        float interval;
        // Counts the calls after the first one, so 2 means three calls and 0 means a single one.
        uint32_t repeat;
        // Takes the place of the first interval and is not added to it: with a delay of 1.0 and an
        // interval of 0.5 the calls come at 1.0 s, 1.5 s and 2.0 s.
        float delay;
        int frames;
        std::vector<float> ticks;  // the elapsed times handed to the selector
    };
    const Case cases[] = {
        // The first frame only starts the clock; then every 0.5 s, three times in all.
        {0.5f, 2, 0, 8, {0.5f, 0.5f, 0.5f}},
        // After the delay, every interval without end.
        {0.5f, CCTimer::kRepeatForever, 1.0f, 9, {1.0f, 0.5f, 0.5f}},
        {0, 0, 0.75f, 6, {0.75f}},
    };
    for (const Case& c : cases) {
        Ref<Probe> target = probe("t");
        scheduler->scheduleSelector(schedule_selector(Probe::tick), target, c.interval, c.repeat, c.delay, false);
        // With 0.25 s a frame the first case fires in frames 3, 5 and 7, and the second in frames
        // 5, 7 and 9. The third fires in frame 4 only, though an interval of 0 would otherwise
        // fire in every frame. Quarters are exact in binary, so the elapsed times can be compared
        // for equality.
        frames(c.frames, 0.25f);
        EXPECT_EQ(target->ticks, c.ticks) << c.interval << " " << c.repeat << " " << c.delay;
        // The endless timer would otherwise go on running through the rounds that follow.
        scheduler->unscheduleAllForTarget(target);
    }
}

TEST_F(Scheduler, SchedulingASelectorAgainChangesOnlyItsInterval) {
    Ref<Probe> target = probe("t");
    scheduler->scheduleSelector(schedule_selector(Probe::tick), target, 0.25f, 1, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), target, 0.5f, 5, 0, false);
    frames(10, 0.25f);
    // The interval is the new 0.5 s, but the repeat count is still 1, which gives two calls. With
    // a repeat of 5 the ten frames would have held four, in frames 3, 5, 7 and 9.
    EXPECT_THAT(target->ticks, ElementsAre(0.5f, 0.5f));
}

TEST_F(Scheduler, AnIntervalThatIsInfiniteOrNoNumberIsRefusedAndTheTimerKeepsItsOwn) {
    LogCapture capture;
    Ref<Probe> target = probe("t");
    scheduler->scheduleSelector(schedule_selector(Probe::tick), target, 0.5f, false);
    for (const float interval : {NAN, INFINITY, -INFINITY}) {
        // \"tick\" already has a timer and \"tock\" has none, so each bad value is tried both on
        // changing a timer and on making one. Three values on two selectors give the six warnings.
        scheduler->scheduleSelector(schedule_selector(Probe::tick), target, interval, false);
        scheduler->scheduleSelector(schedule_selector(Probe::tock), target, interval, false);
    }
    const std::string logged = capture.take();
    const std::string warning = "scheduler: an interval of";
    size_t warnings = 0;
    for (size_t at = logged.find(warning); at != std::string::npos; at = logged.find(warning, at + 1)) ++warnings;
    EXPECT_EQ(warnings, 6u) << logged;
    frames(5, 0.25f);
    EXPECT_THAT(target->ticks, ElementsAre(0.5f, 0.5f)) << "every 0.5 s, as first scheduled";
    EXPECT_THAT(log, ElementsAre("t tick", "t tick")) << "no tock timer was made";
}

TEST_F(Scheduler, NullSelectorOrTargetIsLoggedAndNothingIsScheduled) {
    LogCapture capture;
    Ref<Probe> target = probe("t");
    // Asks for a paused timer on purpose: an element made in spite of the null selector would then
    // show up in isTargetPaused.
    scheduler->scheduleSelector(nullptr, target, 0, CCTimer::kRepeatForever, 0, true);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), nullptr, 0, CCTimer::kRepeatForever, 0, false);
    const std::string logged = capture.take();
    EXPECT_THAT(logged, HasSubstr("assertion failed:(pfnSelector) Argument selector must be non-NULL"));
    EXPECT_THAT(logged, HasSubstr("assertion failed:(pTarget) Argument target must be non-NULL"));
    // No element was made for the target, so it has no paused flag.
    EXPECT_FALSE(scheduler->isTargetPaused(target));
    frames(3, 0.1f);
    EXPECT_THAT(target->ticks, IsEmpty());
}

TEST_F(Scheduler, TimerCallbacksMayRemoveThemselvesNeighboursAndTheirTarget) {
    Ref<Probe> a = probe("a"), b = probe("b");
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tock), a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), b, 0, false);
    // a's first timer removes itself and its neighbour; b's removes everything of b, whose last holder is the
    // scheduler.
    a->onTick = [&] {
        scheduler->unscheduleSelector(schedule_selector(Probe::tick), a);
        // The neighbour is due in this same frame, right after the running timer, and must not
        // fire any more.
        scheduler->unscheduleSelector(schedule_selector(Probe::tock), a);
    };
    Probe* bPointer = b.get();
    // The hook that is running is a member of b, so b has to outlive this call even though its
    // last reference goes with the timer.
    b->onTick = [&, bPointer] { scheduler->unscheduleAllForTarget(bPointer); };
    b = nullptr;

    // The first frame starts the timers, the second fires them, and the third shows that nothing
    // removed comes back.
    frames(3, 0.1f);
    EXPECT_THAT(log, ElementsAre("a tick", "b tick", "b died"));
}

TEST_F(Scheduler, PausedTargetsWaitAndTimeScaleScalesEveryDelta) {
    RecordingScriptEngine& engine = RecordingScriptEngine::install();
    std::vector<float> scriptDts;
    engine.define(9, [&](int, int, float dt) { scriptDts.push_back(dt); });
    Ref<Probe> target = probe("t");
    scheduler->scheduleUpdateForTarget(target, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), target, 0, false);
    scheduler->scheduleScriptFunc(9, 0, false);
    scheduler->setTimeScale(0.5f);

    // The returned set records who was paused and is what resumeTargets needs later, so it is kept
    // in a Ref.
    Ref<CCSet> paused = scheduler->pauseAllTargets();
    EXPECT_TRUE(paused->containsObject(target));
    EXPECT_TRUE(scheduler->isTargetPaused(target));
    frames(2, 0.2f);
    EXPECT_THAT(log, IsEmpty());

    scheduler->resumeTargets(paused);
    frames(2, 0.2f);
    EXPECT_FLOAT_EQ(target->lastDt, 0.1f);
    // Four frames ran, but the timer saw only the two after resuming: one to start it and one to
    // fire. Halving 0.2f is exact, so 0.1f can be compared without a tolerance.
    EXPECT_THAT(target->ticks, ElementsAre(0.1f));
    // Pausing targets leaves the script timers running.
    EXPECT_THAT(scriptDts, ElementsAre(0.1f, 0.1f, 0.1f));
}

TEST_F(Scheduler, ScriptTimersRunNewestFirstAndStartInTheNextFrame) {
    RecordingScriptEngine& engine = RecordingScriptEngine::install();
    unsigned late = 0;
    const unsigned first = scheduler->scheduleScriptFunc(1, 0, false);
    const unsigned second = scheduler->scheduleScriptFunc(2, 0, false);
    EXPECT_GT(second, first);
    engine.define(1, [&](int, int, float) {
        // The guard adds the third entry once; without it each call of function 1 would schedule
        // another.
        if (late == 0) late = scheduler->scheduleScriptFunc(3, 0, false);
    });
    frames(2, 0.1f);  // the first frame only starts the timers
    EXPECT_THAT(engine.calls, ElementsAre(RecordingScriptEngine::Call{2, -1}, RecordingScriptEngine::Call{1, -1}));

    engine.calls.clear();
    scheduler->unscheduleScriptEntry(second + 1000);  // no such entry
    scheduler->unscheduleScriptEntry(second);
    // Function 3 was added during the last frame, so it only starts in the next one, where 1 runs
    // alone. In the frame after that 3 goes ahead of 1, being the newer.
    frames(2, 0.1f);
    EXPECT_THAT(engine.calls, ElementsAre(RecordingScriptEngine::Call{1, -1}, RecordingScriptEngine::Call{3, -1},
                                          RecordingScriptEngine::Call{1, -1}));
    // The removed entry gave its function back.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(engine.removedHandlers, ElementsAre(2));
}

TEST_F(Scheduler, UnschedulingFromAMinimumPriorityKeepsLowerUpdatesButNoTimers) {
    Ref<Probe> low = probe("low"), zero = probe("zero"), timed = probe("timed");
    scheduler->scheduleUpdateForTarget(low, -5, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(timed, -5, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), timed, 0, false);

    // The bound is inclusive: \"zero\" at 0 goes and \"low\" at -5 stays. Selector timers are
    // scheduled without a priority, so none of them can be spared by it.
    scheduler->unscheduleAllWithMinPriority(0);
    frames(3, 0.1f);
    // The timer's target lost its update too, whatever its priority.
    EXPECT_THAT(log, ElementsAre("low", "low", "low"));
}

}  // namespace
}  // namespace quellix
