/*
 * Describes rectangles inside a shared block of pixels and turns coordinates into byte addresses.
 * Cutting a box copies no pixels: the new one points further into the same block and keeps the row
 * pitch.
 */
#include "quellix/sprites/pixel_box.h"

#include "foundation/log/log.h"

namespace quellix {
namespace {

void checkExtents(const Box& box) {
    checkThat(box.right >= box.left && box.bottom >= box.top, "right >= left && bottom >= top",
              "box right >= left && bottom >= top failed");
}

}  // namespace

PixelBox::PixelBox(const Box& extents, CCTexture2DPixelFormat format, std::shared_ptr<uint8_t[]> storage, uint8_t* data,
                   int32_t rowPitch)
    : Box(extents), data(data), format(format), rowPitch(rowPitch), m_storage(std::move(storage)) {
    checkExtents(extents);
}

uint32_t PixelBox::getPixelSize() const {
    const int bits = CCTexture2D::bitsPerPixelForFormat(format);
    return bits > 0 ? static_cast<uint32_t>(bits) / 8 : 0;
}

// The coordinates count from `data`, the box's own top left pixel, not from `left` and `top`.
uint8_t* PixelBox::getColourAt(int32_t x, int32_t y) const {
    return data + static_cast<ptrdiff_t>(getPixelSize()) * (x + static_cast<ptrdiff_t>(y) * rowPitch);
}

PixelBox PixelBox::getSubVolume(const Box& box) const {
    // The edges use this box's coordinates. With left 10, top 5, a pitch of 100 and 4 bytes a
    // pixel, a part at left 12, top 6 starts (1 * 100 + 2) * 4 = 408 bytes on.
    const ptrdiff_t offset =
        static_cast<ptrdiff_t>(getPixelSize()) * ((box.top - top) * static_cast<ptrdiff_t>(rowPitch) + box.left - left);
    return PixelBox(box, format, m_storage, data + offset, rowPitch);
}

uint32_t PixelBox::getConsecutiveSize() const {
    return static_cast<uint32_t>(getWidth()) * static_cast<uint32_t>(getHeight()) * getPixelSize();
}

}  // namespace quellix
