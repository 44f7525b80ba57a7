#pragma once

#include <string>
#include <string_view>

namespace quellix {

/// The length of the character that starts with this byte, 1 to 6. A byte that starts none counts as 1.
size_t utf8SequenceLength(char lead);

/// The first `count` characters that begin within `byteLength` bytes. The text ends at its first zero byte.
std::string get_sub_utf_str(std::string_view text, int byteLength, int count);

/// Safe for any bytes. Java's modified UTF-8 (encoded surrogates, C0 80) is understood; bad bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

/// One UTF-16 code unit as UTF-8; a lone surrogate in the three-byte form.
std::string utf16UnitToUtf8(char16_t unit);

}  // namespace quellix
