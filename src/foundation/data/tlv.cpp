/*
 * Writes and reads typed items by walking a format string alongside the variable arguments. A
 * bracketed list is handled by recursion that shares the format pointer and the argument list, so
 * the outer call goes on where the nested one stopped. Formatted writing restores the used size
 * when it fails, and reading advances the position only after the whole format matched. Outputs
 * filled before a failed read keep their new values.
 */
#include "foundation/data/tlv.h"

#include <cstring>
#include <string_view>

#include "foundation/io/byte_reader.h"

namespace quellix {
namespace {

constexpr int kHeadSize = 5;  // the type byte and the u32 length

/// Reads the letters up to `end` from `reader`, leaving `format` on `end`.
bool PopTLV(ByteReader& reader, const char*& format, char end, va_list* arguments);

// The argument list comes by pointer so that an argument taken here is also consumed for the
// callers. The output is written only if the reader had enough bytes.
template <class T>
bool popValue(ByteReader& reader, va_list* arguments) {
    T* out = va_arg(*arguments, T*);
    const T value = reader.read<T>();
    if (reader.ok()) *out = value;
    return reader.ok();
}

/// The bytes of a variable item of the given type.
ByteView popVariable(ByteReader& reader, TLVType type) {
    if (reader.read<uint8_t>() != static_cast<uint8_t>(type)) {
        // The callers test only ok(), so a wrong type has to become a failed read.
        reader.fail();
        return {};
    }
    return reader.bytes(reader.read<uint32_t>());
}

bool popItem(ByteReader& reader, const char*& format, va_list* arguments) {
    const auto expect = [&](TLVType type) {
        if (reader.read<uint8_t>() != static_cast<uint8_t>(type)) reader.fail();
        return reader.ok();
    };
    switch (*format++) {
    // The type is tested first, so on a mismatch the argument is neither taken nor written.
    case 'b': return expect(TLVType::Byte) && popValue<int8_t>(reader, arguments);
    case 'h': return expect(TLVType::Short) && popValue<int16_t>(reader, arguments);
    case 'i': return expect(TLVType::Int) && popValue<int32_t>(reader, arguments);
    case 'k': return expect(TLVType::Long) && popValue<int64_t>(reader, arguments);
    case 'f': return expect(TLVType::Float) && popValue<float>(reader, arguments);
    case 'd': return expect(TLVType::Double) && popValue<double>(reader, arguments);
    case 's': {
        const char** out = va_arg(*arguments, const char**);
        const std::string_view text = asText(popVariable(reader, TLVType::Text));
        // The pointer goes out as a C string, so the zero has to be there.
        if (!reader.ok() || text.empty() || text.back() != '\0') return false;
        *out = text.data();
        return true;
    }
    case 'l': {
        auto* out = va_arg(*arguments, TLVUnserializer*);
        const ByteView nested = popVariable(reader, TLVType::List);
        if (!reader.ok()) return false;
        *out = TLVUnserializer(nested.data(), static_cast<int>(nested.size()));
        return true;
    }
    case '[': {
        // The nested reader covers just the list's own bytes, so its items cannot run into what
        // follows the list. Bytes that the letters leave unread at the list's end are no failure.
        ByteReader nested(popVariable(reader, TLVType::List));
        if (!reader.ok() || !PopTLV(nested, format, ']', arguments)) return false;
        ++format;
        return true;
    }
    default: return false;
    }
}

bool PopTLV(ByteReader& reader, const char*& format, char end, va_list* arguments) {
    while (*format != end) {
        // A zero can only be met here inside a bracket, where it means that the list was never
        // closed.
        if (*format == '\0' || !popItem(reader, format, arguments)) return false;
    }
    return true;
}

}  // namespace

bool myTLVSerializer::Push(char type, bool fixed, unsigned size, const void* data) {
    // Summed in 64 bits so that a large size cannot wrap and pass the check. The text "abc" has
    // size 4 with its zero and needs 9 bytes; a fixed 4-byte integer needs 5.
    const int64_t needed = int64_t{m_used} + size + (fixed ? 1 : kHeadSize);
    if (needed > m_capacity) return false;

    m_block[m_used++] = static_cast<uint8_t>(type);
    if (!fixed) {
        const uint32_t length = size;
        // Items are packed without padding, so the length may fall on an unaligned address and is
        // copied bytewise.
        std::memcpy(m_block + m_used, &length, sizeof length);
        m_used += sizeof length;
    }
    if (size > 0) std::memcpy(m_block + m_used, data, size);
    m_used += static_cast<int>(size);
    return true;
}

bool myTLVSerializer::Pushf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool written = Pushv(format, arguments);
    va_end(arguments);
    return written;
}

bool myTLVSerializer::Pushv(const char* format, va_list arguments) {
    va_list copy;
    // Where va_list is an array type, a parameter of it is really a pointer, and its address would
    // not be a va_list*. The local copy has the right type and leaves the caller's list alone.
    va_copy(copy, arguments);
    const int usedBefore = m_used;
    const bool written = MakeTLV(format, '\0', &copy);
    va_end(copy);
    // Earlier items of the same format may already be in the block; going back to the old count
    // discards them, along with a list head that was reserved but not filled.
    if (!written) m_used = usedBefore;
    return written;
}

bool myTLVSerializer::MakeTLV(const char*& format, char end, va_list* arguments) {
    const auto pushValue = [&](TLVType type, const auto& value) {
        return Push(static_cast<char>(type), true, sizeof value, &value);
    };
    while (*format != end) {
        bool pushed = false;
        switch (*format++) {
        case '\0': return false;
        // Small integers arrive promoted to int and floats to double, so they are fetched as such
        // and narrowed before their size is taken.
        case 'b': pushed = pushValue(TLVType::Byte, static_cast<int8_t>(va_arg(*arguments, int))); break;
        case 'h': pushed = pushValue(TLVType::Short, static_cast<int16_t>(va_arg(*arguments, int))); break;
        case 'i': pushed = pushValue(TLVType::Int, static_cast<int32_t>(va_arg(*arguments, int))); break;
        case 'k': pushed = pushValue(TLVType::Long, static_cast<int64_t>(va_arg(*arguments, int64_t))); break;
        case 'f': pushed = pushValue(TLVType::Float, static_cast<float>(va_arg(*arguments, double))); break;
        case 'd': pushed = pushValue(TLVType::Double, va_arg(*arguments, double)); break;
        case 's': {
            const char* text = va_arg(*arguments, const char*);
            // The terminating zero is counted in, because the reader refuses a text without one.
            pushed = text && Push(static_cast<char>(TLVType::Text), false, std::strlen(text) + 1, text);
            break;
        }
        case 'l': {
            // The nested items are copied as they are now; what is pushed to that serializer later
            // does not appear here.
            const auto* nested = va_arg(*arguments, const myTLVSerializer*);
            pushed = nested && Push(static_cast<char>(TLVType::List), false, nested->m_used, nested->m_block);
            break;
        }
        case '[': {
            // The head is written once the length of what follows it is known.
            const int head = m_used;
            if (m_used + kHeadSize > m_capacity) return false;
            m_used += kHeadSize;
            if (!MakeTLV(format, ']', arguments)) return false;
            ++format;
            // The length leaves out the head: for "[b]" in an empty block, the head takes 5 bytes
            // and the item 2, so m_used is 7 and the length 2.
            const uint32_t length = static_cast<uint32_t>(m_used - head - kHeadSize);
            m_block[head] = static_cast<uint8_t>(TLVType::List);
            std::memcpy(m_block + head + 1, &length, sizeof length);
            pushed = true;
            break;
        }
        }
        if (!pushed) return false;
    }
    return true;
}

bool TLVUnserializer::Popv(const char* format, va_list arguments) {
    // The reader starts at the current position, so what it has consumed is added to that position
    // on success.
    ByteReader reader(asBytes(m_position, static_cast<size_t>(m_block + m_length - m_position)));
    va_list copy;
    va_copy(copy, arguments);
    const bool read = PopTLV(reader, format, '\0', &copy);
    va_end(copy);
    if (read) m_position += reader.position();
    return read;
}

bool TLVUnserializer::Popf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool read = Popv(format, arguments);
    va_end(arguments);
    return read;
}

}  // namespace quellix
