#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "effects/particles/particle_factories.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

class TiXmlDocument;

namespace quellix {

class CCParticleSystemReader;
class myCCMyParticleSystem;

/// The registry of the particle effects: the factories of every emitter, affector and renderer type, the parsed
/// effects kept as templates while they are in use, the root paths of scripts, meshes and textures, and the reader.
/// GL thread only.
class myCCParticleDataManager : public CCObject {
public:
    /// A template unused for longer than this, in milliseconds, is deleted.
    static constexpr int32_t kTemplateLifetime = 10000;

    static myCCParticleDataManager* SharedParticleDataMgr();
    static void PurgeParticleDataMgr();
    /// Whether the instance exists, without making one.
    static bool HasParticleDataMgr();

    myCCParticleDataManager();
    ~myCCParticleDataManager() override;

    /// A '/' is appended unless the path is empty or ends with '/' or '\'.
    void SetTextureRootPath(const std::string& path);
    void SetMeshRootPath(const std::string& path);
    void SetScriptRootPath(const std::string& path);
    const std::string& GetTextureRootPath() const { return m_textureRootPath; }
    const std::string& GetMeshRootPath() const { return m_meshRootPath; }
    const std::string& GetScriptRootPath() const { return m_scriptRootPath; }

    // Each replaces (and deletes) a factory of the same type.
    void AddEmitterFactory(CCParticleEmitterFactory* factory);
    void AddAffectorFactory(CCParticleAffectorFactory* factory);
    void AddRendererFactory(CCParticleRendererFactory* factory);
    CCParticleEmitterFactory* GetEmitterFactory(const std::string& type) const;
    CCParticleAffectorFactory* GetAffectorFactory(const std::string& type) const;
    CCParticleRendererFactory* GetRendererFactory(const std::string& type) const;
    void DestroyEmitterFactory(const std::string& type);
    void DestroyAffectorFactory(const std::string& type);
    void DestoryRendererFactory(const std::string& type);
    /// Null for a type without factory. Types are matched exactly.
    myCCParticleEmitter* CreateEmitter(const std::string& type, myCCParticleTechnique* technique) const;
    myCCParticleAffector* CreateAffector(const std::string& type, myCCParticleTechnique* technique) const;
    myCCParticleRenderer* CreateRenderer(const std::string& type, myCCParticleTechnique* technique) const;

    bool IsParticleTemplateExist(const std::string& name) const { return m_templates.contains(name); }
    myCCMyParticleSystem* GetTemplate(const std::string& name) const;
    /// Null for an empty name or one already registered.
    myCCMyParticleSystem* CreateTemplate(const std::string& name);
    void DestoryTemplate(const std::string& name);
    void DestoryAllTemplateSystem();
    size_t GetNumTemplates() const { return m_templates.size(); }

    /// A plain XML file, named after its base name.
    myCCMyParticleSystem* ParseScript(const std::string& path);
    myCCMyParticleSystem* ParseScriptWithData(const char* data, size_t length, const std::string& name);
    myCCMyParticleSystem* ParseScript(const TiXmlDocument* document, const std::string& name);
    bool SaveScript(myCCMyParticleSystem* system, const std::string& path);

    /// Deletes the first template, in name order, unused for longer than the lifetime: at most one a frame.
    void update(float dt) override;

private:
    template <class Factory>
    using Factories = std::map<std::string, std::unique_ptr<Factory>>;

    std::map<std::string, Ref<myCCMyParticleSystem>> m_templates;
    Factories<CCParticleEmitterFactory> m_emitterFactories;
    Factories<CCParticleAffectorFactory> m_affectorFactories;
    Factories<CCParticleRendererFactory> m_rendererFactories;
    std::unique_ptr<CCParticleSystemReader> m_reader;
    std::string m_textureRootPath;
    std::string m_meshRootPath;
    std::string m_scriptRootPath;
};

}  // namespace quellix
