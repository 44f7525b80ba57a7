#include "quellix/scene/game_scene.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/camera.h"
#include "quellix/scene/render_group.h"
#include "scene_drawing.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

constexpr ccColor4B kRed{255, 0, 0, 255};
constexpr ccColor4B kGreen{0, 255, 0, 255};
constexpr ccColor4B kBlue{0, 0, 255, 255};
constexpr ccColor4B kWhite{255, 255, 255, 255};

class GameScene : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        scene = CCGameScene::create();
        scene->onEnter();
    }
    void TearDown() override {
        if (scene) scene->onExit();
        scene = nullptr;
        CCPoolManager::sharedPoolManager()->pop();
    }

    void frame() {
        myCCDirector::sharedDirector()->setProjection(myCCDirector::kCCDirectorProjection2D);
        draw.clear();
        scene->visit();
        draw.endFrame();
    }
    QuadNode* quad(float x, float y, float size, ccColor4B color = kWhite) {
        QuadNode* node = QuadNode::create(draw, size, size, color);
        node->setPosition(x, y);
        return node;
    }
    /// Screen points count from the top left of the window, which shows the world from (-64, -64) to (64, 64).
    IntersectResult pickAt(float worldX, float worldY, int mask = 0) {
        IntersectResult result;
        scene->IntersectQuery(worldX + 64, 64 - worldY, result, mask);
        return result;
    }

    DrawFixture draw{128, 128};
    Ref<CCGameScene> scene;
};

TEST_F(GameScene, GroupsDrawInAscendingIdAndOnlyGroupsAreChildren) {
    std::vector<std::string> order;
    const auto recorder = [&](const char* name) {
        return MarkerNode::create([&order, name] { order.push_back(name); });
    };
    Ref<myCCNode> loose = myCCNode::create();
    scene->addChild(loose);
    EXPECT_EQ(loose->getParent(), nullptr);
    const unsigned groups = scene->getChildrenCount();

    scene->addToRenderGroup(recorder("70"), 70, 0, -1);
    scene->addToRenderGroup(recorder("25"), 25, 0, -1);
    myCCNode* in57 = recorder("57");
    scene->addToRenderGroup(in57, 57, 0, -1);
    scene->addToRenderGroup(recorder("never"), -1, 0, -1);
    EXPECT_EQ(scene->ensureRenderGroup(-1), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), groups + 3);

    myCCRenderGroup* group57 = scene->getRenderGroup(57);
    ASSERT_NE(group57, nullptr);
    EXPECT_EQ(group57->getZOrder(), 57);
    EXPECT_TRUE(group57->isRegisteredInSAP());
    EXPECT_TRUE(group57->isNeedSort());
    EXPECT_TRUE(in57->isUseDynamicZOrder());
    EXPECT_FALSE(scene->getRenderGroup(40)->isRegisteredInSAP());
    EXPECT_TRUE(scene->getRenderGroup(11)->isRegisteredInSAP());
    EXPECT_NE(scene->getRenderGroup(100)->getCustomCamera(), nullptr);

    frame();
    EXPECT_THAT(order, ElementsAre("25", "57", "70"));

    order.clear();
    scene->setGroupVisibleExcept(57, false);
    frame();
    EXPECT_THAT(order, ElementsAre("57"));
}

TEST_F(GameScene, GroupsFromTwentyOneToSixtyFollowTheDirectorsCameraScale) {
    myCCDirector* director = myCCDirector::sharedDirector();
    std::vector<std::pair<int, float>> zooms;
    for (const int id : {20, 25, 70}) {
        scene->addToRenderGroup(
            MarkerNode::create({}, [&, id] { zooms.emplace_back(id, scene->getCamera()->getScale()); }), id, 0, -1);
    }
    director->setCameraScaleFactor(2);
    frame();
    director->setCameraScaleFactor(1);
    EXPECT_THAT(zooms, ElementsAre(std::pair{20, 1.0f}, std::pair{25, 2.0f}, std::pair{70, 1.0f}));
    EXPECT_EQ(scene->getCamera()->getScale(), 1.0f);
}

TEST_F(GameScene, PanningOverThousandsOfNodesDrawsOnlyTheVisibleOnes) {
    std::vector<QuadNode*> nodes;
    for (int i = 0; i < 2000; ++i) {
        QuadNode* node = quad(float(i % 50 * 40 - 1000), float(i / 50 * 40 - 800), 10);
        scene->addToRenderGroup(node, 50, 0, -1);
        nodes.push_back(node);
    }
    frame();  // nodes that entered this frame are drawn at once, all of them; their boxes are known from now on

    std::mt19937 random(3);
    for (int step = 0; step < 25; ++step) {
        const CCPoint offset(float(int(random() % 2200) - 1100), float(int(random() % 1800) - 900));
        scene->getCamera()->setOffset(offset);
        std::vector<int> before;
        for (QuadNode* node : nodes) before.push_back(node->draws);
        frame();

        // The visible rectangle, touching included, against every node's box.
        const CCRect& visible = scene->getVisibleWorldRect();
        int expected = 0, drawn = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const CCPoint& p = nodes[i]->getPosition();
            const bool meets = p.x <= visible.getMaxX() && p.x + 10 >= visible.getMinX() && p.y <= visible.getMaxY() &&
                               p.y + 10 >= visible.getMinY();
            expected += meets;
            drawn += nodes[i]->draws - before[i];
            ASSERT_EQ(nodes[i]->draws - before[i], meets ? 1 : 0) << "node " << i << " at step " << step;
        }
        EXPECT_EQ(visible.getMinX(), snapToPixel(offset.x) - 64);
        EXPECT_EQ(draw.renderer->getDrawnIndices(), 6 * drawn);
        EXPECT_EQ(draw.renderer->getDrawnBatches(), drawn > 0 ? 1 : 0);
    }

    // A node shows where the camera puts it: (200, 0) is at the window's centre.
    scene->getCamera()->setOffset(CCPoint(205, 5));
    frame();
    EXPECT_EQ(draw.gl.pixel(64, 64), 0xFFFFFFFFu);
    EXPECT_EQ(draw.gl.pixel(64 + 10, 64), 0x000000FFu);

    // After the scene left and entered again its groups are out of the index and nothing is culled.
    scene->onExit();
    scene->onEnter();
    frame();
    frame();
    EXPECT_EQ(draw.renderer->getDrawnIndices(), 6 * 2000);
}

TEST_F(GameScene, ANewCameraCullsFromTheNextCommitOn) {
    QuadNode* near = quad(0, 0, 10);
    QuadNode* far = quad(1000, 1000, 10);
    scene->addToRenderGroup(near, 50, 0, -1);
    scene->addToRenderGroup(far, 50, 0, -1);
    frame();
    frame();
    EXPECT_EQ(near->draws, 2);
    EXPECT_EQ(far->draws, 1);  // only in the frame it entered

    Ref<myCCCamera> camera = createScreenCamera();
    camera->setOffset(CCPoint(1000, 1000));
    scene->setCamera(camera);
    EXPECT_EQ(scene->getCamera(), camera.get());
    EXPECT_EQ(camera->retainCount(), 1u);  // the caller keeps it alive
    frame();
    EXPECT_EQ(near->draws, 2);
    EXPECT_EQ(far->draws, 2);
}

TEST_F(GameScene, GroupSixtyDrawsEachRunOfWeightedSpritesByWeight) {
    // One spot; weights 5, 1 | a custom command | 2, 3 (the 3 on a parent of the sprite): sorted in runs the 3 is
    // drawn last, sorted as one list the 5 would be.
    std::vector<std::string> order;
    const auto weighted = [&](int weight, ccColor4B color) {
        QuadNode* node = quad(-20, -20, 40, color);
        node->setSortWeight(weight);
        return node;
    };
    myCCNode* parent = myCCNode::create();
    parent->setPosition(-20, -20);
    parent->setSortWeight(3);
    parent->addChild(QuadNode::create(draw, 40, 40, kBlue));
    myCCNode* children[] = {weighted(5, kRed), weighted(1, kGreen),
                            MarkerNode::create([&] { order.push_back("custom"); }), weighted(2, kWhite), parent};
    for (myCCNode* child : children) {
        child->setPosition(-20, -20);  // one dynamic z-order for all: they stay in the order they were added
        scene->addToRenderGroup(child, 60, 0, -1);
    }
    frame();
    EXPECT_EQ(draw.pixelAt(0, 0), 0x0000FFFFu);
    EXPECT_THAT(order, ElementsAre("custom"));
}

TEST_F(GameScene, MaterialSortGroupsDrawEachMaterialOnce) {
    GLuint other = 0;
    const uint8_t grey[4] = {128, 128, 128, 255};
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    GLStateCache::invalidate();
    for (const int id : {58, 70}) {
        for (int i = 0; i < 4; ++i) {
            QuadNode* node = QuadNode::create(draw, 10, 10, kWhite, i % 2 ? other : draw.whiteTexture);
            node->setPosition(float(i * 10 - 40), float(id - 64));
            scene->addToRenderGroup(node, id, 0, -1);
        }
    }
    scene->getRenderGroup(70)->setVisible(false);
    frame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 2);
    EXPECT_EQ(draw.pixelAt(-35, -5), 0xFFFFFFFFu);
    EXPECT_EQ(draw.pixelAt(-25, -5), 0x808080FFu);

    scene->getRenderGroup(70)->setVisible(true);
    scene->getRenderGroup(58)->setVisible(false);
    frame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 4);
    glDeleteTextures(1, &other);
}

TEST_F(GameScene, PicksVisibleNodesOfPickableGroupsButNeverAGroup) {
    frame();
    EXPECT_THAT(pickAt(0, 0), IsEmpty());  // every group's box holds the point

    QuadNode* world = quad(-5, -5, 10);
    QuadNode* hidden = quad(-5, -5, 10);
    QuadNode* belowHidden = quad(0, 0, 10);
    hidden->setVisible(false);
    hidden->addChild(belowHidden);
    world->setPickInfo(1);
    hidden->setPickInfo(2);
    belowHidden->setPickInfo(3);
    scene->addToRenderGroup(world, 40, 0, -1);
    scene->addToRenderGroup(hidden, 40, 0, -1);
    for (const int id : {30, 88, 100, 122}) {
        QuadNode* skipped = quad(-5, -5, 10);
        skipped->setPickInfo(id);
        scene->addToRenderGroup(skipped, id, 0, -1);
    }
    EXPECT_THAT(pickAt(0, 0), ElementsAre(world));
    EXPECT_THAT(pickAt(20, 0), IsEmpty());

    // The pick mask takes nodes that have one of its type bits.
    world->setPickType(4);
    EXPECT_THAT(pickAt(0, 0, 2), IsEmpty());
    EXPECT_THAT(pickAt(0, 0, 6), ElementsAre(world));
}

TEST_F(GameScene, PickedNodesComeFrontFirstWithOneForEachPickInfo) {
    frame();
    // Under one top node by descending z-order; under different ones the lower first.
    QuadNode* top = quad(0, 0, 10);
    QuadNode* back = quad(0, 0, 10);
    QuadNode* front = quad(0, 0, 10);
    top->addChild(back, 1);
    top->addChild(front, 2);
    top->setPickInfo(1);
    back->setPickInfo(2);
    front->setPickInfo(3);
    scene->addToRenderGroup(top, 40, 0, -1);
    EXPECT_THAT(pickAt(5, 5), ElementsAre(front, back, top));

    QuadNode* high = QuadNode::create(draw, 10, 300, kWhite);
    QuadNode* low = QuadNode::create(draw, 10, 300, kWhite);
    high->setPosition(100, 200);
    low->setPosition(100, 100);
    high->setPickInfo(4);
    low->setPickInfo(5);
    scene->addToRenderGroup(high, 40, 0, -1);
    scene->addToRenderGroup(low, 40, 0, -1);
    IntersectResult result;
    scene->IntersectQuery(105 + 64, 64 - 250, result, 0);
    EXPECT_THAT(result, ElementsAre(low, high));

    // Nodes never given a pick info share 0: only the first offered is kept.
    QuadNode* first = quad(-50, -50, 10);
    QuadNode* second = quad(-50, -50, 10);
    scene->addToRenderGroup(first, 21, 0, -1);
    scene->addToRenderGroup(second, 21, 0, -1);
    EXPECT_THAT(pickAt(-45, -45), ElementsAre(first));
}

/// A 4 × 4 texture that is solid at one texel only.
class TexelNode : public QuadNode {
public:
    static TexelNode* create(DrawFixture& draw) { return createObject<TexelNode>(draw, 4.0f, 4.0f, kWhite, 0u); }
    bool getTexelPick(TexelPick* pick) override {
        pick->textureWidth = 4;
        pick->textureHeight = 4;
        pick->quad = DrawFixture::quad(0, 0, 4, 4, kWhite);
        pick->flippedX = flipped;
        return true;
    }
    bool hitTestTexel(int px, int py) override {
        tested = {px, py};
        return px == 3 && py == 2;
    }
    bool flipped = false;
    std::pair<int, int> tested;
};

TEST_F(GameScene, ATexturedNodeIsPickedOnlyWhereItsTexelIsSolid) {
    frame();
    TexelNode* node = TexelNode::create(draw);
    scene->addToRenderGroup(node, 40, 0, -1);
    // World (1.5, 2.5): column 1, row 4 - 2 = 2 from the top; flipped, column 4 - 1 = 3.
    EXPECT_THAT(pickAt(1.5f, 2.5f), IsEmpty());
    EXPECT_EQ(node->tested, (std::pair{1, 2}));
    node->flipped = true;
    EXPECT_THAT(pickAt(1.5f, 2.5f), ElementsAre(node));
    EXPECT_EQ(node->tested, (std::pair{3, 2}));
}

TEST_F(GameScene, PickingByBoxSkipsANodeThatLeftAndDied) {
    QuadNode* kept = quad(0, 0, 10);
    QuadNode* gone = quad(0, 0, 10);
    kept->setPickInfo(1);
    gone->setPickInfo(2);
    // The indexed groups' own boxes cover the world too; the mask leaves them out.
    kept->setPickType(1);
    gone->setPickType(1);
    scene->addToRenderGroup(kept, 50, 0, -1);
    scene->addToRenderGroup(gone, 50, 0, -1);
    frame();
    frame();
    IntersectResult result;
    scene->IntersectQueryByAABB({{2, 2, 0}, {3, 3, 0}}, 1, result);
    EXPECT_THAT(result, UnorderedElementsAreArray({kept, gone}));

    gone->removeFromParent();  // its box waits for the next commit, and it dies at once
    CCPoolManager::sharedPoolManager()->pop();
    scene->IntersectQueryByAABB({{2, 2, 0}, {3, 3, 0}}, 1, result);
    EXPECT_THAT(result, ElementsAre(kept));
}

TEST_F(GameScene, SortingPicksWithAnInconsistentOrderKeepsEveryNode) {
    // Positions within the 0.001 tolerance chain into no order, and z-orders under one top node disagree with
    // positions: a sort that trusts the comparison could leave the list.
    IntersectResult result;
    for (int i = 0; i < 60; ++i) {
        QuadNode* node = quad(float(i % 7), float(i) * 0.0006f, 1);
        scene->addToRenderGroup(node, 40, i % 5, -1);
        result.push_back(node);
        QuadNode* child = quad(0, 0, 1);
        node->addChild(child, -i);
        result.push_back(child);
    }
    std::shuffle(result.begin(), result.end(), std::mt19937(5));
    const IntersectResult all = result;
    IntersectionVisitor::sortFrontFirst(result);
    EXPECT_THAT(result, UnorderedElementsAreArray(all));
}

TEST_F(GameScene, ConvertsBetweenScreenWorldAndInterfacePoints) {
    scene->getCamera()->setOffset(CCPoint(10, 20));
    frame();
    const auto xy = [](const CCPoint& p) { return std::pair{p.x, p.y}; };
    const CCPoint topLeft = scene->screenToWorld(0, 0);
    EXPECT_EQ(xy(topLeft), std::pair(-54.0f, 84.0f));
    EXPECT_EQ(xy(scene->worldToScreen(topLeft.x, topLeft.y)), std::pair(0.0f, 0.0f));
    EXPECT_EQ(xy(scene->screenToUIWorld(64, 64)), std::pair(0.0f, 0.0f));
    EXPECT_EQ(xy(scene->screenToUIWorld(0, 0)), std::pair(-64.0f, 64.0f));
}

TEST_F(GameScene, AGroupCameraCanBeDroppedAndMadeAfresh) {
    myCCRenderGroup* group = scene->getRenderGroup(70) ? scene->getRenderGroup(70) : scene->ensureRenderGroup(70);
    EXPECT_EQ(group->getCustomCamera(), nullptr);
    group->setUseCustomCamera(true);
    const Ref<myCCCamera> first = group->getCustomCamera();
    ASSERT_NE(first, nullptr);
    group->setUseCustomCamera(false);
    EXPECT_EQ(group->getCustomCamera(), nullptr);
    group->setUseCustomCamera(true);
    EXPECT_NE(group->getCustomCamera(), first.get());
    EXPECT_NE(group->getCustomCamera(), nullptr);
}

/// Counts its visits, as a class whose `visit` does work of its own even when the node is hidden or out of sight.
class VisitCounter : public myCCNode {
public:
    static VisitCounter* create() { return createObject<VisitCounter>(); }
    bool init() { return true; }
    void visit() override {
        ++visits;
        myCCNode::visit();
    }
    int visits = 0;
};

TEST_F(GameScene, ChildrenOutOfSightAreVisitedWhereTheVisitHasWorkToDo) {
    // A plain node far out of sight, holding a quad: while it stands still its visit has nothing to do, but once
    // moved its visit moves its box in the index, which brings it into sight.
    const Ref<myCCNode> holder = myCCNode::create();
    holder->setContentSize(CCSize(10, 10));
    holder->setPosition(1000, 1000);
    QuadNode* inside = quad(0, 0, 10);
    holder->addChild(inside);
    scene->addToRenderGroup(holder, 50, 0, -1);
    // A node whose class visits on its own terms, out of sight, and another one hidden.
    VisitCounter* far = VisitCounter::create();
    far->setContentSize(CCSize(10, 10));
    far->setPosition(2000, 2000);
    VisitCounter* hidden = VisitCounter::create();
    hidden->setVisible(false);
    scene->addToRenderGroup(far, 50, 0, -1);
    scene->addToRenderGroup(hidden, 50, 0, -1);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(inside->draws, 1);  // only in the frame it entered
    EXPECT_EQ(far->visits, 3);
    EXPECT_EQ(hidden->visits, 3);

    holder->setPosition(-5, -5);
    // Each box moves in its node's visit, which the camera saw before: the holder's in the next frame, the quad's
    // in the one after, when the holder is in sight and visits it.
    frame();
    frame();
    frame();
    EXPECT_EQ(inside->draws, 2);
    EXPECT_EQ(draw.gl.pixel(64, 64), 0xFFFFFFFFu);
    EXPECT_EQ(far->visits, 6);
    EXPECT_EQ(hidden->visits, 6);
}

TEST_F(GameScene, NodesLeaveTheIndexBeforeTheSceneDestroysIt) {
    // A group that outlives its scene, still registered when the scene goes.
    const Ref<myCCRenderGroup> kept = scene->getRenderGroup(11);
    QuadNode* child = quad(0, 0, 10);
    const Ref<myCCNode> keptChild = child;
    scene->addToRenderGroup(child, 11, 0, -1);
    EXPECT_TRUE(child->isRegisteredInSAP());
    scene = nullptr;  // never left the stage: the nodes are still registered
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(kept->isRegisteredInSAP());
    EXPECT_FALSE(child->isRegisteredInSAP());
}

}  // namespace
}  // namespace quellix
