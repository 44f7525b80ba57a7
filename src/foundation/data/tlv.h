#pragma once

#include <cstdarg>
#include <cstdint>

// Tag-length-value items, in the machine's byte order (little-endian on every target):
//
//   type  letter   after the type byte
//   1     b        1 byte
//   2     h        2 bytes, an integer
//   3     i        4 bytes, an integer
//   4     k        8 bytes, an integer
//   5     f        4 bytes, a float
//   6     d        8 bytes, a double
//   7     s        a u32 length, then the text with its terminating zero
//   8     l or [ ] a u32 length, then that many bytes of nested items
//
// A format is a string of letters, one item each; "[...]" nests the items of the letters between the brackets.

namespace quellix {

enum class TLVType : uint8_t { Byte = 1, Short = 2, Int = 3, Long = 4, Float = 5, Double = 6, Text = 7, List = 8 };

/// Writes items into a block that stays the caller's.
class myTLVSerializer {
public:
    myTLVSerializer(void* block, int capacity) : m_block(static_cast<uint8_t*>(block)), m_capacity(capacity) {}

    /// One item: the type, the length when it is not `fixed`, then `size` bytes. False when it does not fit.
    bool Push(char type, bool fixed, unsigned size, const void* data);
    /// One item for each letter, with the arguments: "b", "h" and "i" an int, "k" an int64_t, "f" and "d" a double,
    /// "s" a zero-terminated text, "l" a `myTLVSerializer*` whose items become one nested item.
    /// False, with nothing written, for an unknown letter, an unclosed "[" or an item that does not fit.
    bool Pushf(const char* format, ...);
    bool Pushv(const char* format, va_list arguments);

    const uint8_t* GetData() const { return m_block; }
    int GetSize() const { return m_used; }
    /// Forgets what was written.
    void Reset() { m_used = 0; }

private:
    /// Writes the letters up to `end` (a zero or the "]" that closes a list) and leaves `format` on it.
    bool MakeTLV(const char*& format, char end, va_list* arguments);

    uint8_t* m_block;
    int m_capacity;
    int m_used = 0;
};

/// Reads items from a block that stays the caller's.
class TLVUnserializer {
public:
    TLVUnserializer() = default;
    TLVUnserializer(const void* block, int length)
        : m_block(static_cast<const uint8_t*>(block)), m_length(length), m_position(m_block) {}

    /// One item for each letter, into what the arguments point at: "b" an int8_t, "h" an int16_t, "i" an int32_t,
    /// "k" an int64_t, "f" a float, "d" a double, "s" a `const char*` that is set to the text inside the block,
    /// "l" a `TLVUnserializer` that is set to the nested items. False, with the position kept, when an item
    /// is of another type, is cut short or overruns the block.
    bool Popf(const char* format, ...);
    bool Popv(const char* format, va_list arguments);

    bool AtEnd() const { return m_position == m_block + m_length; }

private:
    const uint8_t* m_block = nullptr;
    int m_length = 0;
    const uint8_t* m_position = nullptr;
};

}  // namespace quellix
