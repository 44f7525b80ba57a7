/*
 * Percent-encodes text in two forms, one into a caller's buffer of fixed size and one appended to
 * a string, and trims blanks in place. Both encoders decide byte by byte through the same test, so
 * for text without NUL bytes they agree as long as the buffer suffices.
 */
#include "resources/http/url_encode.h"

#include <cstring>

namespace quellix {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

/// Letters and digits of the C locale, whatever locale the process runs in.
bool isAlphanumeric(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// A NUL inside the text is escaped as %00, whatever the safe list holds.
bool passes(unsigned char c, std::string_view safe) { return isAlphanumeric(c) || (c && safe.find(c) != safe.npos); }

}  // namespace

const char* UrlEncode(const char* text, char* buffer, int size, const char* safe, int* outLength) {
    if (outLength) *outLength = 0;
    if (!buffer || !text || size <= 0) return "";
    const std::string_view safeList = safe ? safe : "";
    int written = 0;
    for (; *text && written < size - 1; ++text) {
        // A plain char may be negative, and c >> 4 would then index before kHexDigits.
        const auto c = static_cast<unsigned char>(*text);
        if (passes(c, safeList)) {
            buffer[written++] = static_cast<char>(c);
        } else if (c == ' ') {
            buffer[written++] = '+';
        } else if (written < size - 3) {
            // An escape is written whole or not at all: with size 4 it fits only at written 0,
            // leaving the last place for the NUL.
            buffer[written++] = '%';
            buffer[written++] = kHexDigits[c >> 4];
            buffer[written++] = kHexDigits[c & 15];
        } else {
            break;
        }
    }
    buffer[written] = '\0';
    if (outLength) *outLength = written;
    return buffer;
}

void appendUrlEncoded(std::string& out, std::string_view text, std::string_view safe) {
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (passes(c, safe)) {
            out += byte;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
}

namespace Private {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char* trim(char* text) {
    while (is_space(*text)) ++text;
    // For text of blanks alone the start has already reached the NUL, so the length is 0.
    size_t length = std::strlen(text);
    while (length > 0 && is_space(text[length - 1])) --length;
    text[length] = '\0';
    return text;
}

}  // namespace Private

}  // namespace quellix
