/*
 * Checks the packer that places rectangles in a fixed area by splitting it into a tree of nodes,
 * and the pooled hash map that comes with it. Small cases pin down the exact split, the choice of
 * a free leaf, the ids and the merging after removal. A random run then adds, removes and lays out
 * again, with expectPacked checking the result after filling, after refilling and after the new
 * layout. The map is tested with colliding keys, reuse of a freed slot and growth.
 */
#include "quellix/label/rect_filler.h"

#include <gmock/gmock.h>

#include <random>
#include <vector>

namespace quellix {
namespace {

struct Rect {
    int x, y, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

Rect rectOf(const RectFiller::RectNode* node) { return {node->x, node->y, node->width, node->height}; }

Rect rectOf(const RectFiller& filler, uint64_t id) {
    // Starting from -1 means that a lookup which writes nothing cannot pass for a valid place.
    Rect rect{-1, -1, -1, -1};
    EXPECT_TRUE(filler.GetRect(id, rect.x, rect.y, rect.width, rect.height)) << id;
    return rect;
}

bool overlap(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that only touch do not overlap: one from x = 0 to
    // 10 and the next from 10 on give 10 < 10, which is false.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/// Every rectangle lies inside the area and none overlaps another.
void expectPacked(const RectFiller& filler, const std::vector<uint64_t>& ids, int width, int height) {
    std::vector<Rect> rects;
    int area = 0;
    for (uint64_t id : ids) rects.push_back(rectOf(filler, id));
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height) << ids[i];
        area += r.width * r.height;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, rects[j])) << ids[i] << " and " << ids[j];
    }
    // The ids have to name every rectangle still in the filler, since the sum of their areas must
    // equal its own count.
    EXPECT_EQ(filler.usedArea(), area);
}

TEST(RectFillerTest, TheFirstRectangleSplitsTheRootInThree) {
    RectFiller filler;
    filler.Init(1024, 1024);
    const auto [id, node] = filler.AddRect(10, 20);
    EXPECT_EQ(id, 1u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(rectOf(node), (Rect{0, 0, 10, 20}));
    const RectFiller::RectNode* root = filler.root();
    // The strip below keeps the full width and is 1024 - 20 = 1004 high. The strip to the right is
    // only as high as the rectangle and 1024 - 10 = 1014 wide. The rectangle itself comes last.
    ASSERT_EQ(root->childCount, 3);
    EXPECT_EQ(rectOf(root->children[0]), (Rect{0, 20, 1024, 1004}));
    EXPECT_EQ(rectOf(root->children[1]), (Rect{10, 0, 1014, 20}));
    EXPECT_EQ(root->children[2], node);
    EXPECT_TRUE(node->used);
    EXPECT_FALSE(root->children[0]->used || root->children[1]->used);
    EXPECT_EQ(filler.usedArea(), 200);
    EXPECT_EQ(filler.totalArea(), 1024 * 1024);
}

TEST(RectFillerTest, AnExactFitUsesTheNodeAndEveryRequestUsesUpAnId) {
    RectFiller filler;
    filler.Init(1024, 1024);
    const auto [whole, node] = filler.AddRect(1024, 1024);
    EXPECT_EQ(whole, 1u);
    // Nothing is left over to split off, so the root itself is handed out and gets no children.
    EXPECT_EQ(node, filler.root());
    EXPECT_EQ(filler.root()->childCount, 0);
    // A refusal is id 0 with a null node, whether the area is full or a side is not positive. Real
    // ids start at 1.
    EXPECT_EQ(filler.AddRect(1, 1), (std::pair<uint64_t, RectFiller::RectNode*>{0, nullptr}));
    EXPECT_EQ(filler.AddRect(0, 5).first, 0u);
    EXPECT_EQ(filler.AddRect(5, -1).first, 0u);
    // Ids 2 to 4 went to the refused requests.
    EXPECT_TRUE(filler.RemoveRect(1));
    EXPECT_EQ(filler.AddRect(3, 3).first, 5u);
}

TEST(RectFillerTest, TheLowestFreeLeafThatFitsIsTakenAndTheFirstOfEqualHeights) {
    RectFiller lower;
    lower.Init(100, 55);
    lower.AddRect(50, 25);  // below: 100 x 30 at (0, 25); right: 50 x 25 at (50, 0)
    // Both free leaves can take a height of 20. The right one, 25 high, wins over the one below,
    // which is 55 - 25 = 30 high.
    EXPECT_EQ(rectOf(lower.AddRect(10, 20).second), (Rect{50, 0, 10, 20}));

    RectFiller equal;
    equal.Init(100, 50);
    equal.AddRect(50, 25);  // below and right are both 25 high; below comes first
    EXPECT_EQ(rectOf(equal.AddRect(10, 20).second), (Rect{0, 25, 10, 20}));
}

TEST(RectFillerTest, RemovingMergesRowsAndColumnsBackIntoTheWhole) {
    RectFiller filler;
    filler.Init(100, 100);
    const uint64_t id = filler.AddRect(10, 20).first;
    int x, y, width, height;
    EXPECT_FALSE(filler.RemoveRect(99));
    EXPECT_FALSE(filler.GetRect(99, x, y, width, height));
    EXPECT_TRUE(filler.RemoveRect(id));
    // An id is good for one removal; after that it is as unknown as 99, which was never given out.
    EXPECT_FALSE(filler.RemoveRect(id));
    EXPECT_FALSE(filler.GetRect(id, x, y, width, height));
    EXPECT_EQ(filler.root()->childCount, 0);
    EXPECT_FALSE(filler.root()->used);
    EXPECT_EQ(filler.usedArea(), 0);
    // This fits only if the three children were merged back into the root; two free strips and a
    // free corner could not take 100 x 100.
    EXPECT_EQ(filler.AddRect(100, 100).second, filler.root());
}

TEST(RectFillerTest, RandomRectanglesNeverOverlapThroughRemovalAndReLayout) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 40);
    RectFiller filler;
    filler.Init(256, 256);
    std::vector<uint64_t> ids;
    // The sides average 20.5, so 400 rectangles ask for about 168,000 units of area where 65,536
    // exist. Many requests have to be refused, and their id of 0 is not kept.
    for (int i = 0; i < 400; ++i) {
        const uint64_t id = filler.AddRect(side(random), side(random)).first;
        if (id) ids.push_back(id);
    }
    ASSERT_GT(ids.size(), 40u);
    expectPacked(filler, ids, 256, 256);

    // Every third one goes; the others keep their places, and new ones fit around them.
    std::vector<uint64_t> kept;
    std::vector<Rect> keptRects;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i % 3 == 0) {
            EXPECT_TRUE(filler.RemoveRect(ids[i]));
        } else {
            kept.push_back(ids[i]);
            keptRects.push_back(rectOf(filler, ids[i]));
        }
    }
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(rectOf(filler, kept[i]), keptRects[i]);
    for (int i = 0; i < 100; ++i) {
        const uint64_t id = filler.AddRect(side(random), side(random)).first;
        if (id) kept.push_back(id);
    }
    expectPacked(filler, kept, 256, 256);

    std::vector<std::pair<int, int>> sizes;
    for (uint64_t id : kept) sizes.emplace_back(rectOf(filler, id).width, rectOf(filler, id).height);
    // A new layout may move rectangles but keeps their ids and sizes, so only the sizes are
    // compared, not the places.
    filler.ReLayout();
    for (size_t i = 0; i < kept.size(); ++i) {
        const Rect rect = rectOf(filler, kept[i]);
        EXPECT_EQ(std::pair(rect.width, rect.height), sizes[i]) << kept[i];
    }
    expectPacked(filler, kept, 256, 256);
}

TEST(DreamHashMapTest, ChainsKeepKeysApartAndThePoolGrowsWhenFull) {
    dream_hash_map<uint64_t, int, 1024, 1024> map;
    // The same bucket: 5 and 1029 differ in their hash, 5 and 2^32 + 5 only in their high word.
    const uint64_t sameBucket[] = {5, 1029, (uint64_t{1} << 32) + 5};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(map.insert({sameBucket[i], i + 1}));
    // Inserting an existing key fails and leaves the old value, so 5 still maps to 1.
    EXPECT_FALSE(map.insert({5, 99}));
    EXPECT_EQ(*map.find(5), 1);
    EXPECT_EQ(map.remove_and_get_inner(1029)->value, 2);
    EXPECT_FALSE(map.remove_and_get_inner(1029));
    EXPECT_EQ(map.find(1029), nullptr);
    // The key shares its bucket with the one just removed and must still be reachable there.
    EXPECT_EQ(*map.find((uint64_t{1} << 32) + 5), 3);
    EXPECT_EQ(map.size(), 2u);

    // The freed slot is the lowest free one, so the next key is visited before the later ones.
    map[7] = 70;
    std::vector<uint64_t> order;
    map.for_each([&](uint64_t key, int) { order.push_back(key); });
    EXPECT_THAT(order, testing::ElementsAre(5, 7, (uint64_t{1} << 32) + 5));

    // Three keys are in the map, so this adds 1021 more, 100 to 1120, among them the 1029 removed
    // above.
    for (uint64_t key = 100; map.size() < 1024; ++key) map[key] = static_cast<int>(key);
    EXPECT_EQ(map.capacity(), 1024u);
    map[1'000'000] = 1;
    // One key past the full pool doubles it. The checks below make sure that entries from before
    // the growth are still found.
    EXPECT_EQ(map.capacity(), 2048u);
    EXPECT_EQ(map.size(), 1025u);
    for (uint64_t key = 100; key < 100 + 1021; ++key) ASSERT_EQ(*map.find(key), static_cast<int>(key)) << key;
    EXPECT_EQ(*map.find(5), 1);
    EXPECT_EQ(*map.find(7), 70);
    // Unlike find, which returns null, the index operator gives 0 for a key that is not there.
    EXPECT_EQ(map[12345], 0);
}

}  // namespace
}  // namespace quellix
