/*
 * Copies one channel of a pixel box into a float array, lets callers edit the floats, and writes
 * the changed rectangle back on update. The constructor fills the array, setters widen the dirty
 * rectangle, and update clears it after writing the pixels and uploading them. Floats changed
 * through the raw pointer are not noticed, so the caller must mark them with dirtyRect or dirty.
 */
#include "world/layer_blend_map.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

constexpr uint32_t kPixelBytes = 4;

}  // namespace

myCCLayerBlendMap::myCCLayerBlendMap(PixelBox* buffer, CCTexture2D* texture, uint8_t channel)
    : m_texture(texture), m_buffer(buffer), m_channel(channel), m_channelOffset(channel & 3) {
    const bool usable = buffer && buffer->data && buffer->getPixelSize() == kPixelBytes;
    // Without a buffer width and height are 0, so the map is empty and every later call does
    // nothing.
    if (!usable) m_buffer = nullptr;
    // The array must have its size before download writes into it; a negative width or height
    // counts as 0.
    m_blend.assign(static_cast<size_t>(std::max(width(), 0)) * static_cast<size_t>(std::max(height(), 0)), 0.0f);
    download();
}

void myCCLayerBlendMap::download() {
    if (!m_buffer) return;
    if (m_buffer->right < m_buffer->left || m_buffer->bottom < m_buffer->top) {
        CCLog(kLogError, "assertion failed:(%s) %s", "right >= left && bottom >= top",
              "box right >= left && bottom >= top failed");
        return;
    }
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            const uint8_t* pixel = m_buffer->getColourAt(m_buffer->left + x, m_buffer->top + y);
            m_blend[static_cast<size_t>(x) + static_cast<size_t>(y) * width()] = pixel[m_channelOffset] / 255.0f;
        }
    }
}

float myCCLayerBlendMap::getBlendValue(int x, int y) const {
    return inside(x, y) ? m_blend[static_cast<size_t>(x) + static_cast<size_t>(y) * width()] : 0.0f;
}

void myCCLayerBlendMap::setBlendValue(int x, int y, float value) {
    if (!inside(x, y)) return;
    m_blend[static_cast<size_t>(x) + static_cast<size_t>(y) * width()] = value;
    dirtyRect(x, y, x + 1, y + 1);
}

void myCCLayerBlendMap::dirtyRect(int left, int top, int right, int bottom) {
    left = std::clamp(left, 0, width());
    right = std::clamp(right, 0, width());
    top = std::clamp(top, 0, height());
    bottom = std::clamp(bottom, 0, height());
    if (left >= right || top >= bottom) return;
    if (!m_dirty) {
        // Coordinates here count from the buffer's own corner; update adds left and top to reach
        // the pixels.
        m_dirtyRect = {left, top, right, bottom};
    } else {
        m_dirtyRect = {std::min(m_dirtyRect.left, left), std::min(m_dirtyRect.top, top),
                       std::max(m_dirtyRect.right, right), std::max(m_dirtyRect.bottom, bottom)};
    }
    m_dirty = true;
}

void myCCLayerBlendMap::dirty() { dirtyRect(0, 0, width(), height()); }

void myCCLayerBlendMap::update() {
    if (!m_dirty || !m_buffer) return;
    for (int y = m_dirtyRect.top; y < m_dirtyRect.bottom; ++y) {
        for (int x = m_dirtyRect.left; x < m_dirtyRect.right; ++x) {
            // The array may hold values outside 0 to 1; only the byte written is limited.
            const float value = std::clamp(getBlendValue(x, y), 0.0f, 1.0f);
            uint8_t* pixel = m_buffer->getColourAt(m_buffer->left + x, m_buffer->top + y);
            // The fraction is cut off, so 0.5 gives 127.
            pixel[m_channelOffset] = static_cast<uint8_t>(value * 255);
        }
    }
    if (m_texture) {
        const Box area{m_buffer->left + m_dirtyRect.left, m_buffer->top + m_dirtyRect.top,
                       m_buffer->left + m_dirtyRect.right, m_buffer->top + m_dirtyRect.bottom};
        m_texture->upload(m_buffer->getSubVolume(area), area);
    }
    m_dirty = false;
}

}  // namespace quellix
