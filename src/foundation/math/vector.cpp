#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>

namespace quellix {
namespace {

constexpr float kSmallestDivisor = 0.001f;

}  // namespace

kmVec2 kmVec2Normalize(kmVec2 v) {
    if (std::isfinite(kmVec2LengthSq(v))) return kmVec2Normalize2(v) < kmEpsilon ? kmVec2{} : v;
    // Past float's range, or no finite number: as the vector in three dimensions.
    const kmVec3 unit = kmVec3Normalize({v.x, v.y, 0});
    return {unit.x, unit.y};
}

float kmVec2Normalize2(kmVec2& v) {
    const float length = kmVec2Length(v);
    if (length > 0) v = {v.x / length, v.y / length};
    return length;
}

float kmVec2DAngleBetween(kmVec2 a, kmVec2 b) {
    const float lengths = std::max(kmVec2Length(a) * kmVec2Length(b), kSmallestDivisor);
    return std::acos(std::clamp(kmVec2Dot(a, b) / lengths, -1.f, 1.f));
}

float kmVec2DAngleTo(kmVec2 a, kmVec2 b) {
    // The test is not the cross product and the turn is not quite 2 pi; scripts rely on both.
    const bool isReflex = a.x * b.x - a.y * b.y < 0;
    const float angle = kmVec2DAngleBetween(a, b);
    return isReflex ? 6.283184f - angle : angle;
}

kmVec2 kmVec2DivEx(kmVec2 a, kmVec2 b) {
    return {a.x / std::max(b.x, kSmallestDivisor), a.y / std::max(b.y, kSmallestDivisor)};
}

kmVec3 kmVec3Normalize(kmVec3 v) {
    const float square = kmVec3LengthSq(v);
    if (std::isfinite(square)) {
        const float length = std::sqrt(square);
        return length < kmEpsilon ? kmVec3{} : kmVec3{v.x / length, v.y / length, v.z / length};
    }
    // So long that its square passes float's range (a vector from a file may be): scaled by its largest part first.
    // One with a part that is no finite number has no direction.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return {};
    const float largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    const kmVec3 scaled{v.x / largest, v.y / largest, v.z / largest};
    const float length = kmVec3Length(scaled);  // from 1 to the root of 3
    return {scaled.x / length, scaled.y / length, scaled.z / length};
}

bool kmVec3AreEqual(kmVec3 a, kmVec3 b) {
    return std::abs(a.x - b.x) < kmEpsilon && std::abs(a.y - b.y) < kmEpsilon && std::abs(a.z - b.z) < kmEpsilon;
}

kmAABB& kmAABBMerge(kmAABB& box, const kmAABB& other) {
    box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
    box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
    return box;
}

}  // namespace quellix
