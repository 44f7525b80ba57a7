#pragma once

#include <cstdint>

namespace quellix {

/// One-shot zlib streams between caller buffers. Cookie files, script packs, the difference list and map files store
/// their bodies this way.
class DataDeflate {
public:
    /// Compresses at level 1. The compressed length, or -1 when zlib fails or dst is too small.
    static int Deflate(char* dst, unsigned dst_capacity, const char* src, unsigned src_len);
    /// Inflates one zlib stream (not gzip) into dst and returns expected. A stream that holds fewer bytes leaves the
    /// rest of dst zeroed; one that holds more, is cut short or is damaged gives -1.
    static int Inflate(const char* src, unsigned src_len, char* dst, unsigned expected);

    /// No zlib stream inflates to more than this many times its own length.
    static constexpr uint64_t kMaxInflateRatio = 1032;
    /// False for a plain size that no stream of the stored size can hold: ask before allocating for a stored size.
    static constexpr bool CanInflateTo(uint32_t stored_size, uint32_t plain_size) {
        return plain_size <= uint64_t{stored_size} * kMaxInflateRatio;
    }
};

}  // namespace quellix
