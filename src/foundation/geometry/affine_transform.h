#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"

namespace quellix {

/// Maps (x, y) to (a x + c y + tx, b x + d y + ty). By default the identity.
struct CCAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const CCAffineTransform&, const CCAffineTransform&) = default;
    constexpr kmVec2 apply(kmVec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

/// `first`, followed by `second`.
constexpr CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& first, const CCAffineTransform& second) {
    const kmVec2 offset = second.apply({first.tx, first.ty});
    return {.a = first.a * second.a + first.b * second.c,
            .b = first.a * second.b + first.b * second.d,
            .c = first.c * second.a + first.d * second.c,
            .d = first.c * second.b + first.d * second.d,
            .tx = offset.x,
            .ty = offset.y};
}

/// A move by (x, y), followed by `transform`.
constexpr CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& transform, float x, float y) {
    return CCAffineTransformConcat({.tx = x, .ty = y}, transform);
}

/// Not finite when the transform flattens the plane.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& transform);

inline CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& transform) {
    return CCPoint(transform.apply(point.toVec2()));
}

/// The bounding box of the transformed rectangle.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& transform);

constexpr kmMat4 CGAffineToGL(const CCAffineTransform& t) {
    return {{t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1}};
}

}  // namespace quellix
