#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

namespace quellix {

/// The three 32-bit hashes of a path, the key of every path map of the resources. Ordered as unsigned numbers, the
/// first hash first.
struct PathHashInfo {
    uint32_t hash0 = 0;
    uint32_t hash1 = 0;
    uint32_t hash2 = 0;

    auto operator<=>(const PathHashInfo&) const = default;
};

/// A resource path and what is known of it. A plain record: queues copy it by value, so it holds no heap storage.
struct RealPathInfo {
    /// The longest normalised path that a record holds; a longer one is never cut to fit, and no pack claims it.
    static constexpr size_t kMaxPathLength = 255;
    static constexpr size_t kMd5Length = 32;

    /// Zero-terminated.
    std::array<char, kMaxPathLength + 1> path{};
    /// Upper-case hexadecimal, not terminated.
    std::array<char, kMd5Length> md5{};
    uint8_t md5Flag = 0;
    PathHashInfo pathHash;
    /// The hashes of the path's directory, without its trailing "/".
    PathHashInfo parentHash;
    /// In a version list, the file's remote version.
    int32_t version = 0;

    std::string_view pathText() const { return path.data(); }
    /// False, leaving the path empty, when the text is longer than a record holds.
    bool setPath(std::string_view text);
};

}  // namespace quellix
