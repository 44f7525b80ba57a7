#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/pixel_box.h"

namespace quellix {

class CCTexture2D;

/// One channel of a 4-byte pixel buffer seen as floats from 0 to 1, to be edited and written back into the
/// buffer and its texture.
class myCCLayerBlendMap : public CCObject {
public:
    /// The buffer is not owned and must outlive the blend map; the texture is retained.
    myCCLayerBlendMap(PixelBox* buffer, CCTexture2D* texture, uint8_t channel);

    /// Every float from its pixel's channel byte.
    void download();
    float* getBlendPointer() { return m_blend.data(); }
    /// 0 outside the buffer.
    float getBlendValue(int x, int y) const;
    /// Nothing outside the buffer.
    void setBlendValue(int x, int y, float value);
    /// The first after an update sets the rectangle, later ones widen it; clipped to the buffer.
    void dirtyRect(int left, int top, int right, int bottom);
    void dirtyRect(const Box& box) { dirtyRect(box.left, box.top, box.right, box.bottom); }
    void dirty();
    bool isDirty() const { return m_dirty; }
    const Box& getDirtyRect() const { return m_dirtyRect; }
    /// Writes the dirty floats, held to 0..1, into the channel and uploads that rectangle.
    void update();

private:
    int width() const { return m_buffer ? m_buffer->getWidth() : 0; }
    int height() const { return m_buffer ? m_buffer->getHeight() : 0; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    Ref<CCTexture2D> m_texture;
    PixelBox* m_buffer = nullptr;
    uint8_t m_channel = 0;
    uint8_t m_channelOffset = 0;
    bool m_dirty = false;
    Box m_dirtyRect{0, 0, 1, 1};
    std::vector<float> m_blend;
};

}  // namespace quellix
