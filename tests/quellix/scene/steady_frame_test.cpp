#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/object/autorelease_pool.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/game_scene.h"
#include "scene_drawing.h"
#include "support/allocation_counter.h"

namespace quellix {
namespace {

TEST(SteadyGameSceneFrame, AllocatesNothing) {
    DrawFixture draw(128, 128);
    ASSERT_TRUE(draw.gl);
    Ref<CCGameScene> scene = CCGameScene::create();
    scene->onEnter();
    // Culled world nodes, some in view and most not; weighted ones in group 60; sorted materials in group 58;
    // an interface node under its group's camera; a custom command.
    for (int i = 0; i < 500; ++i) {
        QuadNode* node = QuadNode::create(draw, 10, 10, {255, 255, 255, 255});
        node->setPosition(float(i % 25 * 30 - 300), float(i / 25 * 30 - 300));
        scene->addToRenderGroup(node, 50, 0, -1);
    }
    for (int i = 0; i < 20; ++i) {
        QuadNode* node = QuadNode::create(draw, 10, 10, {255, 0, 0, 255});
        node->setPosition(float(i * 3 - 30), 0);
        node->setSortWeight(20 - i);
        scene->addToRenderGroup(node, 60, 0, -1);
        scene->addToRenderGroup(QuadNode::create(draw, 5, 5, {0, 255, 0, 255}), 58, 0, -1);
    }
    scene->addToRenderGroup(QuadNode::create(draw, 20, 20, {0, 0, 255, 255}), 100, 0, -1);
    int customs = 0;
    scene->addToRenderGroup(MarkerNode::create([&] { ++customs; }), 70, 0, -1);

    const auto frame = [&] {
        myCCDirector::sharedDirector()->setProjection(myCCDirector::kCCDirectorProjection2D);
        scene->visit();
        draw.endFrame();
    };
    for (int i = 0; i < 3; ++i) frame();  // the first frames sort, pair and grow the lists

    const long before = allocationCount();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(customs, 33);
    EXPECT_GT(draw.renderer->getDrawnIndices(), 6 * 40);
    scene->onExit();
}

}  // namespace
}  // namespace quellix
