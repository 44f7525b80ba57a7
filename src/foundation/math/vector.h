#pragma once

#include <cmath>
#include <numbers>

namespace quellix {

constexpr float kmPI = std::numbers::pi_v<float>;
/// A vector shorter than this has no direction.
constexpr float kmEpsilon = 0.0001f;

constexpr float kmDegreesToRadians(float degrees) { return degrees * (kmPI / 180); }
constexpr float kmRadiansToDegrees(float radians) { return radians * (180 / kmPI); }

struct kmVec2 {
    float x = 0, y = 0;

    friend bool operator==(const kmVec2&, const kmVec2&) = default;
    friend constexpr kmVec2 operator+(kmVec2 a, kmVec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr kmVec2 operator-(kmVec2 a, kmVec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr kmVec2 operator*(kmVec2 a, kmVec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr kmVec2 operator*(kmVec2 v, float factor) { return {v.x * factor, v.y * factor}; }
    constexpr kmVec2 operator-() const { return {-x, -y}; }
    constexpr kmVec2& operator+=(kmVec2 v) { return *this = *this + v; }
    constexpr kmVec2& operator-=(kmVec2 v) { return *this = *this - v; }
    constexpr kmVec2& operator*=(float factor) { return *this = *this * factor; }
};

struct kmVec3 {
    float x = 0, y = 0, z = 0;

    friend bool operator==(const kmVec3&, const kmVec3&) = default;
    friend constexpr kmVec3 operator+(kmVec3 a, kmVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr kmVec3 operator-(kmVec3 a, kmVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr kmVec3 operator*(kmVec3 a, kmVec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr kmVec3 operator*(kmVec3 v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
    constexpr kmVec3 operator-() const { return {-x, -y, -z}; }
    constexpr kmVec3& operator+=(kmVec3 v) { return *this = *this + v; }
    constexpr kmVec3& operator-=(kmVec3 v) { return *this = *this - v; }
    constexpr kmVec3& operator*=(float factor) { return *this = *this * factor; }
};

struct kmVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

constexpr float kmVec2Dot(kmVec2 a, kmVec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float kmVec2LengthSq(kmVec2 v) { return kmVec2Dot(v, v); }
inline float kmVec2Length(kmVec2 v) { return std::sqrt(kmVec2LengthSq(v)); }
constexpr float kmVec2DiatanceSq(kmVec2 a, kmVec2 b) { return kmVec2LengthSq(a - b); }
inline float kmVec2Diatance(kmVec2 a, kmVec2 b) { return kmVec2Length(a - b); }
constexpr kmVec2 kmVec2MidPoint(kmVec2 a, kmVec2 b) { return (a + b) * 0.5f; }
/// The zero vector for one shorter than kmEpsilon, or with a part that is no finite number; one so long that its
/// square passes float's range keeps its direction.
kmVec2 kmVec2Normalize(kmVec2 v);
/// Normalises in place unless the length is 0, and returns the former length.
float kmVec2Normalize2(kmVec2& v);
/// In radians, 0 to pi.
float kmVec2DAngleBetween(kmVec2 a, kmVec2 b);
/// In radians, 0 to 2 pi.
float kmVec2DAngleTo(kmVec2 a, kmVec2 b);

// The operators under the names that the scripts call.
inline kmVec2 kmVec2NormalizeEx(kmVec2 v) { return kmVec2Normalize(v); }
constexpr kmVec2 kmVec2AddEx(kmVec2 a, kmVec2 b) { return a + b; }
constexpr kmVec2 kmVec2SubtractEx(kmVec2 a, kmVec2 b) { return a - b; }
constexpr kmVec2 kmVec2MultEx(kmVec2 a, kmVec2 b) { return a * b; }
constexpr kmVec2 kmVec2ScaleEx(kmVec2 v, float factor) { return v * factor; }
/// Every divisor below 0.001, a negative one too, counts as 0.001.
kmVec2 kmVec2DivEx(kmVec2 a, kmVec2 b);

constexpr float kmVec3Dot(kmVec3 a, kmVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr kmVec3 kmVec3Cross(kmVec3 a, kmVec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float kmVec3LengthSq(kmVec3 v) { return kmVec3Dot(v, v); }
inline float kmVec3Length(kmVec3 v) { return std::sqrt(kmVec3LengthSq(v)); }
/// The zero vector for one shorter than kmEpsilon, or with a part that is no finite number; one so long that its
/// square passes float's range keeps its direction.
kmVec3 kmVec3Normalize(kmVec3 v);
/// Whether each component differs by less than kmEpsilon.
bool kmVec3AreEqual(kmVec3 a, kmVec3 b);

/// An axis-aligned box.
struct kmAABB {
    kmVec3 min, max;
};

inline kmAABB& kmAABBZero(kmAABB& box) { return box = {}; }
/// Grows `box` to enclose `other`.
kmAABB& kmAABBMerge(kmAABB& box, const kmAABB& other);

}  // namespace quellix
