#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/io/bytes.h"

namespace quellix {

/// Reads little-endian values from bytes that cannot be trusted.
///
/// A read beyond the end gives zero or nothing and marks the reader as failed for good, so a parser reads a whole
/// record and asks `ok()` once.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    /// For a parser that meets a value it cannot accept.
    void fail() {
        m_ok = false;
        m_position = m_bytes.size();
    }

    size_t position() const { return m_position; }
    size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }
    void skip(uint64_t count) { bytes(count); }
    void seek(uint64_t position) {
        if (!m_ok || position > m_bytes.size()) return fail();
        m_position = static_cast<size_t>(position);
    }

    /// A number, or a record of numbers without padding.
    template <class T>
    T read() {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
        T value{};
        if (const ByteView source = bytes(sizeof value); m_ok) std::memcpy(&value, source.data(), sizeof value);
        return value;
    }

    template <class T>
    T readBigEndian() {
        std::make_unsigned_t<T> value = 0;
        for (std::byte byte : bytes(sizeof value)) value = value << 8 | std::to_integer<uint8_t>(byte);
        return static_cast<T>(value);
    }

    template <class T>
    std::vector<T> readArray(uint64_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (count == 0 || !canHold(count, sizeof(T))) return {};
        std::vector<T> values(static_cast<size_t>(count));
        std::memcpy(values.data(), bytes(count * sizeof(T)).data(), values.size() * sizeof(T));
        return values;
    }

    /// Fails unless `count` items of at least `itemSize` bytes can follow. Ask before allocating for a stored count.
    bool canHold(uint64_t count, size_t itemSize) {
        if (count > remaining() / itemSize) fail();
        return m_ok;
    }

    /// A view into the reader's bytes.
    ByteView bytes(uint64_t count) {
        if (!canHold(count, 1)) return {};
        const ByteView taken = m_bytes.subspan(m_position, static_cast<size_t>(count));
        m_position += taken.size();
        return taken;
    }

    /// A u32 length and that many bytes.
    std::string countedText() { return std::string(asText(bytes(read<uint32_t>()))); }

    /// A field of `width` bytes; the text ends at its first zero byte.
    std::string fixedText(size_t width) {
        const std::string_view field = asText(bytes(width));
        return std::string(field.substr(0, field.find('\0')));
    }

    /// The text up to the terminator, which has to be there and is skipped.
    std::string terminatedText(char terminator = '\0') {
        const size_t length = asText(m_bytes.subspan(m_position)).find(terminator);
        std::string text(asText(bytes(length)));
        skip(1);
        return text;
    }

private:
    ByteView m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

}  // namespace quellix
