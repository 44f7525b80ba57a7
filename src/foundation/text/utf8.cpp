/*
 * Converts between UTF-8 and UTF-16 and cuts UTF-8 text at character borders. `utf8SequenceLength`
 * reads the length from the lead byte, and both `get_sub_utf_str` and `utf8ToUtf16` advance by it.
 * `decode` checks the bytes of one sequence and yields its code point, which `utf8ToUtf16` writes
 * as one unit or as a surrogate pair.
 */
#include "foundation/text/utf8.h"

#include <bit>
#include <cstdint>
#include <optional>

namespace quellix {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

/// The code point of a sequence of `length` bytes; null when it is cut, malformed or longer than it need be.
std::optional<char32_t> decode(std::string_view sequence, size_t length) {
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<uint8_t>(sequence[0]);
    if (lead < 0x80) return lead;
    if (length == 1 || length > 4 || sequence.size() < length) return std::nullopt;
    if (sequence == "\xC0\x80") return 0;

    // Keeps the payload bits of the lead byte. E2 82 AC has length 3, so the mask is 0x0F and the
    // code grows from 2 to 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (char next : sequence.substr(1)) {
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    if (code < kSmallestOfLength[length] || code > 0x10FFFF) return std::nullopt;
    return code;
}

}  // namespace

size_t utf8SequenceLength(char lead) {
    const int ones = std::countl_one(static_cast<uint8_t>(lead));
    return ones >= 2 && ones <= 6 ? ones : 1;
}

std::string get_sub_utf_str(std::string_view text, int byteLength, int count) {
    text = text.substr(0, text.find('\0'));
    size_t end = 0;
    // The limit applies to where a character begins: with `byteLength` 4, two three-byte
    // characters are both taken. The signed comparison makes a negative limit yield nothing.
    for (; count > 0 && end < text.size() && static_cast<int64_t>(end) < byteLength; --count) {
        end += utf8SequenceLength(text[end]);
    }
    return std::string(text.substr(0, end));
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string units;
    while (!text.empty()) {
        const size_t length = utf8SequenceLength(text[0]);
        const auto code = decode(text.substr(0, length), length);
        if (code && *code > 0xFFFF) {
            // U+1F600 becomes D83D DE00.
            units += static_cast<char16_t>(0xD800 + ((*code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (*code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code.value_or(kReplacementCharacter));
        }
        // After a bad sequence just one byte is skipped, so a good character behind it is still
        // found: E2 82 41 gives two replacement characters and 'A'.
        text.remove_prefix(code ? length : 1);
    }
    return units;
}

std::string utf16UnitToUtf8(char16_t unit) {
    const unsigned c = unit;
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

}  // namespace quellix
