#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellix {

/// Receives the bitmap that the Java text renderer draws. The Java call hands it over through the bitmap helper's
/// entry point before it returns, on the calling thread; the image that asked takes it at once. GL thread only.
class BitmapDC {
public:
    static BitmapDC& shared();

    /// Asks the Java side to draw the text. Colours are 0 to 1; a weight of 700 selects the bold face. False, with
    /// nothing asked, for a null text or one that is not UTF-8; false when the Java side drew nothing.
    bool getBitmapFromJavaShadowStroke(const char* text, int width, int height, int alignment, const char* fontName,
                                       float fontSize, float tintRed, float tintGreen, float tintBlue, bool shadow,
                                       float shadowDeltaX, float shadowDeltaY, float shadowBlur, bool stroke,
                                       float strokeRed, float strokeGreen, float strokeBlue, float strokeSize,
                                       int weight);

    /// Keeps the Java side's pixels, every 32-bit word rotated left by 8 bits.
    void receive(int width, int height, const uint8_t* pixels, size_t length);
    /// Hands the pixels over; the bitmap is empty afterwards.
    std::vector<uint8_t> take();

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// How many bitmaps the Java side has drawn in this process.
    uint64_t drawCount() const { return m_drawCount; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    uint64_t m_drawCount = 0;
};

}  // namespace quellix
