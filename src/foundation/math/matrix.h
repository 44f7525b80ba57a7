#pragma once

#include <optional>

#include "foundation/math/quaternion.h"

namespace quellix {

/// Four floats that are multiplied and added lane by lane, with the single-precision products and sums of the scalar
/// code: a matrix's column, of which each vertex needs a multiple. GCC and Clang both know the type.
using FloatLanes = float __attribute__((vector_size(16)));

/// Sixteen floats in column order, as GL takes them: 12 to 14 hold the translation. By default the identity.
struct kmMat4 {
    float mat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    friend bool operator==(const kmMat4&, const kmMat4&) = default;
};

/// The transform `second`, followed by `first`.
kmMat4 operator*(const kmMat4& first, const kmMat4& second);
/// Null for a matrix that has none.
std::optional<kmMat4> kmMat4Inverse(const kmMat4& matrix);

kmMat4 kmMat4Translation(kmVec3 offset);
kmMat4 kmMat4Scaling(kmVec3 scale);
/// Rotates, then scales along the fixed axes, then translates.
kmMat4 kmMat4MakeMat4(kmQuaternion rotation, kmVec3 position, kmVec3 scale);
kmMat4 kmMat4LookAt(kmVec3 eye, kmVec3 center, kmVec3 up);
kmMat4 kmMat4OrthographicProjection(float left, float right, float bottom, float top, float zNear, float zFar);
kmMat4 kmMat4PerspectiveProjection(float fovYDegrees, float aspect, float zNear, float zFar);

/// A direction: the translation is left out.
constexpr kmVec3 kmVec3TransformNormal(kmVec3 v, const kmMat4& matrix) {
    const float* m = matrix.mat;
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

/// A point, without the division by w.
constexpr kmVec3 kmVec3Transform(kmVec3 v, const kmMat4& matrix) {
    return kmVec3TransformNormal(v, matrix) + kmVec3{matrix.mat[12], matrix.mat[13], matrix.mat[14]};
}

/// A point, divided by w.
kmVec3 kmVec3TransformCoord(kmVec3 v, const kmMat4& matrix);
kmVec4 kmVec4Transform(kmVec4 v, const kmMat4& matrix);

}  // namespace quellix
