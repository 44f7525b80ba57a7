/*
 * Drives a touch dispatcher with made-up events and compares, in order, what its delegates were
 * asked and told. Recorders write to the fixture's log, while send builds a set of touches and
 * hands it over. Targeted handlers are asked about one touch at a time and hear later phases of
 * those they claimed; standard handlers get a whole set in one call. Changes that a callback asks
 * for wait until the running dispatch is over, so several tests send a second event to see them.
 * The last test sends its touches through CCEGLView instead.
 */
#include "quellix/input/touch_dispatcher.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/input/touch.h"
#include "quellix/platform/egl_view.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A delegate that notes every call as "NAME:event" and claims the touches it is told to.
class Recorder : public CCObject, public CCTouchDelegate {
public:
    // The two flags act at different points: inside decides whether ccTouchBegan is called at all,
    // claims decides what it answers.
    Recorder(std::vector<std::string>& log, std::string name, bool claims = true, bool inside = true)
        : m_log(log), m_name(std::move(name)), m_claims(claims), m_inside(inside) {}

    std::function<void()> onBegan;
    /// When set, only this touch is claimed.
    int onlyId = -1;

    // Asked without a note, so a touch outside shows up in the log just as a missing "began".
    bool ccTouchInside(CCTouch*) override { return m_inside; }
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        note("began", touch);
        // Comes after the note and before the answer. The hook may remove this very recorder from
        // the dispatcher, so the test has to hold its own reference to it.
        if (onBegan) onBegan();
        // With onlyId 0, touch 1 is refused even though claims is true; with the default -1,
        // claims alone decides.
        return m_claims && (onlyId < 0 || onlyId == touch->getID());
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
    void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override { noteSet("Began", touches); }
    void ccTouchesMoved(CCSet* touches, CCEvent*) override { noteSet("Moved", touches); }
    void ccTouchesEnded(CCSet* touches, CCEvent*) override { noteSet("Ended", touches); }

private:
    void note(const char* what, CCTouch* touch) {
        m_log.push_back(m_name + ":" + what + std::to_string(touch->getID()));
    }
    void noteSet(const char* what, CCSet* touches) {
        // Writes the number of touches, not their ids: "std:Beganx2" is one call with two touches.
        m_log.push_back(m_name + ":" + what + "x" + std::to_string(touches->count()));
    }

    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_claims;
    bool m_inside;
};

class TouchDispatcherTest : public testing::Test {
protected:
    void SetUp() override { dispatcher->init(); }
    // Releases what the test left in the autorelease pool, so that it does not live on into the
    // next test.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    Ref<Recorder> recorder(std::string name, bool claims = true, bool inside = true) {
        return makeRef<Recorder>(log, std::move(name), claims, inside);
    }
    /// One event with touches of the given ids.
    void send(unsigned kind, std::initializer_list<int> ids) {
        const Ref<CCSet> set = makeRef<CCSet>();
        for (const int id : ids) set->addObject(touch(id));
        dispatcher->touches(set, nullptr, kind);
    }
    // Gives the same object for the same id, so the began, moved and ended events of a finger
    // carry one CCTouch. Missing ones are made on the way: touch(1) on an empty list makes ids 0
    // and 1. The id must not be negative, as the cast would turn it into a huge size.
    CCTouch* touch(int id) {
        while (touches.size() <= static_cast<size_t>(id)) {
            touches.push_back(makeRef<CCTouch>());
            touches.back()->setTouchInfo(static_cast<int>(touches.size()) - 1, 0, 0);
        }
        return touches[id];
    }

    // Collects log output from the start of each test; the misuse test reads it back.
    LogCapture capture;
    std::vector<std::string> log;
    std::vector<Ref<CCTouch>> touches;
    // Declared after log and so destroyed before it, since recorders that the dispatcher may still
    // hold refer to log.
    Ref<CCTouchDispatcher> dispatcher = makeRef<CCTouchDispatcher>();
};

TEST_F(TouchDispatcherTest, AsksLowerPrioritiesFirstAndNewcomersBeforeEqualOnes) {
    const Ref<Recorder> a = recorder("A", false), b = recorder("B", false), c = recorder("C", false);
    // A and B share priority 0, and B, added later, is asked first; C at -1 goes before both.
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 0, false);
    dispatcher->addTargetedDelegate(c, -1, false);
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("C:began0", "B:began0", "A:began0"));

    // Back to its old number, A lands after B again: the sort is stable.
    dispatcher->setPriority(5, a);
    // At 5 the order was C, B, A. Back at 0, A ties with B but keeps its place behind it.
    dispatcher->setPriority(0, a);
    log.clear();
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("C:began0", "B:began0", "A:began0"));
}

TEST_F(TouchDispatcherTest, ASwallowedTouchWithholdsTheWholeEventFromStandardHandlers) {
    const Ref<Recorder> top = recorder("top"), below = recorder("below"), standard = recorder("std");
    dispatcher->addTargetedDelegate(top, 0, true);
    dispatcher->addTargetedDelegate(below, 1, true);
    dispatcher->addStandardDelegate(standard, 0);
    top->onlyId = 0;

    // The top handler claims touch 0 only: the handler below never sees it, and the standard handler gets
    // nothing of this event, not even touch 1, which the handler below claims.
    send(CCTOUCHBEGAN, {0, 1});
    // The handler below still has its claim on touch 1 but hears nothing more, as this set and the
    // next hold touch 0 alone.
    send(CCTOUCHMOVED, {0});
    send(CCTOUCHENDED, {0});
    EXPECT_THAT(log, ElementsAre("top:began0", "top:began1", "below:began1", "top:moved0", "top:ended0"));

    // Once ended, the touch is no longer claimed: a later move reaches only the standard handler.
    log.clear();
    send(CCTOUCHMOVED, {0});
    EXPECT_THAT(log, ElementsAre("std:Movedx1"));
}

TEST_F(TouchDispatcherTest, ANonSwallowingClaimPassesTheTouchOn) {
    const Ref<Recorder> first = recorder("first"), second = recorder("second", false);
    const Ref<Recorder> outside = recorder("outside", true, /*inside=*/false), standard = recorder("std");
    dispatcher->addTargetedDelegate(first, 0, false);
    // Both this handler and second are set to swallow, yet neither keeps the touches from the
    // standard handler: swallowing takes a claim, and one is not asked while the other declines.
    dispatcher->addTargetedDelegate(outside, 1, true);
    dispatcher->addTargetedDelegate(second, 2, true);
    dispatcher->addStandardDelegate(standard, 0);
    // Goes touch by touch, not handler by handler: touch 0 passes through the targeted handlers
    // before touch 1 starts. The standard handler comes last and gets both at once.
    send(CCTOUCHBEGAN, {0, 1});
    send(CCTOUCHENDED, {0});
    // The delegate outside is never asked; the one that did not claim never hears of the end.
    EXPECT_THAT(log, ElementsAre("first:began0", "second:began0", "first:began1", "second:began1", "std:Beganx2",
                                 "first:ended0", "std:Endedx1"));
}

TEST_F(TouchDispatcherTest, ChangesFromCallbacksWaitForTheEndOfTheDispatch) {
    const Ref<Recorder> a = recorder("A", false), b = recorder("B", false), late = recorder("late", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    // Runs while the handlers are being walked. In this event B is therefore still asked after A,
    // and late is not asked at all.
    a->onBegan = [&] {
        dispatcher->removeDelegate(a);
        dispatcher->addTargetedDelegate(late, -5, false);
        // B moves ahead of A, for the next event only.
        dispatcher->setPriority(-1, b);
    };
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("A:began0", "B:began0"));
    log.clear();
    // A is gone, so its hook does not run again; late at -5 now comes before B at -1.
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("late:began0", "B:began0"));
}

TEST_F(TouchDispatcherTest, APriorityGivenToAWaitingHandlerIsKept) {
    const Ref<Recorder> a = recorder("A", false), waiting = recorder("W", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    bool once = true;
    a->onBegan = [&] {
        // True on the first call and false from then on. Without it the second event would ask to
        // add W once more.
        if (!std::exchange(once, false)) return;
        dispatcher->addTargetedDelegate(waiting, 10, false);
        // W is not in the handler list yet, so the new priority has to reach the handler that
        // waits to be added. If the 10 stayed, A at 0 would be asked first in the next event.
        dispatcher->setPriority(-10, waiting);
    };
    send(CCTOUCHBEGAN, {0});
    log.clear();
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("W:began0", "A:began0"));
}

TEST_F(TouchDispatcherTest, RemovingAndAddingAgainInOneDispatchKeepsTheOldHandler) {
    const Ref<Recorder> a = recorder("A", false);
    dispatcher->addTargetedDelegate(a, 3, false);
    a->onBegan = [&] {
        dispatcher->removeDelegate(a);
        // Asks for another kind and another priority on purpose, so that the checks below can tell
        // the old handler from a new one.
        dispatcher->addStandardDelegate(a, -7);
    };
    send(CCTOUCHBEGAN, {0});
    CCTouchHandler* handler = dispatcher->findHandler(a);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 3);
    // The cast gives null for a standard handler, so this shows that the targeted one survived
    // along with its priority 3.
    EXPECT_NE(dynamic_cast<CCTargetedTouchHandler*>(handler), nullptr);
}

TEST_F(TouchDispatcherTest, RemoveAllFromACallbackEmptiesTheListsAfterwards) {
    const Ref<Recorder> a = recorder("A", false), b = recorder("B", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    // B is still asked in this event, because the lists are emptied after the walk and not in the
    // middle of it.
    a->onBegan = [&] { dispatcher->removeAllDelegates(); };
    send(CCTOUCHBEGAN, {0});
    EXPECT_THAT(log, ElementsAre("A:began0", "B:began0"));
    EXPECT_EQ(dispatcher->findHandler(a), nullptr);
    EXPECT_EQ(dispatcher->findHandler(b), nullptr);
}

TEST_F(TouchDispatcherTest, MisuseIsLoggedAndChangesNothing) {
    const Ref<Recorder> a = recorder("A");
    dispatcher->addTargetedDelegate(a, 0, true);
    // A second registration of the same delegate, even with other settings, is refused. The last
    // two checks show that priority 0 and swallowing are still in force.
    dispatcher->addTargetedDelegate(a, 1, false);
    dispatcher->addTargetedDelegate(nullptr, 0, false);
    // This recorder was not added, so there is no handler whose priority could change.
    dispatcher->setPriority(4, recorder("stranger"));
    // The kinds run from 0 to 3, which makes 4 the first value out of range.
    dispatcher->touches(makeRef<CCSet>(), nullptr, 4);
    const std::string logged = capture.take();
    EXPECT_THAT(logged, testing::HasSubstr("assertion failed:(0)"));
    EXPECT_THAT(logged, testing::HasSubstr("assertion failed:(pDelegate != NULL) touch delegate should not be null"));
    EXPECT_THAT(logged, testing::HasSubstr("assertion failed:(handler != NULL)"));
    EXPECT_THAT(logged, testing::HasSubstr("assertion failed:(uIndex >= 0 && uIndex < 4)"));
    EXPECT_EQ(dispatcher->findHandler(a)->getPriority(), 0);
    EXPECT_TRUE(dispatcher->isTargetedHandlerSwallow(a));
}

TEST_F(TouchDispatcherTest, TheGlViewFollowsFiveFingersAndStopsWhenDispatchIsOff) {
    CCEGLView view;
    view.setFrameSize(960, 640);
    view.setTouchDelegate(dispatcher);
    const Ref<Recorder> standard = recorder("std");
    dispatcher->addStandardDelegate(standard, 0);
    const int ids[] = {10, 11, 12, 13, 14, 15};
    const float xs[] = {1, 2, 3, 4, 5, 6};
    const float ys[] = {1, 2, 3, 4, 5, 6};
    // Six fingers go down in one call, five are followed, and those five arrive as one set.
    view.handleTouchesBegin(6, ids, xs, ys);
    EXPECT_THAT(log, ElementsAre("std:Beganx5"));

    log.clear();
    view.handleTouchesEnd(1, &ids[5], &xs[5], &ys[5]);  // the sixth was never followed
    view.handleTouchesEnd(1, &ids[0], &xs[0], &ys[0]);
    view.handleTouchesBegin(1, &ids[5], &xs[5], &ys[5]);  // takes the freed slot 0
    dispatcher->setDispatchEvents(false);
    // Finger 15 is followed by now, so the missing "Moved" is due to the switch and not to an
    // unknown finger.
    view.handleTouchesMove(1, &ids[5], &xs[5], &ys[5]);
    EXPECT_THAT(log, ElementsAre("std:Endedx1", "std:Beganx1"));
}

}  // namespace
}  // namespace quellix
