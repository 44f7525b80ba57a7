/*
 * Sends each object to the slots or the heap by size alone, so freeing must name the size that was
 * allocated.
 */
#include "foundation/memory/pooled.h"

#include <cstdlib>
#include <mutex>

namespace quellix {

void* ClassPool::allocate(size_t size) noexcept {
    if (size > m_slots.objectSize()) return std::malloc(size);
    // Stays unlocked for a pool used by one thread.
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (m_locked) lock.lock();
    return m_slots.Alloc();
}

void ClassPool::deallocate(void* object, size_t size) noexcept {
    if (size > m_slots.objectSize()) return std::free(object);
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (m_locked) lock.lock();
    m_slots.Free(object);
}

}  // namespace quellix
