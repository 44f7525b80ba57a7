/*
 * Fills an image from encoded bytes, a file, a JPEG pair or text drawn by the Java side, and saves
 * it as PNG or JPEG. The decoding entries end in `take`, which changes the fields only when there
 * is a result, so a failed decode leaves the earlier image in place. Text is drawn into the shared
 * `BitmapDC` and moved out by `takeTextBitmap`; no other text may be drawn there between the two
 * calls.
 */
#include "quellix/sprites/image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/bitmap_dc.h"

namespace quellix {
namespace {

/// The guess of `myinitWithImageData` for a format it was not told.
EImageFormat guessFormat(const uint8_t* data, size_t size) {
    static constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Keeps the two-byte tests below inside the data. TGA, WebP and raw pixels are not recognised
    // here, so the caller has to name those formats.
    if (size < 3) return kImageFormatUnknown;
    if (size > 8 && std::memcmp(data, kPngSignature, 8) == 0) return kImageFormatPng;
    if ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')) return kImageFormatTiff;
    if (data[0] == 0xFF && data[1] == 0xD8) return kImageFormatJpeg;
    return kImageFormatUnknown;
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

}  // namespace

bool CCImage::take(std::optional<DecodedImage> decoded, int bitsPerComponent) {
    if (!decoded) return false;
    // Relies on the decoders refusing sides above `kMaxImageSide`: 65536 would become 0 here.
    m_nWidth = static_cast<uint16_t>(decoded->width);
    m_nHeight = static_cast<uint16_t>(decoded->height);
    m_nBitsPerComponent = bitsPerComponent;
    m_pixels = std::move(decoded->pixels);
    m_bHasAlpha = decoded->hasAlpha;
    m_bPremultiplied = decoded->premultiplied;
    return true;
}

bool CCImage::myinitWithImageData(const void* data, int size, int format, int width, int height, int bitsPerComponent) {
    if (!data || size <= 0) return false;
    const ByteView bytes = asBytes(data, static_cast<size_t>(size));
    if (format < kImageFormatJpeg || format > kImageFormatWebp)
        format = guessFormat(static_cast<const uint8_t*>(data), bytes.size());
    switch (format) {
    case kImageFormatJpeg: return take(decodeJpeg(bytes));
    case kImageFormatPng: return take(decodePng(bytes));
    case kImageFormatTiff: return take(decodeTiff(bytes));
    case kImageFormatRawData:
        // Tested before the casts below, which would turn -1 into 4294967295.
        if (width <= 0 || height <= 0) return false;
        return take(decodeRawRgba(bytes, static_cast<uint32_t>(width), static_cast<uint32_t>(height)),
                    bitsPerComponent);
    case kImageFormatTga: return _initWidthTgaData(bytes);
    case kImageFormatWebp: return take(decodeWebp(bytes));
    default: return false;
    }
}

bool CCImage::initWithImageFile(const char* path, int format) {
    if (!path) return false;
    // The writable directory first, then the package's assets.
    return initWithImageFileThreadSafe(CCFileUtils::sharedFileUtils()->fullPathForFilename(path).c_str(), format);
}

bool CCImage::initWithImageFileThreadSafe(const char* path, int format) {
    if (!path) return false;
    const std::optional<Bytes> contents = CCFileUtils::sharedFileUtils()->getFileData(path);
    // The decoder takes its length as an int, so a larger file would arrive with a wrong, possibly
    // negative, size.
    if (!contents || contents->empty() || contents->size() > static_cast<size_t>(INT32_MAX)) return false;
    return myinitWithImageData(contents->data(), static_cast<int>(contents->size()), format);
}

bool CCImage::myinitWithTwoJpgForCsprite(const void* colour, int colourLength, const void* alpha, int alphaLength) {
    if (!colour || colourLength <= 0) return false;
    // A missing alpha part becomes an empty view, for which `decodeJpegPair` gives a plain RGB
    // image.
    const ByteView alphaBytes =
        alpha && alphaLength > 0 ? asBytes(alpha, static_cast<size_t>(alphaLength)) : ByteView{};
    return take(decodeJpegPair(asBytes(colour, static_cast<size_t>(colourLength)), alphaBytes));
}

bool CCImage::takeTextBitmap() {
    BitmapDC& bitmap = BitmapDC::shared();
    const int width = bitmap.width();
    const int height = bitmap.height();
    std::vector<uint8_t> pixels = bitmap.take();
    // The sides are kept in 16 bits, so a larger bitmap is refused, not cut. It has left the
    // `BitmapDC` by then, while this image is still unchanged.
    if (pixels.empty() || width > UINT16_MAX || height > UINT16_MAX) return false;
    m_nWidth = static_cast<uint16_t>(width);
    m_nHeight = static_cast<uint16_t>(height);
    m_nBitsPerComponent = 8;
    m_pixels = std::move(pixels);
    m_bHasAlpha = true;
    m_bPremultiplied = true;
    return true;
}

// Asks for white text with shadow and stroke off. The bitmap is taken only if the drawing
// succeeded, so an older one is not picked up.
bool CCImage::initWithString(const char* text, int width, int height, int alignment, const char* fontName, int fontSize,
                             int weight) {
    return BitmapDC::shared().getBitmapFromJavaShadowStroke(text, width, height, alignment, fontName,
                                                            static_cast<float>(fontSize), 1, 1, 1, false, 0, 0, 0,
                                                            false, 1, 1, 1, 0, weight) &&
           takeTextBitmap();
}

bool CCImage::initWithStringShadowStroke(const char* text, int width, int height, int alignment, const char* fontName,
                                         int fontSize, float tintRed, float tintGreen, float tintBlue, bool shadow,
                                         float shadowDeltaX, float shadowDeltaY,
                                         float /*shadowOpacity: the Java side draws its own*/, float shadowBlur,
                                         bool stroke, float strokeRed, float strokeGreen, float strokeBlue,
                                         float strokeSize, int weight) {
    if (!BitmapDC::shared().getBitmapFromJavaShadowStroke(text, width, height, alignment, fontName,
                                                          static_cast<float>(fontSize), tintRed, tintGreen, tintBlue,
                                                          shadow, shadowDeltaX, shadowDeltaY, shadowBlur, stroke,
                                                          strokeRed, strokeGreen, strokeBlue, strokeSize, weight) ||
        !takeTextBitmap()) {
        return false;
    }
    // Undoes the rotation of the bitmap entry: the words are the Java side's again.
    for (size_t i = 0; i + 4 <= m_pixels.size(); i += 4) {
        uint32_t word;
        std::memcpy(&word, m_pixels.data() + i, 4);
        // 0x11223344 becomes 0x44112233: in little-endian memory the first byte of the pixel moves
        // to its end. The copies through `word` avoid reading the byte buffer as 32-bit integers.
        word = std::rotr(word, 8);
        std::memcpy(m_pixels.data() + i, &word, 4);
    }
    return true;
}

bool CCImage::saveToFile(const char* path, bool toRGB) {
    if (!path || std::strlen(path) <= 4 || m_pixels.empty()) return false;
    // Only the extension test ignores case: the file is written at the path as given.
    const std::string lower = lowerCased(path);
    DecodedImage view;
    view.width = m_nWidth;
    view.height = m_nHeight;
    view.hasAlpha = m_bHasAlpha;
    // Copies all pixels, since `DecodedImage` owns its buffer; a save needs that memory for a
    // second time.
    view.pixels = m_pixels;
    std::optional<Bytes> encoded;
    // Looks anywhere in the path and for PNG first, so "a.png.jpg" is written as PNG.
    if (lower.find(".png") != std::string::npos) {
        // `toRGB` is true by default, so alpha is dropped unless the caller passes false.
        encoded = encodePng(view, !toRGB);
    } else if (lower.find(".jpg") != std::string::npos) {
        encoded = encodeJpeg(view);
    } else {
        return false;
    }
    if (!encoded || !replaceFile(path, *encoded)) {
        CCLog(kLogError, "CCImage: cannot save %s", path);
        return false;
    }
    return true;
}

}  // namespace quellix
