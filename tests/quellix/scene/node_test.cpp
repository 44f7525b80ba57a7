#include "quellix/scene/node.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/sequence.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/camera.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// A node that writes its name to a list when it draws, with the model-view matrix it drew with.
class Drawn : public myCCNode {
public:
    static Drawn* create(std::string name, std::vector<std::string>& drawn) {
        Drawn* node = autoreleased(Ref<Drawn>::adopt(new Drawn(std::move(name), drawn)));
        return node;
    }
    Drawn(std::string name, std::vector<std::string>& drawn) : m_name(std::move(name)), m_drawn(drawn) {}
    void draw() override {
        m_drawn.push_back(m_name);
        modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    }
    kmMat4 modelView;

private:
    std::string m_name;
    std::vector<std::string>& m_drawn;
};

/// A node that runs an action when it draws, then notes that it drew; it also notes its destruction.
class Acting : public myCCNode {
public:
    static Acting* create(std::function<void(Acting*)> action, std::vector<std::string>& log, std::string name) {
        return autoreleased(Ref<Acting>::adopt(new Acting(std::move(action), log, std::move(name))));
    }
    Acting(std::function<void(Acting*)> action, std::vector<std::string>& log, std::string name)
        : m_action(std::move(action)), m_log(log), m_name(std::move(name)) {}
    ~Acting() override { m_log.push_back(m_name + " gone"); }
    void draw() override {
        if (m_action) m_action(this);
        m_log.push_back(m_name + " drawn");
    }

private:
    std::function<void(Acting*)> m_action;
    std::vector<std::string>& m_log;
    std::string m_name;
};

class Node : public testing::Test {
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
    Drawn* drawn(const char* name) { return Drawn::create(name, order); }

    std::vector<std::string> order;
};

TEST_F(Node, ChildrenDrawByZOrderThenByArrivalAroundTheirParent) {
    Ref<Drawn> root = drawn("root");
    root->addChild(drawn("b"), 1);
    root->addChild(drawn("a"), -1);
    root->addChild(drawn("c"), 1);
    root->addChild(drawn("d"), 0);
    root->visit();
    EXPECT_THAT(order, ElementsAre("a", "root", "d", "b", "c"));

    // A reorder takes a new arrival, so "b" now comes after "c".
    order.clear();
    myCCNode* b = root->children()[2];
    b->setZOrder(1);  // unchanged: nothing moves
    root->reorderChild(b, 1);
    root->visit();
    EXPECT_THAT(order, ElementsAre("a", "root", "d", "c", "b"));
}

TEST_F(Node, RemovingFromEitherEndOrTheMiddleKeepsTheOthersInOrder) {
    Ref<Drawn> root = drawn("root");
    std::vector<Ref<Drawn>> children;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        children.emplace_back(drawn(name));
        root->addChild(children.back(), 1);
    }
    root->removeChild(children[0], true);  // the front half shifts towards the back
    root->removeChild(children[1], true);
    root->removeChild(children[6], true);  // the back half towards the front
    root->removeChild(children[3], true);
    root->removeChild(children[0], true);  // no longer a child: nothing happens
    root->addChild(children[0], 1);
    root->addChild(children[1], 0);
    root->visit();
    EXPECT_THAT(order, ElementsAre("root", "b", "c", "e", "f", "a"));
    EXPECT_EQ(root->getChildrenCount(), 5u);

    order.clear();
    for (size_t i : {2, 5, 4, 0, 1}) root->removeChild(children[i], true);  // c, f, e, a, b: the list empties
    root->addChild(children[6], 0);
    root->visit();
    EXPECT_THAT(order, ElementsAre("root", "g"));
}

TEST_F(Node, DynamicZOrderPutsLowerThenFurtherRightInFront) {
    struct Case {
        float x, y;
        int32_t key;
    };
    const Case cases[] = {
        {0, 0, static_cast<int32_t>(0xC0003FFFu)},
        {1, 0, static_cast<int32_t>(0xC0004000u)},
        {0, -1, static_cast<int32_t>(0xC0013FFFu)},
        {2.9f, 0.9f, static_cast<int32_t>(0xC0004001u)},  // both truncate toward zero
        {0, 16384, static_cast<int32_t>(0x80003FFFu)},
        {0, 16385, 0x7FFF3FFF},  // wraps: in front of everything at 16384 and below
    };
    Ref<myCCNode> root = myCCNode::create();
    for (const Case& c : cases) {
        myCCNode* child = myCCNode::create();
        child->setUseDynamicZOrder(true);
        child->setPosition(c.x, c.y);
        root->addChild(child);
    }
    myCCNode* fixed = myCCNode::create();
    fixed->setZOrder(5);
    root->addChild(fixed);
    // Only a visit takes the z-orders from the positions; a forced draw leaves them as they are.
    root->forcedraw();
    for (const Ref<myCCNode>& child : root->children()) EXPECT_NE(child->getZOrder(), cases[0].key);
    root->visit();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& child = *std::ranges::find_if(root->children(), [&](const Ref<myCCNode>& node) {
            return node->getPositionX() == cases[i].x && node->getPositionY() == cases[i].y;
        });
        EXPECT_EQ(child->getZOrder(), cases[i].key) << i;
    }
    EXPECT_EQ(fixed->getZOrder(), 5);

    // A parent that found no such child in one visit still follows one that turns to it before the next.
    Ref<myCCNode> plain = myCCNode::create();
    myCCNode* late = myCCNode::create();
    late->setPosition(1, 0);
    plain->addChild(late, 7);
    plain->visit();
    EXPECT_EQ(late->getZOrder(), 7);
    late->setUseDynamicZOrder(true);
    plain->visit();
    EXPECT_EQ(late->getZOrder(), cases[1].key);
}

TEST_F(Node, TranslationsSnapToWholePixels) {
    struct Case {
        double value;
        float snapped;
    };
    for (const Case c : {Case{2.00005, 2}, Case{2.0002, 3}, Case{-1.2, -1}, Case{-0.5, 0}, Case{3, 3}}) {
        EXPECT_EQ(snapToPixel(c.value), c.snapped) << c.value;
    }
    Ref<myCCNode> node = myCCNode::create();
    node->setContentSize(CCSize(10, 20));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setPosition(100.3f, 50);
    node->setScale(2);
    const CCAffineTransform local = node->nodeToParentTransform();
    EXPECT_EQ(local, (CCAffineTransform{.a = 2, .b = 0, .c = 0, .d = 2, .tx = 91, .ty = 30}));
}

TEST_F(Node, WorldTransformFollowsAMovedAncestor) {
    Ref<myCCNode> root = myCCNode::create();
    myCCNode* middle = myCCNode::create();
    myCCNode* leaf = myCCNode::create();
    root->addChild(middle);
    middle->addChild(leaf);
    leaf->setPosition(1, 2);
    EXPECT_EQ(leaf->convertToWorldSpace(CCPointZero).x, 1);
    root->setPosition(10, 0);
    middle->setRotation(90);
    const CCPoint world = leaf->convertToWorldSpace(CCPointZero);
    EXPECT_NEAR(world.x, 12, 1e-5);
    EXPECT_NEAR(world.y, -1, 1e-5);
    const CCPoint back = leaf->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
}

TEST_F(Node, VisitAppliesEachNodeToTheModelView) {
    Ref<Drawn> root = drawn("root");
    Drawn* child = drawn("child");
    root->setPosition(10, 20);
    child->setPosition(1, 2);
    child->setVertexZ(3);
    root->addChild(child);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    root->visit();
    EXPECT_EQ(child->modelView, kmMat4Translation({11, 22, 3}));
    EXPECT_EQ(kmGLGetMatrix(KM_GL_MODELVIEW), kmMat4());  // popped again

    // A camera of its own replaces what the ancestors put on the stack.
    child->getCamera()->setEyeXYZ(0, 0, 1);
    root->visit();
    EXPECT_EQ(child->modelView, kmMat4LookAt({0, 0, 1}, {0, 0, 0}, {0, 1, 0}));
}

TEST_F(Node, SettersIgnoreTinyChangesAndScaleAccumulates) {
    Ref<myCCNode> parent = myCCNode::create();
    myCCNode* child = myCCNode::create();
    parent->addChild(child);
    child->setScaleX(1.0005f);
    child->setRotationX(0.0005f);
    EXPECT_EQ(child->getScaleX(), 1);
    EXPECT_EQ(child->getRotationX(), 0);

    parent->setScale(3);
    child->setScale(2);
    EXPECT_EQ(child->getScale(), 6);
    EXPECT_EQ(child->getScaleY(), 2);
    auto* copy = static_cast<myCCNode*>(child->clone(nullptr));
    EXPECT_EQ(copy->getScaleX(), 6);

    LogCapture capture;
    child->setRotationX(10);
    EXPECT_EQ(child->getRotation(), 10);
    EXPECT_THAT(capture.take(), HasSubstr("assertion failed:(m_fRotationX == m_fRotationY)"));
}

TEST_F(Node, SortWeightComesFromTheNearestFlaggedNode) {
    Ref<myCCNode> root = myCCNode::create();
    myCCNode* middle = myCCNode::create();
    myCCNode* leaf = myCCNode::create();
    root->addChild(middle);
    middle->addChild(leaf);
    EXPECT_FALSE(leaf->isSortBeforeDraw());
    EXPECT_EQ(leaf->getSortWeight(), 0);
    root->setSortWeight(7);
    EXPECT_TRUE(leaf->isSortBeforeDraw());
    EXPECT_EQ(leaf->getSortWeight(), 7);
    middle->setSortWeight(3);
    EXPECT_EQ(leaf->getSortWeight(), 3);
}

TEST_F(Node, BadChildrenAreLoggedAndNotAdded) {
    LogCapture capture;
    Ref<myCCNode> first = myCCNode::create(), second = myCCNode::create();
    myCCNode* child = myCCNode::create();
    first->addChild(nullptr);
    first->addChild(child);
    second->addChild(child);
    const std::string logged = capture.take();
    EXPECT_THAT(logged, HasSubstr("assertion failed:(child != NULL) Argument must be non-nil"));
    EXPECT_THAT(logged, HasSubstr("child already added. It can't be added again"));
    EXPECT_EQ(child->getParent(), first.get());
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

TEST_F(Node, AChildThatLeavesWhileItIsVisitedLivesUntilItsVisitReturns) {
    // Only the parent holds its children: each dies once the list lets it go, never within its own visit.
    Ref<myCCNode> root = myCCNode::create();
    root->addChild(Acting::create([](Acting* self) { self->removeFromParent(); }, order, "leaves"));
    CCPoolManager::sharedPoolManager()->pop();
    root->visit();
    EXPECT_THAT(order, ElementsAre("leaves drawn", "leaves gone"));

    order.clear();
    root->addChild(Acting::create(nullptr, order, "before"));
    root->addChild(Acting::create([](Acting* self) { self->getParent()->removeAllChildren(); }, order, "clears"));
    root->addChild(Acting::create(nullptr, order, "after"));
    CCPoolManager::sharedPoolManager()->pop();
    root->visit();
    EXPECT_THAT(order, ElementsAre("before drawn", "before gone", "after gone", "clears drawn", "clears gone"));
    EXPECT_EQ(root->getChildrenCount(), 0u);

    // Nested walks of one node keep what each is visiting.
    order.clear();
    Ref<myCCNode> outer = myCCNode::create();
    outer->addChild(Acting::create(
        [&](Acting* self) {
            Ref<myCCNode> parent = self->getParent();
            self->removeFromParent();
            parent->visit();
        },
        order, "first"));
    outer->addChild(Acting::create([](Acting* self) { self->removeFromParent(); }, order, "second"));
    CCPoolManager::sharedPoolManager()->pop();
    outer->visit();
    EXPECT_THAT(order, ElementsAre("second drawn", "second gone", "first drawn", "first gone"));
}

class NodeEvents : public Node {
protected:
    void SetUp() override { engine = &RecordingScriptEngine::install(); }
    RecordingScriptEngine* engine = nullptr;
};

TEST_F(NodeEvents, HandlersMayAddAndRemoveNodesDuringEnterAndExit) {
    Ref<myCCNode> root = myCCNode::create();
    myCCNode* remover = myCCNode::create();
    myCCNode* neighbour = myCCNode::create();
    myCCNode* self = myCCNode::create();
    root->addChild(remover);
    root->addChild(neighbour);
    root->addChild(self);
    remover->registerScriptHandler(1);
    self->registerScriptHandler(2);
    neighbour->registerScriptHandler(3);
    // On entering, the first child removes its neighbour and adds a new node; the last removes itself.
    engine->define(1, [&](int, int event, float) {
        if (event == 0) {
            root->removeChild(neighbour, true);
            root->addChild(myCCNode::create());
        }
    });
    engine->define(2, [&](int, int event, float) {
        if (event == 0) self->removeFromParent();
    });
    root->onEnter();
    EXPECT_EQ(root->getChildrenCount(), 2u);
    EXPECT_TRUE(root->children()[1]->isRunning());
    // The removed neighbour never entered but was cleaned up; the node added meanwhile entered; the
    // self-removing node entered, then was cleaned up.
    EXPECT_THAT(engine->calls, ElementsAre(RecordingScriptEngine::Call{1, 0}, RecordingScriptEngine::Call{3, 4},
                                           RecordingScriptEngine::Call{2, 0}, RecordingScriptEngine::Call{2, 4}));

    engine->calls.clear();
    engine->define(1, [&](int, int event, float) {
        if (event == 1) root->removeAllChildren();
    });
    root->onExit();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_THAT(engine->calls, ElementsAre(RecordingScriptEngine::Call{1, 1}, RecordingScriptEngine::Call{1, 4}));
}

TEST_F(NodeEvents, CleanupStopsActionsAndTimersAndDestructionGivesTheHandlerBack) {
    Ref<myCCNode> root = myCCNode::create();
    root->onEnter();
    myCCNode* child = myCCNode::create();
    root->addChild(child);
    child->registerScriptHandler(5);
    child->runAction(myCCActionInterval::create(10));
    child->scheduleUpdate();
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    root->removeChild(child, true);
    CCPoolManager::sharedPoolManager()->pop();
    // Exit and cleanup on removal, cleanup once more as it dies, and then its function is given back.
    EXPECT_THAT(engine->calls, ElementsAre(RecordingScriptEngine::Call{5, 1}, RecordingScriptEngine::Call{5, 4},
                                           RecordingScriptEngine::Call{5, 4}));
    EXPECT_THAT(engine->removedHandlers, ElementsAre(5));
    root->onExit();
}

TEST_F(Node, ActionsOfANodeThatIsNotRunningWait) {
    Ref<myCCNode> node = myCCNode::create();
    node->runAction(myCCActionInterval::create(0.1f));
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    for (int i = 0; i < 3; ++i) scheduler->update(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->onEnter();
    for (int i = 0; i < 3; ++i) scheduler->update(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->onExit();
}

/// A parent with a frame, as a sprite has one.
class Framed : public myCCNode {
public:
    static Framed* create() { return createObject<Framed>(); }
    bool getBoneFrame(CCSize* frameSize, CCPoint* offsetFromCenter) override {
        frameSize->setSize(20, 10);
        offsetFromCenter->setPoint(7, 3);
        return true;
    }
};

TEST_F(Node, TopBonesSitAtTheTopCentreOfTheParentFrame) {
    Ref<Framed> parent = Framed::create();
    parent->setAnchorPoint(CCPoint(0.5f, 0.5f));
    Ref<myCCNode> bone = myCCNode::create();
    parent->RegisterBone(bone);
    bone->SetBoneMode(8);
    bone->SetBonePosition(CCPoint(1, 2));
    // x = 0.5 w - w ax + bone x; y = h - h ay + bone y + offset y.
    EXPECT_EQ(bone->getPositionX(), 1);
    EXPECT_EQ(bone->getPositionY(), 10);
}

TEST_F(Node, BonesFollowTheirParentAndMoveToANewOneCleanly) {
    Ref<myCCNode> first = myCCNode::create(), second = myCCNode::create();
    EXPECT_EQ(first->RegisterBone(nullptr), -1);
    Ref<myCCNode> bone = myCCNode::create();
    EXPECT_EQ(first->RegisterBone(bone), 1);
    bone->SetBonePosition(CCPoint(4, 5));
    EXPECT_EQ(bone->getPositionX(), 4);

    // Mode 8 puts the bone at its parent frame's top centre, and at (0, 0) when the parent has no frame.
    bone->SetBoneMode(8);
    EXPECT_EQ(bone->getPositionX(), 0);
    bone->SetBoneMode(2);
    EXPECT_EQ(bone->getPositionX(), 4);

    // A manual bone moves once, and only when the parent asks for it.
    bone->SetBoneType(1);
    bone->SetBonePosition(CCPoint(6, 0));
    EXPECT_EQ(bone->getPositionX(), 6);
    bone->SetBonePosition(CCPoint(7, 0));
    EXPECT_EQ(bone->getPositionX(), 6);

    // Registered again elsewhere, it leaves the first parent, which then no longer moves it, even once it died.
    bone->SetBoneType(0);
    EXPECT_EQ(second->RegisterBone(bone), 1);
    EXPECT_EQ(bone->GetBoneParent(), second.get());
    first->UnRegisterBone(1);  // already inactive: nothing
    EXPECT_EQ(bone->GetBoneParent(), second.get());
    bone = nullptr;
    first->setPosition(1, 1);                               // walks its bones
    EXPECT_EQ(first->RegisterBone(myCCNode::create()), 2);  // handles are not reused
}

}  // namespace
}  // namespace quellix
