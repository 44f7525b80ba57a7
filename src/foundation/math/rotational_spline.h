#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/quaternion.h"

namespace quellix {

/// Orientations in turn, blended by spherical quadrangle interpolation. It is closed when its ends are equal.
class myCCRotationalSpline {
public:
    /// Recomputes the tangents when automatic calculation is on.
    void addPoint(const kmQuaternion& key);
    /// Ignored for an index beyond the keys.
    void updatePoint(uint16_t index, const kmQuaternion& key);
    /// The identity beyond the keys.
    kmQuaternion getPoint(uint16_t index) const;
    uint16_t getNumPoints() const { return static_cast<uint16_t>(m_keys.size()); }
    void clear();
    void setAutoCalculate(bool automatic) { m_autoCalculate = automatic; }
    void recalcTangents();

    /// The orientation at `t` (0 to 1) between key `index` and the next. The blend always takes the path that the
    /// keys give, whatever `useShortestPath` says.
    kmQuaternion interpolate(unsigned index, float t, bool useShortestPath = true) const;
    /// The orientation at `t` (0 to 1) over all keys. The identity while there are none.
    kmQuaternion interpolate(float t, bool useShortestPath = true) const;

private:
    kmQuaternion tangent(size_t index) const { return index < m_tangents.size() ? m_tangents[index] : kmQuaternion{}; }

    bool m_autoCalculate = true;
    std::vector<kmQuaternion> m_keys;
    std::vector<kmQuaternion> m_tangents;
};

}  // namespace quellix
