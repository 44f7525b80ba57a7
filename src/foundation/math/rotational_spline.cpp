/*
 * Blends a list of orientations into one continuous turn. Adding or replacing a key rebuilds all
 * tangents while automatic calculation is on; otherwise recalcTangents must follow the edits, as a
 * missing tangent reads as the identity. A position over all keys is split into a segment and a
 * place within it.
 */
#include "foundation/math/rotational_spline.h"

#include <algorithm>

#include "foundation/math/saturate.h"

namespace quellix {

void myCCRotationalSpline::addPoint(const kmQuaternion& key) {
    m_keys.push_back(key);
    if (m_autoCalculate) recalcTangents();
}

void myCCRotationalSpline::updatePoint(uint16_t index, const kmQuaternion& key) {
    if (index >= m_keys.size()) return;
    m_keys[index] = key;
    if (m_autoCalculate) recalcTangents();
}

kmQuaternion myCCRotationalSpline::getPoint(uint16_t index) const {
    return index < m_keys.size() ? m_keys[index] : kmQuaternion{};
}

void myCCRotationalSpline::clear() {
    m_keys.clear();
    m_tangents.clear();
}

void myCCRotationalSpline::recalcTangents() {
    const size_t count = m_keys.size();
    if (count < 2) return;

    const std::vector<kmQuaternion>& q = m_keys;
    const bool isClosed = kmQuaternionEqual(q.front(), q.back());
    m_tangents.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const kmQuaternion inverse = kmQuaternionInverse(q[i]);
        const auto logFromHere = [&](size_t other) { return kmQuaternionLog(kmQuaternionMultiply(inverse, q[other])); };
        kmQuaternion next, previous;
        if (i == 0) {
            next = logFromHere(1);
            // A closed spline repeats its first key at the end, so the neighbour before it is the
            // last but one: of 4 keys, key 2. An open end takes itself, which adds no turn.
            previous = logFromHere(isClosed ? count - 2 : 0);
        } else if (i == count - 1) {
            next = logFromHere(isClosed ? 1 : count - 1);
            previous = logFromHere(count - 2);
        } else {
            next = logFromHere(i + 1);
            previous = logFromHere(i - 1);
        }
        // Neighbours turned equally far to either side cancel out, and the tangent is then the key
        // itself.
        m_tangents[i] = kmQuaternionMultiply(q[i], kmQuaternionExp((next + previous) * -0.25f));
    }
}

kmQuaternion myCCRotationalSpline::interpolate(unsigned index, float t, bool) const {
    if (m_keys.empty()) return {};
    if (index + 1 >= m_keys.size() || t == 0) return m_keys[std::min<size_t>(index, m_keys.size() - 1)];
    if (t == 1) return m_keys[index + 1];
    return kmQuaternionSquad(m_keys[index], tangent(index), tangent(index + 1), m_keys[index + 1], t);
}

kmQuaternion myCCRotationalSpline::interpolate(float t, bool useShortestPath) const {
    if (m_keys.empty()) return {};
    // With 5 keys, 0.6 gives 2.4: segment 2 at 0.4.
    const float position = t * static_cast<float>(m_keys.size() - 1);
    const auto index = saturate<unsigned>(position);
    return interpolate(index, position - static_cast<float>(index), useShortestPath);
}

}  // namespace quellix
