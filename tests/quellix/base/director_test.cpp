/*
 * Checks the shared director: its single instance, the place of its action manager in the
 * scheduler, its hold on a notification node, and the uniform locations it accepts. Director and
 * scheduler are shared by the whole process. A test that schedules or sets something on them
 * therefore takes it away again.
 */
#include "quellix/base/director.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/node.h"

namespace quellix {
namespace {

/// Records its update, to see where it runs among the system-priority targets.
class Order : public CCObject {
public:
    explicit Order(std::vector<int>& order, int id) : m_order(order), m_id(id) {}
    void update(float) override { m_order.push_back(m_id); }

private:
    std::vector<int>& m_order;
    int m_id;
};

/// An action that never ends and notes each step.
class Counting : public myCCAction {
public:
    explicit Counting(std::vector<int>& order) : m_order(order) {}
    bool isDone() override { return false; }
    void step(float) override { m_order.push_back(0); }

private:
    std::vector<int>& m_order;
};

TEST(Director, IsMadeOnceAndRunsTheActionManagerBeforeOtherSystemTargets) {
    myCCDirector* director = myCCDirector::sharedDirector();
    EXPECT_EQ(myCCDirector::sharedDirector(), director);
    std::vector<int> order;
    Ref<Order> service = Ref<Order>::adopt(new Order(order, 1));
    // The service is scheduled before the node has its action, yet the action's 0 must come ahead
    // of the service's 1: the action manager's own place in the scheduler decides, not when an
    // action is added.
    director->getScheduler()->scheduleUpdateForTarget(service, myCCScheduler::kPrioritySystem, false);
    Ref<myCCNode> node = myCCNode::create();
    node->onEnter();
    node->runAction(Ref<Counting>::adopt(new Counting(order)));
    director->getScheduler()->update(0.1f);
    EXPECT_THAT(order, testing::ElementsAre(0, 1));
    // The scheduler does not hold its targets: the service must leave it before it goes.
    director->getScheduler()->unscheduleUpdateForTarget(service);
    node->onExit();
    CCPoolManager::sharedPoolManager()->pop();
}

TEST(Director, KeepsANotificationNodeThatIsSetAgain) {
    myCCDirector* director = myCCDirector::sharedDirector();
    director->setNotificationNode(myCCNode::create());
    CCPoolManager::sharedPoolManager()->pop();
    myCCNode* node = director->getNotificationNode();
    // After the pop the director holds the only reference, so releasing the old node before
    // retaining the new one would destroy it here.
    director->setNotificationNode(node);
    EXPECT_EQ(node->retainCount(), 1u);
    director->setNotificationNode(nullptr);
}

TEST(Director, UniformLocationZeroIsValidAndMinusOneIsNot) {
    // OpenGL numbers uniform locations from 0 and answers -1 for a name without an active uniform.
    EXPECT_TRUE(myCCDirector::CheckUniformValid(0));
    EXPECT_TRUE(myCCDirector::CheckUniformValid(3));
    EXPECT_FALSE(myCCDirector::CheckUniformValid(-1));
}

}  // namespace
}  // namespace quellix
