#include <gmock/gmock.h>

#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/scene/node.h"
#include "quellix/scene/sweep_and_prune.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A node that counts its draws.
class Counted : public myCCNode {
public:
    static Counted* create() { return createObject<Counted>(); }
    void draw() override { ++draws; }
    int draws = 0;
};

/// Collects what a query finds.
class Found : public SweepAndPrune::myArraySAP::SAPQueryListner {
public:
    void OnQueryObject(void* object, float, float) override { objects.push_back(static_cast<myCCNode*>(object)); }
    std::vector<myCCNode*> objects;
};

class NodeIndex : public testing::Test {
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    /// The registered nodes whose boxes hold the point, after a commit.
    std::vector<myCCNode*> at(float x, float y) {
        index.DumpPairs();
        Found found;
        index.QueryObjectsByAABB(kmAABB{{x, y, 0}, {x, y, 0}}, &found, 1);
        return found.objects;
    }
    Counted* square(float x, float y) {
        Counted* node = Counted::create();
        node->setContentSize(CCSize(10, 10));
        node->setPosition(x, y);
        return node;
    }

    SweepAndPrune::myArraySAP index;
};

TEST_F(NodeIndex, BoxesFollowRegistrationMovesOfAncestorsAndBoxSettings) {
    Ref<myCCNode> root = square(0, 0);
    Counted* child = square(100, 0);
    root->addChild(child);
    root->nodeToWorldTransform();
    child->nodeToWorldTransform();  // nothing is world dirty any more
    root->registerIntoSAP(&index);
    root->onEnter();
    root->visit();
    EXPECT_THAT(at(105, 5), ElementsAre(child));

    // Reading the world transform clears world dirty, but the box is still refreshed at the next visit.
    root->setPosition(1000, 0);
    child->nodeToWorldTransform();
    root->visit();
    EXPECT_THAT(at(105, 5), IsEmpty());
    EXPECT_THAT(at(1105, 5), ElementsAre(child));

    child->setCustomBoundingBox(true, CCRect(0, 0, 50, 10));
    root->visit();
    EXPECT_THAT(at(1140, 5), ElementsAre(child));
    child->SetExtendAABB(CCPoint(0, 0), CCPoint(0, 100));
    root->visit();
    EXPECT_THAT(at(1140, 100), ElementsAre(child));
    root->onExit();
}

TEST_F(NodeIndex, ARegisteredNodeWithAStaleStampIsCulledWithItsSubtree) {
    Ref<myCCNode> root = myCCNode::create();
    Counted* registered = square(0, 0);
    Counted* below = square(0, 0);
    Counted* loose = square(0, 0);
    registered->addChild(below);
    root->addChild(registered);
    root->addChild(loose);
    registered->registerIntoSAP(&index);
    root->onEnter();
    root->visit();
    EXPECT_EQ(registered->draws, 1);
    EXPECT_EQ(below->draws, 1);

    registered->setVisibleStamp(-1);
    root->visit();
    EXPECT_EQ(registered->draws, 1);
    EXPECT_EQ(below->draws, 1);
    EXPECT_EQ(loose->draws, 2);
    root->onExit();
}

TEST_F(NodeIndex, ARegisteredNodeIsFoundWhereItStandsBeforeItsFirstVisit) {
    Ref<myCCNode> root = square(0, 0);
    Counted* child = square(100, 0);
    root->addChild(child);
    root->registerIntoSAP(&index);
    EXPECT_THAT(at(105, 5), ElementsAre(child));
    EXPECT_THAT(at(1, 1), ElementsAre(root.get()));
}

TEST_F(NodeIndex, NodesLeaveTheIndexWhenRemovedOrDestroyedEvenWhileNotRunning) {
    Ref<myCCNode> root = square(0, 0);
    Ref<myCCNode> removed = square(20, 0);
    myCCNode* destroyed = square(40, 0);
    root->addChild(removed);
    root->addChild(destroyed);
    // Never running, as when a handler moves nodes about before the scene enters: `onExit` does not reach them.
    root->registerIntoSAP(&index);
    for (myCCNode* node : {root.get(), removed.get(), destroyed}) node->setVisibleStamp(0);  // seen in frame 0
    root->visit();
    EXPECT_THAT(at(25, 5), ElementsAre(removed.get()));

    root->removeChild(removed, true);
    EXPECT_FALSE(removed->isRegisteredInSAP());
    root->removeChild(destroyed, true);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(at(25, 5), IsEmpty());
    EXPECT_THAT(at(45, 5), IsEmpty());

    // A registered node dies without ever leaving a parent or a running scene.
    Ref<myCCNode> loose = square(60, 0);
    loose->registerIntoSAP(&index);
    loose->visit();
    EXPECT_THAT(at(65, 5), ElementsAre(loose.get()));
    loose = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(at(65, 5), IsEmpty());
}

}  // namespace
}  // namespace quellix
