#pragma once

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"

// Points, lines, outlines and filled polygons drawn at once, in one colour, under the current projection and
// model-view: beneath everything the renderer draws later in the frame. Each counts one draw call. A primitive
// given no points or no segments draws nothing, and one given more than `kMostSegments` draws that many. GL thread
// only.

namespace quellix {

/// The most segments a circle or curve is drawn with: a script's count past it would make a vertex of each.
constexpr unsigned kMostSegments = 1u << 16;

/// Fetches the program and its uniforms again at the next primitive, after the programs were rebuilt.
void ccDrawInit();

void ccDrawPoint(const CCPoint& point);
void ccDrawPoints(const CCPoint* points, unsigned count);
void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
/// A line moved by this model-view rather than the current one, for use inside render commands.
void ccDrawLineMV(const CCPoint& origin, const CCPoint& destination, const kmMat4& modelView);
/// The outline of the axis-aligned rectangle with these opposite corners.
void ccDrawRect(const CCPoint& origin, const CCPoint& destination);
void ccDrawPoly(const CCPoint* points, unsigned count, bool closed);
/// Filled as a fan from the first point, in the given colour.
void ccDrawSolidPoly(const CCPoint* points, unsigned count, const ccColor4F& color);
void ccDrawSolidRect(const CCPoint& origin, const CCPoint& destination, const ccColor4F& color);
/// An ellipse of `segments` lines from `angle` (radians) on, with a last line to the centre when `spoke` is set.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned segments, bool spoke, float scaleX,
                  float scaleY);
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned segments, bool spoke);
void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination, unsigned segments);
void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned segments);
/// A curve through the points: cubic Hermite pieces whose tangent at a point is tension × (next − previous).
void ccDrawCardinalSpline(const CCPoint* points, unsigned count, float tension, unsigned segments);
/// The cardinal spline of tension 0.5.
void ccDrawCatmullRom(const CCPoint* points, unsigned count, unsigned segments);

/// The colour of every primitive but the solid ones; (1, 1, 1, 1) at start.
void ccDrawColor4F(float r, float g, float b, float a);
/// Each component / 255.
void ccDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
/// In points: stored times the content scale factor, as points are drawn in pixels.
void ccPointSize(float size);

/// The point of the cardinal spline between `p1` (t = 0) and `p2` (t = 1), with `p0` before and `p3` after.
CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                           float t);

}  // namespace quellix
