#pragma once

#include <cstdint>
#include <memory>

#include "foundation/memory/pooled.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// A rectangle of pixels; right and bottom are exclusive.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};

/// A box over a block of pixels of one format, whose rows are `rowPitch` pixels apart. Boxes cut from one another
/// share the block, which lives as long as any of them.
class PixelBox : public Box {
    QX_POOLED(PixelBox)
public:
    PixelBox() = default;
    /// Logs a failed assertion for an inverted box, and keeps it.
    PixelBox(const Box& extents, CCTexture2DPixelFormat format, std::shared_ptr<uint8_t[]> storage, uint8_t* data,
             int32_t rowPitch);

    /// Bytes a pixel.
    uint32_t getPixelSize() const;
    /// Bytes a row of the box.
    int32_t getPitch() const { return getWidth() * static_cast<int32_t>(getPixelSize()); }
    uint8_t* getColourAt(int32_t x, int32_t y) const;
    /// The part of this box that the edges name, over the same pixels.
    PixelBox getSubVolume(const Box& box) const;
    /// Bytes of the box's pixels laid out without gaps.
    uint32_t getConsecutiveSize() const;

    uint8_t* data = nullptr;
    CCTexture2DPixelFormat format = kPixelFormatRGBA8888;
    int32_t rowPitch = 0;

private:
    std::shared_ptr<uint8_t[]> m_storage;
};

}  // namespace quellix
