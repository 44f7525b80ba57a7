/*
 * Checks how a SharedInstance holder makes, hands out, replaces and gives up its one object, both
 * for types counted through CCObject and for plain structs. Counted and Plain log their making and
 * freeing in g_events, which the fixture empties before each test, so the tests can compare the
 * exact order of events. Ending and Registering call back into holders at namespace scope from
 * their own constructor or destructor, which covers objects that announce or forget themselves.
 * The last test races threads over a first use and counts makings atomically instead.
 */
#include "foundation/object/shared_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace quellix {
namespace {

// Written without a lock, so Counted and Plain may be made and freed only on the test's own
// thread.
std::vector<std::string> g_events;

/// A counted instance that notes its life.
class Counted : public CCObject {
public:
    Counted() { g_events.push_back("made"); }
    ~Counted() override { g_events.push_back("freed"); }
};

/// A plain instance that notes its life.
struct Plain {
    Plain() { g_events.push_back("made plain"); }
    ~Plain() { g_events.push_back("freed plain"); }
};

class SharedInstanceTest : public testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
};

TEST_F(SharedInstanceTest, FirstUseMakesOnceAndAPurgeFreesUntilTheNextUse) {
    SharedInstance<Counted> counted;
    EXPECT_EQ(counted.existing(), nullptr);
    Counted* first = counted.get();
    EXPECT_EQ(counted.get(), first);
    // The one count is the holder's own: get() hands out a bare pointer and adds nothing.
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"made"}));

    counted.purge();
    EXPECT_EQ(counted.existing(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"made", "freed"}));
    EXPECT_NE(counted.get(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"made", "freed", "made"}));
    // Frees the second Counted here, so that its "freed" stands before "made plain" in the list
    // below.
    counted.purge();

    SharedInstance<Plain> plain;
    plain.get();
    // The callback gets the instance while it is still alive; "retired plain" must come before
    // "freed plain".
    plain.purge([](Plain&) { g_events.push_back("retired plain"); });
    EXPECT_EQ(g_events, (std::vector<std::string>{"made", "freed", "made", "freed", "made plain", "retired plain",
                                                  "freed plain"}));
}

TEST_F(SharedInstanceTest, APurgeOfAnInstanceNeverMadeMakesNothing) {
    SharedInstance<Counted> counted;
    SharedInstance<Plain> plain;
    bool retired = false;
    counted.purge([&](Counted&) { retired = true; });
    plain.purge();
    counted.end();
    EXPECT_FALSE(retired);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(SharedInstanceTest, AnInstanceHeldElsewhereOutlivesThePurgeAsNobodysShared) {
    SharedInstance<Counted> counted;
    // The Ref adds a second count, so the purge takes away only the holder's.
    const Ref<Counted> kept = counted.get();
    counted.purge();
    EXPECT_EQ(kept->retainCount(), 1u);
    // The old object still lives in kept, so the new one cannot reuse its address and the
    // comparison means something.
    EXPECT_NE(counted.get(), kept.get());
    counted.purge();
    EXPECT_EQ(g_events, (std::vector<std::string>{"made", "made", "freed"}));
}

TEST_F(SharedInstanceTest, ATestsReplacementIsTheSharedOneUntilPurged) {
    SharedInstance<Counted> counted;
    counted.get();
    const Ref<Counted> replacement = makeRef<Counted>();
    // The holder retains the replacement beside the Ref, which makes 2 counts. The only "freed" in
    // the list is the first instance.
    counted.replaceForTests(replacement);
    EXPECT_EQ(counted.get(), replacement.get());
    EXPECT_EQ(replacement->retainCount(), 2u);
    counted.purge();
    EXPECT_EQ(replacement->retainCount(), 1u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"made", "made", "freed"}));

    SharedInstance<Plain> plain;
    auto* mine = new Plain;
    // A plain type has no count, so the holder takes over the raw pointer and deletes it when
    // nullptr replaces it; the test must not delete it.
    plain.replaceForTests(mine);
    EXPECT_EQ(plain.get(), mine);
    plain.replaceForTests(nullptr);
    EXPECT_EQ(g_events.back(), "freed plain");
}

/// An instance that, like the director, forgets itself when it dies and may be held by others at the end.
class Ending : public CCObject {
public:
    explicit Ending(SharedInstance<Ending>& holder) : m_holder(holder) {}
    ~Ending() override { m_holder.forget(this); }

private:
    SharedInstance<Ending>& m_holder;
};

// The lambda may name g_ending within its own initialiser because it runs only when an instance is
// first asked for.
SharedInstance<Ending> g_ending([]() -> Ending* { return new Ending(g_ending); });

TEST_F(SharedInstanceTest, AfterTheEndNothingIsMadeAgainUntilATestRestarts) {
    {
        const Ref<Ending> self = g_ending.get();
        g_ending.end();
        // Still alive in the caller's hands: what its last steps ask for is itself.
        EXPECT_EQ(g_ending.get(), self.get());
        // end() gave up the holder's count but get() still finds the object, so self is now its
        // sole owner.
        EXPECT_EQ(self->retainCount(), 1u);
    }
    // The last Ref is gone, and the destructor's forget() has cleared the pointer that get()
    // returned above.
    EXPECT_TRUE(g_ending.hasEnded());
    EXPECT_EQ(g_ending.get(), nullptr);
    EXPECT_EQ(g_ending.existing(), nullptr);
    g_ending.purge();

    // Replacing with nullptr also lifts the ended state, so get() makes an instance again.
    g_ending.replaceForTests(nullptr);
    EXPECT_FALSE(g_ending.hasEnded());
    EXPECT_NE(g_ending.get(), nullptr);
    g_ending.purge();
    EXPECT_EQ(g_ending.existing(), nullptr);
}

/// An instance whose construction makes it the shared one, as some managers do; its maker owns it.
class Registering : public CCObject {
public:
    Registering();
    ~Registering() override;
};

SharedInstance<Registering> g_registering;

Registering::Registering() { g_registering.registerConstructed(this); }
Registering::~Registering() { g_registering.forget(this); }

TEST_F(SharedInstanceTest, AConstructedInstanceIsSharedWhileItLivesAndAMadeOneIsOwned) {
    {
        const Ref<Registering> constructed = makeRef<Registering>();
        EXPECT_EQ(g_registering.get(), constructed.get());
        // Registering adds no count. The destructor's forget() is therefore what keeps the holder
        // from pointing at a freed object.
        EXPECT_EQ(constructed->retainCount(), 1u);
    }
    EXPECT_EQ(g_registering.existing(), nullptr);

    Registering* made = g_registering.get();
    ASSERT_NE(made, nullptr);
    // This time the holder asked for the instance and owns its one count, although the constructor
    // registered it as well.
    EXPECT_EQ(made->retainCount(), 1u);
    // A second construction takes the place of the first, which the holder then gives up.
    const Ref<Registering> second = makeRef<Registering>();
    EXPECT_EQ(g_registering.get(), second.get());
    EXPECT_EQ(g_registering.existing(), second.get());
}

/// Counts its constructions, which may come from any thread.
struct CountedMaking {
    static inline std::atomic<int> made = 0;
    CountedMaking() { ++made; }
};

// Holders are constant-initialised, so that a shared instance is reachable from any static constructor.
constinit SharedInstance<CountedMaking> g_constant;

TEST_F(SharedInstanceTest, AFirstUseFromManyThreadsAtOnceMakesOneInstanceForAll) {
    EXPECT_EQ(g_constant.existing(), nullptr);
    for (int round = 0; round < 50; ++round) {
        // Only a first get() can race, so each round needs a new holder.
        SharedInstance<CountedMaking> shared;
        CountedMaking::made = 0;
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        std::vector<CountedMaking*> got(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes its own element, and the vector is read only after all joins,
                // so it needs no lock.
                got[static_cast<size_t>(i)] = shared.get();
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(CountedMaking::made, 1) << round;
        for (CountedMaking* instance : got) EXPECT_EQ(instance, shared.existing()) << round;
        shared.purge();
    }
}

}  // namespace
}  // namespace quellix
