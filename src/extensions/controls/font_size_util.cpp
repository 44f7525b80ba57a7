/*
 * Walks UTF-8 text by its lead bytes and asks the platform for the size of one character at a
 * time. Both the line breaker and the size sum step with the same helper, so they agree on which
 * bytes count as a character. Nothing is cached between calls, so the same text is measured again
 * each time. Neighbours never reach the font call together, so kerning between them plays no part
 * in a sum.
 */
#include "extensions/controls/font_size_util.h"

#include <cmath>
#include <string>

#include "foundation/math/saturate.h"
#include "quellix/sprites/font_util.h"

namespace quellix {
namespace {

/// The length of the character that starts with `first`, or 0 for a byte that starts none.
int sequenceLength(unsigned char first) {
    // The high bits of the lead byte give the length: 0xE4 masked with 0xF0 is 0xE0, so 3.
    // Continuation bytes, 0x80 to 0xBF, match no case and give 0.
    if (first < 0x80) return 1;
    if ((first & 0xE0) == 0xC0) return 2;
    if ((first & 0xF0) == 0xE0) return 3;
    if ((first & 0xF8) == 0xF0) return 4;
    if ((first & 0xFC) == 0xF8) return 5;
    if ((first & 0xFE) == 0xFC) return 6;
    return 0;
}

/// The character at `p` of `length` bytes left: its length, or 0 for a byte to skip. A sequence that the end of the
/// text cuts is skipped byte by byte.
int characterAt(const char* p, int left) {
    // Only the lead byte is checked; the bytes after it are taken as they are. With 0xE4 and 2
    // bytes left, 3 exceeds 2 and the result is 0.
    const int n = sequenceLength(static_cast<unsigned char>(*p));
    return n <= left ? n : 0;
}

// Decodes the code point and tests it against the Latin ranges: C3 A9 gives 3 << 6 | 0x29 = 0xE9,
// which is inside 0x80 to 0x24F. Digits and ASCII punctuation count as Latin too.
bool isLatinScript(const char* p, int n) {
    const auto byte = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])); };
    if (n == 1) return true;
    if (n == 2) {
        const unsigned code = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        return code >= 0x80 && code <= 0x24F;
    }
    if (n == 3) {
        const unsigned code = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        return (code >= 0x1E00 && code <= 0x1EFF) || (code >= 0x2C60 && code <= 0x2C7F) ||
               (code >= 0xA720 && code <= 0xA7FF);
    }
    return false;
}

CCSize measure(const char* text, int length, const char* fontName, int fontSize, int style) {
    // The copy supplies the terminating zero that a slice of a longer text lacks.
    return CCFontUtil::sharedCCFontUtil()->stringSizeWithFont(std::string(text, static_cast<size_t>(length)).c_str(),
                                                              fontName, static_cast<float>(fontSize), style);
}

}  // namespace

int FontSizeUtil::stringLenInWidthWithFontAndSize(bool& brokeAtSpace, int width, const char* text, int length,
                                                  const char* fontName, int fontSize, int style) {
    int remaining = width;
    int lastSpaceEnd = -1;
    int pos = 0;
    while (pos < length) {
        const int n = characterAt(text + pos, length - pos);
        if (n == 0) {
            ++pos;
            continue;
        }
        const float w = measure(text + pos, n, fontName, fontSize, style).width;
        // The comparison is strict: a character exactly as wide as the space left does not fit. If
        // the first one is too wide the result is 0, so a looping caller must handle a line that
        // takes nothing.
        if (static_cast<float>(remaining) > w) {
            const bool space = text[pos] == ' ';
            pos += n;
            if (space) lastSpaceEnd = pos;
            remaining = saturate<int>(static_cast<float>(remaining) - w);
            continue;
        }
        // The character that did not fit decides. With "ab cd", 10 points per character and width
        // 45, d finds 5 points left and the line ends after the space, at 3. A Latin word with no
        // space before it on the line is split instead.
        if (lastSpaceEnd != -1 && isLatinScript(text + pos, n)) {
            brokeAtSpace = true;
            return lastSpaceEnd;
        }
        return pos;
    }
    return length;
}

CCSize FontSizeUtil::stringSizeWithFontAndSize(const char* text, int length, const char* fontName, int fontSize,
                                               int style) {
    CCSize size;
    for (int pos = 0; pos < length;) {
        const int n = characterAt(text + pos, length - pos);
        if (n == 0) {
            ++pos;
            continue;
        }
        const CCSize character = measure(text + pos, n, fontName, fontSize, style);
        // Truncated after every addition, not once at the end: two widths of 7.6 give 7, then 14,
        // not 15.
        size.width = std::trunc(size.width + character.width);
        size.height = std::trunc(std::max(size.height, character.height));
        pos += n;
    }
    return size;
}

CCSize FontSizeUtil::charSizeWithFontAndSize(const char* text, int length, const char* fontName, int fontSize,
                                             int style) {
    return measure(text, length, fontName, fontSize, style);
}

}  // namespace quellix
