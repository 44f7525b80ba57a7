/*
 * Checks that a frame in steady state makes no heap allocation, by comparing the allocation count
 * before and after 30 frames. Twenty busy nodes supply updates, timers, running actions and
 * children. One test drives scheduler, visit and autorelease pool by hand, the other goes through
 * the director's main loop. Both run three frames before they start counting.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/action_manager.h"
#include "quellix/actions/sequence.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/node.h"
#include "quellix/scene/scene.h"
#include "support/allocation_counter.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

/// A node that keeps itself busy with an update and a timer.
class Busy : public myCCNode {
public:
    static Busy* create() { return createObject<Busy>(); }
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    int updates = 0;
    int ticks = 0;
};

/// Twenty busy nodes, each with a child, under `root`; the last one made.
Busy* addBusyNodes(myCCNode* root) {
    Busy* busy = nullptr;
    for (int i = 0; i < 20; ++i) {
        busy = Busy::create();
        busy->setPosition(static_cast<float>(i), static_cast<float>(i));
        busy->setUseDynamicZOrder(true);
        root->addChild(busy);
        busy->scheduleUpdate();
        busy->schedule(schedule_selector(Busy::tick), 0.05f);
        // Two intervals of 100 s outlast either test, which covers little more than half a second,
        // so no action ends while allocations are counted.
        busy->runAction(
            CCSequence::createWithTwoActions(myCCActionInterval::create(100), myCCActionInterval::create(100)));
        busy->addChild(myCCNode::create());
    }
    return busy;
}

TEST(SteadyFrame, AllocatesNothing) {
    myCCDirector* director = myCCDirector::sharedDirector();
    myCCScheduler* scheduler = director->getScheduler();
    Ref<myCCNode> root = myCCNode::create();
    root->onEnter();
    Busy* busy = addBusyNodes(root);
    auto frame = [&] {
        scheduler->update(1.0f / 60);
        root->visit();
        // Draining the pool is part of the frame, so objects autoreleased in it do not pile up.
        // The root survives through its Ref, and the busy nodes through their parent.
        CCPoolManager::sharedPoolManager()->pop();
    };
    for (int i = 0; i < 3; ++i) frame();  // the first frames start the timers and the actions, and sort

    const long before = allocationCount();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(busy->updates, 33);
    // 33 frames of 1/60 s are 0.55 s, and the first only starts the timer. A 0.05 s timer then
    // fires every third or fourth frame, as rounding falls, so about eight to ten times; the bound
    // leaves room for that.
    EXPECT_GT(busy->ticks, 5);
    EXPECT_EQ(busy->numberOfRunningActions(), 1u);
    root->onExit();
}

TEST(SteadyFrame, ThroughTheDirectorsLoopAllocatesNothing) {
    GlContext gl(960, 640);
    ASSERT_TRUE(gl);
    ManualClock clock;
    myCCDirector* director = myCCDirector::sharedDirector();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(960, 640);
    director->setOpenGLView(view);
    myCCScene* scene = myCCScene::create();
    Busy* busy = addBusyNodes(scene);
    director->runWithScene(scene);
    director->setNotificationNode(myCCNode::create());
    auto frame = [&] {
        // The clock moves before the loop runs, so each pass sees 16 ms whatever the real speed of
        // the machine.
        clock.advanceMilliseconds(16);
        director->mainLoop();
    };
    for (int i = 0; i < 3; ++i) frame();

    const long before = allocationCount();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(allocationCount() - before, 0);
    // The scene entered in the first frame after that frame's updates had run.
    EXPECT_EQ(busy->updates, 32);
    EXPECT_EQ(director->getTotalFrames(), 33u);
}

}  // namespace
}  // namespace quellix
