/*
 * Defines the owned and the borrowed form of raw bytes and the casts between bytes and text.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace quellix {

static_assert(std::endian::native == std::endian::little, "files and messages are read in the machine's byte order");

using Bytes = std::vector<std::byte>;
using ByteView = std::span<const std::byte>;

// Like the two functions below it, this copies nothing: the view is valid as long as the memory
// behind it stays in place.
inline ByteView asBytes(std::string_view text) { return std::as_bytes(std::span(text)); }
inline ByteView asBytes(const void* data, size_t size) { return {static_cast<const std::byte*>(data), size}; }
inline std::string_view asText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
inline Bytes toBytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace quellix
