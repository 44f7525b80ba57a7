#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "effects/particles/particle_attribute.h"

namespace quellix {

class myCCParticle;
class myCCParticleTechnique;

/// The material of particle renderers and 3D entities: 0 alpha blending, 1 additive blending with an adjustable
/// share of alpha blending. Other values are kept and leave the program as it was.
enum MaterialType : int32_t { MT_ALPHA = 0, MT_ADD = 1 };

/// The base of every particle renderer: the material settings all share (texture, material type, additive depth
/// push) and the calls its technique makes while it updates, expires, copies and draws particles.
class myCCParticleRenderer : public CCParticleAttribute {
public:
    static constexpr MaterialType DEFAULT_MAT_TYPE = MT_ALPHA;
    static constexpr float DEFAULT_RATIO = 0;
    /// What a script's "add_power_ratio" of 1 or more is stored as.
    static constexpr float kFullPower = 100000;

    explicit myCCParticleRenderer(myCCParticleTechnique* technique) : m_technique(technique) {}
    ~myCCParticleRenderer() override = default;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    /// The base keeps none.
    bool SetDynAttrib(const std::string&, myDynamicAttribute*) override { return false; }
    /// A live target starts loading the texture.
    virtual void CopyAttributesTo(myCCParticleRenderer* target) const;
    virtual void Draw(std::list<myCCParticle*>& particles);
    virtual void NotifyParticleQuota(uint32_t quota) { m_particleQuota = quota; }
    virtual void NotityLocalSpace(bool) {}
    /// Stores the name and prefixes the data manager's texture root to it.
    virtual void SetMaterialTexture(const std::string& name);
    virtual void SaveScript(TiXmlElement* element);
    virtual void ParticleExpired(myCCParticle*) {}
    virtual void SetMaterialType(MaterialType type) { m_materialType = type; }
    virtual void ResetData() {}
    virtual void UpdateParticleSystem(std::list<myCCParticle*>&, float) {}
    /// True keeps a dying particle alive for the renderer's own fade.
    virtual bool FadeOutParticle(myCCParticle*, float) { return false; }

    const std::string& GetType() const { return m_typeName; }
    myCCParticleTechnique* GetTechnique() const { return m_technique; }
    void SetTechnique(myCCParticleTechnique* technique) { m_technique = technique; }
    /// Without a technique, or of a template: settings only, no buffer and no texture.
    bool IsTemplate() const;
    const std::string& GetTextureName() const { return m_textureName; }
    const std::string& GetFullTextureName() const { return m_fullTextureName; }
    MaterialType GetMaterialType() const { return m_materialType; }
    uint32_t GetParticleQuota() const { return m_particleQuota; }
    /// 0 to 100000: the depth push of additive vertices, which carries the share of alpha blending.
    float GetAddPowerRatio() const { return m_addPowerRatio; }
    /// A script value, mapped: below 0 gives 0, above 1 gives 100000, otherwise value x 10 x 10000.
    void SetAddPowerRatio(float scriptValue);

protected:
    /// The first slot from `cursor` on, round past the end, that `isFree` takes; the cursor is left on it. -1 when
    /// none of the `count` is free.
    template <class IsFree>
    static int NextFreeSlot(uint32_t& cursor, size_t count, IsFree isFree) {
        for (size_t searched = 0; searched < count; ++searched) {
            if (cursor >= count) cursor = 0;
            if (isFree(cursor)) return static_cast<int>(cursor);
            ++cursor;
        }
        return -1;
    }

    std::string m_typeName;
    myCCParticleTechnique* m_technique;
    std::string m_textureName;
    std::string m_fullTextureName;
    MaterialType m_materialType = DEFAULT_MAT_TYPE;
    uint32_t m_particleQuota = 0;
    float m_addPowerRatio = DEFAULT_RATIO;

private:
    friend struct RendererAttributes;
};

}  // namespace quellix
