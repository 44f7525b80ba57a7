#pragma once

#include <cstdint>
#include <string>

#include "effects/particles/particle_attribute.h"

namespace quellix {

class myCCParticleTechnique;

/// The base of every particle renderer, as far as techniques and scripts reach it.
class myCCParticleRenderer : public CCParticleAttribute {
public:
    explicit myCCParticleRenderer(myCCParticleTechnique* technique) : m_technique(technique) {}
    ~myCCParticleRenderer() override = default;

    const std::string& GetType() const { return m_typeName; }
    myCCParticleTechnique* GetTechnique() const { return m_technique; }
    void SetTechnique(myCCParticleTechnique* technique) { m_technique = technique; }

    virtual void CopyAttributesTo(myCCParticleRenderer* target) const = 0;
    virtual void SaveScript(TiXmlElement* element) = 0;
    virtual void NotifyParticleQuota(uint32_t) {}
    virtual void NotityLocalSpace(bool) {}

protected:
    std::string m_typeName;
    myCCParticleTechnique* m_technique;
};

}  // namespace quellix
