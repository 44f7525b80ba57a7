#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellix {

struct myMemPoolBlock;

/// Equal slots for objects of one size, grouped in blocks and taken and returned in constant time. It takes no lock.
///
/// A new block hands out its slots from the last to the first, and the slot freed last is taken first. A block goes
/// back to the heap the moment its last object is freed.
class myMemPoolEx {
public:
    /// Every object is aligned as the heap's blocks are.
    static constexpr size_t kAlignment = alignof(std::max_align_t);
    /// Slot numbers are 16-bit.
    static constexpr uint32_t kMostObjectsPerBlock = 65'536;

    /// `name` has to outlive the pool.
    myMemPoolEx(uint32_t objectSize, uint32_t objectsPerBlock, const char* name);
    myMemPoolEx(const myMemPoolEx&) = delete;
    myMemPoolEx& operator=(const myMemPoolEx&) = delete;
    /// Objects that are still in the pool are discarded without their destructors.
    ~myMemPoolEx();

    /// Uninitialised room for one object; null when memory is exhausted.
    void* Alloc();
    /// `object` came from this pool's `Alloc` and has not been freed since; null is ignored.
    void Free(void* object);

    const char* name() const { return m_pszName; }
    uint32_t objectSize() const { return m_nObjectSize; }
    size_t blockCount() const { return m_ppBlocks.size(); }

private:
    void Increase();
    void CheckFree(uint32_t blockIndex);
    std::byte* objectAt(myMemPoolBlock* block, size_t slot) const;

    std::vector<myMemPoolBlock*> m_ppBlocks;
    std::vector<myMemPoolBlock*> m_ppFreeBlocks;  // those with a free slot; the last one serves
    uint32_t m_nObjectSize;
    uint32_t m_nObjectsPerBlock;
    size_t m_slotSize;           // the object and the back pointer in front of it, padded to kAlignment
    size_t m_firstObjectOffset;  // from the start of a block
    const char* m_pszName;
};

}  // namespace quellix
