#pragma once

#include "foundation/geometry/geometry.h"

namespace quellix {

/// Measures UTF-8 text character by character with the platform's font measurement, and finds where a line of the
/// rich label breaks: Latin-script words stay whole, breaking after their last space, while text of other scripts
/// breaks between any two characters. Bytes that start no character are skipped and not measured.
class FontSizeUtil {
public:
    /// The bytes of `text` that fit on a line `width` points wide. Sets `brokeAtSpace` when the line ends after a
    /// space because a Latin-script word did not fit; never clears it.
    static int stringLenInWidthWithFontAndSize(bool& brokeAtSpace, int width, const char* text, int length,
                                               const char* fontName, int fontSize, int style);
    /// The widths of the characters, each measured alone, summed in whole points; the largest height.
    static CCSize stringSizeWithFontAndSize(const char* text, int length, const char* fontName, int fontSize,
                                            int style);
    /// The bytes measured as one string.
    static CCSize charSizeWithFontAndSize(const char* text, int length, const char* fontName, int fontSize, int style);
    static void clear() {}
};

}  // namespace quellix
