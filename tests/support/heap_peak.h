#pragma once

#include <cstddef>
#include <cstdint>

namespace quellix {

/// The most bytes the program's heap held at once while one of these lived, above what it held when it was made: every
/// `malloc`, `calloc`, `realloc` and aligned allocation counts, so libraries written in C count with our own
/// `operator new`. A program that links `heap_peak` has its allocation functions replaced (under the address sanitizer,
/// hooked) so that a test can state the memory a piece of code may take:
///
///     HeapPeak peak;
///     decodeJpeg(forged);
///     EXPECT_LT(peak.bytes(), 4 << 20);
///
/// One at a time.
class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    size_t bytes() const;

private:
    intptr_t m_start;
};

}  // namespace quellix
