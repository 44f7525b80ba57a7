#include "foundation/memory/mem_pool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quellix {

/// The head of one heap allocation:
///
///     | head | stack of free slot numbers | padding | block* | object | padding | block* | object | ...
///
/// The pointer in front of each object names its block, and each object starts on a multiple of kAlignment.
struct myMemPoolBlock {
    uint32_t m_nIndex;       // in m_ppBlocks
    int32_t m_nFreeIndex;    // in m_ppFreeBlocks; -1 while the block is full
    uint32_t m_nFreeSlots;   // the height of the stack
    uint16_t* m_pFreeSlots;  // the numbers of the free slots; the top is taken next
};

namespace {

constexpr size_t kBackPointerSize = sizeof(myMemPoolBlock*);

constexpr size_t aligned(size_t size) {
    return (size + myMemPoolEx::kAlignment - 1) / myMemPoolEx::kAlignment * myMemPoolEx::kAlignment;
}

/// The lists grow to 4 entries at first and then double.
void append(std::vector<myMemPoolBlock*>& list, myMemPoolBlock* block) {
    if (list.size() == list.capacity()) list.reserve(std::max<size_t>(4, list.capacity() * 2));
    list.push_back(block);
}

}  // namespace

myMemPoolEx::myMemPoolEx(uint32_t objectSize, uint32_t objectsPerBlock, const char* name)
    : m_nObjectSize(objectSize),
      m_nObjectsPerBlock(std::clamp<uint32_t>(objectsPerBlock, 1, kMostObjectsPerBlock)),
      m_slotSize(aligned(kBackPointerSize + objectSize)),
      m_firstObjectOffset(aligned(sizeof(myMemPoolBlock) + m_nObjectsPerBlock * sizeof(uint16_t) + kBackPointerSize)),
      m_pszName(name) {}

myMemPoolEx::~myMemPoolEx() {
    for (myMemPoolBlock* block : m_ppBlocks) std::free(block);
}

void* myMemPoolEx::Alloc() {
    if (m_ppFreeBlocks.empty()) Increase();
    if (m_ppFreeBlocks.empty()) return nullptr;

    myMemPoolBlock* block = m_ppFreeBlocks.back();
    std::byte* object = objectAt(block, block->m_pFreeSlots[--block->m_nFreeSlots]);
    if (block->m_nFreeSlots == 0) {
        m_ppFreeBlocks.pop_back();
        block->m_nFreeIndex = -1;
    }
    ASAN_UNPOISON_MEMORY_REGION(object, m_nObjectSize);
    return object;
}

void myMemPoolEx::Free(void* object) {
    if (!object) return;
    auto* bytes = static_cast<std::byte*>(object);
    ASAN_POISON_MEMORY_REGION(bytes, m_slotSize - kBackPointerSize);

    myMemPoolBlock* block;
    std::memcpy(&block, bytes - kBackPointerSize, kBackPointerSize);
    block->m_pFreeSlots[block->m_nFreeSlots++] = static_cast<uint16_t>((bytes - objectAt(block, 0)) / m_slotSize);
    if (block->m_nFreeIndex < 0) {
        block->m_nFreeIndex = static_cast<int32_t>(m_ppFreeBlocks.size());
        append(m_ppFreeBlocks, block);
    }
    if (block->m_nFreeSlots == m_nObjectsPerBlock) CheckFree(block->m_nIndex);
}

void myMemPoolEx::Increase() {
    void* memory = std::malloc(m_firstObjectOffset + m_nObjectsPerBlock * m_slotSize);
    if (!memory) return;

    auto* block = new (memory) myMemPoolBlock{
        .m_nIndex = static_cast<uint32_t>(m_ppBlocks.size()),
        .m_nFreeIndex = static_cast<int32_t>(m_ppFreeBlocks.size()),
        .m_nFreeSlots = m_nObjectsPerBlock,
        .m_pFreeSlots = reinterpret_cast<uint16_t*>(static_cast<std::byte*>(memory) + sizeof(myMemPoolBlock))};
    append(m_ppBlocks, block);
    append(m_ppFreeBlocks, block);
    for (uint32_t slot = 0; slot < m_nObjectsPerBlock; ++slot) {
        block->m_pFreeSlots[slot] = static_cast<uint16_t>(slot);
        std::byte* object = objectAt(block, slot);
        std::memcpy(object - kBackPointerSize, &block, kBackPointerSize);
        ASAN_POISON_MEMORY_REGION(object, m_slotSize - kBackPointerSize);
    }
}

void myMemPoolEx::CheckFree(uint32_t blockIndex) {
    if (blockIndex >= m_ppBlocks.size()) return;
    myMemPoolBlock* block = m_ppBlocks[blockIndex];
    if (block->m_nFreeSlots != m_nObjectsPerBlock) return;

    // Each list closes the gap with its last entry.
    m_ppFreeBlocks.back()->m_nFreeIndex = block->m_nFreeIndex;
    m_ppFreeBlocks[block->m_nFreeIndex] = m_ppFreeBlocks.back();
    m_ppFreeBlocks.pop_back();

    m_ppBlocks.back()->m_nIndex = blockIndex;
    m_ppBlocks[blockIndex] = m_ppBlocks.back();
    m_ppBlocks.pop_back();
    std::free(block);
}

std::byte* myMemPoolEx::objectAt(myMemPoolBlock* block, size_t slot) const {
    return reinterpret_cast<std::byte*>(block) + m_firstObjectOffset + slot * m_slotSize;
}

}  // namespace quellix
