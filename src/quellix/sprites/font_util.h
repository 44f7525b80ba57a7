#pragma once

#include "foundation/geometry/geometry.h"

namespace quellix {

/// Measures text through the Java side and maps the font styles of the text paths to weights.
class CCFontUtil {
public:
    static CCFontUtil* sharedCCFontUtil();

    /// A square of the measured width; the font name and the style are not passed on. Zero when the text is null or
    /// not UTF-8, or the Java side cannot measure.
    CCSize stringSizeWithFont(const char* text, const char* fontName, float size, int style);
    /// 700 for the styles 1 and 4, else 400.
    static int fontWeightOfStyle(int style);
};

}  // namespace quellix
