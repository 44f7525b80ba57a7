#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "effects/particles/particle.h"
#include "foundation/math/matrix.h"
#include "quellix/scene/node.h"

class TiXmlElement;

namespace quellix {

class myCCMyParticleSystem;
class myCCParticleAffector;
class myCCParticleEmitter;
class myCCParticleRenderer;

/// One layer of a particle effect: emitters, affectors and a renderer over the particles of its pools.
class myCCParticleTechnique : public myCCNode {
public:
    static constexpr kmVec3 DEFAULT_AXIS{1, 0, 0};
    static constexpr float DEFAULT_ANGLE = 0;
    static constexpr uint32_t DEFAULT_PARTICLE_QUOTA = 50;
    static constexpr uint32_t DEFAULT_EMITTER_QUOTA = 0;
    static constexpr float DEFAULT_WIDTH = 64;
    static constexpr float DEFAULT_HEIGHT = 64;
    static constexpr float DEFAULT_DEPTH = 64;

    explicit myCCParticleTechnique(myCCMyParticleSystem* parent);
    ~myCCParticleTechnique() override;

    myCCMyParticleSystem* GetParentSystem() const { return m_parentSystem; }
    /// Without a system, or of a template: never updated, and renderers make no buffers for it.
    bool IsTemplate() const;

    float GetDefaultWidth() const { return m_defaultWidth; }
    float GetDefaultHeight() const { return m_defaultHeight; }
    float GetDefaultDepth() const { return m_defaultDepth; }
    void SetDefaultWidth(float width) { m_defaultWidth = width; }
    void SetDefaultHeight(float height) { m_defaultHeight = height; }
    void SetDefaultDepth(float depth) { m_defaultDepth = depth; }
    uint32_t GetVisualParticleQuota() const { return m_particleQuota; }
    void SetVisualParticleQuota(uint32_t quota);
    uint32_t GetEmittedEmitterQuota() const { return m_emittedEmitterQuota; }
    void SetEmittedEmitterQuota(uint32_t quota) { m_emittedEmitterQuota = quota; }
    void NotityLocalSpace(bool local);
    bool IsLocalSpace() const { return m_localSpace; }
    using myCCNode::setPosition;
    /// x, y and vertex z.
    void setPosition(float x, float y, float z);
    const std::string& GetName() const { return m_name; }

    /// Appends one of the type; nothing for a type without factory.
    myCCParticleEmitter* CreateEmitter(const std::string& type);
    size_t GetNumEmitter() const { return m_emitters.size(); }
    myCCParticleEmitter* GetEmitter(size_t index) const { return m_emitters[index]; }
    void DestoryAllEmitter();
    /// With `sorted`, goes before the first affector of no lower weight, at `index`.
    myCCParticleAffector* CreateAffector(const std::string& type, unsigned& index, bool sorted);
    size_t GetNumAffector() const { return m_affectors.size(); }
    myCCParticleAffector* GetAffector(size_t index) const { return m_affectors[index]; }
    void DestoryAllAffector();
    /// Replaces the renderer; an empty type leaves none.
    void CreateRender(const std::string& type, bool notify);
    void SetRender(myCCParticleRenderer* renderer, bool notify);
    myCCParticleRenderer* GetRender() const { return m_renderer; }
    const std::string& GetRenderType() const { return m_renderTypeName; }
    void DestoryRender();

    /// Live particles in the order of their emission. Nodes move between lists by relinking.
    std::list<myCCParticle*>& GetActiveParticles() { return m_activeParticles; }

    virtual void CopyAttributesTo(myCCParticleTechnique* target) const;
    virtual void ParseScript(const TiXmlElement* element);
    virtual void SaveScript(TiXmlElement* element);
    bool SetAttribute(const std::string& name, const std::string& text);
    /// Copies at most `size` bytes.
    bool GetAttribute(const std::string& name, char* buffer, size_t size);

private:
    friend struct TechniqueAttributes;

    kmVec3 m_axis = DEFAULT_AXIS;
    kmMat4 m_localMatrix;
    /// Degrees.
    float m_angle = DEFAULT_ANGLE;
    bool m_localDirty = true;
    uint32_t m_particleQuota = DEFAULT_PARTICLE_QUOTA;
    uint32_t m_emittedEmitterQuota = DEFAULT_EMITTER_QUOTA;
    float m_defaultWidth = DEFAULT_WIDTH;
    float m_defaultHeight = DEFAULT_HEIGHT;
    float m_defaultDepth = DEFAULT_DEPTH;
    int32_t m_groupOffset = 0;
    std::string m_name;
    std::string m_renderTypeName;
    myCCMyParticleSystem* m_parentSystem;
    myCCParticleRenderer* m_renderer = nullptr;
    std::vector<myCCParticleEmitter*> m_emitters;
    std::vector<myCCParticleAffector*> m_affectors;
    std::list<myCCParticle*> m_activeParticles;
    bool m_enabled = true;
    bool m_localSpace = true;
};

}  // namespace quellix
