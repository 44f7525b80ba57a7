/*
 * Gives a few small classes their own slot pools by macro and checks where new and delete take and
 * return the memory. Each pool is a static member whose block count the tests read through
 * slots(). The pools outlive a single test, so the exact counts hold only because every test
 * destroys the objects it made.
 */
#include "foundation/memory/pooled.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace quellix {
namespace {

class Shape {
    QX_POOLED(Shape)
public:
    // Being virtual, it makes a delete through a Shape pointer use the operator delete of the
    // object's real class, which is how a Square gets back to its own pool.
    virtual ~Shape() = default;

    int corners = 0;
};

/// Larger than its base's slots, and without a pool of its own.
class Mesh : public Shape {
public:
    // These 256 bytes do not fit a slot of sizeof(Shape), yet Mesh inherits the operator new of
    // Shape, so the size asked for has to decide between pool and heap.
    std::array<uint64_t, 32> points{};
};

class Square : public Shape {
    QX_POOLED(Square, 64)
public:
    float side = 0;
};

class myCCMotion {
    // The second name is the one the pool carries, both in its member g_CCMotion_mem_pool and in
    // name(). The number is the count of objects per block.
    QX_POOLED_AS(myCCMotion, CCMotion, 16)
public:
    // Raises the alignment of the whole class to at least 16, which its slots then have to meet.
    alignas(16) std::array<float, 4> along{};
};

/// Shared between threads, as the responses of a worker are.
class Reply {
    QX_POOLED(Reply, 8, PoolUse::AnyThread)
public:
    std::array<int, 6> fields{};
};

TEST(ClassPool, EachClassHasAPoolNamedAfterIt) {
    EXPECT_STREQ(Shape::g_Shape_mem_pool.slots().name(), "Shape");
    EXPECT_EQ(Shape::g_Shape_mem_pool.slots().objectSize(), sizeof(Shape));
    EXPECT_STREQ(Square::g_Square_mem_pool.slots().name(), "Square");
    EXPECT_STREQ(myCCMotion::g_CCMotion_mem_pool.slots().name(), "CCMotion");
    EXPECT_EQ(myCCMotion::g_CCMotion_mem_pool.slots().objectSize(), sizeof(myCCMotion));
}

TEST(ClassPool, ALargerSubclassWithoutAPoolComesFromTheHeap) {
    std::vector<std::unique_ptr<Shape>> shapes;
    for (int i = 0; i < 20; ++i) {
        auto mesh = std::make_unique<Mesh>();
        // Writes the full array, which would run over neighbouring slots if a mesh had been put
        // into one of Shape's.
        std::memset(mesh->points.data(), 0xA5, sizeof mesh->points);
        shapes.push_back(std::move(mesh));
        shapes.push_back(std::make_unique<Shape>());
    }
    EXPECT_EQ(Shape::g_Shape_mem_pool.slots().blockCount(), 3u);  // the twenty plain shapes only
    shapes.clear();
    EXPECT_EQ(Shape::g_Shape_mem_pool.slots().blockCount(), 0u);
}

TEST(ClassPool, AnObjectGoesBackToThePoolOfItsOwnClass) {
    std::unique_ptr<Shape> square = std::make_unique<Square>(), shape = std::make_unique<Shape>();
    EXPECT_EQ(Square::g_Square_mem_pool.slots().blockCount(), 1u);
    EXPECT_EQ(Shape::g_Shape_mem_pool.slots().blockCount(), 1u);
    // The static type here is Shape, but only the block of Square may go.
    square.reset();
    EXPECT_EQ(Square::g_Square_mem_pool.slots().blockCount(), 0u);
    EXPECT_EQ(Shape::g_Shape_mem_pool.slots().blockCount(), 1u);
}

TEST(ClassPool, ObjectsAreAlignedAsTheirClassNeeds) {
    std::vector<std::unique_ptr<myCCMotion>> motions;
    for (int i = 0; i < 40; ++i) {
        motions.push_back(std::make_unique<myCCMotion>());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(motions.back().get()) % alignof(myCCMotion), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&motions.back()->along) % 16, 0u);
    }
    // At 16 objects per block, 40 objects fill two blocks and put 8 into a third.
    EXPECT_EQ(myCCMotion::g_CCMotion_mem_pool.slots().blockCount(), 3u);
}

TEST(ClassPool, ALockedPoolServesThreadsThatFreeWhatOthersMade) {
    constexpr int kThreads = 4, kRounds = 3000;
    std::vector<std::vector<Reply*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                auto* reply = new Reply;
                reply->fields.fill(t);
                // Odd rounds free at once and even rounds keep the object, so allocations and
                // frees from four threads mix, and 1500 replies per thread remain for the second
                // half.
                if (round % 2) {
                    delete reply;
                } else {
                    made[t].push_back(reply);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    threads.clear();

    // Each thread frees what its neighbour made.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (Reply* reply : made[(t + 1) % kThreads]) {
                EXPECT_EQ(reply->fields.back(), (t + 1) % kThreads);
                delete reply;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Read only after the join, when no thread can still change the count.
    EXPECT_EQ(Reply::g_Reply_mem_pool.slots().blockCount(), 0u);
}

}  // namespace
}  // namespace quellix
