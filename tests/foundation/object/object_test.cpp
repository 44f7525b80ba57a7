/*
 * Checks the life of reference-counted objects: creation, retain and release, autorelease pools,
 * ids, copying and the hook that tells scripts of a death. Most tests create an object that the
 * current pool owns, end the frame and compare the number of deaths. The pools are shared by the
 * whole process, so a test that pushes or purges them has to leave one in place. The last test
 * shares one object between threads to check the ids and the count.
 */
#include "foundation/object/object.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/object/create.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Runs a function when it dies.
class Mortal : public CCObject {
public:
    static Mortal* create(std::function<void()> onDeath, bool initSucceeds = true) {
        return createObject<Mortal>(std::move(onDeath), initSucceeds);
    }
    bool init(std::function<void()> onDeath, bool succeeds) {
        // Stored before the result is returned, so an object whose init fails still has a function
        // for its destructor to call. An empty std::function would throw there.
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
    // Drains the pool while the fixture still exists, because the objects' functions hold a
    // pointer to it.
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

    // This is the only reference, so assigning the same pointer must not let the count reach zero
    // on the way.
    held = held.get();
    EXPECT_EQ(deaths, 1);
    held = nullptr;
    EXPECT_EQ(deaths, 2);
}

TEST_F(Object, AutoreleaseHandsOverOneReferencePerEntry) {
    Mortal* object = mortal();
    EXPECT_TRUE(object->isSingleReference());
    object->retain();
    EXPECT_FALSE(object->isSingleReference());
    // Adds a second entry to the pool without changing the count. At the end of the frame the two
    // entries release one reference each, which gives a single death.
    object->autorelease();
    EXPECT_EQ(object->retainCount(), 2u);
    endFrame();
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, FailedInitGivesNullAndFreesAtOnce) {
    EXPECT_EQ(Mortal::create([this] { ++deaths; }, /*initSucceeds=*/false), nullptr);
    // Counted before any frame ends, so the failed object did not wait in the pool.
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, DyingEarlyRemovesEveryPendingEntry) {
    Mortal* object = mortal();
    object->retain();
    object->autorelease();
    object->release();
    // The count falls to zero while two entries are still pending. Both must leave the pool with
    // the object, or the drain would release freed memory.
    object->release();
    EXPECT_EQ(deaths, 1);
    endFrame();
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, DrainAlsoTakesWhatDestructorsAutorelease) {
    // The outer object does not count its own death, so the one death below is that of the object
    // made during the drain.
    Mortal::create([this] { mortal(); });
    endFrame();
    EXPECT_EQ(deaths, 1);
}

TEST_F(Object, InnerPoolLeavesTheOuterOneAlone) {
    CCPoolManager::sharedPoolManager()->push();
    mortal();
    CCPoolManager::sharedPoolManager()->push();
    mortal();
    // Pops the innermost pool only, so the object in the pool below it survives until the next
    // call.
    endFrame();
    EXPECT_EQ(deaths, 1);
    endFrame();
    EXPECT_EQ(deaths, 2);

    // The director's end drains every pool at once.
    mortal();
    CCPoolManager::sharedPoolManager()->push();
    mortal();
    CCPoolManager::sharedPoolManager()->push();
    CCPoolManager::sharedPoolManager()->purge();
    EXPECT_EQ(deaths, 4);
    // The purge took all the pools, so this gives TearDown one to pop.
    CCPoolManager::sharedPoolManager()->push();
}

TEST_F(Object, IdsRiseByOneWithEveryConstructionEmbeddedObjectsIncluded) {
    const CCPoint point;
    // The base class takes its id before the members are built, so the rectangle comes first, then
    // its origin and its size: three ids in all.
    const CCRect rect(1, 2, 3, 4);
    const CCPoint next;
    EXPECT_EQ(rect.GetId(), point.GetId() + 1);
    EXPECT_EQ(rect.origin.GetId(), point.GetId() + 2);
    EXPECT_EQ(rect.size.GetId(), point.GetId() + 3);
    EXPECT_EQ(next.GetId(), point.GetId() + 4);
}

TEST_F(Object, CopyHasTheValuesButItsOwnIdentity) {
    CCRect original(1, 2, 3, 4);
    // Lifts the count to two, so that the copy's count of one shows that the count is not copied.
    original.retain();
    // The caller owns the reference that copy() returns, and adopt takes it over without another
    // retain.
    const auto copy = Ref<CCRect>::adopt(static_cast<CCRect*>(original.copy()));
    EXPECT_TRUE(copy->equals(original));
    EXPECT_FALSE(copy->isEqual(&original));
    EXPECT_TRUE(copy->isEqual(copy));
    // The original used three ids, for itself, its origin and its size, so the copy gets the next
    // one.
    EXPECT_EQ(copy->GetId(), original.GetId() + 3);
    EXPECT_EQ(copy->retainCount(), 1u);

    // Assignment replaces the coordinates but leaves the count alone. The right edge is then 5 + 7
    // = 12.
    original = CCRect(5, 6, 7, 8);
    EXPECT_EQ(original.retainCount(), 2u);
    EXPECT_EQ(original.getMaxX(), 12);
}

TEST_F(Object, CopyAndCloneOfAPlainObjectAreRefusedInTheLog) {
    LogCapture log;
    EXPECT_EQ(mortal()->copy(), nullptr);
    EXPECT_THAT(log.take(), HasSubstr("engine (Error): assertion failed:(0) not implement\n"));
    EXPECT_EQ(mortal()->clone(nullptr), nullptr);
    EXPECT_THAT(log.take(), HasSubstr("assertion failed:(false) clone is not implemented in CCObject"));

    // With a target given, clone returns it and logs nothing. The log can be compared with an
    // empty text because take() has already removed the earlier messages.
    Mortal* target = mortal();
    EXPECT_EQ(mortal()->clone(target), target);
    EXPECT_EQ(log.take(), "");
}

// Stands outside the test because the remover below is a lambda without captures.
std::vector<CCObject*> g_removedFromScripts;

TEST_F(Object, OnlyAnObjectThatScriptsKnowIsRemovedFromThem) {
    CCObject::setScriptObjectRemover([](CCObject* object) { g_removedFromScripts.push_back(object); });
    mortal();
    Mortal* known = mortal();
    // Only this object gets a script id, so the one created before it must die without a call to
    // the remover.
    known->m_nScriptId = static_cast<int32_t>(known->GetId());
    endFrame();
    // Takes the hook out again, so that objects dying in later tests do not reach the list.
    CCObject::setScriptObjectRemover(nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_THAT(g_removedFromScripts, ElementsAre(known));
}

/// From the heap, as what worker threads make is.
class Plain : public CCObject {};

TEST(ObjectThreads, IdsStayDistinctAndCountsWholeWhenThreadsShareThem) {
    constexpr int kThreads = 4, kRounds = 2000;
    const auto shared = makeRef<Plain>();
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (auto& own : ids) {
        // Capturing own by reference is sound, since it refers to an element of ids and not to a
        // variable that changes with the loop.
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                // The object dies at the end of the statement, so distinct ids also mean that the
                // id of a dead object is not handed out again.
                own.push_back(makeRef<Plain>()->GetId());
                shared->retain();
                shared->release();
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::vector<uint32_t> all;
    for (const auto& own : ids) all.insert(all.end(), own.begin(), own.end());
    std::ranges::sort(all);
    // Sorting puts equal ids side by side. unique returns the leftover range, which starts at the
    // end only if there were no duplicates.
    EXPECT_EQ(std::ranges::unique(all).begin(), all.end());
    // A retain or release lost between threads would leave a count other than one.
    EXPECT_TRUE(shared->isSingleReference());
}

}  // namespace
}  // namespace quellix
