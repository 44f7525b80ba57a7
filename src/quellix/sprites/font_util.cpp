/*
 * Asks the Java side for a text's width and maps style numbers to font weights, caching neither.
 */
#include "quellix/sprites/font_util.h"

#include "foundation/math/saturate.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/android/jni_helper.h"

namespace quellix {

CCFontUtil* CCFontUtil::sharedCCFontUtil() {
    static SharedInstance<CCFontUtil> util;
    return util.get();
}

CCSize CCFontUtil::stringSizeWithFont(const char* text, const char*, float size, int) {
    if (!text || !JniHelper::isUTF8String(text)) return CCSize();
    // The size goes over as a whole number, and a failed call counts as width 0, which gives an
    // empty size.
    const float width =
        kQuellixHelper.call<float>("getStringSizeWithFontSize", text, saturate<int32_t>(size)).value_or(0.0f);
    return CCSize(width, width);
}

int CCFontUtil::fontWeightOfStyle(int style) { return style == 1 || style == 4 ? 700 : 400; }

}  // namespace quellix
