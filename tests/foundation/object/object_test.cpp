#include <gmock/gmock.h>

#include "foundation/geometry/geometry.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/object/containers.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// Runs a function when it dies.
class Mortal : public CCObject {
public:
    static Mortal* create(std::function<void()> onDeath, bool initSucceeds = true) {
        return createObject<Mortal>(std::move(onDeath), initSucceeds);
    }
    bool init(std::function<void()> onDeath, bool succeeds) {
        m_onDeath = std::move(onDeath);
        return succeeds;
    }
    ~Mortal() override { m_onDeath(); }

private:
    std::function<void()> m_onDeath;
};

class Object : public testing::Test {
protected:
    Mortal* mortal() {
        return Mortal::create([this] { ++deaths; });
    }
    void endFrame() { CCPoolManager::sharedPoolManager()->pop(); }
    void TearDown() override { endFrame(); }

    int deaths = 0;
};

TEST_F(Object, LivesUntilTheFrameEndsUnlessItIsHeld) {
    mortal();
    Ref<Mortal> held = mortal();
    EXPECT_EQ(deaths, 0);

    endFrame();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(held->isSingleReference());

    held = held.get();
    EXPECT_EQ(deaths, 1);
    held = nullptr;
    EXPECT_EQ(deaths, 2);
}

TEST_F(Object, FailedInitGivesNullAndFreesAtOnce) {
    EXPECT_EQ(Mortal::create([this] { ++deaths; }, /*initSucceeds=*/false), nullptr);
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, DyingEarlyRemovesEveryPendingEntry) {
    Mortal* object = mortal();
    object->retain();
    object->autorelease();
    object->release();
    object->release();
    endFrame();
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, DrainAlsoTakesWhatDestructorsAutorelease) {
    Mortal::create([this] { mortal(); });
    endFrame();
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, InnerPoolLeavesTheOuterOneAlone) {
    CCPoolManager::sharedPoolManager()->push();
    mortal();
    CCPoolManager::sharedPoolManager()->push();
    mortal();
    endFrame();
    EXPECT_EQ(deaths, 1);
    endFrame();
    EXPECT_EQ(deaths, 2);
}

TEST_F(Object, CopyHasTheValuesButItsOwnIdentity) {
    CCRect original(1, 2, 3, 4);
    original.retain();
    const auto copy = Ref<CCRect>::adopt(static_cast<CCRect*>(original.copy()));
    EXPECT_TRUE(copy->equals(original));
    EXPECT_FALSE(copy->isEqual(&original));
    EXPECT_EQ(copy->GetId(), original.GetId() + 3);
    EXPECT_EQ(copy->retainCount(), 1u);
}

TEST_F(Object, CopyAndCloneOfAPlainObjectAreRefusedInTheLog) {
    LogCapture log;
    EXPECT_EQ(mortal()->copy(), nullptr);
    EXPECT_THAT(log.take(), HasSubstr("engine (Error): assertion failed:(0) not implement\n"));
    EXPECT_EQ(mortal()->clone(nullptr), nullptr);
    EXPECT_THAT(log.take(), HasSubstr("assertion failed:(false) clone is not implemented in CCObject"));
}

TEST_F(Object, ContainersKeepTheirObjectsAndSurviveTheirDestructors) {
    const Ref<CCArray> array = CCArray::create();
    const Ref<CCDictionary> dictionary = CCDictionary::create();
    array->addObject(Mortal::create([&] { array->removeAllObjects(); }));
    array->addObject(mortal());
    dictionary->setObject(mortal(), "key");
    endFrame();
    EXPECT_EQ(deaths, 0);

    array->removeObjectAtIndex(0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(array->lastObject(), nullptr);

    dictionary->setObject(CCString::create("1.5"), "key");
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(dictionary->valueForKey("key")->floatValue(), 1.5f);
    EXPECT_EQ(dictionary->valueForKey("other")->text(), "");
}

}  // namespace
}  // namespace quellix
