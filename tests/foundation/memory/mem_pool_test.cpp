/*
 * Checks a pool of fixed-size slots from outside, through the addresses it hands out and the
 * number of blocks it reports. The tests fill blocks, free slots in chosen orders and expect a
 * block to vanish with its last object, so that a pool with nothing allocated stands at zero
 * blocks. The random test keeps its own list of live objects to compare with, and the last test is
 * built only under AddressSanitizer.
 */
#include "foundation/memory/mem_pool.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace quellix {
namespace {

TEST(MemPool, ANewBlockHandsOutItsSlotsFromTheLastToTheFirst) {
    myMemPoolEx pool(24, 8, "test");
    std::vector<uintptr_t> addresses;
    for (int i = 0; i < 8; ++i) addresses.push_back(reinterpret_cast<uintptr_t>(pool.Alloc()));
    EXPECT_EQ(pool.blockCount(), 1u);

    // The addresses fall, so the earlier one minus the later one stays positive in unsigned
    // arithmetic. With 8-byte pointers the stride must be at least 24 + 8 = 32.
    const uintptr_t stride = addresses[0] - addresses[1];
    EXPECT_GE(stride, 24 + sizeof(void*));
    for (size_t i = 1; i < addresses.size(); ++i) EXPECT_EQ(addresses[i - 1] - addresses[i], stride);

    void* ninth = pool.Alloc();
    EXPECT_EQ(pool.blockCount(), 2u);
    pool.Free(ninth);
    EXPECT_EQ(pool.blockCount(), 1u);
    for (uintptr_t address : addresses) pool.Free(reinterpret_cast<void*>(address));
    EXPECT_EQ(pool.blockCount(), 0u);
}

TEST(MemPool, TheSlotFreedLastIsTakenFirst) {
    myMemPoolEx pool(16, 8, "test");
    std::vector<void*> full;
    for (int i = 0; i < 8; ++i) full.push_back(pool.Alloc());
    // The ninth object opens a second block with seven free slots, so the expectations below also
    // show that slots freed in the first block are taken before those.
    void* other = pool.Alloc();

    pool.Free(full[5]);
    pool.Free(full[2]);
    EXPECT_EQ(pool.Alloc(), full[2]);
    EXPECT_EQ(pool.Alloc(), full[5]);
    EXPECT_EQ(pool.blockCount(), 2u);
    pool.Free(other);
    for (void* object : full) pool.Free(object);
}

TEST(MemPool, AnEmptyBlockGoesAtOnceAndTheLastBlockTakesItsPlace) {
    myMemPoolEx pool(8, 4, "test");
    std::vector<std::vector<void*>> blocks(3);
    for (auto& block : blocks) {
        for (int i = 0; i < 4; ++i) block.push_back(pool.Alloc());
    }
    ASSERT_EQ(pool.blockCount(), 3u);

    const auto freeBlock = [&](std::vector<void*>& block) {
        for (void* object : block) pool.Free(object);
    };
    freeBlock(blocks[0]);
    EXPECT_EQ(pool.blockCount(), 2u);
    freeBlock(blocks[2]);  // now at the first position
    EXPECT_EQ(pool.blockCount(), 1u);
    freeBlock(blocks[1]);
    EXPECT_EQ(pool.blockCount(), 0u);

    // No empty block is held back as a spare: a lone object makes a block and takes it away again
    // in each round.
    for (int round = 0; round < 3; ++round) {
        void* object = pool.Alloc();
        EXPECT_EQ(pool.blockCount(), 1u);
        pool.Free(object);
        EXPECT_EQ(pool.blockCount(), 0u);
    }
}

TEST(MemPool, RandomUseKeepsEveryObjectWholeAlignedAndNoEmptyBlock) {
    struct Shape {
        uint32_t objectSize, objectsPerBlock;
    };
    for (const Shape shape : {Shape{1, 8}, Shape{20, 16}, Shape{100, 64}, Shape{12, 1}}) {
        myMemPoolEx pool(shape.objectSize, shape.objectsPerBlock, "test");
        std::mt19937 random(shape.objectSize);
        std::vector<std::pair<std::byte*, std::byte>> live;  // with the byte that fills it
        for (int step = 0; step < 4000; ++step) {
            // Three of the five remainders allocate, so the live count grows by about one in five
            // steps, to roughly 800 at the end.
            if (live.empty() || random() % 5 < 3) {
                auto* object = static_cast<std::byte*>(pool.Alloc());
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % myMemPoolEx::kAlignment, 0u);
                const auto fill = static_cast<std::byte>(step);
                std::memset(object, static_cast<int>(fill), shape.objectSize);
                live.emplace_back(object, fill);
            } else {
                // Swapping a random object to the back lets pop_back remove it without shifting
                // the others.
                std::swap(live[random() % live.size()], live.back());
                const auto [object, fill] = live.back();
                live.pop_back();
                EXPECT_TRUE(std::all_of(object, object + shape.objectSize, [&](std::byte b) { return b == fill; }));
                pool.Free(object);
            }
            // Rounds up to the fewest blocks that can hold the live objects: 17 objects at 16 per
            // block need (17 + 15) / 16 = 2. The upper bound holds because every block must
            // contain at least one object.
            const size_t fullBlocks = (live.size() + shape.objectsPerBlock - 1) / shape.objectsPerBlock;
            ASSERT_GE(pool.blockCount(), fullBlocks);
            ASSERT_LE(pool.blockCount(), live.size());
        }
        for (const auto& [object, fill] : live) pool.Free(object);
        EXPECT_EQ(pool.blockCount(), 0u) << shape.objectSize;
    }
}

TEST(MemPool, FreeIgnoresNull) {
    myMemPoolEx pool(8, 8, "test");
    pool.Free(nullptr);
    EXPECT_EQ(pool.blockCount(), 0u);
}

#ifdef __SANITIZE_ADDRESS__
TEST(MemPoolDeathTest, UseOfAFreedSlotIsCaught) {
    myMemPoolEx pool(32, 8, "test");
    // Keeps the block alive after the other slot is freed, so the write hits poisoned pool memory
    // and not a block already given back.
    void* kept = pool.Alloc();
    auto* freed = static_cast<volatile char*>(pool.Alloc());
    pool.Free(const_cast<char*>(freed));
    EXPECT_DEATH(freed[4] = 1, "use-after-poison");
    pool.Free(kept);
}
#endif

}  // namespace
}  // namespace quellix
