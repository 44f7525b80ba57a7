#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/particle_attribute.h"
#include "effects/particles/particle_factories.h"
#include "effects/particles/particle_renderer.h"
#include "foundation/math/vector.h"
#include "foundation/memory/pooled.h"

namespace quellix {

class CCEnt3D;
class CCMesh;

/// Gives each visual particle a 3D entity showing the mesh named by "mesh_name": placed, scaled, turned and tinted
/// by the particle, with a scrolling texture and one skeletal animation. The entities are pooled, one for each unit
/// of the quota; a particle holds its entity from its first draw until it expires.
class myCCEntityParticleRenderer : public myCCParticleRenderer {
    QX_POOLED_AS(myCCEntityParticleRenderer, CCEntityParticleRenderer)
public:
    static constexpr kmVec3 DEFAULT_AXIS{0, 1, 0};
    static constexpr const char* DEFAULT_ANIM_NAME = "action";
    /// A texture scroll that reaches this far either way starts again from 0.
    static constexpr float kScrollWrap = 20;

    /// One pooled entity and the texture scroll its particle has built up.
    struct Entity {
        std::unique_ptr<CCEnt3D> entity;
        float scrollU = 0;
        float scrollV = 0;
        bool inUse = false;
    };

    explicit myCCEntityParticleRenderer(myCCParticleTechnique* technique);
    ~myCCEntityParticleRenderer() override;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    void CopyAttributesTo(myCCParticleRenderer* target) const override;
    void Draw(std::list<myCCParticle*>& particles) override;
    /// Builds every entity again for the new quota.
    void NotifyParticleQuota(uint32_t quota) override;
    void SetMaterialTexture(const std::string& name) override;
    void SaveScript(TiXmlElement* element) override;
    void ParticleExpired(myCCParticle* particle) override;
    void SetMaterialType(MaterialType type) override;
    void ResetData() override;
    /// Scrolls the texture of every particle's entity.
    void UpdateParticleSystem(std::list<myCCParticle*>& particles, float dt) override;

    /// Each takes the attribute and deletes the one before.
    virtual void SetTextureScrollSpeedU(myDynamicAttribute* speed);
    virtual void SetTextureScrollSpeedV(myDynamicAttribute* speed);
    virtual void SetOffsetU(float offset) { m_offsetU = offset; }
    virtual void SetOffsetV(float offset) { m_offsetV = offset; }
    /// Repeat, or clamp to the edge, in u; applied at each entity's next draw.
    virtual void SetULoop(bool loop);
    virtual void SetVLoop(bool loop);
    /// False until the first entity has its texture and the mesh has loaded.
    virtual bool CanRender();
    /// Normalised; the zero vector gives the default.
    virtual void SetAxis(kmVec3 axis);
    virtual void SetAnimName(const std::string& name);
    virtual void SetAnimLoop(bool loop);

    /// Every entity shows the mesh under the data manager's mesh root.
    void SetMeshName(const std::string& name);
    const std::string& GetMeshName() const { return m_meshName; }
    const std::string& GetMeshPath() const { return m_meshPath; }
    /// One entity for each unit of the quota, each given the mesh, texture, material, wrap and animation.
    void Init();
    void Clear();
    /// The first entity not in use, from the cursor on, wrapping once; -1 when there is none.
    int FindFirstNoneVisible();
    size_t GetNumEntities() const { return m_entities.size(); }
    const Entity& GetEntity(size_t index) const { return m_entities[index]; }
    const kmVec3& GetAxis() const { return m_axis; }
    bool IsAnimationPending() const { return m_animationPending; }

private:
    friend struct EntityAttributes;

    void ApplyWrap();
    /// Enables the animation on every entity once the mesh proves to have a skeleton.
    void ApplyAnimation();
    /// The loaded mesh, or null.
    CCMesh* LoadedMesh() const;

    std::string m_meshName;
    std::string m_meshPath;
    unsigned m_meshHandle = 0;
    std::vector<Entity> m_entities;
    DynamicAttributePtr m_scrollSpeedU;
    DynamicAttributePtr m_scrollSpeedV;
    bool m_uLoop = true;
    bool m_vLoop = true;
    float m_offsetU = 0;
    float m_offsetV = 0;
    uint32_t m_cursor = 0;
    kmVec3 m_axis = DEFAULT_AXIS;
    bool m_animationLoop = false;
    std::string m_animationName = DEFAULT_ANIM_NAME;
    bool m_animationPending = true;
};

using CCEntityParticleRendererFactory = RendererFactoryOf<myCCEntityParticleRenderer>;

}  // namespace quellix
