/*
 * Builds, inverts and applies 4x4 transforms by converting to GLM types, calculating there and
 * converting back. The functions share no state.
 */
#include "foundation/math/matrix.h"

#include <glm/gtc/matrix_transform.hpp>

#include "foundation/math/glm_bridge.h"

namespace quellix {

kmMat4 operator*(const kmMat4& first, const kmMat4& second) { return fromGlm(toGlm(first) * toGlm(second)); }

std::optional<kmMat4> kmMat4Inverse(const kmMat4& matrix) {
    // Only a determinant of exactly zero counts as singular; a tiny one still yields an inverse,
    // with large entries.
    if (glm::determinant(toGlm(matrix)) == 0) return std::nullopt;
    return fromGlm(glm::inverse(toGlm(matrix)));
}

kmMat4 kmMat4Translation(kmVec3 offset) { return fromGlm(glm::translate(glm::mat4(1), toGlm(offset))); }

kmMat4 kmMat4Scaling(kmVec3 scale) { return fromGlm(glm::scale(glm::mat4(1), toGlm(scale))); }

kmMat4 kmMat4MakeMat4(kmQuaternion rotation, kmVec3 position, kmVec3 scale) {
    glm::mat4 matrix = glm::mat4_cast(toGlm(rotation));
    // Scales the rows of the rotation, not its columns. After a quarter turn about z, a scale of
    // (2, 1, 1) stretches the turned y axis to (-2, 0, 0) and leaves the turned x axis at (0, 1,
    // 0).
    for (int axis = 0; axis < 3; ++axis) matrix[axis] *= glm::vec4(toGlm(scale), 0);
    matrix[3] = glm::vec4(toGlm(position), 1);
    return fromGlm(matrix);
}

kmMat4 kmMat4LookAt(kmVec3 eye, kmVec3 center, kmVec3 up) {
    // Built from our own normalisation, which stays finite when the eye is on or very near the centre.
    const kmVec3 forward = kmVec3Normalize(center - eye);
    const kmVec3 side = kmVec3Normalize(kmVec3Cross(forward, up));
    const glm::mat3 axes(toGlm(side), toGlm(kmVec3Cross(side, forward)), toGlm(-forward));
    // The transpose turns world axes into camera axes, and the move by -eye is applied before it.
    return fromGlm(glm::translate(glm::mat4(glm::transpose(axes)), toGlm(-eye)));
}

kmMat4 kmMat4OrthographicProjection(float left, float right, float bottom, float top, float zNear, float zFar) {
    return fromGlm(glm::ortho(left, right, bottom, top, zNear, zFar));
}

kmMat4 kmMat4PerspectiveProjection(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Half the angle gives half the height: 90 degrees with zNear 1 makes top 1.
    const float top = zNear * std::tan(kmDegreesToRadians(fovYDegrees) / 2);
    return fromGlm(glm::frustum(-top * aspect, top * aspect, -top, top, zNear, zFar));
}

kmVec3 kmVec3TransformCoord(kmVec3 v, const kmMat4& matrix) {
    const auto [x, y, z, w] = kmVec4Transform({v.x, v.y, v.z, 1}, matrix);
    return {x / w, y / w, z / w};
}

kmVec4 kmVec4Transform(kmVec4 v, const kmMat4& matrix) {
    const glm::vec4 result = toGlm(matrix) * glm::vec4(v.x, v.y, v.z, v.w);
    return {result.x, result.y, result.z, result.w};
}

}  // namespace quellix
