/*
 * Keeps a process-wide count of heap bytes in use and its highest value, from which HeapPeak
 * reports the growth since it was made. Plain builds replace the malloc family, sanitizer builds
 * use hooks, and both feed taken() and given(). There is one peak, reset by each new HeapPeak, so
 * measurements must not overlap.
 */
#include "support/heap_peak.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Constant-initialised, so ready for allocations made before main. Signed, as frees of uncounted
// blocks can take it below zero.
std::atomic<intptr_t> g_live = 0;
std::atomic<intptr_t> g_peak = 0;

void taken(size_t size) {
    const intptr_t live =
        g_live.fetch_add(static_cast<intptr_t>(size), std::memory_order_relaxed) + static_cast<intptr_t>(size);
    intptr_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another
    // thread's is at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void given(size_t size) { g_live.fetch_sub(static_cast<intptr_t>(size), std::memory_order_relaxed); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELLIX_SANITIZER_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELLIX_SANITIZER_HEAP
#endif
#endif

#ifdef QUELLIX_SANITIZER_HEAP

// The sanitizer's allocator stays; it tells of each block. Its runtime has these whichever compiler's it is.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace {
void onMalloc(const volatile void*, size_t size) { taken(size); }
void onFree(const volatile void* block) {
    // Asked while the block is still allocated.
    if (block) given(__sanitizer_get_allocated_size(block));
}
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace

#else

// glibc's own functions under these names, which the replacements below hand every call to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    // The usable size, not the requested one, because free() can find out only the former and the
    // two must cancel out.
    if (block) taken(malloc_usable_size(block));
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    if (block) taken(malloc_usable_size(block));
    return block;
}

void* realloc(void* block, size_t size) {
    // Read first: the old block may be gone after the call.
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block alive, so its bytes stay counted.
    if (moved || size == 0) given(before);
    if (moved) taken(malloc_usable_size(moved));
    return moved;
}

void free(void* block) {
    if (block) given(malloc_usable_size(block));
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    if (block) taken(malloc_usable_size(block));
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }
// Rounds up to whole pages: 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t{4095}); }
}

#endif

namespace quellix {

HeapPeak::HeapPeak() : m_start(g_live.load()) { g_peak.store(m_start); }
HeapPeak::~HeapPeak() = default;

// From 1000 bytes, freeing 300 and then taking 500 peaks at 1200 and gives 200.
size_t HeapPeak::bytes() const { return static_cast<size_t>(std::max<intptr_t>(g_peak.load() - m_start, 0)); }

}  // namespace quellix
