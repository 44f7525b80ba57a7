#pragma once

#include <glm/gtc/quaternion.hpp>

#include <bit>

#include "foundation/math/matrix.h"

// GLM is slow to compile, so only this folder's sources include it.

namespace quellix {

inline glm::vec3 toGlm(const kmVec3& v) { return {v.x, v.y, v.z}; }
inline glm::quat toGlm(const kmQuaternion& q) { return {q.w, q.x, q.y, q.z}; }
inline glm::mat4 toGlm(const kmMat4& matrix) { return std::bit_cast<glm::mat4>(matrix); }

inline kmQuaternion fromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline kmMat4 fromGlm(const glm::mat4& matrix) { return std::bit_cast<kmMat4>(matrix); }

}  // namespace quellix
