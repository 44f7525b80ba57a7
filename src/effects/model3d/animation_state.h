#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quellix {

class CCAnimationStateSet;

/// How far one named animation of an entity has played, and how strongly it counts.
class CCAnimationState {
public:
    CCAnimationState(std::string name, CCAnimationStateSet* parent, float time, float length, float weight = 1,
                     bool enabled = false);
    /// Copies the playback, not the blend mask.
    CCAnimationState(CCAnimationStateSet* parent, const CCAnimationState& other);
    CCAnimationState(const CCAnimationState&) = delete;
    CCAnimationState& operator=(const CCAnimationState&) = delete;
    virtual ~CCAnimationState() = default;

    const std::string& getAnimationName() const { return m_name; }
    float getTimePosition() const { return m_time; }
    /// A looping state wraps into its length; another one stops at either end. Time 0 without a length. A time that
    /// is infinite or not a number is refused with a warning, and the time stays as it was.
    void setTimePosition(float time);
    void addTime(float delta) { setTimePosition(m_time + delta); }
    float getLength() const { return m_length; }
    void setLength(float length) { m_length = length; }
    float getWeight() const { return m_weight; }
    void setWeight(float weight);
    bool getEnabled() const { return m_enabled; }
    /// Enabling puts the state last in its set's enabled list.
    void setEnabled(bool enabled);
    bool getLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    bool hasEnded() const { return m_time >= m_length && !m_loop; }
    void copyStateFrom(const CCAnimationState& other);

    bool operator==(const CCAnimationState& other) const;
    bool operator!=(const CCAnimationState& other) const { return !(*this == other); }

    /// Weights by bone handle; a bone past its end counts fully.
    const std::vector<float>* getBlendMask() const { return m_blend_mask ? &*m_blend_mask : nullptr; }
    bool hasBlendMask() const { return m_blend_mask.has_value(); }
    /// Only when there is none yet; a negative initial weight gives 0.
    void createBlendMask(size_t count, float initial = 1);
    void destroyBlendMask() { m_blend_mask.reset(); }
    void _setBlendMask(const std::vector<float>& mask);
    /// Copies as many weights as both hold; null removes the mask.
    void _setBlendMaskData(const float* weights, size_t count);
    /// Ignored for a bone outside the mask.
    void setBlendMaskEntry(size_t bone, float weight);
    float getBlendMaskEntry(size_t bone) const;

private:
    void notifyIfEnabled();

    std::optional<std::vector<float>> m_blend_mask;
    std::string m_name;
    CCAnimationStateSet* m_parent;
    float m_time;
    float m_length;
    float m_weight;
    bool m_enabled;
    bool m_loop = true;
};

/// The animation states of one entity by name, and those enabled in the order they were enabled.
class CCAnimationStateSet {
public:
    CCAnimationStateSet() = default;
    CCAnimationStateSet(const CCAnimationStateSet& other);
    CCAnimationStateSet& operator=(const CCAnimationStateSet&) = delete;
    ~CCAnimationStateSet() { removeAllAnimationStates(); }

    /// A state of the same name is deleted and replaced. `enabled` sets the flag only.
    CCAnimationState* createAnimationState(const std::string& name, float time, float length, float weight = 1,
                                           bool enabled = false);
    /// Null when there is none.
    CCAnimationState* getAnimationState(const std::string& name) const;
    bool hasAnimationState(const std::string& name) const { return m_states.contains(name); }
    void removeAnimationState(const std::string& name);
    void removeAllAnimationStates();

    const std::map<std::string, std::unique_ptr<CCAnimationState>>& getAnimationStates() const { return m_states; }
    const std::vector<CCAnimationState*>& getEnabledAnimationStates() const { return m_enabled; }
    uint32_t getDirtyFrameNumber() const { return m_dirty_frame_number; }

    void _notifyDirty() { ++m_dirty_frame_number; }
    void _notifyAnimationStateEnabled(CCAnimationState* state, bool enabled);

private:
    void dropEnabled(const CCAnimationState* state);

    uint32_t m_dirty_frame_number = 0xFFFFFFFF;
    std::map<std::string, std::unique_ptr<CCAnimationState>> m_states;
    std::vector<CCAnimationState*> m_enabled;
};

}  // namespace quellix
