#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "effects/particles/particle.h"
#include "effects/particles/particle_attribute.h"

namespace quellix {

class myCCParticleEmitter;
class myCCParticleTechnique;

/// The base of every affector: when in the system's cycle it acts, on which particles, and in which order among
/// the affectors of its technique (by weight).
class myCCParticleAffector : public CCParticleAttribute {
public:
    explicit myCCParticleAffector(myCCParticleTechnique* technique) : m_technique(technique) {}
    ~myCCParticleAffector() override = default;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    /// The base keeps none.
    bool SetDynAttrib(const std::string&, myDynamicAttribute*) override { return false; }
    virtual void EffectParticle(myCCParticle* particle, float dt) = 0;
    /// Weight and time stay the target's own.
    virtual void CopyAttributesTo(myCCParticleAffector* target) const;
    /// Live particles not from an excluded emitter.
    virtual bool IsFitParticle(myCCParticle* particle) {
        if (!m_enabled || !particle) return false;
        if (!m_excludedEmitters.empty() && particle->m_emitter && IsExcluded(*particle->m_emitter)) return false;
        return particle->m_timeToLive > 0;
    }
    /// The technique's pass in a frame that `BeginFrame` let it act in: `EffectParticle` when the particle fits. A
    /// final affector overrides it with the same calls, which then go to its own fit and effect directly.
    virtual void AffectParticle(myCCParticle* particle, float dt) {
        if (IsFitParticle(particle)) EffectParticle(particle, dt);
    }
    /// Once for each new particle the affector fits.
    virtual void InitParticle(myCCParticle*) {}
    /// Once per active frame, before the particles.
    virtual void PreAffector(float) {}
    virtual void SaveScript(TiXmlElement* element);
    virtual uint32_t GetAffectorWeight() const { return m_weight; }
    virtual void ResetData() { m_affectorTime = 0; }

    /// Alone, once a frame: `BeginFrame`, then each particle it fits.
    void ProcessParticles(float dt);
    /// Moves the affector's clock on and, when it acts in this frame, calls `PreAffector` and answers true.
    bool BeginFrame(float dt);

    void SetParent(myCCParticleTechnique* technique) { m_technique = technique; }
    myCCParticleTechnique* GetParent() const { return m_technique; }
    const std::string& GetType() const { return m_typeName; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    float GetAffectStart() const { return m_affectStart; }
    float GetAffectEnd() const { return m_affectEnd; }
    /// Held to 0 and the current end.
    void SetAffectStart(float start);
    /// Held to the current start and 1.
    void SetAffectEnd(float end);

    void AddEmitterToExclude(const std::string& name);
    void RemoveEmitterToExclude(const std::string& name);
    void SetEmittersToExclude(const std::list<std::string>& names) { m_excludedEmitters = names; }
    const std::list<std::string>& GetEmittersToExclude() const { return m_excludedEmitters; }

protected:
    bool IsExcluded(const myCCParticleEmitter& emitter) const;

    std::string m_typeName;
    std::string m_name;
    std::list<std::string> m_excludedEmitters;
    myCCParticleTechnique* m_technique;
    /// Seconds within the cycle.
    float m_affectorTime = 0;
    /// Fractions of the cycle.
    float m_affectStart = 0;
    float m_affectEnd = 1;
    bool m_enabled = true;
    /// Set by the concrete affectors.
    uint32_t m_weight = 0;

private:
    friend struct AffectorAttributes;
};

}  // namespace quellix
