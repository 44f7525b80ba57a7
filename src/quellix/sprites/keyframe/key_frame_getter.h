#pragma once

#include <map>
#include <memory>

#include "foundation/math/rotational_spline.h"
#include "foundation/math/simple_spline.h"
#include "quellix/sprites/keyframe/animation_interfaces.h"

namespace quellix {

/// A track of key frames, interpolated linearly or along a spline. Key indices and spline tangents are worked out
/// once, at the first reading; keys are added right after construction.
class KeyFrameAnimValGetter : public IAnimValGetter {
public:
    KeyFrameAnimValGetter(AnimDataType type, bool loop, bool spline) : m_type(type), m_loop(loop), m_spline(spline) {}

    /// Several keys may share a time; a later one sorts after the earlier. A key whose time is infinite or NaN is
    /// left out, with a warning: it has no place among the others, and the track's period would have no end.
    void AddKeyFrame(const AnimValue& key);

    AnimValue GetValue(double time) override;
    /// The time of the last key.
    double GetPeriod() override;
    bool IsLoop() override { return m_loop; }
    void Free() override { delete this; }
    double GetMinFrameTime();
    double GetMaxFrameTime();

private:
    void RebuildInnerData();
    AnimValue splineValue(const AnimValue& from, const AnimValue& to, double s);
    AnimValue LinearInterpolate(const AnimValue& from, const AnimValue& to, double s) const;

    AnimDataType m_type;
    bool m_loop;
    bool m_spline;
    bool m_needsRebuild = true;
    double m_firstTime = 0;
    double m_lastTime = 0;
    std::unique_ptr<myCCSimpleSpline> m_points;
    std::unique_ptr<myCCRotationalSpline> m_rotations;
    std::multimap<double, AnimValue> m_keys;
};

}  // namespace quellix
