#pragma once

#include <cstddef>
#include <cstdint>

namespace quellix {

/// The cache line of the processors the game runs on.
inline constexpr size_t kCacheLine = 64;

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

/// Asks for every cache line from `from` up to, not including, `to`: a line every line's length from `from`, and the
/// last byte's. The first four are written out, so that the fields of one object, a constant distance apart, are asked
/// for without a loop.
inline void prefetchLines(const void* from, const void* to) {
    const auto* first = static_cast<const char*>(from);
    const auto size = static_cast<const char*>(to) - first;
    if (size <= 0) return;
    constexpr auto kLine = static_cast<ptrdiff_t>(kCacheLine);
    prefetchLine(first);
    if (size > kLine) prefetchLine(first + kLine);
    if (size > 2 * kLine) prefetchLine(first + 2 * kLine);
    if (size > 3 * kLine) prefetchLine(first + 3 * kLine);
    for (auto offset = 4 * kLine; offset < size; offset += kLine) prefetchLine(first + offset);
    prefetchLine(first + size - 1);
}

}  // namespace quellix
