#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/particles/particle_factories.h"
#include "effects/particles/particle_renderer.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"

namespace quellix {

class myCCMyParticleSystem;

/// Gives each visual particle a particle system of its own, made from the effect named by "ps_template", and keeps
/// that system where the particle is. The systems are pooled, one for each unit of the quota (at most 20), and play
/// in the game scene by themselves; a particle holds its system from its first draw until it expires.
class myCCEmittedPSParticleRenderer : public myCCParticleRenderer {
    QX_POOLED_AS(myCCEmittedPSParticleRenderer, CCEmittedPSParticleRenderer)
public:
    /// No more systems are made, whatever the quota.
    static constexpr uint32_t kMaxSystems = 20;

    explicit myCCEmittedPSParticleRenderer(myCCParticleTechnique* technique);
    ~myCCEmittedPSParticleRenderer() override;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void CopyAttributesTo(myCCParticleRenderer* target) const override;
    void Draw(std::list<myCCParticle*>& particles) override;
    /// Grows the pool to the new quota; it never shrinks.
    void NotifyParticleQuota(uint32_t quota) override;
    void SaveScript(TiXmlElement* element) override;
    void ParticleExpired(myCCParticle* particle) override;
    void ResetData() override;
    virtual bool CanRender() const { return m_canRender; }

    /// Ignored when it names this effect or any effect that emits it, however far up: an effect never emits
    /// itself. Otherwise the pool is made again from the new template.
    bool SetPSTemplate(const std::string& name);
    const std::string& GetPSTemplate() const { return m_templateName; }
    /// Adds systems until there is one for each unit of the quota; nothing without a template.
    void Init();
    /// Every system leaves the scene and the scheduler and is let go.
    void Clear();
    /// The first system not visible, from the cursor on, wrapping once; -1 when there is none.
    int FindFirstNoneVisible();
    size_t GetNumSystems() const { return m_systems.size(); }
    myCCMyParticleSystem* GetSystem(size_t index) const { return m_systems[index].get(); }

private:
    friend struct EmittedPSAttributes;

    /// Back to the pool: reset, hidden and not playing.
    static void Rest(myCCMyParticleSystem* system);

    std::vector<Ref<myCCMyParticleSystem>> m_systems;
    std::string m_templateName;
    uint32_t m_cursor = 0;
    bool m_canRender = false;
};

using CCEmittedPSParticleRendererFactory = RendererFactoryOf<myCCEmittedPSParticleRenderer>;

}  // namespace quellix
