#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "foundation/geometry/vertex.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// An array of textured quads of one texture, with a capacity, drawn with one call. The quads live in a GL buffer
/// too; a draw sends only the quads that changed since the last one. GL thread only.
class CCTextureAtlas : public CCObject {
public:
    /// The largest number of quads that one draw call indexes with 16-bit indices.
    static constexpr uint32_t kQuadsPerDraw = 65536 / 4;

    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, uint32_t capacity);
    CCTextureAtlas() = default;
    ~CCTextureAtlas() override;

    bool initWithTexture(CCTexture2D* texture, uint32_t capacity);

    uint32_t getTotalQuads() const { return m_totalQuads; }
    uint32_t getCapacity() const { return static_cast<uint32_t>(m_quads.size()); }
    CCTexture2D* getTexture() const { return m_pTexture.get(); }
    void setTexture(CCTexture2D* texture) { m_pTexture = texture; }
    ccV3F_C4B_T2F_Quad* getQuads() { return m_quads.data(); }

    /// Each index below is checked: an operation outside the quads in use is logged and does nothing.
    void updateQuad(const ccV3F_C4B_T2F_Quad& quad, uint32_t index);
    /// Moves the quads from `index` on up by `amount`; false when they do not fit.
    bool insertQuads(const ccV3F_C4B_T2F_Quad* quads, uint32_t index, uint32_t amount);
    bool insertQuad(const ccV3F_C4B_T2F_Quad& quad, uint32_t index) { return insertQuads(&quad, index, 1); }
    void removeQuadsAtIndex(uint32_t index, uint32_t amount);
    void removeQuadAtIndex(uint32_t index) { removeQuadsAtIndex(index, 1); }
    void removeAllQuads();
    /// Moves `amount` quads from `oldIndex` so that the first lands at `newIndex`, the others shifting to make room.
    void moveQuadsFromIndex(uint32_t oldIndex, uint32_t amount, uint32_t newIndex);
    /// Keeps the quads that fit; false when the capacity cannot be had.
    bool resizeCapacity(uint32_t capacity);

    /// Draws the quads in use, with the program and blend already set.
    void drawQuads();
    /// The first quads in use, no more than `count`.
    void drawNumberOfQuads(uint32_t count);
    /// Quads sent to GL by the last draw: the changed range only.
    uint32_t getQuadsUploaded() const { return m_quadsUploaded; }

private:
    void markDirty(uint32_t from, uint32_t to);
    void setUpBuffers();

    std::vector<ccV3F_C4B_T2F_Quad> m_quads;  // capacity entries, the first `m_totalQuads` in use
    uint32_t m_totalQuads = 0;
    Ref<CCTexture2D> m_pTexture;
    GLuint m_buffers[2] = {0, 0};  // vertices, indices
    uint32_t m_bufferCapacity = 0;
    uint32_t m_dirtyFrom = 0, m_dirtyTo = 0;  // quads [from, to) differ from the buffer
    uint32_t m_quadsUploaded = 0;
};

}  // namespace quellix
