/*
 * Rectangles are tested and combined through their minimum and maximum corners, and results go
 * back through setRect, which turns a negative extent into 0.
 */
#include "foundation/geometry/geometry.h"

#include <algorithm>

namespace quellix {

CCPoint CCPoint::div(float divisor) const {
    if (std::abs(divisor) < kTolerance) divisor = kTolerance;
    return {x / divisor, y / divisor};
}

bool CCRect::containsPoint(const CCPoint& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
}

CCRect CCRect::getIntersectsRect(const CCRect& r) const {
    const float x = std::max(getMinX(), r.getMinX()), y = std::max(getMinY(), r.getMinY());
    // Where the two lie apart on an axis, the extent ends as 0: x ranges 0 to 2 and 5 to 6 give x
    // = 5 and a width of 2 - 5 = -3, stored as 0.
    return {x, y, std::min(getMaxX(), r.getMaxX()) - x, std::min(getMaxY(), r.getMaxY()) - y};
}

void CCRect::merge(const CCRect& r) {
    // A rectangle of size 0 still counts with its corner, so merging into a default one takes in
    // (0, 0).
    const float x = std::min(getMinX(), r.getMinX()), y = std::min(getMinY(), r.getMinY());
    setRect(x, y, std::max(getMaxX(), r.getMaxX()) - x, std::max(getMaxY(), r.getMaxY()) - y);
}

}  // namespace quellix
