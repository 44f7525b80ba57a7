#pragma once

#include <cstdint>

namespace quellix {

/// Asks the processor for the cache line at `address`, to be read soon; null or any other address that does not map
/// asks for nothing and never faults. Written as the instruction itself: the compiler's own prefetch is dropped where
/// a branch within a loop guards it, which is where a walk over a list asks ahead.
inline void prefetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#elif defined(__aarch64__)
    asm volatile("prfm pldl1keep, [%0]" : : "r"(address));
#elif defined(__arm__)
    asm volatile("pld [%0]" : : "r"(address));
#else
    __builtin_prefetch(address);
#endif
}

/// Asks for every cache line from `from` up to, not including, `to`.
inline void prefetchLines(const void* from, const void* to) {
    const auto last = reinterpret_cast<uintptr_t>(to) - 1;
    for (auto line = reinterpret_cast<uintptr_t>(from) & ~uintptr_t{63}; line <= last; line += 64) {
        prefetchLine(reinterpret_cast<const void*>(line));
    }
}

}  // namespace quellix
