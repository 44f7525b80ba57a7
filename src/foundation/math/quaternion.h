#pragma once

#include "foundation/math/vector.h"

namespace quellix {

/// A rotation; by default none.
struct kmQuaternion {
    float x = 0, y = 0, z = 0, w = 1;

    friend bool operator==(const kmQuaternion&, const kmQuaternion&) = default;
    friend constexpr kmQuaternion operator+(kmQuaternion a, kmQuaternion b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr kmQuaternion operator*(kmQuaternion q, float f) { return {q.x * f, q.y * f, q.z * f, q.w * f}; }
    constexpr kmVec3 vectorPart() const { return {x, y, z}; }
};

inline bool kmQuaternionEqual(kmQuaternion a, kmQuaternion b) { return a == b; }
constexpr float kmQuaternionDot(kmQuaternion a, kmQuaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
constexpr kmQuaternion kmQuaternionSub(kmQuaternion a, kmQuaternion b) { return a + b * -1; }
/// 1 over the length, also of a quaternion so long that its square passes float's range.
float kmQuaternionNormalizeFactor(kmQuaternion q);
/// The identity for a quaternion of length 0, or with a part that is no finite number; one so long that its square
/// passes float's range keeps its direction.
kmQuaternion kmQuaternionNormalize(kmQuaternion q);
/// The rotation `second`, followed by `first`.
kmQuaternion kmQuaternionMultiply(kmQuaternion first, kmQuaternion second);
/// All zero for a quaternion of length 0.
kmQuaternion kmQuaternionInverse(kmQuaternion q);
kmQuaternion kmQuaternionLog(kmQuaternion q);
/// Of the vector part alone.
kmQuaternion kmQuaternionExp(kmQuaternion q);

/// The axis need not have length 1.
kmQuaternion kmQuaternionRotationAxis(kmVec3 axis, float radians);
/// The shortest rotation from one direction to another. Opposite ones turn about `fallbackAxis`, when it has a length.
kmQuaternion kmQuaternionRotationBetweenVec3(kmVec3 from, kmVec3 to, kmVec3 fallbackAxis = {});

/// `v` rotated by the unit quaternion.
constexpr kmVec3 kmQuaternionMultiplyVec3(kmQuaternion q, kmVec3 v) {
    const kmVec3 uv = kmVec3Cross(q.vectorPart(), v);
    return v + uv * (2 * q.w) + kmVec3Cross(q.vectorPart(), uv) * 2;
}

/// Both take the shorter arc.
kmQuaternion kmQuaternionSlerp(kmQuaternion from, kmQuaternion to, float t);
kmQuaternion kmQuaternionNlerp(kmQuaternion from, kmQuaternion to, float t);
kmQuaternion kmQuaternionSquad(kmQuaternion from, kmQuaternion fromTangent, kmQuaternion toTangent, kmQuaternion to,
                               float t);

// The operators under the names that the scripts call.
constexpr kmQuaternion kmQuaternionScaleEx(kmQuaternion q, float factor) { return q * factor; }
constexpr kmQuaternion kmQuaternionAddEx(kmQuaternion a, kmQuaternion b) { return a + b; }
constexpr kmQuaternion kmQuaternionSubEx(kmQuaternion a, kmQuaternion b) { return kmQuaternionSub(a, b); }
/// As kmQuaternionNormalize, and by the same factor as before wherever the square is a float and not 0.
kmQuaternion kmQuaternionNormalizeEx(kmQuaternion q);

}  // namespace quellix
