/*
 * Draws simple shapes at once rather than queueing them. Each call but ccDrawLineMV gathers its
 * points in the one list in PrimitiveState, and all end in the first draw overload, which sets
 * program, model-view and colour and hands GL the memory directly. Colour and point size persist
 * between calls in that same state, and the program is fetched at the first primitive that has
 * something to draw.
 */
#include "quellix/nodes/draw_primitives.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "foundation/object/ref.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"

namespace quellix {
namespace {

// A location left at -1 makes the glUniform calls do nothing, without a GL error.
struct PrimitiveState {
    ccColor4F color{1, 1, 1, 1};
    float pointSize = 1;
    Ref<CCGLProgram> program;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    bool initialised = false;
    std::vector<kmVec2> vertices;  // reused, so that a steady frame allocates nothing
};

PrimitiveState& state() {
    static PrimitiveState primitives;
    return primitives;
}

// The result of the first try is kept, even when there is no program: later primitives then draw
// nothing until ccDrawInit clears the flag.
bool lazyInit() {
    PrimitiveState& s = state();
    if (!s.initialised) {
        s.program = CCShaderCache::sharedShaderCache()->programForKey("ShaderPosition_uColor");
        s.colorLocation = s.program ? s.program->getUniformLocationForName("u_color") : -1;
        s.pointSizeLocation = s.program ? s.program->getUniformLocationForName("u_pointSize") : -1;
        s.initialised = true;
    }
    return s.program != nullptr;
}

/// The vertex list to fill, emptied.
std::vector<kmVec2>& vertices() {
    // The list is shared, so a reference from here holds its points only until the next call. A
    // curve's callback must not draw a primitive itself.
    std::vector<kmVec2>& list = state().vertices;
    list.clear();
    return list;
}

void draw(GLenum mode, const kmVec2* points, size_t count, const ccColor4F& color, const kmMat4& modelView) {
    if (count == 0 || !lazyInit()) return;
    const PrimitiveState& s = state();
    GLStateCache::enableVertexAttribs(1u << kVertexAttribPosition);
    s.program->use();
    s.program->setUniformsForBuiltins(modelView);
    glUniform4f(s.colorLocation, color.r, color.g, color.b, color.a);
    if (mode == GL_POINTS) glUniform1f(s.pointSizeLocation, s.pointSize);
    // With no buffer bound, the pointer below is a memory address and not an offset. GL reads the
    // points during glDrawArrays, so they need only live until it returns, as the local array of
    // ccDrawLineMV does.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    GLStateCache::addDraws(1);
}

void draw(GLenum mode, const std::vector<kmVec2>& points, const ccColor4F& color) {
    draw(mode, points.data(), points.size(), color, kmGLGetMatrix(KM_GL_MODELVIEW));
}

void drawPoints(GLenum mode, const CCPoint* points, unsigned count, const ccColor4F& color) {
    if (!points || count == 0) return;
    std::vector<kmVec2>& list = vertices();
    for (unsigned i = 0; i < count; ++i) list.push_back(points[i].toVec2());
    draw(mode, list, color);
}

/// The pieces of a parametric curve from t = 0 on in steps of 1 / segments, then its end.
template <class Curve>
void drawCurve(unsigned segments, const CCPoint& end, Curve at) {
    if (segments == 0) return;
    // Capped before the step is worked out, so the shorter list still spans the whole curve.
    segments = std::min(segments, kMostSegments);
    std::vector<kmVec2>& list = vertices();
    float t = 0;
    for (unsigned i = 0; i < segments; ++i) {
        list.push_back(at(t));
        t += 1.0f / static_cast<float>(segments);
    }
    // Adding up 1 / segments in floats drifts, so the end is given and not computed. 4 segments
    // give t = 0, 0.25, 0.5, 0.75 and then the end: 5 vertices.
    list.push_back(end.toVec2());
    draw(GL_LINE_STRIP, list, state().color);
}

}  // namespace

// Colour and point size survive; only the program and its locations are fetched again.
void ccDrawInit() { state().initialised = false; }

void ccDrawPoint(const CCPoint& point) { drawPoints(GL_POINTS, &point, 1, state().color); }

void ccDrawPoints(const CCPoint* points, unsigned count) { drawPoints(GL_POINTS, points, count, state().color); }

void ccDrawLine(const CCPoint& origin, const CCPoint& destination) {
    const CCPoint line[2] = {origin, destination};
    drawPoints(GL_LINES, line, 2, state().color);
}

void ccDrawLineMV(const CCPoint& origin, const CCPoint& destination, const kmMat4& modelView) {
    const kmVec2 line[2] = {origin.toVec2(), destination.toVec2()};
    draw(GL_LINES, line, 2, state().color, modelView);
}

void ccDrawRect(const CCPoint& origin, const CCPoint& destination) {
    ccDrawLine(CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y));
    ccDrawLine(CCPoint(destination.x, origin.y), CCPoint(destination.x, destination.y));
    ccDrawLine(CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y));
    ccDrawLine(CCPoint(origin.x, destination.y), CCPoint(origin.x, origin.y));
}

void ccDrawPoly(const CCPoint* points, unsigned count, bool closed) {
    drawPoints(closed ? GL_LINE_LOOP : GL_LINE_STRIP, points, count, state().color);
}

// The fan matches the outline when the polygon is convex. The colour set by ccDrawColor4F plays no
// part.
void ccDrawSolidPoly(const CCPoint* points, unsigned count, const ccColor4F& color) {
    drawPoints(GL_TRIANGLE_FAN, points, count, color);
}

void ccDrawSolidRect(const CCPoint& origin, const CCPoint& destination, const ccColor4F& color) {
    const CCPoint corners[4] = {CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y),
                                CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y)};
    ccDrawSolidPoly(corners, 4, color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned segments, bool spoke, float scaleX,
                  float scaleY) {
    if (segments == 0) return;
    segments = std::min(segments, kMostSegments);
    std::vector<kmVec2>& list = vertices();
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segments);
    // One vertex more than segments, so that the last repeats the first and closes the strip: 4
    // segments give 5 vertices a quarter turn apart. The spoke then starts from that closing
    // vertex.
    for (unsigned i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i) + angle;
        // Scaling comes after the angle, so angle moves the starting vertex and does not turn the
        // ellipse.
        list.push_back({center.x + std::cos(a) * radius * scaleX, center.y + std::sin(a) * radius * scaleY});
    }
    if (spoke) list.push_back(center.toVec2());
    draw(GL_LINE_STRIP, list, state().color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned segments, bool spoke) {
    ccDrawCircle(center, radius, angle, segments, spoke, 1, 1);
}

void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination, unsigned segments) {
    drawCurve(segments, destination, [&](float t) {
        const float u = 1 - t;
        return origin.toVec2() * (u * u) + control.toVec2() * (2 * u * t) + destination.toVec2() * (t * t);
    });
}

void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned segments) {
    drawCurve(segments, destination, [&](float t) {
        const float u = 1 - t;
        return origin.toVec2() * (u * u * u) + control1.toVec2() * (3 * u * u * t) +
               control2.toVec2() * (3 * u * t * t) + destination.toVec2() * (t * t * t);
    });
}

CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                           float t) {
    const float t2 = t * t, t3 = t2 * t;
    // Hermite weights for the two points and their tangents. At t = 0 only h00 is not 0, at t = 1
    // only h01, so neighbouring pieces meet at the points; at t = 0.5 the four are 0.5, 0.125, 0.5
    // and -0.125.
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    const CCPoint m1 = (p2 - p0).mult(tension), m2 = (p3 - p1).mult(tension);
    return p1.mult(h00) + m1.mult(h10) + p2.mult(h01) + m2.mult(h11);
}

void ccDrawCardinalSpline(const CCPoint* points, unsigned count, float tension, unsigned segments) {
    if (!points || count == 0 || segments == 0) return;
    segments = std::min(segments, kMostSegments);
    std::vector<kmVec2>& list = vertices();
    // Indices past either end repeat the end point, so the first piece has a neighbour too: -1
    // gives point 0.
    const auto at = [&](int index) { return points[std::clamp(index, 0, static_cast<int>(count) - 1)]; };
    const float step = 1.0f / static_cast<float>(count);
    for (unsigned i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        int p;
        float lt;
        // dt / step would come to count here, one past the last index.
        if (dt == 1) {
            p = static_cast<int>(count) - 1;
            lt = 1;
        } else {
            // p is the piece and lt the place within it: with 4 points and 8 segments, i = 3 gives
            // dt = 0.375, p = 1 and lt = 0.5.
            p = static_cast<int>(dt / step);
            lt = (dt - static_cast<float>(p) * step) / step;
        }
        list.push_back(ccCardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension, lt).toVec2());
    }
    draw(GL_LINE_STRIP, list, state().color);
}

void ccDrawCatmullRom(const CCPoint* points, unsigned count, unsigned segments) {
    ccDrawCardinalSpline(points, count, 0.5f, segments);
}

void ccDrawColor4F(float r, float g, float b, float a) { state().color = {r, g, b, a}; }

void ccDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    state().color = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

// The factor is read now, so a later change of scale needs a new call.
void ccPointSize(float size) { state().pointSize = size * myCCDirector::sharedContentScaleFactor(); }

}  // namespace quellix
