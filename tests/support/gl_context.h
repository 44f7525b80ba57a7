#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellix {

/// An OpenGL ES 2.0 context with depth and stencil that draws into an off-screen buffer and needs no display.
/// It is current on the thread that made it while it lives. Every one in a process shares one GL context, each with a
/// surface of its own size, so that GL objects the engine keeps from an earlier one stay valid, as in the game.
class GlContext {
public:
    GlContext(int width, int height);
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext();

    explicit operator bool() const { return m_context != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    /// The colour buffer as RGBA bytes, rows from the bottom up, as GL counts them.
    std::vector<uint8_t> readPixels() const;
    /// The pixel at (x, y) from the bottom left, as 0xRRGGBBAA.
    uint32_t pixel(int x, int y) const;

private:
    int m_width;
    int m_height;
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
};

/// The plain colour a pixel 0xRRGGBBAA shows: "red", "green", "blue", "white", "black" or "other".
std::string colourName(uint32_t pixel);

}  // namespace quellix
