/*
 * Keeps the quads in memory and mirrors them into a GL vertex buffer for drawing. Edits change
 * only the memory copy and widen a single dirty range; the next draw that shows anything sends
 * that range and empties it. The capacity is the vector's size, so a resize appears at draw time
 * as a mismatch with the buffer's recorded capacity, and the buffer storage is then allocated
 * anew.
 */
#include "quellix/sprites/texture_atlas.h"

#include <algorithm>
#include <new>

#include "foundation/log/log.h"
#include "foundation/object/create.h"
#include "quellix/gl/gl_state_cache.h"

namespace quellix {

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, uint32_t capacity) {
    return createObjectWith<CCTextureAtlas>(&CCTextureAtlas::initWithTexture, texture, capacity);
}

CCTextureAtlas::~CCTextureAtlas() {
    // Both names come from one glGenBuffers call, so the first stands for the pair; zero means
    // nothing was ever drawn.
    if (m_buffers[0]) glDeleteBuffers(2, m_buffers);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, uint32_t capacity) {
    m_pTexture = texture;
    m_totalQuads = 0;
    return resizeCapacity(capacity);
}

// Grows the one range to cover both spans, so untouched quads between them are sent too: [2, 3)
// joined with [8, 9) gives [2, 9).
void CCTextureAtlas::markDirty(uint32_t from, uint32_t to) {
    if (from >= to) return;
    // An empty range is replaced, not merged; otherwise the 0 left by a draw would stretch the new
    // range down to the first quad.
    if (m_dirtyFrom >= m_dirtyTo) {
        m_dirtyFrom = from;
        m_dirtyTo = to;
        return;
    }
    m_dirtyFrom = std::min(m_dirtyFrom, from);
    m_dirtyTo = std::max(m_dirtyTo, to);
}

void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad& quad, uint32_t index) {
    if (!checkThat(index < m_totalQuads, "index >= 0 && index < m_uTotalQuads", "updateQuadWithTexture: Invalid index"))
        return;
    m_quads[index] = quad;
    markDirty(index, index + 1);
}

bool CCTextureAtlas::insertQuads(const ccV3F_C4B_T2F_Quad* quads, uint32_t index, uint32_t amount) {
    if (!checkThat(index <= m_totalQuads, "index <= m_uTotalQuads", "insertQuadWithTexture: Invalid index"))
        return false;
    if (!checkThat(m_totalQuads + amount <= getCapacity(), "m_uTotalQuads + amount <= m_uCapacity",
                   "insertQuadWithTexture: Invalid index + amount"))
        return false;
    // Copies from the end because source and target can overlap. With 5 quads in use, inserting 2
    // at index 1 moves quads 1 to 4 up to 3 to 6, then fills 1 and 2 and marks [1, 7).
    std::copy_backward(m_quads.begin() + index, m_quads.begin() + m_totalQuads,
                       m_quads.begin() + m_totalQuads + amount);
    std::copy(quads, quads + amount, m_quads.begin() + index);
    m_totalQuads += amount;
    markDirty(index, m_totalQuads);
    return true;
}

void CCTextureAtlas::removeQuadsAtIndex(uint32_t index, uint32_t amount) {
    // The second test catches a sum that wraps around 32 bits and would otherwise look in range.
    if (!checkThat(index + amount <= m_totalQuads && index + amount >= index, "index + amount <= m_uTotalQuads",
                   "removeQuadAtIndex: index + amount out of bounds"))
        return;
    std::copy(m_quads.begin() + index + amount, m_quads.begin() + m_totalQuads, m_quads.begin() + index);
    // Only the quads that slid down differ from the buffer. Removing 2 of 5 at index 1 marks [1,
    // 3); removing from the tail marks nothing.
    markDirty(index, m_totalQuads - amount);
    m_totalQuads -= amount;
}

// The dirty range may now reach past the count; the draw clamps it before uploading.
void CCTextureAtlas::removeAllQuads() { m_totalQuads = 0; }

void CCTextureAtlas::moveQuadsFromIndex(uint32_t oldIndex, uint32_t amount, uint32_t newIndex) {
    if (!checkThat(oldIndex + amount <= m_totalQuads && newIndex + amount <= m_totalQuads,
                   "newIndex + amount <= m_uTotalQuads", "insertQuadFromIndex:atIndex: Invalid index"))
        return;
    if (oldIndex == newIndex || amount == 0) return;
    auto first = m_quads.begin();
    if (newIndex < oldIndex) {
        // Taking 2 quads from index 4 to 1 turns A B C D E F into A E F B C D; only [1, 6)
        // changes.
        std::rotate(first + newIndex, first + oldIndex, first + oldIndex + amount);
        markDirty(newIndex, oldIndex + amount);
    } else {
        std::rotate(first + oldIndex, first + oldIndex + amount, first + newIndex + amount);
        markDirty(oldIndex, newIndex + amount);
    }
}

bool CCTextureAtlas::resizeCapacity(uint32_t capacity) {
    try {
        m_quads.resize(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    m_totalQuads = std::min(m_totalQuads, capacity);
    m_dirtyFrom = 0;
    m_dirtyTo = m_totalQuads;
    return true;
}

void CCTextureAtlas::setUpBuffers() {
    if (!m_buffers[0]) glGenBuffers(2, m_buffers);
    const uint32_t capacity = getCapacity();
    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    // A null source only reserves storage with undefined contents, which is why all quads in use
    // are marked dirty at the end.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(ccV3F_C4B_T2F_Quad)), nullptr,
                 GL_DYNAMIC_DRAW);
    // One draw indexes at most kQuadsPerDraw quads from its own base vertex, so one run of indices serves all.
    const uint32_t indexedQuads = std::min(capacity, kQuadsPerDraw);
    std::vector<GLushort> indices(size_t{indexedQuads} * 6);
    for (uint32_t i = 0; i < indexedQuads; ++i) {
        // The largest base is 16383 * 4 = 65532, so the last corner, 65535, still fits 16 bits.
        // Quad 1 gives 4, 5, 6, 5, 6, 7.
        const auto base = static_cast<GLushort>(i * 4);
        // Top left, bottom left, top right; then bottom left, top right, bottom right.
        const GLushort quad[6] = {base,
                                  static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 3)};
        std::copy(std::begin(quad), std::end(quad), indices.begin() + size_t{i} * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    m_bufferCapacity = capacity;
    m_dirtyFrom = 0;
    m_dirtyTo = m_totalQuads;
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(m_totalQuads); }

void CCTextureAtlas::drawNumberOfQuads(uint32_t count) {
    m_quadsUploaded = 0;
    const uint32_t drawn = std::min(count, m_totalQuads);
    if (drawn == 0) return;
    if (m_bufferCapacity != getCapacity() || !m_buffers[0]) {
        setUpBuffers();
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    }
    m_dirtyTo = std::min(m_dirtyTo, m_totalQuads);
    // The whole dirty range goes up even when fewer quads are drawn, because the range is emptied
    // right after.
    if (m_dirtyFrom < m_dirtyTo) {
        m_quadsUploaded = m_dirtyTo - m_dirtyFrom;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_dirtyFrom * sizeof(ccV3F_C4B_T2F_Quad)),
                        static_cast<GLsizeiptr>(m_quadsUploaded * sizeof(ccV3F_C4B_T2F_Quad)), &m_quads[m_dirtyFrom]);
    }
    m_dirtyFrom = m_dirtyTo = 0;

    GLStateCache::bindTexture2D(m_pTexture ? m_pTexture->getName() : 0);
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
    for (uint32_t first = 0; first < drawn; first += kQuadsPerDraw) {
        const uint32_t quads = std::min(kQuadsPerDraw, drawn - first);
        // GL ES 2 has no base vertex for indexed draws, so the attribute pointers shift instead.
        // 20000 quads take two draws: 16384, then 3616 starting at quad 16384.
        const size_t base = size_t{first} * sizeof(ccV3F_C4B_T2F_Quad);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(ccV3F_C4B_T2F, vertices)));
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(base + offsetof(ccV3F_C4B_T2F, colors)));
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(ccV3F_C4B_T2F, texCoords)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        GLStateCache::addDraws(1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace quellix
