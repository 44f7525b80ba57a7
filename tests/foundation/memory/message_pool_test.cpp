/*
 * Checks a shared allocator that serves buffers from size classes and turns to the heap above
 * 262144 bytes. ReAlloc returns the same pointer while the new size still fits, and the tests use
 * this to find out which class stands behind a buffer. They all work on one global pool, so each
 * frees the buffers it takes. The last two tests cover the memory figures and the report written
 * to files.
 */
#include "foundation/memory/message_pool.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/memory/memory_monitor.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using msgmempool::g_msg_mem_pool;

// A buffer keeps its address while it grows within its size class, which shows the class that served it.
TEST(MessagePool, ARequestTakesTheSmallestClassThatHoldsIt) {
    struct Case {
        size_t request, classSize;
    };
    // A request for zero bytes still gets a usable buffer of 16. 4096 fits its class exactly,
    // while 4097 already goes to 16384.
    for (const Case each : {Case{0, 16}, Case{16, 16}, Case{17, 32}, Case{4096, 4096}, Case{4097, 16384},
                            Case{5000, 16384}, Case{20000, 65536}, Case{262144, 262144}}) {
        void* buffer = g_msg_mem_pool.Alloc(each.request);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % alignof(std::max_align_t), 0u);
        // Fills the whole class and not just the request, so that its last byte can be looked for
        // after the move.
        std::memset(buffer, 0x5A, each.classSize);
        EXPECT_EQ(g_msg_mem_pool.ReAlloc(buffer, each.classSize), buffer) << each.request;

        // One byte more than the class holds forces a move, for 262144 out of the classes
        // altogether. The old pointer is given up here, so only the new one is freed.
        void* larger = g_msg_mem_pool.ReAlloc(buffer, each.classSize + 1);
        ASSERT_NE(larger, buffer) << each.request;
        EXPECT_EQ(static_cast<unsigned char*>(larger)[each.classSize - 1], 0x5A);
        g_msg_mem_pool.Free(larger);
    }
}

TEST(MessagePool, ARequestAboveTheLargestClassComesFromTheHeapAndKeepsItsLength) {
    auto* buffer = static_cast<unsigned char*>(g_msg_mem_pool.Alloc(262145));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0x11, 262145);
    EXPECT_EQ(g_msg_mem_pool.ReAlloc(buffer, 262145), buffer);

    auto* larger = static_cast<unsigned char*>(g_msg_mem_pool.ReAlloc(buffer, 300000));
    ASSERT_NE(larger, nullptr);
    // Index 262144 is the last byte of the first buffer, so the full old length was copied.
    EXPECT_EQ(larger[262144], 0x11);
    g_msg_mem_pool.Free(larger);
    g_msg_mem_pool.Free(nullptr);
}

TEST(MessagePool, ReAllocOfNullAllocates) {
    void* buffer = g_msg_mem_pool.ReAlloc(nullptr, 100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(g_msg_mem_pool.ReAlloc(buffer, 128), buffer);
    g_msg_mem_pool.Free(buffer);
}

TEST(MessagePool, ArraysOfMessageBytesComeFromIt) {
    MsgMem* bytes = new MsgMem[40];
    // ReAlloc must recognise the pointer, so new[] has to return the very address that the pool
    // gave.
    EXPECT_EQ(g_msg_mem_pool.ReAlloc(bytes, 64), bytes);
    delete[] bytes;
}

TEST(MessagePool, ThreadsShareTheClassesAndFreeEachOthersBuffers) {
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::vector<unsigned char*>> made(kThreads);
    // The shift runs from 0 to 14 and starts again: round 14 asks for 16384 bytes, round 15 for
    // one.
    const auto sizeOf = [](int round) { return size_t{1} << (round % 15); };  // 1 byte to 16 KiB
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                auto* buffer = static_cast<unsigned char*>(g_msg_mem_pool.Alloc(sizeOf(round)));
                std::memset(buffer, t, sizeOf(round));
                // Needs no lock, since each thread appends only to its own inner vector and the
                // outer one keeps its size. The join below comes before another thread reads it.
                made[t].push_back(buffer);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const int maker = (t + 1) % kThreads;
            for (size_t round = 0; round < made[maker].size(); ++round) {
                // Every round stored one buffer, so the index is also the round that made it and
                // gives its size back.
                EXPECT_EQ(made[maker][round][sizeOf(round) - 1], maker);
                g_msg_mem_pool.Free(made[maker][round]);
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

TEST(MemoryMonitor, ReportsZeroBytesAndNoError) {
    // Starts from a value other than zero, so the check shows that the call wrote its result.
    int32_t bytes = 7;
    EXPECT_EQ(memmonitor::GetMemUse(&bytes), 0);
    EXPECT_EQ(bytes, 0);
    bytes = 7;
    EXPECT_EQ(memmonitor::GetMemAlloc(&bytes), 0);
    EXPECT_EQ(bytes, 0);
}

TEST(MemoryMonitor, PoolReportGoesToNumberedFilesAtMostEveryFiveSeconds) {
    const TempDirectory directory;
    const std::string previous = std::filesystem::current_path();
    // The report goes to a relative path, so the working directory of the whole process is
    // switched for the two calls and restored before the checks.
    std::filesystem::current_path(directory.path());
    PrintMempoolInfo();
    PrintMempoolInfo();
    std::filesystem::current_path(previous);
    EXPECT_EQ(directory.read("a/1.txt"), "\n");
    EXPECT_EQ(directory.read("a/2.txt"), std::nullopt);
}

}  // namespace
}  // namespace quellix
