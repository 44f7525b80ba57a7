/*
 * Inverts a planar transform in closed form and bounds a transformed rectangle by its corners.
 */
#include "foundation/geometry/affine_transform.h"

#include <algorithm>

namespace quellix {

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    // One over the determinant: a = 2, d = 4 and b = c = 0 give 0.125, so the inverse has a = 0.5
    // and d = 0.25.
    const float scale = 1 / (t.a * t.d - t.b * t.c);
    return {.a = scale * t.d,
            .b = -scale * t.b,
            .c = -scale * t.c,
            .d = scale * t.a,
            .tx = scale * (t.c * t.ty - t.d * t.tx),
            .ty = scale * (t.b * t.tx - t.a * t.ty)};
}

CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& transform) {
    const kmVec2 p = transform.apply({rect.getMinX(), rect.getMinY()}),
                 q = transform.apply({rect.getMaxX(), rect.getMinY()}),
                 r = transform.apply({rect.getMinX(), rect.getMaxY()}),
                 s = transform.apply({rect.getMaxX(), rect.getMaxY()});
    // Rotation or mirroring can make any corner the extreme one, so all four are compared.
    const auto [left, right] = std::minmax({p.x, q.x, r.x, s.x});
    const auto [bottom, top] = std::minmax({p.y, q.y, r.y, s.y});
    return {left, bottom, right - left, top - bottom};
}

}  // namespace quellix
