#include "foundation/memory/mem_pool.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace quellix {

/// The head of one heap allocation:
///
///     | head | stack of free slot numbers | block* | object | block* | object | ...
///
/// The pointer in front of each object names its block. Padding keeps the objects aligned.
struct myMemPoolBlock {
    uint32_t m_nIndex;      // in m_blocks
    int32_t m_nFreeIndex;   // in m_freeBlocks; -1 while the block is full
    uint32_t m_nFreeSlots;  // the height of the stack

    uint16_t* freeSlotStack() { return reinterpret_cast<uint16_t*>(this + 1); }
};

namespace {

constexpr size_t kBackPointerSize = sizeof(myMemPoolBlock*);

constexpr size_t aligned(size_t size) {
    return (size + myMemPoolEx::kAlignment - 1) / myMemPoolEx::kAlignment * myMemPoolEx::kAlignment;
}

}  // namespace

myMemPoolEx::myMemPoolEx(uint32_t objectSize, uint32_t objectsPerBlock, const char* name)
    : m_nObjectSize(objectSize),
      m_nObjectsPerBlock(objectsPerBlock),
      m_slotSize(aligned(objectSize + kBackPointerSize)),
      m_firstObjectOffset(aligned(sizeof(myMemPoolBlock) + objectsPerBlock * sizeof(uint16_t) + kBackPointerSize)),
      m_pszName(name) {}

myMemPoolEx::~myMemPoolEx() {
    for (myMemPoolBlock* block : m_blocks) std::free(block);
}

void* myMemPoolEx::Alloc() {
    if (m_freeBlocks.empty()) Increase();
    if (m_freeBlocks.empty()) return nullptr;

    myMemPoolBlock* block = m_freeBlocks.back();
    std::byte* object = objectAt(block, block->freeSlotStack()[--block->m_nFreeSlots]);
    if (block->m_nFreeSlots == 0) {
        m_freeBlocks.pop_back();
        block->m_nFreeIndex = -1;
    }
    ASAN_UNPOISON_MEMORY_REGION(object, m_nObjectSize);
    return object;
}

void myMemPoolEx::Free(void* object) {
    if (!object) return;
    ASAN_POISON_MEMORY_REGION(object, m_slotSize - kBackPointerSize);

    auto* bytes = static_cast<std::byte*>(object);
    myMemPoolBlock* block;
    std::memcpy(&block, bytes - kBackPointerSize, kBackPointerSize);
    block->freeSlotStack()[block->m_nFreeSlots++] = static_cast<uint16_t>((bytes - objectAt(block, 0)) / m_slotSize);
    if (block->m_nFreeIndex < 0) {
        block->m_nFreeIndex = static_cast<int32_t>(m_freeBlocks.size());
        m_freeBlocks.push_back(block);
    }
    CheckFree(block->m_nIndex);
}

void myMemPoolEx::Increase() {
    void* memory = std::malloc(m_firstObjectOffset + m_nObjectsPerBlock * m_slotSize);
    if (!memory) return;

    auto* block = new (memory) myMemPoolBlock{.m_nIndex = static_cast<uint32_t>(m_blocks.size()),
                                              .m_nFreeIndex = static_cast<int32_t>(m_freeBlocks.size()),
                                              .m_nFreeSlots = m_nObjectsPerBlock};
    m_blocks.push_back(block);
    m_freeBlocks.push_back(block);
    for (uint32_t slot = 0; slot < m_nObjectsPerBlock; ++slot) {
        block->freeSlotStack()[slot] = static_cast<uint16_t>(slot);
        std::byte* object = objectAt(block, slot);
        std::memcpy(object - kBackPointerSize, &block, kBackPointerSize);
        ASAN_POISON_MEMORY_REGION(object, m_slotSize - kBackPointerSize);
    }
}

void myMemPoolEx::CheckFree(uint32_t blockIndex) {
    myMemPoolBlock* block = m_blocks[blockIndex];
    if (block->m_nFreeSlots != m_nObjectsPerBlock) return;

    m_freeBlocks.back()->m_nFreeIndex = block->m_nFreeIndex;
    m_freeBlocks[block->m_nFreeIndex] = m_freeBlocks.back();
    m_freeBlocks.pop_back();

    m_blocks.back()->m_nIndex = blockIndex;
    m_blocks[blockIndex] = m_blocks.back();
    m_blocks.pop_back();
    std::free(block);
}

std::byte* myMemPoolEx::objectAt(myMemPoolBlock* block, size_t slot) const {
    return reinterpret_cast<std::byte*>(block) + m_firstObjectOffset + slot * m_slotSize;
}

}  // namespace quellix
