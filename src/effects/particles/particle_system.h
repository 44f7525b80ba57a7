#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/scene/node.h"

class TiXmlElement;

namespace quellix {

class myCCParticleTechnique;

/// The scene node that plays one particle effect: its techniques, and the cycle against which every emitter and
/// affector measures its timeline.
class myCCMyParticleSystem : public myCCNode {
    QX_POOLED_AS(myCCMyParticleSystem, CCMyParticleSystem)
public:
    static constexpr float DEFAULT_CYCLETIME = 3;
    static constexpr float kMinimumScale = 0.0001f;

    explicit myCCMyParticleSystem(std::string templateName = {});
    ~myCCMyParticleSystem() override;

    const std::string& GetTemplateName() const { return m_templateName; }
    bool IsTemplate() const { return m_isTemplate; }
    void SetTemplate(bool isTemplate) { m_isTemplate = isTemplate; }
    /// Milliseconds of the engine clock; templates only.
    uint32_t GetLastUseTime() const { return m_lastUseTime; }
    void SetLastUseTime(uint32_t milliseconds) { m_lastUseTime = milliseconds; }

    float GetCycleTotalTime() const { return m_cycleTime; }
    /// Also the loop time when not cycling.
    void SetCycleTotalTime(float seconds);
    float GetTimeOut() const { return m_loopTime; }
    void SetTimeOut(float seconds) { m_loopTime = seconds; }
    bool IsCycle() const { return m_cycling; }
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }
    float GetScaleSpeed() const { return m_speedScale; }
    void SetScaleSpeed(float scale) { m_speedScale = scale < kMinimumScale ? kMinimumScale : scale; }
    float GetScaleTime() const { return m_timeScale; }
    void SetScaleTime(float scale) { m_timeScale = scale < kMinimumScale ? kMinimumScale : scale; }
    /// The play time's position in the cycle, from 0 to 1; 0 for a cycle too short to measure.
    float GetCyclePosition() const;
    void SetParticleSystemScale(float x, float y, float z);
    float GetZScale() const { return m_zScale; }
    const CCRect& GetBound() const { return m_bound; }

    size_t GetNumTechniques() const { return m_techniques.size(); }
    /// No range check: callers stay below the count.
    myCCParticleTechnique* GetTechnique(size_t index) const { return m_techniques[index].get(); }
    myCCParticleTechnique* CreateTechnique();
    void DestroyAllTechniques();

    bool SetAttribute(const std::string& name, const std::string& text);
    /// The system's own children of the script's root, each only when it differs from its default.
    void SaveScript(TiXmlElement* element);
    /// Copies at most `size` bytes, unterminated when the text fills them.
    bool GetAttribute(const std::string& name, char* buffer, size_t size);

private:
    friend struct SystemAttributes;

    std::string m_templateName;
    CCRect m_bound{-32, -32, 64, 64};
    std::vector<Ref<myCCParticleTechnique>> m_techniques;
    float m_loopTime = DEFAULT_CYCLETIME;
    float m_cycleTime = DEFAULT_CYCLETIME;
    float m_timeScale = 1;
    float m_speedScale = 1;
    float m_zScale = 1;
    float m_playTime = 0;
    bool m_isTemplate = false;
    bool m_cycling = true;
    uint32_t m_lastUseTime = 0;
};

}  // namespace quellix
