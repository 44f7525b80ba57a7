/*
 * Checks how the shared director's action manager steps, stops and frees actions. Probe actions
 * write their updates, stops and deaths to a journal, and the tests drive the scheduler by hand
 * with chosen time steps, then compare the lines and mostly their order. New probes belong to the
 * autorelease pool, so a test that cares when an action dies pops the pool first, which leaves the
 * manager as its holder.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/action_manager.h"
#include "quellix/actions/sequence.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/node.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// What the probes saw, by name.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
};

/// An interval action that writes its updates, stops and death to a journal.
class Probe : public myCCActionInterval {
public:
    static Probe* create(const char* name, float seconds, Journal& journal) {
        // The pool takes over the first reference, so the returned pointer lasts until the pool is
        // popped unless something else, such as the manager or a sequence, has retained it.
        Probe* probe = autoreleased(Ref<Probe>::adopt(new Probe(name, journal)));
        probe->initWithDuration(seconds);
        return probe;
    }
    Probe(const char* name, Journal& journal) : m_name(name), m_journal(journal) {}
    ~Probe() override { m_journal.add(m_name + " died"); }

    // The time is the fraction of the duration that has passed, not seconds: half a second into a
    // 2 s probe would be written as 0.25. The line is written before onUpdate runs, so whatever
    // the callback causes comes after it in the journal.
    void update(float time) override {
        char text[64];
        std::snprintf(text, sizeof text, "%s %.2f", m_name.c_str(), time);
        m_journal.add(text);
        if (onUpdate) onUpdate();
    }
    // The flag is noted before the base class's stop runs: 0 when the action finished or was
    // stopped alone, 1 when all of its node's actions were removed. onStop comes last because it
    // may take the node out of the scene.
    void stop() override {
        m_journal.add(m_name + " stop " + std::to_string(getFlag()));
        myCCActionInterval::stop();
        if (onStop) onStop();
    }

    std::function<void()> onUpdate, onStop;

private:
    std::string m_name;
    Journal& m_journal;
};

class Actions : public testing::Test {
protected:
    void SetUp() override {
        manager = myCCDirector::sharedDirector()->getActionManager();
        parent = myCCNode::create();
        // The parent must be running before the child is added, so that the child runs too and its
        // actions are not paused from the start.
        parent->onEnter();
        node = myCCNode::create();
        parent->addChild(node);
    }
    // Pops the pool while the journal still exists, since probes that die here write to it.
    void TearDown() override { endFrame(); }

    // Steps the scheduler without the director's main loop, so the pool is not drained between
    // these frames; a test calls endFrame where it wants that.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) myCCDirector::sharedDirector()->getScheduler()->update(dt);
    }
    void endFrame() { CCPoolManager::sharedPoolManager()->pop(); }
    Probe* probe(const char* name, float seconds) { return Probe::create(name, seconds, journal); }

    Journal journal;  // outlives the nodes, whose actions write to it as they die
    myCCActionManager* manager = nullptr;
    Ref<myCCNode> parent;
    Ref<myCCNode> node;
};

TEST_F(Actions, IntervalStartsAtZeroAndFinishedActionsStopTwiceAndDieInTheirFrame) {
    node->runAction(probe("a", 1));
    node->runAction(probe("zero", 0));
    endFrame();  // only the manager holds them now
    // The first step counts as time zero whatever its dt, so this half second is not added to the
    // elapsed time.
    frames(1, 0.5f);
    EXPECT_THAT(journal.lines, ElementsAre("a 0.00", "zero 0.00"));

    journal.lines.clear();
    frames(1, 0.5f);
    // A zero duration reaches 1 at its second step, and the finished action is freed at once.
    EXPECT_THAT(journal.lines, ElementsAre("a 0.50", "zero 1.00", "zero stop 0", "zero stop 0", "zero died"));

    journal.lines.clear();
    // The elapsed time becomes 0.5 + 0.75 = 1.25 s, past the duration of 1 s, and the update is
    // held to 1.00.
    frames(1, 0.75f);
    EXPECT_THAT(journal.lines, ElementsAre("a 1.00", "a stop 0", "a stop 0", "a died"));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Actions, SequenceRunsAZeroLengthFirstPartThenTheSecond) {
    CCSequence* sequence = CCSequence::createWithTwoActions(probe("one", 0), probe("two", 1));
    EXPECT_FALSE(sequence->IsCurActionEqualIndex(0));
    EXPECT_EQ(sequence->getActionByIndex(1)->getDuration(), 1.0f);
    EXPECT_EQ(sequence->getActionByIndex(2), nullptr);
    node->runAction(sequence);
    // The empty first part still takes the float epsilon, so the second starts once t passes that split.
    frames(4, 0.5f);
    // The whole lasts 1 s plus the epsilon. At the third step the elapsed 1.0 s is just short of
    // that: it prints as 1.00 but does not finish. The fourth step, at 1.5 s, repeats 1.00 and
    // ends the sequence.
    EXPECT_THAT(journal.lines, ElementsAre("one 0.00", "one 1.00", "one stop 0", "two 0.50", "two 1.00", "two 1.00",
                                           "two stop 0", "two stop 0"));
}

TEST_F(Actions, StoppingASequencePassesItsFlagToTheRunningPart) {
    struct Case {
        bool removeAll;
        const char* expected;
    };
    for (const Case c : {Case{false, "two stop 0"}, Case{true, "two stop 1"}}) {
        journal.lines.clear();
        CCSequence* sequence = CCSequence::createWithTwoActions(probe("one", 0.5f), probe("two", 1));
        node->runAction(sequence);
        // The steps stand at 0, 0.5 and 1.0 s of 1.5 s, so the second part is half done and is the
        // one that the stop must reach.
        frames(3, 0.5f);
        if (c.removeAll) {
            node->stopAllActions();
        } else {
            node->stopAction(sequence);
        }
        // The pool still holds the sequence and its parts, so no death is written after the stop
        // and the stop is the last line.
        EXPECT_EQ(journal.lines.back(), c.expected);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(Actions, ActionsMayRemoveThemselvesAndNeighboursWhileStepping) {
    Probe* self = probe("self", 10);
    Probe* next = probe("next", 10);
    Probe* last = probe("last", 10);
    node->runAction(self);
    node->runAction(next);
    node->runAction(last);
    // Removes the action being stepped and the one after it, so the manager's walk loses both its
    // current entry and its next one, and must still reach the third.
    self->onUpdate = [&] {
        node->stopAction(self);
        node->stopAction(next);
    };
    // Without this the pool would keep the probes alive, and the journal would show no deaths
    // during the walk.
    endFrame();
    frames(1, 0.1f);
    // Each removed action lives until its own step returns; the walk goes on with the one after.
    EXPECT_THAT(journal.lines,
                ElementsAre("self 0.00", "self stop 0", "next stop 0", "next died", "self died", "last 0.00"));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(Actions, AStopThatRemovesItsNodeEndsOnceAndLeavesEverythingValid) {
    // Like an attack effect: when it stops, it takes its node out of the scene, whose cleanup removes all of the
    // node's actions, this one included.
    parent->removeAllChildren();
    // First the effect ends by its own time and its stop removes the node; then the scene removes
    // the node, and the effect is stopped by the cleanup while that removal is under way.
    for (const bool byFinishing : {true, false}) {
        journal.lines.clear();
        node = myCCNode::create();
        parent->addChild(node);
        Probe* effect = probe("effect", 0.5f);
        Probe* other = probe("other", 10);
        // The capture is a plain pointer, so the action does not keep its own node alive.
        effect->onStop = [target = node.get()] { target->removeFromParent(); };
        node->runAction(effect);
        node->runAction(other);
        node = nullptr;  // the scene and the manager hold it now
        endFrame();
        if (byFinishing) {
            // The first step is time zero and the second reaches the duration of 0.5 s, so the
            // effect finishes inside the second.
            frames(2, 0.5f);
        } else {
            parent->removeAllChildren();
        }
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        // Counts rather than an exact list: the order is left open, but a second stop of the
        // neighbour or a second death would show.
        EXPECT_EQ(std::ranges::count(journal.lines, std::string("other stop 1")), 1) << byFinishing;
        EXPECT_EQ(std::ranges::count(journal.lines, std::string("effect died")), 1) << byFinishing;
        EXPECT_EQ(std::ranges::count(journal.lines, std::string("other died")), 1) << byFinishing;
    }
}

TEST_F(Actions, NullArgumentsAreLoggedAndChangeNothing) {
    LogCapture capture;
    manager->addAction(nullptr, node, false);
    manager->addAction(probe("orphan", 1), nullptr, false);
    EXPECT_EQ(CCSequence::createWithTwoActions(probe("one", 1), nullptr), nullptr);
    // An interval has no reverse, so neither has a sequence that holds one.
    EXPECT_EQ(CCSequence::createWithTwoActions(probe("one", 1), probe("two", 1))->reverse(), nullptr);
    // No action runs on the node, so the search logs the invalid tag and then finds nothing.
    EXPECT_EQ(node->getActionByTag(kCCActionTagInvalid), nullptr);
    const std::string logged = capture.take();
    EXPECT_THAT(logged, HasSubstr("assertion failed:(pAction != NULL)"));
    EXPECT_THAT(logged, HasSubstr("assertion failed:(pTarget != NULL)"));
    EXPECT_THAT(logged, HasSubstr("assertion failed:(pActionTwo != NULL)"));
    EXPECT_THAT(logged, HasSubstr("CCIntervalAction: reverse not implemented."));
    EXPECT_THAT(logged, HasSubstr("assertion failed:(tag != kCCActionTagInvalid) Invalid tag"));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    frames(2, 0.5f);
    // An update of the orphan would begin with "orphan 0", as in "orphan 0.00"; its death line
    // does not match and is allowed.
    EXPECT_THAT(journal.lines, testing::Not(testing::Contains(HasSubstr("orphan 0"))));
}

TEST_F(Actions, TheInvalidTagIsLoggedAndStillSearchedFor) {
    LogCapture capture;
    Probe* untagged = probe("untagged", 1);
    node->runAction(untagged);
    // An action whose tag was not set carries the invalid tag, so searching for that value finds
    // it. The failed assertion is logged and the call goes on.
    EXPECT_EQ(node->getActionByTag(kCCActionTagInvalid), untagged);
    node->stopActionByTag(kCCActionTagInvalid);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_THAT(capture.take(), HasSubstr("assertion failed:(tag != kCCActionTagInvalid) Invalid tag"));
}

TEST_F(Actions, SequencesFoldFromTheLeftAndCopyDeeply) {
    Probe* only = probe("only", 1);
    // A list of one gives back the action itself, with no sequence around it.
    EXPECT_EQ(CCSequence::create({only}), only);
    EXPECT_EQ(CCSequence::create({nullptr, only}), nullptr);
    auto* folded = static_cast<CCSequence*>(CCSequence::create({probe("a", 1), probe("b", 2), probe("c", 3)}));
    EXPECT_EQ(folded->getDuration(), 6.0f);
    // The list becomes ((a, b), c), so index 1 is c with 3 s. Folding from the right would put b
    // and c there, with 5 s.
    EXPECT_EQ(folded->getActionByIndex(1)->getDuration(), 3.0f);

    folded->setTag(7);
    // copy returns a reference that the caller owns; adopt takes it over without adding another.
    Ref<CCSequence> copy = Ref<CCSequence>::adopt(static_cast<CCSequence*>(folded->copy()));
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getDuration(), 6.0f);
    EXPECT_NE(copy->getActionByIndex(0), folded->getActionByIndex(0));
}

TEST_F(Actions, PausedTargetsKeepTheirActionsWaiting) {
    Ref<myCCNode> idle = myCCNode::create();  // not running, so its actions start paused
    idle->runAction(probe("idle", 1));
    node->runAction(probe("busy", 1));
    frames(2, 0.5f);
    EXPECT_THAT(journal.lines, ElementsAre("busy 0.00", "busy 0.50"));
    Ref<CCSet> paused = manager->pauseAllRunningActions();
    EXPECT_TRUE(paused->containsObject(node));
    // The set holds the targets that this call paused. The idle node was paused already, so
    // resuming the set does not start it.
    EXPECT_FALSE(paused->containsObject(idle));
    journal.lines.clear();
    frames(1, 0.5f);
    EXPECT_TRUE(journal.lines.empty());
    manager->resumeTargets(paused);
    idle->onEnter();
    frames(1, 0.5f);
    // The idle node was added first and steps first, at its time zero. The busy one goes on from
    // 0.50, as the paused frame did not count.
    EXPECT_THAT(journal.lines, ElementsAre("idle 0.00", "busy 1.00", "busy stop 0", "busy stop 0"));
    idle->onExit();
}

}  // namespace
}  // namespace quellix
