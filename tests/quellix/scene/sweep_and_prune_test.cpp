/*
 * Checks a sweep-and-prune index of boxes with small exact cases, with random changes against a
 * brute-force model, and with a count of allocations, then checks the bitset on its own. A test
 * adds, moves and removes boxes by id, and DumpPairs is the commit that reports the changed pairs
 * to the listener. That listener, the log, keeps both the event texts in order and the set of
 * pairs now alive, so a test can compare either. The random tests make each change in the index
 * and in the model alike, and compare the two after the commit.
 */
#include "quellix/scene/sweep_and_prune.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <set>

#include "support/allocation_counter.h"

namespace SweepAndPrune {
namespace {

using quellix::kmAABB;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// These are bits. Two boxes pair only if the mask of each holds a group bit of the other, so a
// node with group 1 and mask 2 pairs with a camera but not with another node.
constexpr uint16_t kNodes = 1, kCamera = 2;

// With the default z range of 0 to 1 the boxes overlap in depth, which leaves x and y to decide.
kmAABB box(float x0, float y0, float x1, float y1, float z0 = 0, float z1 = 1) { return {{x0, y0, z0}, {x1, y1, z1}}; }
// The tests use numbers as object pointers; they are turned back into numbers for the log and
// never dereferenced here.
void* object(uintptr_t n) { return reinterpret_cast<void*>(n); }
uintptr_t number(const void* object) { return reinterpret_cast<uintptr_t>(object); }

/// Keeps the pairs that the index reports, and fails on a pair reported twice or deleted unknown.
class PairLog : public myArraySAP::SAPCommonListner {
public:
    // Gives each new pair its own value, starting at 1, which the index must hand back when it
    // deletes the pair. The value 0 therefore means that none was returned yet. The pair enters
    // the maps before the hook runs, because the hook may change the index and commit, and so
    // delete this very pair.
    uint32_t OnPairCreate(void* a, void* b) override {
        const auto key = ordered(a, b);
        EXPECT_FALSE(live.contains(key)) << "created twice: " << key.first << " " << key.second;
        const uint32_t value = ++lastValue;
        live[key] = value;
        events.push_back("+" + name(key));
        creating.push_back(key);
        if (onCreate) onCreate(number(a), number(b));
        creating.pop_back();
        return value;
    }
    // The pair leaves the live set before the hook runs, so a hook that commits again may see the
    // same pair created anew without tripping the duplicate check.
    void OnPairDelete(void* a, void* b, uint32_t value) override {
        const auto key = ordered(a, b);
        const auto at = live.find(key);
        if (at == live.end()) {
            ADD_FAILURE() << "deleted unknown: " << name(key);
        } else {
            // A pair deleted while its creation is being reported has no value yet.
            const bool inCreation = std::find(creating.begin(), creating.end(), key) != creating.end();
            EXPECT_EQ(value, inCreation ? 0 : at->second) << name(key);
            live.erase(at);
        }
        events.push_back("-" + name(key));
        if (onDelete) onDelete(number(a), number(b));
    }
    // Empties the events but leaves the live pairs, so the next check sees only what happened
    // since.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    // Puts the lower number first, so the order in which the index names the two boxes does not
    // matter. The return type must hold values: std::minmax gives references to the two
    // temporaries, which die at the end of this statement.
    static std::pair<uintptr_t, uintptr_t> ordered(const void* a, const void* b) {
        return std::minmax(number(a), number(b));
    }
    static std::string name(std::pair<uintptr_t, uintptr_t> key) {
        return std::to_string(key.first) + "," + std::to_string(key.second);
    }

    std::map<std::pair<uintptr_t, uintptr_t>, uint32_t> live;
    std::vector<std::string> events;
    // A stack, since a hook may commit while a creation is being reported and so start further
    // ones inside it.
    std::vector<std::pair<uintptr_t, uintptr_t>> creating;
    uint32_t lastValue = 0;
    std::function<void(uintptr_t, uintptr_t)> onCreate, onDelete;
};

class Found : public myArraySAP::SAPQueryListner {
public:
    // Keeps the objects in the order reported, but only the point of the last one.
    void OnQueryObject(void* object, float x, float y) override {
        objects.push_back(number(object));
        at = {x, y};
    }
    std::vector<uintptr_t> objects;
    std::pair<float, float> at;
};

class Index : public testing::Test {
protected:
    // The listener is set before a test adds its first box, so no pair goes unrecorded.
    Index() { sap.SetCommonListner(&log); }
    // The default accepts boxes of every group. Each query also checks that the returned count
    // equals the number of objects reported.
    std::vector<uintptr_t> query(const kmAABB& aabb, uint16_t groups = 0xFFFF) {
        Found found;
        const uint32_t count = sap.QueryObjectsByAABB(aabb, &found, groups);
        EXPECT_EQ(count, found.objects.size());
        return found.objects;
    }

    myArraySAP sap;
    PairLog log;
};

TEST_F(Index, PairsOnlyBoxesThatAcceptEachOther) {
    sap.AddObject(object(1), box(0, 0, 10, 10), kNodes, kCamera);
    sap.AddObject(object(2), box(5, 5, 15, 15), kNodes, kCamera);
    sap.AddObject(object(3), box(8, 8, 20, 20), kCamera, kNodes);
    sap.AddObject(object(4), box(100, 100, 120, 120), kNodes, kCamera);
    EXPECT_THAT(log.take(), IsEmpty());  // nothing before the commit
    sap.DumpPairs();
    // Boxes 1 and 2 overlap as well, but both are nodes that accept only cameras; box 4 lies apart
    // from the rest.
    EXPECT_THAT(log.take(), ElementsAre("+1,3", "+2,3"));
    sap.DumpPairs();
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(Index, TouchingBoxesPairAndPartExactly) {
    const uint32_t a = sap.AddObject(object(1), box(0, 0, 10, 10), 1, 1);
    const uint32_t b = sap.AddObject(object(2), box(10, 0, 20, 10), 1, 1);
    sap.DumpPairs();
    EXPECT_THAT(log.take(), ElementsAre("+1,2"));

    // Apart, then each way back into touch: from the right, from the left, and on y.
    const struct {
        kmAABB to;
        bool paired;
    } moves[] = {
        {box(11, 0, 21, 10), false},      {box(10, 0, 20, 10), true},  {box(-20, 0, -10.5f, 10), false},
        {box(-10, 0, 0, 10), true},       {box(0, 12, 10, 22), false}, {box(0, 10, 10, 20), true},
        {box(0, 10.001f, 10, 20), false}, {box(0, -10, 10, 0), true},
    };
    // Box 1 stays at 0 to 10 while box 2 moves. A shared edge counts as overlap: 10 to 20 pairs on
    // x, while a start of 10.001 on y does not.
    for (const auto& move : moves) {
        sap.UpdateObject(b, move.to);
        sap.DumpPairs();
        EXPECT_EQ(log.live.size(), move.paired ? 1u : 0u) << move.to.min.x << "," << move.to.min.y;
    }
    sap.UpdateObject(a, box(10, 0, 10, 0));  // a point, widened: it touches b's corner
    sap.DumpPairs();
    EXPECT_EQ(log.live.size(), 1u);
}

TEST_F(Index, ChangesUndoneBeforeTheCommitAreNotReported) {
    const uint32_t a = sap.AddObject(object(1), box(0, 0, 10, 10), 1, 1);
    sap.AddObject(object(2), box(5, 5, 15, 15), 1, 1);
    sap.DumpPairs();
    log.take();

    sap.UpdateObject(a, box(50, 50, 60, 60));
    // The pair is looked up by the ids of the boxes, not by their object numbers. Before the
    // commit it is still there, only flagged as removed, and the move back takes that away.
    EXPECT_TRUE(sap.pairManager().FindPair(0, 1)->flags & myPair::kRemoved);
    sap.UpdateObject(a, box(1, 1, 9, 9));
    sap.DumpPairs();
    EXPECT_THAT(log.take(), IsEmpty());

    // Created and gone again before a commit, and a box that never reached one.
    const uint32_t c = sap.AddObject(object(3), box(0, 0, 1, 1), 1, 1);
    sap.RemoveObject(c);
    EXPECT_EQ(sap.AddObject(object(4), box(30, 30, 31, 31), 1, 1), c);  // its id is free at once
    // This move leaves box 2 and reaches box 4 at 30 to 31; the next one undoes both, so neither
    // change is reported.
    sap.UpdateObject(a, box(29, 29, 32, 32));
    sap.UpdateObject(a, box(1, 1, 9, 9));
    sap.DumpPairs();
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_THAT(query(box(0, 0, 6, 6)), UnorderedElementsAre(1, 2));
}

TEST_F(Index, RemovalTakesEffectAtTheCommit) {
    const uint32_t a = sap.AddObject(object(1), box(0, 0, 10, 10), 1, 1);
    sap.AddObject(object(2), box(5, 5, 15, 15), 1, 1);
    sap.AddObject(object(3), box(8, 0, 9, 6), 1, 1);
    sap.DumpPairs();
    EXPECT_EQ(log.take().size(), 3u);
    EXPECT_EQ(sap.QueryObjectAssociatePairs(a).size(), 2u);

    EXPECT_EQ(sap.RemoveObject(a), 1);
    EXPECT_EQ(sap.RemoveObject(a), 1);  // a second time is ignored
    // A committed box that was removed is still found by queries until the commit.
    EXPECT_THAT(query(box(1, 1, 2, 2)), ElementsAre(1));
    sap.DumpPairs();
    EXPECT_THAT(log.take(), ElementsAre("-1,2", "-1,3"));  // each with its own value, checked by the log
    EXPECT_THAT(query(box(1, 1, 2, 2)), IsEmpty());
    EXPECT_THAT(sap.QueryObjectAssociatePairs(a), IsEmpty());
    // Removing an id that is already free changes nothing, and the next box added still gets that
    // id.
    EXPECT_EQ(sap.RemoveObject(a), 1);
    sap.DumpPairs();
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_EQ(sap.AddObject(object(4), box(0, 0, 1, 1), 1, 1), a);
}

TEST_F(Index, ACommitReportsTheRemovedPairsInKeyOrderBeforeTheNewOnes) {
    // The area of interest tells the scripts of the objects that leave it in this order.
    for (uintptr_t n = 1; n <= 4; ++n) sap.AddObject(object(n), box(float(n), 0, float(n) + 1, 1), kNodes, kCamera);
    const uint32_t camera = sap.AddObject(object(20), box(0, 0, 10, 10), kCamera, kNodes);
    sap.DumpPairs();
    EXPECT_THAT(log.take(), ElementsAre("+1,20", "+2,20", "+3,20", "+4,20"));

    sap.RemoveObject(camera);
    // The box from 2.5 to 3.5 meets node 2 at 2 to 3 and node 3 at 3 to 4, but neither node 1,
    // which ends at 2, nor node 4, which starts at 4.
    sap.AddObject(object(30), box(2.5f, 0, 3.5f, 1), kCamera, kNodes);
    sap.DumpPairs();
    EXPECT_THAT(log.take(), ElementsAre("-1,20", "-2,20", "-3,20", "-4,20", "+2,30", "+3,30"));
}

TEST_F(Index, QueriesFilterByGroupAndListInsideFirst) {
    sap.AddObject(object(1), box(-50, 0, 50, 10), kNodes, 0);
    sap.AddObject(object(2), box(5, 0, 6, 10), kNodes, 0);
    sap.AddObject(object(3), box(2, 0, 3, 10), kNodes, 0);
    sap.AddObject(object(4), box(-5, 0, 2, 10), kCamera, 0);
    sap.AddObject(object(5), box(2, 20, 3, 30), kNodes, 0);
    sap.DumpPairs();
    // Boxes 3 and 2 start inside the query on x, at 2 and 5, and come first in that order. Boxes 1
    // and 4 start left of it and reach in. Box 5 misses on y. Their masks are 0, which prevents
    // pairs but does not hide them from queries.
    EXPECT_THAT(query(box(0, 0, 10, 10)), ElementsAre(3, 2, 1, 4));
    EXPECT_THAT(query(box(0, 0, 10, 10), kNodes), ElementsAre(3, 2, 1));
    // A point is widened to a small box: it finds the boxes that hold it.
    EXPECT_THAT(query(box(2.5f, 5, 2.5f, 5, 0.5f, 0.5f)), UnorderedElementsAre(1, 3));
    EXPECT_THAT(query(box(-0.5f, 5, -0.5f, 5, 0.5f, 0.5f)), UnorderedElementsAre(1, 4));

    Found found;
    sap.QueryObjectsByAABB(box(5.5f, 1, 7, 2), &found, 0xFFFF);
    // The hits, boxes 1 and 2, both start left of and below the query, and the point reported
    // equals the query's lower corner.
    EXPECT_EQ(found.at, std::pair(5.5f, 1.f));
    // Without a listener the query still counts its hits.
    EXPECT_EQ(sap.QueryObjectsByAABB(box(0, 0, 10, 10), nullptr, 0xFFFF), 4u);
}

/// The boxes as the test last put them, against which the reported pairs are checked.
struct Model {
    struct Entry {
        uint32_t id;
        kmAABB aabb;
        uint16_t group, mask;
        bool committed;
        bool leaving;  // removed, still there until the next commit
    };

    // Compares with >=, so touching boxes overlap. A side no longer than 1e-6 is stretched to
    // 0.001, as a point at 3 becomes 3 to 3.001.
    static bool overlaps(const kmAABB& a, const kmAABB& b) {
        const auto widened = [](float min, float max) { return max - min <= 1e-6f ? min + 0.001f : max; };
        return widened(a.min.x, a.max.x) >= b.min.x && widened(b.min.x, b.max.x) >= a.min.x &&
               widened(a.min.y, a.max.y) >= b.min.y && widened(b.min.y, b.max.y) >= a.min.y &&
               widened(a.min.z, a.max.z) >= b.min.z && widened(b.min.z, b.max.z) >= a.min.z;
    }
    // Taking only a < b lists each pair once, with the same key order as the log. A leaving box
    // still counts, because its pairs last until the next commit.
    std::map<std::pair<uintptr_t, uintptr_t>, bool> pairs() const {
        std::map<std::pair<uintptr_t, uintptr_t>, bool> result;
        for (const auto& [a, ea] : entries) {
            for (const auto& [b, eb] : entries) {
                if (a < b && ea.committed && eb.committed && (ea.mask & eb.group) && (ea.group & eb.mask) &&
                    overlaps(ea.aabb, eb.aabb)) {
                    result[{a, b}] = true;
                }
            }
        }
        return result;
    }

    std::map<uintptr_t, Entry> entries;  // by object, which is never reused
};

/// Random boxes on a coarse grid, so that touching and equal end points are common.
class RandomIndex : public Index {
protected:
    // Corners fall on whole numbers from -10 to 10 and sides are 0 to 4 long, so flat boxes occur
    // too.
    kmAABB randomBox() {
        const auto coordinate = [&] { return float(int(random() % 21) - 10); };
        const auto extent = [&] { return float(random() % 5); };
        const float x = coordinate(), y = coordinate(), z = float(random() % 3);
        return box(x, y, x + extent(), y + extent(), z, z + float(random() % 2));
    }

    // Of ten draws three add a box, two remove one and five move one; an empty model always gets
    // an add. A leaving box can be drawn again, so the index must also bear updates and repeated
    // removals of it.
    void randomChange() {
        const int choice = int(random() % 10);
        if (choice < 3 || model.entries.empty()) {
            const uintptr_t name = ++lastObject;
            const kmAABB aabb = randomBox();
            const uint16_t group = uint16_t(1 + random() % 3), mask = uint16_t(1 + random() % 3);
            model.entries[name] = {sap.AddObject(object(name), aabb, group, mask), aabb, group, mask, false, false};
            return;
        }
        auto at = model.entries.begin();
        std::advance(at, random() % model.entries.size());
        if (choice < 5) {
            sap.RemoveObject(at->second.id);
            if (at->second.committed) {
                if (random() % 4 == 0) sap.RemoveObject(at->second.id);
                at->second.leaving = true;
            } else {
                // A box that never reached a commit is gone at once and its id may be reused, so
                // the model must forget it now.
                model.entries.erase(at);
            }
            return;
        }
        at->second.aabb = randomBox();
        sap.UpdateObject(at->second.id, at->second.aabb);
    }

    /// A commit, after which no call may name a box it removed.
    void commit() {
        std::set<uintptr_t> removed;
        for (auto& [name, entry] : model.entries) {
            if (entry.leaving) removed.insert(name);
            entry.committed = true;
        }
        // The model is brought up to date before DumpPairs, because listeners called from there
        // may change it and commit again.
        std::erase_if(model.entries, [](const auto& entry) { return entry.second.leaving; });
        sap.DumpPairs();
        // The removed boxes count as dead only now, since this commit still had to report the
        // deletion of their pairs.
        dead.insert(removed.begin(), removed.end());
    }

    void expectMatchesBruteForce() {
        std::map<std::pair<uintptr_t, uintptr_t>, bool> reported;
        for (const auto& [key, value] : log.live) reported[key] = true;
        EXPECT_EQ(reported, model.pairs());
    }

    void expectAlive(uintptr_t a, uintptr_t b) {
        EXPECT_FALSE(dead.contains(a) || dead.contains(b)) << "a call names a removed box: " << a << "," << b;
    }

    // The fixed seed makes each run draw the same numbers, so a failing round can be repeated.
    std::mt19937 random{20261228};
    Model model;
    std::set<uintptr_t> dead;
    uintptr_t lastObject = 0;
};

TEST_F(RandomIndex, EqualsBruteForceAfterEveryCommit) {
    for (int round = 0; round < 400; ++round) {
        const int changes = int(random() % 12);
        for (int i = 0; i < changes; ++i) randomChange();
        commit();
        expectMatchesBruteForce();
        if (HasFailure()) FAIL() << "round " << round;
    }
}

TEST_F(RandomIndex, ListenersMayChangeTheIndexAndCommitAgain) {
    int depth = 0;
    const auto meddle = [&](uintptr_t a, uintptr_t b) {
        // Runs before the early return, so every call is checked. The depth test then lets the
        // hooks nest at most four deep, which keeps the recursion finite.
        expectAlive(a, b);
        if (depth > 3 || random() % 3 != 0) return;
        ++depth;
        const int changes = int(random() % 4);
        for (int i = 0; i < changes; ++i) randomChange();
        if (random() % 2 == 0) commit();
        --depth;
    };
    log.onCreate = meddle;
    log.onDelete = meddle;
    for (int round = 0; round < 300; ++round) {
        const int changes = int(random() % 10);
        for (int i = 0; i < changes; ++i) randomChange();
        commit();
        // Boxes added by a listener after the last commit began wait for the next one.
        Model settled = model;
        std::erase_if(settled.entries, [](const auto& entry) { return !entry.second.committed; });
        std::map<std::pair<uintptr_t, uintptr_t>, bool> reported;
        for (const auto& [key, value] : log.live) reported[key] = true;
        EXPECT_EQ(reported, settled.pairs());
        if (HasFailure()) FAIL() << "round " << round;
    }
}

TEST_F(Index, SteadyCommitsAllocateNothing) {
    std::mt19937 random(7);
    for (uintptr_t i = 1; i <= 50000; ++i) {
        const float x = float(random() % 20000), y = float(random() % 20000);
        sap.AddObject(object(i), box(x, y, x + 32, y + 32), kNodes, kCamera);
    }
    const uint32_t camera = sap.AddObject(object(0), box(0, 0, 960, 640), kCamera, kNodes);
    // Pairs the camera with the nodes in view, about 83 of 50000 by area, and lets the lists grow
    // before the allocations are counted.
    sap.DumpPairs();
    const size_t visible = log.live.size();
    ASSERT_GT(visible, 0u);

    const long before = quellix::allocationCount();
    for (int frame = 0; frame < 100; ++frame) {
        sap.UpdateObject(camera, box(0, 0, 960, 640));
        sap.DumpPairs();
    }
    EXPECT_EQ(quellix::allocationCount() - before, 0);
    EXPECT_EQ(log.live.size(), visible);
}

TEST(Bitset, FindsBitsAndRuns) {
    myBitset bits(70);
    EXPECT_EQ(bits.GetDataLen(), 3u);
    bits.SetFrom(3, 4, true);
    bits.Set(40, true);
    bits.Set(70, true);  // outside: ignored
    uint32_t at = 0;
    EXPECT_TRUE(bits.GetFirstTrue(at, 7));
    EXPECT_EQ(at, 40u);
    EXPECT_TRUE(bits.GetFirstZero(at, 3));
    EXPECT_EQ(at, 7u);
    // Bits 3 to 6 and bit 40 are set, so the zeros from 7 to 39 are exactly 33 long and the run
    // just fits.
    EXPECT_TRUE(bits.FindMultiZero(33, at));
    EXPECT_EQ(at, 7u);
    EXPECT_FALSE(bits.FindMultiZero(30, at) && at > 41);
    EXPECT_FALSE(bits.Test(70));
    bits.Inverse();
    EXPECT_FALSE(bits.Test(40));
    EXPECT_TRUE(bits.Test(0));
    bits.Reset();
    EXPECT_FALSE(bits.GetFirstTrue(at, 0));
    EXPECT_EQ(myBitset(0).GetDataLen(), 1u);
}

}  // namespace
}  // namespace SweepAndPrune
