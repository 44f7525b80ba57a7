#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/object.h"
#include "quellix/sprites/image_formats.h"

namespace quellix {

/// One decoded bitmap in memory, and its PNG and JPEG savers. It belongs to one thread at a time: the texture
/// decoder's workers make images that the GL thread uploads and frees.
class CCImage : public CCObject {
public:
    CCImage() = default;

    /// Decodes the bytes as the format says; another format number is guessed from the first bytes (PNG, TIFF or
    /// JPEG). Raw data takes the width, the height and the bits per component given.
    bool myinitWithImageData(const void* data, int size, int format = kImageFormatUnknown, int width = 0,
                             int height = 0, int bitsPerComponent = 8);
    /// Reads the whole file, then decodes it as above.
    bool initWithImageFile(const char* path, int format = kImageFormatUnknown);
    /// The same; any thread may call it.
    bool initWithImageFileThreadSafe(const char* path, int format = kImageFormatUnknown);
    /// A colour JPEG and its alpha JPEG, as the csprite files hold them; see `decodeJpegPair`.
    bool myinitWithTwoJpgForCsprite(const void* colour, int colourLength, const void* alpha, int alphaLength);

    /// Plain white text drawn by the Java side in a box of the size (0: the text's own). The alignment code's low
    /// nibble is horizontal (1 left, 2 right, 3 centre), its high one vertical (1 top, 2 bottom, 3 centre). The
    /// pixels keep the words as the bitmap entry rotated them, which white premultiplied text does not notice.
    bool initWithString(const char* text, int width, int height, int alignment, const char* fontName, int fontSize,
                        int weight);
    /// The same with a colour, a shadow and a stroke; colours are 0 to 1. R, G, B, A bytes, premultiplied.
    bool initWithStringShadowStroke(const char* text, int width, int height, int alignment, const char* fontName,
                                    int fontSize, float tintRed, float tintGreen, float tintBlue, bool shadow,
                                    float shadowDeltaX, float shadowDeltaY, float shadowOpacity, float shadowBlur,
                                    bool stroke, float strokeRed, float strokeGreen, float strokeBlue, float strokeSize,
                                    int weight);

    /// A path containing ".png" (in any case) is written as PNG, with alpha unless `toRGB`; one containing ".jpg" as
    /// JPEG. False for any other path or one of 4 characters or fewer.
    bool saveToFile(const char* path, bool toRGB = true);

    uint8_t* getData() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const uint8_t* getData() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    int getDataLen() const { return static_cast<int>(m_nWidth) * m_nHeight; }
    uint16_t getWidth() const { return m_nWidth; }
    uint16_t getHeight() const { return m_nHeight; }
    int getBitsPerComponent() const { return m_nBitsPerComponent; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPremultiplied; }
    EImageFormat getSourceFormat() const { return m_eSourceFormat; }
    void setSourceFormat(EImageFormat format) { m_eSourceFormat = format; }

private:
    bool take(std::optional<DecodedImage> decoded, int bitsPerComponent = 8);
    /// The system's own TGA reader.
    bool _initWidthTgaData(ByteView bytes) { return take(decodeTga(bytes)); }
    /// Moves the text bitmap in; false when none was drawn.
    bool takeTextBitmap();

    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    int32_t m_nBitsPerComponent = 0;
    std::vector<uint8_t> m_pixels;
    bool m_bHasAlpha = false;
    bool m_bPremultiplied = false;
    EImageFormat m_eSourceFormat = kImageFormatUnknown;
};

}  // namespace quellix
