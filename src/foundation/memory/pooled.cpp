#include "foundation/memory/pooled.h"

#include <cstdlib>
#include <mutex>

#include "foundation/memory/mem_pool.h"

namespace quellix {
namespace {

struct NoLock {
    void lock() {}
    void unlock() {}
};

template <class Lock>
class GuardedPool final : public ClassPool {
public:
    GuardedPool(const char* name, size_t objectSize, uint32_t objectsPerBlock)
        : m_slots(static_cast<uint32_t>(objectSize), objectsPerBlock, name) {}

    void* allocate(size_t size) noexcept override {
        if (size > m_slots.objectSize()) return std::malloc(size);
        std::scoped_lock guard(m_lock);
        return m_slots.Alloc();
    }

    void deallocate(void* object, size_t size) noexcept override {
        if (size > m_slots.objectSize()) return std::free(object);
        std::scoped_lock guard(m_lock);
        m_slots.Free(object);
    }

private:
    myMemPoolEx m_slots;
    Lock m_lock;
};

}  // namespace

ClassPool& ClassPool::make(const char* name, size_t objectSize, uint32_t objectsPerBlock, PoolUse use) {
    if (use == PoolUse::AnyThread) return *new GuardedPool<std::mutex>(name, objectSize, objectsPerBlock);
    return *new GuardedPool<NoLock>(name, objectSize, objectsPerBlock);
}

}  // namespace quellix
