#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/memory/mem_pool.h"
#include "foundation/system/synchronization.h"

namespace quellix {

/// Which threads allocate and free the objects of a pooled class.
enum class PoolUse { GlThread, AnyThread };

/// The pool behind one class's `operator new`. Declare it with QX_POOLED.
///
/// Pools are never destroyed: worker threads may still use them while the process exits. No static initialiser
/// creates a pooled object, so every pool exists before its first use.
class ClassPool {
public:
    template <class T>
    static ClassPool& of(const char* name, uint32_t objectsPerBlock = 8, PoolUse use = PoolUse::GlThread) {
        static_assert(alignof(T) <= myMemPoolEx::kAlignment);
        return *new ClassPool(name, sizeof(T), objectsPerBlock, use);
    }
    ClassPool(const ClassPool&) = delete;
    ClassPool& operator=(const ClassPool&) = delete;

    /// An object larger than the slots, of a subclass without a pool of its own, comes from the heap instead.
    void* allocate(size_t size) noexcept;
    void deallocate(void* object, size_t size) noexcept;

    const myMemPoolEx& slots() const { return m_slots; }

private:
    ClassPool(const char* name, size_t objectSize, uint32_t objectsPerBlock, PoolUse use)
        : m_slots(static_cast<uint32_t>(objectSize), objectsPerBlock, name), m_locked(use == PoolUse::AnyThread) {}

    myMemPoolEx m_slots;
    const bool m_locked;
    Mutex m_mutex;  // taken only when m_locked
};

/// Whether a class name carries the prefix that its pool's name drops.
constexpr bool hasMyPrefix(std::string_view name) {
    return name.size() > 2 && name.starts_with("my") && name[2] >= 'A' && name[2] <= 'Z';
}

}  // namespace quellix

/// Gives a class a pool of its own, `g_Class_mem_pool`: QX_POOLED(Class[, objects per block = 8[, PoolUse]]).
/// What follows it in the class is public.
#define QX_POOLED(Class, ...)                                                                              \
    static_assert(!::quellix::hasMyPrefix(#Class), "the pool of a class named my... is named without it"); \
    QX_POOLED_AS(Class, Class __VA_OPT__(, ) __VA_ARGS__)

/// The same for a class whose pool has another name: QX_POOLED_AS(myCCAction, CCAction, 16) declares
/// `g_CCAction_mem_pool`.
#define QX_POOLED_AS(Class, Name, ...)                                                       \
public:                                                                                      \
    static inline ::quellix::ClassPool& g_##Name##_mem_pool =                                \
        ::quellix::ClassPool::of<Class>(#Name __VA_OPT__(, ) __VA_ARGS__);                   \
    [[gnu::noinline]] static void* operator new(std::size_t size) noexcept {                 \
        return g_##Name##_mem_pool.allocate(size);                                           \
    }                                                                                        \
    [[gnu::noinline]] static void operator delete(void* object, std::size_t size) noexcept { \
        g_##Name##_mem_pool.deallocate(object, size);                                        \
    }
