/*
 * Keeps key frames sorted by time and works out the value at a given moment. The first reading
 * runs RebuildInnerData, which numbers the keys in time order and, for a spline track, feeds them
 * to the curve in that same order. GetValue then finds the two keys around the time and blends
 * them, on the curve or in a straight line. The key's number is what links the map to the curve,
 * so the two must stay in step.
 */
#include "quellix/sprites/keyframe/key_frame_getter.h"

#include <cmath>

#include "foundation/log/log.h"

namespace quellix {
namespace {

/// Keys closer than this are one instant: between them the earlier one holds.
constexpr double kSmallestGap = 0.001;

}  // namespace

void KeyFrameAnimValGetter::AddKeyFrame(const AnimValue& key) {
    if (!std::isfinite(key.time)) {
        CCLog(kLogWarning, "key frames: a key at a time of %g is refused; the track keeps the others", key.time);
        return;
    }
    m_keys.emplace(key.time, key);
}

// Works once: the flag is cleared here and not set again, so a key added after the first reading
// gets no number and no point on the curve. With no keys, both end times stay 0.
void KeyFrameAnimValGetter::RebuildInnerData() {
    if (!m_needsRebuild) return;
    m_needsRebuild = false;
    if (!m_keys.empty()) {
        m_firstTime = m_keys.begin()->first;
        m_lastTime = m_keys.rbegin()->first;
    }
    uint32_t index = 0;
    for (auto& [time, key] : m_keys) {
        key.keyIndex = index++;
        key.time = time;
    }
    if (!m_spline) return;
    if (m_type == ADT_QUATERNION) {
        if (!m_rotations) m_rotations = std::make_unique<myCCRotationalSpline>();
        m_rotations->clear();
        // Tangents depend on neighbouring points, so they are worked out once after the last point
        // rather than at each addition.
        m_rotations->setAutoCalculate(false);
        for (const auto& [time, key] : m_keys) {
            kmQuaternion rotation;
            rotation.x = static_cast<float>(key.values[0]);
            rotation.y = static_cast<float>(key.values[1]);
            rotation.z = static_cast<float>(key.values[2]);
            rotation.w = static_cast<float>(key.values[3]);
            m_rotations->addPoint(rotation);
        }
        m_rotations->recalcTangents();
        return;
    }
    if (!m_points) m_points = std::make_unique<myCCSimpleSpline>();
    m_points->Clear();
    m_points->SetAutoCalculate(false);
    for (const auto& [time, key] : m_keys) {
        m_points->AddPoint(
            {static_cast<float>(key.values[0]), static_cast<float>(key.values[1]), static_cast<float>(key.values[2])});
    }
    m_points->RecalcTangents();
}

double KeyFrameAnimValGetter::GetPeriod() {
    RebuildInnerData();
    return m_lastTime;
}

double KeyFrameAnimValGetter::GetMinFrameTime() {
    RebuildInnerData();
    return m_firstTime;
}

double KeyFrameAnimValGetter::GetMaxFrameTime() {
    RebuildInnerData();
    return m_lastTime;
}

AnimValue KeyFrameAnimValGetter::GetValue(double time) {
    RebuildInnerData();
    if (m_keys.empty()) return {};
    // Finds the first key at or after the time, so the key before it is strictly earlier and the
    // gap is above zero. At exactly a time shared by several keys the first of them counts; just
    // after it, the last one does.
    const auto next = m_keys.lower_bound(time);
    // Times outside the track hold the nearest end key.
    if (next == m_keys.end()) return m_keys.rbegin()->second;
    if (next == m_keys.begin()) return next->second;
    const AnimValue& from = std::prev(next)->second;
    const AnimValue& to = next->second;
    const double gap = to.time - from.time;
    // Keys at 1 and 3 read at 1.5 give a gap of 2 and s = 0.25. On a key's own time s is 1, which
    // yields that key.
    const double s = gap > kSmallestGap ? (time - from.time) / gap : 0;
    return m_spline ? splineValue(from, to, s) : LinearInterpolate(from, to, s);
}

AnimValue KeyFrameAnimValGetter::splineValue(const AnimValue& from, const AnimValue& to, double s) {
    AnimValue value;
    if (m_type == ADT_QUATERNION) {
        // A key follows `from`, so its index is never the last point's and the segment exists.
        const kmQuaternion q = m_rotations->interpolate(from.keyIndex, static_cast<float>(s), false);
        value.values[0] = q.x;
        value.values[1] = q.y;
        value.values[2] = q.z;
        value.values[3] = q.w;
        return value;
    }
    const kmVec3 point = m_points->Interpolate(from.keyIndex, static_cast<float>(s));
    value.values[0] = point.x;
    value.values[1] = point.y;
    value.values[2] = point.z;
    // Only the first three components lie on the curve.
    if (m_type == ADT_VECTOR4 || m_type == ADT_COLOUR) value.values[3] = (1 - s) * from.values[3] + s * to.values[3];
    return value;
}

AnimValue KeyFrameAnimValGetter::LinearInterpolate(const AnimValue& from, const AnimValue& to, double s) const {
    AnimValue value;
    if (m_type == ADT_QUATERNION) {
        kmQuaternion a, b;
        a.x = static_cast<float>(from.values[0]), a.y = static_cast<float>(from.values[1]);
        a.z = static_cast<float>(from.values[2]), a.w = static_cast<float>(from.values[3]);
        b.x = static_cast<float>(to.values[0]), b.y = static_cast<float>(to.values[1]);
        b.z = static_cast<float>(to.values[2]), b.w = static_cast<float>(to.values[3]);
        // Rotations are blended as whole quaternions, because mixing the components alone would
        // not keep unit length.
        const kmQuaternion q = kmQuaternionNlerp(a, b, static_cast<float>(s));
        value.values[0] = q.x;
        value.values[1] = q.y;
        value.values[2] = q.z;
        value.values[3] = q.w;
        return value;
    }
    const int components = GetAnimValueOperNum(m_type);
    for (int i = 0; i < components; ++i) value.values[i] = (1 - s) * from.values[i] + s * to.values[i];
    return value;
}

}  // namespace quellix
