/*
 * Turns each shape into coloured triangles in one list, m_vertices, and uploads that list to a GL
 * buffer only after it has changed. The shape methods reserve room, append vertices and set
 * m_bDirty; clear empties the list and sets the flag too. Drawing has two stages: draw saves the
 * model-view and queues a command, and when that command runs, draw_custom sets blending and
 * program and render uploads and draws. init must come first, since without its buffer render
 * returns at once.
 */
#include "quellix/nodes/draw_node.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/matrix_stack.h"
#include "foundation/math/vector.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"

namespace quellix {
namespace {

constexpr unsigned kInitialCapacity = 512;

kmVec2 perp(kmVec2 v) { return {-v.y, v.x}; }
float dot(kmVec2 a, kmVec2 b) { return a.x * b.x + a.y * b.y; }
/// Zero for an edge of no length, such as two points given twice, which has no direction to divide out.
kmVec2 normalize(kmVec2 v) { return kmVec2Normalize(v); }

}  // namespace

CCDrawNode::~CCDrawNode() {
    if (m_uVbo) glDeleteBuffers(1, &m_uVbo);
}

bool CCDrawNode::init() {
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionLengthTextureColor"));
    ensureCapacity(kInitialCapacity);
    // A second init keeps the buffer it already has instead of leaking it.
    if (!m_uVbo) glGenBuffers(1, &m_uVbo);
    m_bDirty = true;
    return true;
}

// Grows by at least doubling, so that many small shapes cost few reallocations: with 512 reserved
// and 510 in use, a dot's 6 vertices need 516 and the capacity becomes 1024. render sizes the GL
// buffer by m_uCapacity, so it must not fall below the vertex count.
void CCDrawNode::ensureCapacity(unsigned count) {
    const size_t needed = m_vertices.size() + count;
    if (m_uCapacity >= needed) return;
    m_uCapacity += std::max(count, m_uCapacity);
    m_vertices.reserve(m_uCapacity);
}

void CCDrawNode::append(kmVec2 position, ccColor4B color, kmVec2 texCoord) {
    m_vertices.push_back({position, color, {texCoord.x, texCoord.y}});
}

void CCDrawNode::drawDot(const CCPoint& position, float radius, const ccColor4F& color) {
    ensureCapacity(6);
    const ccColor4B c = toColor4B(color);
    const float x = position.x, y = position.y, r = radius;
    // Two triangles cover the square around the circle. The texture coordinates run from -1 to 1
    // across it, so their length is 1 exactly at the radius.
    const kmVec2 a{x - r, y - r}, b{x - r, y + r}, cc{x + r, y + r}, d{x + r, y - r};
    append(a, c, {-1, -1});
    append(b, c, {-1, 1});
    append(cc, c, {1, 1});
    append(a, c, {-1, -1});
    append(cc, c, {1, 1});
    append(d, c, {1, -1});
    m_bDirty = true;
}

void CCDrawNode::drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color) {
    ensureCapacity(18);
    const ccColor4B c = toColor4B(color);
    const kmVec2 a = from.toVec2(), b = to.toVec2();
    // n points across the segment and t back from b towards a, so -tw reaches past b and +tw past
    // a. From (0, 0) to (10, 0) with radius 2, n is (0, 1), t is (-1, 0), and the corners run from
    // q6 at (-2, -2) to q1 at (12, 2).
    const kmVec2 n = normalize(perp(b - a));
    const kmVec2 t = perp(n);
    const kmVec2 nw = n * radius, tw = t * radius;
    const kmVec2 q0 = b - (nw + tw), q1 = b + (nw - tw), q2 = b - nw, q3 = b + nw;
    const kmVec2 q4 = a - nw, q5 = a + nw, q6 = a - (nw - tw), q7 = a + (nw + tw);
    // A bar of width 2r between the two centres, and a half disc at each end drawn by the program.
    append(q0, c, -(n + t));
    append(q1, c, n - t);
    append(q2, c, -n);

    append(q3, c, n);
    append(q1, c, n - t);
    append(q2, c, -n);

    append(q3, c, n);
    append(q4, c, -n);
    append(q2, c, -n);

    append(q3, c, n);
    append(q4, c, -n);
    append(q5, c, n);

    append(q6, c, t - n);
    append(q4, c, -n);
    append(q5, c, n);

    append(q6, c, t - n);
    append(q7, c, n + t);
    append(q5, c, n);
    m_bDirty = true;
}

void CCDrawNode::drawPolygon(const CCPoint* points, unsigned count, const ccColor4F& fillColor, float borderWidth,
                             const ccColor4F& borderColor) {
    if (!points || count < 3) return;
    const size_t n = count;
    // The fill takes 3 (n - 2) vertices and the edge band 6 n: 6 + 24 = 30 for 4 points.
    ensureCapacity(9 * count - 6);

    struct Extrude {
        kmVec2 offset, normal;
    };
    std::vector<Extrude> extrude(n);
    for (size_t i = 0; i < n; ++i) {
        const kmVec2 previous = points[(i + n - 1) % n].toVec2(), here = points[i].toVec2(),
                     next = points[(i + 1) % n].toVec2();
        const kmVec2 a = normalize(perp(here - previous)), b = normalize(perp(next - here));
        // Dividing the summed normals by 1 + a·b puts the moved corner at the same distance from
        // both edges. With normals (1, 0) and (0, 1) the offset is (1, 1), longer than either.
        const kmVec2 sum = a + b;
        // Where the outline turns straight back (the normals opposite) the corner has no direction to grow in.
        const float turn = dot(a, b) + 1;
        extrude[i] = {turn > 0 ? sum * (1 / turn) : kmVec2{}, b};
    }

    // The fill's alpha decides, not the border's: stored layouts rely on how this looks.
    const bool outline = fillColor.a > 0 && borderWidth > 0;
    const float inset = outline ? 0 : 0.5f;
    const ccColor4B fill = toColor4B(fillColor);
    const auto at = [&](size_t i, float scale) { return points[i].toVec2() - extrude[i].offset * scale; };
    // A fan from corner 0, which fits convex outlines.
    for (size_t i = 0; i + 2 < n; ++i) {
        append(at(0, inset), fill, {0, 0});
        append(at(i + 1, inset), fill, {0, 0});
        append(at(i + 2, inset), fill, {0, 0});
    }

    const float width = outline ? borderWidth : 0.5f;
    const ccColor4B edge = outline ? toColor4B(borderColor) : fill;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const kmVec2 normal = extrude[i].normal;
        // The band reaches width to both sides of the edge, so a border of 2 is 4 across.
        const kmVec2 inner0 = at(i, width), inner1 = at(j, width);
        const kmVec2 outer0 = at(i, -width), outer1 = at(j, -width);
        append(inner0, edge, -normal);
        append(inner1, edge, -normal);
        append(outer1, edge, normal);

        append(inner0, edge, -normal);
        append(outer0, edge, normal);
        append(outer1, edge, normal);
    }
    m_bDirty = true;
}

void CCDrawNode::drawRectangle(const CCRect& rect, const ccColor4F& fillColor, float borderWidth,
                               const ccColor4F& borderColor) {
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const CCPoint corners[4] = {CCPoint(x, y), CCPoint(x + w, y), CCPoint(x + w, y + h), CCPoint(x, y + h)};
    drawPolygon(corners, 4, fillColor, borderWidth, borderColor);
}

void CCDrawNode::clear() {
    // The capacity stays, so refilling the node need not allocate again.
    m_vertices.clear();
    m_bDirty = true;
}

void CCDrawNode::draw() {
    // Copied now because the matrix stack moves on before the command runs. The command reads this
    // member and m_vertices only then, through this, so the node must still be alive.
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_customCommand.setName("CCDrawNode-draw");
    m_customCommand.setGlobalOrder(0);
    m_customCommand.func = [this] { draw_custom(m_modelView); };
    myCCDirector::sharedDirector()->addCommand(&m_customCommand);
}

void CCDrawNode::draw_custom(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program) return;
    GLStateCache::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    program->use();
    program->setUniformsForBuiltins(modelView);
    render();
}

void CCDrawNode::render() {
    if (!m_uVbo) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    if (m_bDirty) {
        // The buffer holds the whole capacity; only the vertices in use are written.
        if (m_uBufferCapacity != m_uCapacity) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * sizeof(ccV2F_C4B_T2F)), nullptr,
                         GL_STREAM_DRAW);
            m_uBufferCapacity = m_uCapacity;
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(ccV2F_C4B_T2F)),
                        m_vertices.data());
        m_bDirty = false;
    }
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertices.size()));
    // While a buffer is bound, GL reads attribute pointers as offsets into it, and CCProgressTimer
    // passes plain memory addresses without unbinding first.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::addDraws(1);
}

}  // namespace quellix
