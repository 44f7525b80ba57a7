#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/math/matrix.h"

namespace quellix {

/// A cubic Hermite curve through 3-D points, with Catmull-Rom tangents. It is closed when its ends meet.
class myCCSimpleSpline {
public:
    /// Recomputes the tangents when automatic calculation is on.
    void AddPoint(const kmVec3& point);
    /// Ignored for an index beyond the points.
    void UpdatePoint(uint16_t index, const kmVec3& point);
    /// Replaces every point (z 0), and always recomputes the tangents.
    void SetDynamicPoint(std::span<const kmVec2> points);
    /// The zero vector beyond the points.
    kmVec3 GetPoint(uint16_t index) const;
    uint16_t GetNumPoints() const { return static_cast<uint16_t>(m_points.size()); }
    void Clear();
    void SetAutoCalculate(bool automatic) { m_autoCalculate = automatic; }
    void RecalcTangents();

    /// The point at `t` (0 to 1) of the segment that starts at point `index`.
    kmVec3 Interpolate(unsigned index, float t) const;
    /// The point at `t` (0 to 1) of the whole curve. The zero vector while there are no points.
    kmVec3 Interpolate(float t) const;

private:
    kmVec3 tangent(size_t index) const { return index < m_tangents.size() ? m_tangents[index] : kmVec3{}; }

    bool m_autoCalculate = true;
    std::vector<kmVec3> m_points;
    std::vector<kmVec3> m_tangents;
    /// Turns (t³, t², t, 1) into the weights of the two points and the two tangents.
    kmMat4 m_coefficients = {{2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0}};
};

}  // namespace quellix
