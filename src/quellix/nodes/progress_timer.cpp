/*
 * Shows part of a sprite, by percentage, as a sweep round a midpoint or as a bar. Points are
 * worked out in a unit square, from (0, 0) at the sprite's bottom left to (1, 1) at its top right,
 * and vertexOf maps them to the sprite's own positions and texture coordinates. A change of
 * percentage runs updateProgress, which fills m_vertices through updateRadial or updateBar; draw
 * does so itself only while m_bUpdated is false, then queues draw_custom. Changes of type,
 * direction or sprite empty the list so that the next update rebuilds it.
 */
#include "quellix/nodes/progress_timer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

constexpr float kFullTurn = 6.2831855f;
// Clockwise from the top right, two bits (x, y) to a corner.
constexpr unsigned kBoundaryCorners = 0x4B;

CCPoint lerp(CCPoint a, CCPoint b, float t) { return CCPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }

CCPoint rotateAbout(CCPoint point, CCPoint pivot, float angle) {
    const float x = point.x - pivot.x, y = point.y - pivot.y;
    const float c = std::cos(angle), s = std::sin(angle);
    return CCPoint(x * c - y * s + pivot.x, x * s + y * c + pivot.y);
}

/// Where the lines A-B and C-D cross: s along A-B and t along C-D. False for parallel or degenerate lines.
bool lineIntersect(CCPoint a, CCPoint b, CCPoint c, CCPoint d, float& s, float& t) {
    if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return false;
    const float bax = b.x - a.x, bay = b.y - a.y, dcx = d.x - c.x, dcy = d.y - c.y, acx = a.x - c.x, acy = a.y - c.y;
    const float denominator = dcy * bax - dcx * bay;
    if (denominator == 0) return false;
    // Neither s nor t is limited to 0..1, as the lines have no ends here. A-B from (0, 0) to (2,
    // 0) and C-D from (1, -1) to (1, 1) give denominator 4 and s = t = 0.5.
    s = (dcx * acy - dcy * acx) / denominator;
    t = (bax * acy - bay * acx) / denominator;
    return true;
}

CCPoint clampToUnitSquare(CCPoint p) { return CCPoint(std::clamp(p.x, 0.f, 1.f), std::clamp(p.y, 0.f, 1.f)); }

}  // namespace

bool CCProgressTimer::initWithSprite(myCCSprite* sprite) {
    setPercentage(0);
    m_vertices.clear();
    m_tMidpoint = CCPoint(0.5f, 0.5f);
    m_tBarChangeRate = CCPoint(1, 1);
    m_bReverseDirection = false;
    // Makes the first draw with a textured sprite build the vertices.
    m_bUpdated = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    setSprite(sprite);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    return true;
}

void CCProgressTimer::setPercentage(float percentage) {
    if (m_fPercentage == percentage) return;
    m_fPercentage = std::clamp(percentage, 0.f, 100.f);
    updateProgress();
}

void CCProgressTimer::setType(int type) {
    if (type == m_eType) return;
    // updateBar writes into whatever list is not empty, so one laid out for the sweep must not
    // survive.
    m_vertices.clear();
    m_eType = type;
}

void CCProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == m_bReverseDirection) return;
    m_bReverseDirection = reverse;
    // A reversed bar has 8 vertices and a plain one 4; writing slots 2 to 5 of the shorter list
    // would run past its end.
    m_vertices.clear();
}

void CCProgressTimer::setSprite(myCCSprite* sprite) {
    if (sprite == m_pSprite.get()) return;
    m_pSprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : CCSizeZero);
    m_vertices.clear();
}

void CCProgressTimer::setMidpoint(const CCPoint& midpoint) { m_tMidpoint = clampToUnitSquare(midpoint); }

void CCProgressTimer::setColor(const ccColor3B& color) {
    if (!m_pSprite) return;
    m_pSprite->setColor(color);
    updateColor();
}

ccColor3B CCProgressTimer::getColor() const { return m_pSprite ? m_pSprite->getColor() : ccWHITE; }

uint8_t CCProgressTimer::getOpacity() const { return m_pSprite ? m_pSprite->getOpacity() : 255; }

void CCProgressTimer::setOpacity(uint8_t opacity) {
    if (!m_pSprite) return;
    m_pSprite->setOpacity(opacity);
    updateColor();
}

void CCProgressTimer::SetRecuOpacity(uint8_t opacity) {
    myCCNode::SetRecuOpacity(opacity);
    setOpacity(opacity);
}

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha) const {
    if (!m_pSprite) return {0, 0};
    const ccV3F_C4B_T2F_Quad& quad = m_pSprite->getQuad();
    const ccTex2F min = quad.bl.texCoords, max = quad.tr.texCoords;
    // A frame stored on its side in the texture has its axes exchanged: moving along the sprite's
    // x moves along the texture's v.
    if (m_pSprite->isTextureRectRotated()) std::swap(alpha.x, alpha.y);
    return {min.u * (1 - alpha.x) + max.u * alpha.x, min.v * (1 - alpha.y) + max.v * alpha.y};
}

kmVec2 CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha) const {
    if (!m_pSprite) return {0, 0};
    const ccV3F_C4B_T2F_Quad& quad = m_pSprite->getQuad();
    const kmVec3 min = quad.bl.vertices, max = quad.tr.vertices;
    return {min.x * (1 - alpha.x) + max.x * alpha.x, min.y * (1 - alpha.y) + max.y * alpha.y};
}

// The colour is left at its default, so whoever stores the vertex must set it afterwards.
ccV2F_C4B_T2F CCProgressTimer::vertexOf(CCPoint alpha) const {
    return {vertexFromAlphaPoint(alpha), ccColor4B{}, textureCoordFromAlphaPoint(alpha)};
}

CCPoint CCProgressTimer::boundaryTexCoord(int index) const {
    if (index < 0 || index >= 4) return CCPoint(0, 0);
    const auto bit = [](int n) { return float((kBoundaryCorners >> n) & 1); };
    // Forward gives (1, 1), (1, 0), (0, 0), (0, 1). Reading the same bits from the other end gives
    // the same corners backwards, counter-clockwise from the top left.
    if (m_bReverseDirection) return CCPoint(bit(7 - index * 2), bit(7 - (index * 2 + 1)));
    return CCPoint(bit(index * 2 + 1), bit(index * 2));
}

void CCProgressTimer::updateColor() {
    if (!m_pSprite || m_vertices.empty()) return;
    const ccColor4B color = m_pSprite->getQuad().tl.colors;
    for (ccV2F_C4B_T2F& vertex : m_vertices) vertex.colors = color;
}

void CCProgressTimer::updateProgress() {
    if (!m_pSprite || !m_pSprite->getTexture()) return;
    if (m_eType == kCCProgressTimerTypeRadial) {
        updateRadial();
    } else if (m_eType == kCCProgressTimerTypeBar) {
        updateBar();
    }
    m_bUpdated = true;
}

bool CCProgressTimer::allocateVertices(size_t count) {
    try {
        // Every vertex is reset, so the caller must fill all slots. When memory runs out the list
        // is left empty, which draw takes as nothing to show.
        m_vertices.assign(count, ccV2F_C4B_T2F{});
        return true;
    } catch (const std::bad_alloc&) {
        m_vertices.clear();
        return checkThat(false, "m_pVertexData", "CCProgressTimer. Not enough memory");
    }
}

void CCProgressTimer::updateRadial() {
    if (!m_pSprite) return;
    const float alpha = m_fPercentage / 100.f;
    // rotateAbout turns counter-clockwise, so the forward sweep uses the rest of the turn: at 25
    // percent it turns 270 degrees, which points right, a quarter clockwise from the top.
    const float angle = kFullTurn * (m_bReverseDirection ? alpha : 1 - alpha);
    const CCPoint top(m_tMidpoint.x, 1);
    const CCPoint percentagePoint = rotateAbout(top, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit;
    // 0 and 100 percent both point straight up, so a crossing could not tell them apart; index
    // does, with 3 vertices against 7.
    if (alpha == 0) {
        hit = top;
    } else if (alpha == 1) {
        hit = top;
        index = 4;
    } else {
        float smallest = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            CCPoint edgeA = boundaryTexCoord(i % 4);
            CCPoint edgeB = boundaryTexCoord((i + 3) % 4);
            // The top edge is split at the midpoint: the sweep starts and ends there.
            if (i == 0) edgeB = lerp(edgeA, edgeB, 1 - m_tMidpoint.x);
            if (i == 4) edgeA = lerp(edgeA, edgeB, 1 - m_tMidpoint.x);
            float s = 0, t = 0;
            if (!lineIntersect(edgeA, edgeB, m_tMidpoint, percentagePoint, s, t)) continue;
            // Both halves of the top edge lie on one line, so only s tells which half was hit.
            if ((i == 0 || i == 4) && !(s >= 0 && s <= 1)) continue;
            // A negative t lies behind the midpoint. Of the lines ahead, the nearest is the edge
            // the ray leaves by.
            if (t >= 0 && t < smallest) {
                smallest = t;
                index = i;
            }
        }
        hit = CCPoint(m_tMidpoint.x + (percentagePoint.x - m_tMidpoint.x) * smallest,
                      m_tMidpoint.y + (percentagePoint.y - m_tMidpoint.y) * smallest);
    }

    // Midpoint, top, the corners passed and the hit: a quarter turn forward from the centre passes
    // (1, 1) and hits (1, 0.5), so index is 1 and count 4.
    const size_t count = static_cast<size_t>(index) + 3;
    // While the count stays the same, the other vertices stand and only the last one moves.
    const bool rewrite = m_vertices.size() != count;
    if (rewrite && !allocateVertices(count)) return;
    updateColor();
    if (rewrite) {
        m_vertices[0] = vertexOf(m_tMidpoint);
        m_vertices[1] = vertexOf(top);
        for (int i = 0; i < index; ++i) m_vertices[size_t(i) + 2] = vertexOf(boundaryTexCoord(i));
        updateColor();
    }
    // Saved first, because vertexOf brings no colour of its own.
    const ccColor4B color = m_vertices.back().colors;
    m_vertices.back() = vertexOf(hit);
    m_vertices.back().colors = color;
}

void CCProgressTimer::updateBar() {
    if (!m_pSprite) return;
    const float alpha = m_fPercentage / 100.f;
    // Half the bar's size on each axis; a rate of 0 keeps that axis full. At 25 percent with rate
    // (1, 0) the offset is (0.125, 0.5).
    const CCPoint offset((1 - m_tBarChangeRate.x + alpha * m_tBarChangeRate.x) * 0.5f,
                         (1 - m_tBarChangeRate.y + alpha * m_tBarChangeRate.y) * 0.5f);
    CCPoint min(m_tMidpoint.x - offset.x, m_tMidpoint.y - offset.y);
    CCPoint max(m_tMidpoint.x + offset.x, m_tMidpoint.y + offset.y);
    // Pushed back inside the square, keeping the bar's length.
    const auto pushInside = [](float& low, float& high) {
        if (low < 0) {
            high += -low;
            low = 0;
        }
        if (high > 1) {
            low -= high - 1;
            high = 1;
        }
    };
    pushInside(min.x, max.x);
    pushInside(min.y, max.y);

    size_t first = 0;
    if (!m_bReverseDirection) {
        if (m_vertices.empty() && !allocateVertices(4)) return;
    } else {
        if (m_vertices.empty()) {
            if (!allocateVertices(8)) return;
            // The outer ends do not depend on the percentage, so they are written only when the
            // list is new.
            m_vertices[0] = vertexOf(CCPoint(0, 1));
            m_vertices[1] = vertexOf(CCPoint(0, 0));
            m_vertices[6] = vertexOf(CCPoint(1, 1));
            m_vertices[7] = vertexOf(CCPoint(1, 0));
        }
        first = 2;
    }
    // Two strips that show the sprite outside the bar, when reversed.
    m_vertices[first + 0] = vertexOf(CCPoint(min.x, max.y));
    m_vertices[first + 1] = vertexOf(CCPoint(min.x, min.y));
    m_vertices[first + 2] = vertexOf(CCPoint(max.x, max.y));
    m_vertices[first + 3] = vertexOf(CCPoint(max.x, min.y));
    updateColor();
}

void CCProgressTimer::draw() {
    if (!m_pSprite || !m_pSprite->getTexture()) return;
    if (!m_bUpdated) updateProgress();
    if (m_vertices.empty()) return;
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_drawCommand.setName("CCProgressTimer");
    m_drawCommand.setGlobalOrder(0);
    m_drawCommand.func = [this] { draw_custom(m_modelView); };
    myCCDirector::sharedDirector()->addCommand(&m_drawCommand);
}

void CCProgressTimer::draw_custom(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    // Checked again, since the sprite or the list may have changed after draw queued the command.
    if (!program || !m_pSprite || !m_pSprite->getTexture() || m_vertices.empty()) return;
    program->use();
    program->setUniformsForBuiltins(modelView);
    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    GLStateCache::bindTexture2D(m_pSprite->getTexture()->getName());
    constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const auto* base = reinterpret_cast<const uint8_t*>(m_vertices.data());
    // These are addresses in m_vertices, so no buffer may be bound to GL_ARRAY_BUFFER at this
    // point.
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, base);
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 8);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + 12);
    const GLsizei count = static_cast<GLsizei>(m_vertices.size());
    if (m_eType == kCCProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        GLStateCache::addDraws(1);
    } else if (!m_bReverseDirection) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        GLStateCache::addDraws(1);
    } else {
        // Slots 0 to 3 show the part before the bar and 4 to 7 the part after it; one strip
        // through all 8 would fill the gap.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count / 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, count / 2);
        GLStateCache::addDraws(2);
    }
}

}  // namespace quellix
