#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellix {

struct myMemPoolBlock;

/// Equal slots for objects of one size, taken and returned in constant time. It takes no lock.
class myMemPoolEx {
public:
    /// Every slot is aligned as the heap's blocks are.
    static constexpr size_t kAlignment = alignof(std::max_align_t);

    /// `objectsPerBlock` is at most 65,536. `name` has to outlive the pool.
    myMemPoolEx(uint32_t objectSize, uint32_t objectsPerBlock, const char* name);
    myMemPoolEx(const myMemPoolEx&) = delete;
    myMemPoolEx& operator=(const myMemPoolEx&) = delete;
    /// Objects that are still in the pool are discarded without their destructors.
    ~myMemPoolEx();

    /// Null when memory is exhausted.
    void* Alloc();
    /// `object` came from this pool's `Alloc`. A block goes back to the heap with its last object.
    void Free(void* object);

    const char* name() const { return m_pszName; }
    uint32_t objectSize() const { return m_nObjectSize; }
    size_t blockCount() const { return m_blocks.size(); }

private:
    void Increase();
    void CheckFree(uint32_t blockIndex);
    std::byte* objectAt(myMemPoolBlock* block, size_t slot) const;

    std::vector<myMemPoolBlock*> m_blocks;
    std::vector<myMemPoolBlock*> m_freeBlocks;  // those with a free slot
    uint32_t m_nObjectSize;
    uint32_t m_nObjectsPerBlock;
    size_t m_slotSize;
    size_t m_firstObjectOffset;
    const char* m_pszName;
};

}  // namespace quellix
