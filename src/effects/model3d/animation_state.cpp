/*
 * Keeps the playback of an entity's named animations: time, weight, looping and an optional weight
 * per bone. The set owns the states by name and lists the enabled ones a second time, as plain
 * pointers in the order of enabling; each state points back to its set. A new time, weight or mask
 * weight raises the set's dirty counter only if the state is enabled, while switching a state on
 * or off raises it regardless. A reader can compare that counter to see whether a pose is out of
 * date.
 */
#include "effects/model3d/animation_state.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"

namespace quellix {

// The parent is used at once and kept as a plain pointer, so it must not be null and has to
// outlive the state.
CCAnimationState::CCAnimationState(std::string name, CCAnimationStateSet* parent, float time, float length,
                                   float weight, bool enabled)
    : m_name(std::move(name)), m_parent(parent), m_time(time), m_length(length), m_weight(weight), m_enabled(enabled) {
    m_parent->_notifyDirty();
}

CCAnimationState::CCAnimationState(CCAnimationStateSet* parent, const CCAnimationState& other)
    : m_name(other.m_name),
      m_parent(parent),
      m_time(other.m_time),
      m_length(other.m_length),
      m_weight(other.m_weight),
      m_enabled(other.m_enabled),
      m_loop(other.m_loop) {
    m_parent->_notifyDirty();
}

void CCAnimationState::setTimePosition(float time) {
    if (time == m_time) return;
    // Wrapped or held, such a time would leave the state at NaN, which every later time keeps.
    if (!std::isfinite(time)) {
        CCLog(kLogWarning, "animation state %s: a time of %g is refused; it stays %g", m_name.c_str(), time, m_time);
        return;
    }
    // Written as a negation so that a NaN length lands here too; fmod with a length of 0 would
    // give NaN.
    if (!(m_length > 0)) {
        m_time = 0;
    } else if (m_loop) {
        // fmod keeps the sign of the time. With length 2, a time of 5 gives 1, and -0.5 stays -0.5
        // until the length is added, giving 1.5.
        m_time = std::fmod(time, m_length);
        if (m_time < 0) m_time += m_length;
    } else {
        m_time = std::clamp(time, 0.0f, m_length);
    }
    notifyIfEnabled();
}

void CCAnimationState::setWeight(float weight) {
    m_weight = weight;
    notifyIfEnabled();
}

void CCAnimationState::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_parent->_notifyAnimationStateEnabled(this, enabled);
}

void CCAnimationState::copyStateFrom(const CCAnimationState& other) {
    m_time = other.m_time;
    m_length = other.m_length;
    m_weight = other.m_weight;
    m_enabled = other.m_enabled;
    m_loop = other.m_loop;
    m_parent->_notifyDirty();
}

bool CCAnimationState::operator==(const CCAnimationState& other) const {
    return m_name == other.m_name && m_enabled == other.m_enabled && m_time == other.m_time &&
           m_weight == other.m_weight && m_length == other.m_length && m_loop == other.m_loop;
}

void CCAnimationState::createBlendMask(size_t count, float initial) {
    if (!m_blend_mask) m_blend_mask.emplace(count, initial >= 0 ? initial : 0.0f);
}

// An existing mask keeps its size: 3 weights given to a mask of 5 replace the first 3 and leave
// the other 2.
void CCAnimationState::_setBlendMask(const std::vector<float>& mask) {
    if (!m_blend_mask) m_blend_mask.emplace(mask.size(), 0.0f);
    _setBlendMaskData(mask.data(), mask.size());
}

void CCAnimationState::_setBlendMaskData(const float* weights, size_t count) {
    if (!weights) {
        destroyBlendMask();
        return;
    }
    if (!m_blend_mask) return;
    std::copy_n(weights, std::min(count, m_blend_mask->size()), m_blend_mask->begin());
    notifyIfEnabled();
}

void CCAnimationState::setBlendMaskEntry(size_t bone, float weight) {
    if (!m_blend_mask || bone >= m_blend_mask->size()) return;
    (*m_blend_mask)[bone] = weight;
    notifyIfEnabled();
}

float CCAnimationState::getBlendMaskEntry(size_t bone) const {
    return m_blend_mask && bone < m_blend_mask->size() ? (*m_blend_mask)[bone] : 1.0f;
}

void CCAnimationState::notifyIfEnabled() {
    if (m_enabled) m_parent->_notifyDirty();
}

// The other set's enabled list points at its own states, so it is rebuilt by name from the copies,
// in the same order. Each copied state raises this set's counter, which wraps from 0xFFFFFFFF to 0
// at the first.
CCAnimationStateSet::CCAnimationStateSet(const CCAnimationStateSet& other) {
    for (const auto& [name, state] : other.m_states) {
        m_states.emplace(name, std::make_unique<CCAnimationState>(this, *state));
    }
    for (const CCAnimationState* state : other.m_enabled) {
        m_enabled.push_back(m_states.at(state->getAnimationName()).get());
    }
}

CCAnimationState* CCAnimationStateSet::createAnimationState(const std::string& name, float time, float length,
                                                            float weight, bool enabled) {
    // Takes the old state out of the enabled list before it is destroyed by the replacement.
    removeAnimationState(name);
    auto& state = m_states[name];
    state = std::make_unique<CCAnimationState>(name, this, time, length, weight, enabled);
    return state.get();
}

CCAnimationState* CCAnimationStateSet::getAnimationState(const std::string& name) const {
    const auto found = m_states.find(name);
    return found == m_states.end() ? nullptr : found->second.get();
}

void CCAnimationStateSet::removeAnimationState(const std::string& name) {
    const auto found = m_states.find(name);
    if (found == m_states.end()) return;
    // Has to come before the erase, which destroys the state and would leave a dangling pointer in
    // m_enabled.
    dropEnabled(found->second.get());
    m_states.erase(found);
}

void CCAnimationStateSet::removeAllAnimationStates() {
    m_enabled.clear();
    m_states.clear();
}

void CCAnimationStateSet::_notifyAnimationStateEnabled(CCAnimationState* state, bool enabled) {
    // Dropping first keeps a state in the list at most once; enabling A again in the order A, B
    // gives B, A.
    dropEnabled(state);
    if (enabled) m_enabled.push_back(state);
    _notifyDirty();
}

void CCAnimationStateSet::dropEnabled(const CCAnimationState* state) { std::erase(m_enabled, state); }

}  // namespace quellix
