#pragma once

#include <string>
#include <string_view>

namespace quellix {

/// What the requester leaves as it is in URLs, query pairs, cookies and form fields. "%", "&" and "=" pass, so a
/// caller may hand over texts that are already encoded; servers rely on this.
inline constexpr const char* kUrlSafeCharacters = "~!@#$%&*()-_=[]:;.,/?";

/// Copies letters, digits and the `safe` characters, turns a blank into "+" and every other byte into "%XX"
/// (upper-case digits). At most size - 1 characters and a NUL are written; encoding stops where the next one does
/// not fit. A null buffer or text, or a size of 0, gives the empty text. `outLength` gets the characters written.
const char* UrlEncode(const char* text, char* buffer, int size, const char* safe, int* outLength = nullptr);

/// The same encoding without a limit, appended to `out`.
void appendUrlEncoded(std::string& out, std::string_view text, std::string_view safe = kUrlSafeCharacters);

namespace Private {

/// A tab, blank or carriage return; a line feed is not.
bool is_space(char c);
/// Removes leading and trailing blanks in place and returns the new start.
char* trim(char* text);

}  // namespace Private

}  // namespace quellix
