#include "foundation/math/quaternion.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/glm_bridge.h"

namespace quellix {
namespace {

kmQuaternion fromParts(kmVec3 vector, float w) { return {vector.x, vector.y, vector.z, w}; }

bool isFinite(kmQuaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float largestPart(kmQuaternion q) { return std::max({std::abs(q.x), std::abs(q.y), std::abs(q.z), std::abs(q.w)}); }

/// Each part divided by `largest`, so that none exceeds 1: the square of such a quaternion is a float.
kmQuaternion scaledDown(kmQuaternion q, float largest) {
    return {q.x / largest, q.y / largest, q.z / largest, q.w / largest};
}

kmVec3 halfTurnAxis(kmVec3 direction, kmVec3 preferred) {
    constexpr float kShortestAxisSq = 1.f / 64;
    if (kmVec3LengthSq(preferred) >= kShortestAxisSq) return preferred;
    const kmVec3 acrossX = kmVec3Cross({1, 0, 0}, direction);
    return kmVec3LengthSq(acrossX) >= kShortestAxisSq ? acrossX : kmVec3Cross({0, 1, 0}, direction);
}

}  // namespace

kmQuaternion kmQuaternionNormalize(kmQuaternion q) {
    const glm::quat unscaled = toGlm(q);
    if (std::isfinite(glm::dot(unscaled, unscaled))) return fromGlm(glm::normalize(unscaled));
    // So long that its square passes float's range (a rotation from a file may be): scaled by its largest part first.
    // One with a part that is no finite number is no rotation.
    if (!isFinite(q)) return {};
    return fromGlm(glm::normalize(toGlm(scaledDown(q, largestPart(q)))));
}

float kmQuaternionNormalizeFactor(kmQuaternion q) {
    const float square = kmQuaternionDot(q, q);
    if (std::isfinite(square) || !isFinite(q)) return 1 / std::sqrt(square);
    const float largest = largestPart(q);
    const kmQuaternion scaled = scaledDown(q, largest);
    return 1 / std::sqrt(kmQuaternionDot(scaled, scaled)) / largest;
}

kmQuaternion kmQuaternionNormalizeEx(kmQuaternion q) {
    const float square = kmQuaternionDot(q, q);
    if (std::isfinite(square) && square > 0) return q * (1 / std::sqrt(square));
    return kmQuaternionNormalize(q);
}

kmQuaternion kmQuaternionMultiply(kmQuaternion first, kmQuaternion second) {
    return fromGlm(toGlm(first) * toGlm(second));
}

kmQuaternion kmQuaternionInverse(kmQuaternion q) {
    return kmQuaternionDot(q, q) > 0 ? fromGlm(glm::inverse(toGlm(q))) : q;
}

kmQuaternion kmQuaternionLog(kmQuaternion q) {
    if (std::abs(q.w) < 1) {
        const float angle = std::acos(q.w), sine = std::sin(angle);
        if (std::abs(sine) >= 0.001f) return fromParts(q.vectorPart() * (angle / sine), 0);
    }
    return fromParts(q.vectorPart(), 0);
}

kmQuaternion kmQuaternionExp(kmQuaternion q) {
    const float angle = kmVec3Length(q.vectorPart());
    if (angle == 0) return {};
    return fromParts(q.vectorPart() * (std::sin(angle) / angle), std::cos(angle));
}

kmQuaternion kmQuaternionRotationAxis(kmVec3 axis, float radians) {
    return kmQuaternionNormalize(fromGlm(glm::angleAxis(radians, toGlm(kmVec3Normalize(axis)))));
}

kmQuaternion kmQuaternionRotationBetweenVec3(kmVec3 from, kmVec3 to, kmVec3 fallbackAxis) {
    const kmVec3 start = kmVec3Normalize(from), end = kmVec3Normalize(to);
    const float cosine = kmVec3Dot(start, end);
    if (cosine >= 1) return {};
    if (cosine < -0.999999f) return kmQuaternionRotationAxis(halfTurnAxis(start, fallbackAxis), 3.141592f);

    const float s = std::sqrt(2 * (1 + cosine));
    return kmQuaternionNormalize(fromParts(kmVec3Cross(start, end) * (1 / s), s / 2));
}

kmQuaternion kmQuaternionSlerp(kmQuaternion from, kmQuaternion to, float t) {
    return fromGlm(glm::slerp(toGlm(from), toGlm(to), t));
}

kmQuaternion kmQuaternionNlerp(kmQuaternion from, kmQuaternion to, float t) {
    const auto blend = [t](kmQuaternion a, kmQuaternion b) {
        if (kmQuaternionDot(a, b) < 0) b = b * -1;
        return a + kmQuaternionSub(b, a) * t;
    };
    const kmQuaternion blended = blend(from, to);
    // The result does not change when both are scaled alike, so two whose product or blend passes float's range are
    // taken scaled by the largest part of either: the sign of their product still chooses the shorter arc.
    if ((std::isfinite(kmQuaternionDot(from, to)) && isFinite(blended)) || !isFinite(from) || !isFinite(to)) {
        return kmQuaternionNormalize(blended);
    }
    const float largest = std::max(largestPart(from), largestPart(to));
    return kmQuaternionNormalize(blend(scaledDown(from, largest), scaledDown(to, largest)));
}

kmQuaternion kmQuaternionSquad(kmQuaternion from, kmQuaternion fromTangent, kmQuaternion toTangent, kmQuaternion to,
                               float t) {
    return kmQuaternionSlerp(kmQuaternionSlerp(from, to, t), kmQuaternionSlerp(fromTangent, toTangent, t),
                             2 * t * (1 - t));
}

}  // namespace quellix
