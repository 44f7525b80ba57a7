#pragma once

#include <string>

#include "foundation/memory/pooled.h"
#include "quellix/scene/node.h"

namespace quellix {

/// The scene node that plays one particle effect: its cycle, against which every emitter and affector measures
/// its timeline, and its play time within it.
class myCCMyParticleSystem : public myCCNode {
    QX_POOLED_AS(myCCMyParticleSystem, CCMyParticleSystem)
public:
    static constexpr float DEFAULT_CYCLETIME = 3;
    static constexpr float kMinimumScale = 0.0001f;

    explicit myCCMyParticleSystem(std::string templateName = {}) : m_templateName(std::move(templateName)) {}

    const std::string& GetTemplateName() const { return m_templateName; }
    bool IsTemplate() const { return m_isTemplate; }
    void SetTemplate(bool isTemplate) { m_isTemplate = isTemplate; }

    float GetCycleTotalTime() const { return m_cycleTime; }
    void SetCycleTotalTime(float seconds) { m_cycleTime = seconds; }
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }
    float GetScaleSpeed() const { return m_speedScale; }
    void SetScaleSpeed(float scale) { m_speedScale = scale < kMinimumScale ? kMinimumScale : scale; }
    /// The play time's position in the cycle, from 0 to 1; 0 for a cycle too short to measure.
    float GetCyclePosition() const;

private:
    std::string m_templateName;
    float m_cycleTime = DEFAULT_CYCLETIME;
    float m_speedScale = 1;
    float m_playTime = 0;
    bool m_isTemplate = false;
};

}  // namespace quellix
