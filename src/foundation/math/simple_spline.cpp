/*
 * Runs a smooth curve through a list of points. Changing points through AddPoint or UpdatePoint
 * refreshes the tangents only in automatic mode; without them, a segment is blended with zero
 * tangents. Interpolation over the whole curve gives each segment an equal share of the range,
 * whatever its length.
 */
#include "foundation/math/simple_spline.h"

#include <algorithm>

#include "foundation/math/saturate.h"

namespace quellix {

void myCCSimpleSpline::AddPoint(const kmVec3& point) {
    m_points.push_back(point);
    if (m_autoCalculate) RecalcTangents();
}

void myCCSimpleSpline::UpdatePoint(uint16_t index, const kmVec3& point) {
    if (index >= m_points.size()) return;
    m_points[index] = point;
    if (m_autoCalculate) RecalcTangents();
}

void myCCSimpleSpline::SetDynamicPoint(std::span<const kmVec2> points) {
    m_points.clear();
    for (const kmVec2& point : points) m_points.push_back({point.x, point.y, 0});
    RecalcTangents();
}

kmVec3 myCCSimpleSpline::GetPoint(uint16_t index) const { return index < m_points.size() ? m_points[index] : kmVec3{}; }

void myCCSimpleSpline::Clear() {
    m_points.clear();
    m_tangents.clear();
}

void myCCSimpleSpline::RecalcTangents() {
    const size_t count = m_points.size();
    // A single point has no segment: Interpolate returns it without reading a tangent, so earlier
    // tangents may stay.
    if (count < 2) return;

    const std::vector<kmVec3>& p = m_points;
    const bool isClosed = kmVec3AreEqual(p.front(), p.back());
    m_tangents.resize(count);
    // Open points with x 0, 2 and 6 get tangents 1, 3 and 2. When closed, both ends share one
    // tangent, so the curve passes the seam without a kink.
    m_tangents[0] = (p[1] - (isClosed ? p[count - 2] : p[0])) * 0.5f;
    for (size_t i = 1; i + 1 < count; ++i) m_tangents[i] = (p[i + 1] - p[i - 1]) * 0.5f;
    m_tangents[count - 1] = isClosed ? m_tangents[0] : (p[count - 1] - p[count - 2]) * 0.5f;
}

kmVec3 myCCSimpleSpline::Interpolate(unsigned index, float t) const {
    if (m_points.empty()) return {};
    if (index + 1 >= m_points.size() || t == 0) return m_points[std::min<size_t>(index, m_points.size() - 1)];
    if (t == 1) return m_points[index + 1];

    // At 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
    const kmVec4 weights = kmVec4Transform({t * t * t, t * t, t, 1}, m_coefficients);
    return m_points[index] * weights.x + m_points[index + 1] * weights.y + tangent(index) * weights.z +
           tangent(index + 1) * weights.w;
}

kmVec3 myCCSimpleSpline::Interpolate(float t) const {
    if (m_points.empty()) return {};
    // At 1 this is the last point's index, which Interpolate returns unblended.
    const float position = t * static_cast<float>(m_points.size() - 1);
    const auto index = saturate<unsigned>(position);
    return Interpolate(index, position - static_cast<float>(index));
}

}  // namespace quellix
