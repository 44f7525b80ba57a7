/*
 * Has Android's Java side draw text into a bitmap and holds the pixels until they are taken. The
 * request calls a static Java method, which calls back into the native entry point at the end of
 * this file; that passes the array to the shared object, which converts and stores it. The request
 * itself returns just success or failure. Each answer overwrites the stored bitmap, so the pixels
 * must be taken before the next text is drawn.
 */
#include "quellix/sprites/bitmap_dc.h"

#include <jni.h>

#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "foundation/math/saturate.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/android/jni_helper.h"

namespace quellix {
namespace {

constexpr JavaClass kQuellixBitmap("org/quellix/lib/QuellixBitmap");

// Fonts packed with the game are named by their path in the APK; the Java side opens them from its assets.
constexpr std::string_view kAssetsPrefix = "assets/";

constexpr int kStyleRegular = 1;
constexpr int kStyleBold = 2;

}  // namespace

BitmapDC& BitmapDC::shared() {
    static SharedInstance<BitmapDC> bitmap;
    return *bitmap.get();
}

// The vertical shadow offset changes sign on the way to Java: 2 is sent as -2. Just the exact
// weight 700 selects bold, so 600 or 900 is drawn regular. A Java call that yields no result
// counts as false.
bool BitmapDC::getBitmapFromJavaShadowStroke(const char* text, int width, int height, int alignment,
                                             const char* fontName, float fontSize, float tintRed, float tintGreen,
                                             float tintBlue, bool shadow, float shadowDeltaX, float shadowDeltaY,
                                             float shadowBlur, bool stroke, float strokeRed, float strokeGreen,
                                             float strokeBlue, float strokeSize, int weight) {
    if (!text || !JniHelper::isUTF8String(text)) return false;
    // A null font name is sent as an empty one, and "assets/fonts/a.ttf" as "fonts/a.ttf".
    std::string_view font = fontName ? fontName : "";
    if (font.starts_with(kAssetsPrefix)) font.remove_prefix(kAssetsPrefix.size());
    // The Java side answers through `receive` before it returns.
    return kQuellixBitmap
        .call<bool>("createTextBitmapShadowStroke", text, font, saturate<int32_t>(fontSize), tintRed, tintGreen,
                    tintBlue, int32_t{alignment}, int32_t{width}, int32_t{height}, shadow, shadowDeltaX, -shadowDeltaY,
                    shadowBlur, stroke, strokeRed, strokeGreen, strokeBlue, strokeSize,
                    int32_t{weight == 700 ? kStyleBold : kStyleRegular})
        .value_or(false);
}

void BitmapDC::receive(int width, int height, const uint8_t* pixels, size_t length) {
    // Counts every answer, including the empty or short ones turned away below.
    ++m_drawCount;
    // Cleared before the checks, so a refused answer leaves an empty bitmap and not the previous
    // text.
    m_pixels.clear();
    m_width = 0;
    m_height = 0;
    if (width <= 0 || height <= 0 || !pixels) return;
    // Four bytes per pixel: 200 by 50 needs 40000. Widening before the multiplication keeps large
    // sizes from overflowing an int.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // A short array would be read past its end.
    if (length < bytes) return;
    m_width = width;
    m_height = height;
    m_pixels.resize(bytes);
    for (size_t i = 0; i < bytes; i += 4) {
        uint32_t word;
        // Copied through a local word because the byte pointers need not be aligned for 32-bit
        // access.
        std::memcpy(&word, pixels + i, 4);
        // On a little-endian device the last byte of each pixel moves to the front: 11 22 33 44 in
        // memory becomes 44 11 22 33.
        word = std::rotl(word, 8);
        std::memcpy(m_pixels.data() + i, &word, 4);
    }
}

std::vector<uint8_t> BitmapDC::take() {
    // The size goes to 0 together with the pixels, so read the width and height before calling
    // this.
    m_width = 0;
    m_height = 0;
    return std::exchange(m_pixels, {});
}

}  // namespace quellix

// The JVM finds this function by its name, which spells out the Java package, class and method;
// renaming either side alone breaks the link.
extern "C" JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixBitmap_nativeInitBitmapDC(JNIEnv* env, jclass, jint width,
                                                                                        jint height,
                                                                                        jbyteArray pixels) {
    if (!pixels) {
        // A null array is passed on as an empty bitmap, so the pixels of an earlier text do not
        // linger.
        quellix::BitmapDC::shared().receive(0, 0, nullptr, 0);
        return;
    }
    const jsize length = env->GetArrayLength(pixels);
    jbyte* bytes = env->GetByteArrayElements(pixels, nullptr);
    if (!bytes) return;
    quellix::BitmapDC::shared().receive(width, height, reinterpret_cast<const uint8_t*>(bytes),
                                        static_cast<size_t>(length));
    // The pixels were only read, so the buffer is released without copying it back. The shared
    // object has its own copy by now.
    env->ReleaseByteArrayElements(pixels, bytes, JNI_ABORT);
}
