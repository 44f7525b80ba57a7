/*
 * Serves buffers of any size by putting a header in front of each, so that freeing and growing
 * work from the pointer alone. Alloc takes the first class that fits and locks just that class;
 * larger requests go to malloc. The class list itself is read without a lock, so Init has to be
 * done before threads share the pool.
 */
#include "foundation/memory/message_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quellix {
namespace {

/// Lies in front of every buffer, so that freeing needs no size.
struct alignas(myMemPoolEx::kAlignment) Header {
    size_t classIndex;  // the number of classes for a buffer from the heap
    size_t capacity;
};

Header* headerOf(void* buffer) { return static_cast<Header*>(buffer) - 1; }

}  // namespace

myCLMemPool::SizeClass::SizeClass(uint32_t size, uint32_t objectsPerBlock, const char* name)
    : size(size), slots(size + sizeof(Header), objectsPerBlock, name) {}

void myCLMemPool::Init(std::span<const uint32_t> classSizes, uint32_t objectsPerBlock) {
    // A deque builds each class in place and never moves it, as the uncopyable pool inside
    // requires.
    for (uint32_t size : classSizes) m_classes.emplace_back(size, objectsPerBlock, m_pszName);
}

void* myCLMemPool::Alloc(size_t size) {
    const auto sizeClass = std::ranges::find_if(m_classes, [&](const SizeClass& each) { return each.size >= size; });
    void* memory = nullptr;
    if (sizeClass != m_classes.end()) {
        // The header records the class's size, not the request: 100 bytes come from the class of
        // 128, and ReAlloc can later grow them to 128 in place.
        size = sizeClass->size;
        std::scoped_lock lock(sizeClass->mutex);
        memory = sizeClass->slots.Alloc();
    } else if (size <= PTRDIFF_MAX - sizeof(Header)) {
        // The bound above keeps this sum from wrapping round to a small block.
        memory = std::malloc(sizeof(Header) + size);
    }
    if (!memory) return nullptr;
    return new (memory) Header{static_cast<size_t>(sizeClass - m_classes.begin()), size} + 1;
}

void myCLMemPool::Free(void* buffer) {
    if (!buffer) return;
    Header* header = headerOf(buffer);
    // The mark of a heap buffer is the number of classes, so that number must not change while
    // buffers are out.
    if (header->classIndex == m_classes.size()) return std::free(header);

    SizeClass& sizeClass = m_classes[header->classIndex];
    std::scoped_lock lock(sizeClass.mutex);
    sizeClass.slots.Free(header);
}

void* myCLMemPool::ReAlloc(void* buffer, size_t size) {
    if (!buffer) return Alloc(size);
    const size_t capacity = headerOf(buffer)->capacity;
    if (capacity >= size) return buffer;

    void* larger = Alloc(size);
    if (!larger) return nullptr;
    // The length in use is unknown, so the whole old capacity is copied; it fits, being less than
    // `size`.
    std::memcpy(larger, buffer, capacity);
    Free(buffer);
    return larger;
}

namespace msgmempool {

MsgMemPool::MsgMemPool() : myCLMemPool("MsgMem") {
    constexpr uint32_t kClassSizes[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 16384, 65536, 262144};
    Init(kClassSizes, 64);
}

MsgMemPool& g_msg_mem_pool = *new MsgMemPool;

}  // namespace msgmempool

void* MsgMem::operator new[](size_t size) noexcept { return msgmempool::g_msg_mem_pool.Alloc(size); }

void MsgMem::operator delete[](void* buffer) noexcept { msgmempool::g_msg_mem_pool.Free(buffer); }

}  // namespace quellix
