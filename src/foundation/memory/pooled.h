#pragma once

#include <cstddef>
#include <cstdint>

namespace quellix {

/// Which threads allocate and free the objects of a pooled class.
enum class PoolUse { GlThread, AnyThread };

/// The pool behind one class's `operator new`. Declare it with QX_POOLED.
class ClassPool {
public:
    /// Pools are never destroyed: worker threads may still use them while the process exits.
    static ClassPool& make(const char* name, size_t objectSize, uint32_t objectsPerBlock = 8,
                           PoolUse use = PoolUse::GlThread);

    /// A subclass that is larger than the slots and has no pool of its own is served from the heap.
    virtual void* allocate(size_t size) noexcept = 0;
    virtual void deallocate(void* object, size_t size) noexcept = 0;

protected:
    ~ClassPool() = default;
};

}  // namespace quellix

/// Gives a class a pool of its own: QX_POOLED(Class[, objects per block = 8[, PoolUse = GlThread]]).
/// What follows it in the class is public.
#define QX_POOLED(Class, ...)                                                                                \
private:                                                                                                     \
    static ::quellix::ClassPool& classPool() {                                                               \
        static_assert(alignof(Class) <= alignof(std::max_align_t));                                          \
        static auto& pool = ::quellix::ClassPool::make(#Class, sizeof(Class) __VA_OPT__(, ) __VA_ARGS__);    \
        return pool;                                                                                         \
    }                                                                                                        \
                                                                                                             \
public:                                                                                                      \
    [[gnu::noinline]] static void* operator new(size_t size) noexcept { return classPool().allocate(size); } \
    [[gnu::noinline]] static void operator delete(void* object, size_t size) noexcept {                      \
        classPool().deallocate(object, size);                                                                \
    }
