#pragma once

#include <cmath>

#include "foundation/math/vector.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"

// These are counted objects so that scripts can hold them, and each construction takes an object id.
// Code that runs for every vertex or particle uses the plain kmVec2 instead.

namespace quellix {

class CCPoint : public CCObject {
    QX_POOLED(CCPoint, 64)
public:
    static constexpr float kTolerance = 1e-6f;

    CCPoint() = default;
    CCPoint(float x, float y) : x(x), y(y) {}
    explicit CCPoint(kmVec2 v) : x(v.x), y(v.y) {}
    CCObject* copyWithZone(CCZone*) override { return new CCPoint(*this); }

    void setPoint(float newX, float newY) {
        x = newX;
        y = newY;
    }
    kmVec2 toVec2() const { return {x, y}; }

    CCPoint operator+(const CCPoint& p) const { return {x + p.x, y + p.y}; }
    CCPoint operator-(const CCPoint& p) const { return {x - p.x, y - p.y}; }
    CCPoint operator*(const CCPoint& p) const { return {x * p.x, y * p.y}; }
    CCPoint operator/(const CCPoint& p) const { return {x / p.x, y / p.y}; }
    CCPoint add(const CCPoint& p) const { return *this + p; }
    CCPoint sub(const CCPoint& p) const { return *this - p; }
    CCPoint mult(float factor) const { return {x * factor, y * factor}; }
    /// A divisor nearer to 0 than kTolerance counts as kTolerance, so (4, 6).div(-2) is (-2, -3).
    CCPoint div(float divisor) const;

    bool equals(const CCPoint& p, float tolerance = kTolerance) const {
        return std::abs(x - p.x) < tolerance && std::abs(y - p.y) < tolerance;
    }
    static bool CCPointEqualToPoint(const CCPoint& a, const CCPoint& b) { return a.equals(b); }

    float x = 0;
    float y = 0;
};

class CCSize : public CCObject {
    QX_POOLED(CCSize, 64)
public:
    CCSize() = default;
    CCSize(float width, float height) : width(width), height(height) {}
    CCObject* copyWithZone(CCZone*) override { return new CCSize(*this); }

    void setSize(float newWidth, float newHeight) {
        width = newWidth;
        height = newHeight;
    }

    /// Exact, unlike that of points.
    bool equals(const CCSize& s) const { return width == s.width && height == s.height; }
    static bool CCSizeEqualToSize(const CCSize& a, const CCSize& b) { return a.equals(b); }

    float width = 0;
    float height = 0;
};

/// A rectangle, given by its lowest corner. Its edges belong to it, and a negative size is stored as 0.
class CCRect : public CCObject {
    QX_POOLED(CCRect, 64)
public:
    CCRect() = default;
    CCRect(float x, float y, float width, float height) { setRect(x, y, width, height); }
    CCRect(const CCPoint& origin, const CCSize& size) : CCRect(origin.x, origin.y, size.width, size.height) {}
    CCRect(const CCRect& other) : CCRect(other.origin, other.size) {}
    CCRect& operator=(const CCRect& other) {
        setRect(other.origin.x, other.origin.y, other.size.width, other.size.height);
        return *this;
    }
    CCObject* copyWithZone(CCZone*) override { return new CCRect(*this); }

    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width > 0 ? width : 0, height > 0 ? height : 0);
    }

    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMidX() const { return static_cast<float>(origin.x + size.width * 0.5); }
    float getMidY() const { return static_cast<float>(origin.y + size.height * 0.5); }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const CCRect& r) const { return origin.equals(r.origin) && size.equals(r.size); }
    bool containsPoint(const CCPoint& p) const;
    bool intersectsRect(const CCRect& r) const;
    CCRect getIntersectsRect(const CCRect& r) const;
    /// Grows to the bounding box of both.
    void merge(const CCRect& r);

    static bool CCRectEqualToRect(const CCRect& a, const CCRect& b) { return a.equals(b); }
    static bool CCRectContainsPoint(const CCRect& r, const CCPoint& p) { return r.containsPoint(p); }
    static bool CCRectIntersectsRect(const CCRect& a, const CCRect& b) { return a.intersectsRect(b); }

    CCPoint origin;
    CCSize size;
};

inline const CCPoint CCPointZero;
inline const CCSize CCSizeZero;
inline const CCRect CCRectZero;

// The constructors under the names that the scripts call.
inline CCPoint ccp(float x, float y) { return {x, y}; }
inline CCPoint CCPointMake(float x, float y) { return {x, y}; }
inline CCSize CCSizeMake(float width, float height) { return {width, height}; }
inline CCRect CCRectMake(float x, float y, float width, float height) { return {x, y, width, height}; }

}  // namespace quellix
