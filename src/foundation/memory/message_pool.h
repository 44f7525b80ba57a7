#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "foundation/memory/mem_pool.h"
#include "foundation/system/synchronization.h"

namespace quellix {

/// Buffers of any size from a list of size classes, and from the heap above the largest. Any thread may use it.
class myCLMemPool {
public:
    explicit myCLMemPool(const char* name) : m_pszName(name) {}
    virtual ~myCLMemPool() = default;

    /// `classSizes` is ascending.
    void Init(std::span<const uint32_t> classSizes, uint32_t objectsPerBlock);

    /// Null when memory is exhausted.
    void* Alloc(size_t size);
    void Free(void* buffer);
    /// Null, with `buffer` left as it is, when it has to move and cannot.
    void* ReAlloc(void* buffer, size_t size);

private:
    struct SizeClass {
        SizeClass(uint32_t size, uint32_t objectsPerBlock, const char* name);

        uint32_t size;
        myMemPoolEx slots;
        Mutex mutex;
    };

    std::deque<SizeClass> m_classes;
    const char* m_pszName;
};

namespace msgmempool {

/// The size classes of the game network's buffers.
class MsgMemPool : public myCLMemPool {
public:
    MsgMemPool();
};

/// Never destroyed: the network's threads may still use it while the process exits.
extern MsgMemPool& g_msg_mem_pool;

}  // namespace msgmempool

/// One byte of a network buffer: `new MsgMem[n]` comes from the message pool.
struct MsgMem {
    static void* operator new[](size_t size) noexcept;
    static void operator delete[](void* buffer) noexcept;

    std::byte value;
};
static_assert(sizeof(MsgMem) == 1);

}  // namespace quellix
