/*
 * Keeps the particle effect types and the parsed effects behind one shared object. Factories sit
 * in three maps keyed by their own type name, and the Create methods look one up and let it build
 * the part for a technique. Templates sit in a fourth map under their names, and update drops
 * those that have gone unused for too long. Script parsing and saving are passed on to the reader.
 * Since templates contain parts that the factories made, they have to be released before the
 * factories.
 */
#include "effects/particles/particle_data_manager.h"

#include "effects/particles/billboard_renderer.h"
#include "effects/particles/emitted_ps_renderer.h"
#include "effects/particles/entity_renderer.h"
#include "effects/particles/force_affectors.h"
#include "effects/particles/look_affectors.h"
#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_emitters.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_system_reader.h"
#include "effects/particles/path_affectors.h"
#include "effects/particles/ribbon_renderer.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/director.h"

namespace quellix {
namespace {

// An empty path stays empty, since a slash appended to it would make it the file system root.
// "media" becomes "media/", so a relative name can be appended directly.
void setRootPath(std::string& root, const std::string& path) {
    root = path;
    if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
}

// Takes ownership of the factory and files it under its own GetType, so a second one for the same
// type overrides the first. Null is ignored. Pointers from an earlier lookup of that type dangle
// after a replacement.
template <class Factory>
void addFactory(std::map<std::string, std::unique_ptr<Factory>>& factories, Factory* factory) {
    // The one it replaces is deleted.
    if (factory) factories[factory->GetType()].reset(factory);
}

// The map still owns the result, which stays valid until that type is replaced or destroyed.
template <class Factory>
Factory* findFactory(const std::map<std::string, std::unique_ptr<Factory>>& factories, const std::string& type) {
    // Unlike operator[], find does not insert an empty entry for an unknown type.
    const auto found = factories.find(type);
    return found == factories.end() ? nullptr : found->second.get();
}

}  // namespace

namespace {

// Holds the instance that the static accessors work on.
SharedInstance<myCCParticleDataManager> g_shared;

}  // namespace

myCCParticleDataManager* myCCParticleDataManager::SharedParticleDataMgr() { return g_shared.get(); }

void myCCParticleDataManager::PurgeParticleDataMgr() { g_shared.purge(); }

bool myCCParticleDataManager::HasParticleDataMgr() { return g_shared.existing() != nullptr; }

// Registers the built-in types. Their order has no effect on lookups; it would matter only if two
// shared a type, where the later one stays. A type not listed here has no factory until one is
// added, and the Create methods return null for it.
myCCParticleDataManager::myCCParticleDataManager() : m_reader(std::make_unique<CCParticleSystemReader>()) {
    AddEmitterFactory(new CCParticleCircleEmitterFactory("Circle"));
    AddEmitterFactory(new CCParticleBoxEmitterFactory("Box"));
    AddEmitterFactory(new CCParticlePointEmitterFactory("Point"));
    AddEmitterFactory(new CCParticleLineEmitterFactory("Line"));
    AddEmitterFactory(new CCParticlePositionEmitterFactory("Position"));
    AddEmitterFactory(new CCParticleSphereEmitterFactory("Sphere"));

    AddAffectorFactory(new CCParticleColourAffectorFactory("Colour"));
    AddAffectorFactory(new CCParticleLinearForceAffectorFactory("LinearForce"));
    AddAffectorFactory(new CCParticleRandomiserAffectorFactory("Randomiser"));
    AddAffectorFactory(new CCParticleRotationAffectorFactory("Rotation"));
    AddAffectorFactory(new CCParticleScaleAffectorFactory("Scale"));
    AddAffectorFactory(new CCParticleTexAnimAffectorFactory("TextureAnimator"));
    AddAffectorFactory(new CCPathFollowerAffectorFactory("PathFollower"));
    AddAffectorFactory(new CCParticleElasticityAffectorFactory("Elasticity"));
    AddAffectorFactory(new CCParticleDeflectorAffectorFactory("Deflector"));
    AddAffectorFactory(new CCParticleVortexAffectorFactory("Vortex"));
    AddAffectorFactory(new CCParticleSuctionAffectorFactory("Suction"));

    AddRendererFactory(new CCRibbonParticleRendererFactory("RibbonTrail"));
    AddRendererFactory(new CCBillboardParticleRendererFactory("Billboard"));
    AddRendererFactory(new CCEntityParticleRendererFactory("Entity"));
    AddRendererFactory(new CCEmittedPSParticleRendererFactory("EmittedPS"));
}

// Members are destroyed in reverse order of declaration, which would destroy the factories before
// m_templates, the first member. The explicit clear is what turns that order around.
myCCParticleDataManager::~myCCParticleDataManager() {
    // Templates go first: their techniques delete what the factories made.
    m_templates.clear();
    // Keeps the holder from handing out a pointer to the destroyed object.
    g_shared.forget(this);
}

void myCCParticleDataManager::SetTextureRootPath(const std::string& path) { setRootPath(m_textureRootPath, path); }

void myCCParticleDataManager::SetMeshRootPath(const std::string& path) { setRootPath(m_meshRootPath, path); }

void myCCParticleDataManager::SetScriptRootPath(const std::string& path) { setRootPath(m_scriptRootPath, path); }

void myCCParticleDataManager::AddEmitterFactory(CCParticleEmitterFactory* factory) {
    addFactory(m_emitterFactories, factory);
}

void myCCParticleDataManager::AddAffectorFactory(CCParticleAffectorFactory* factory) {
    addFactory(m_affectorFactories, factory);
}

void myCCParticleDataManager::AddRendererFactory(CCParticleRendererFactory* factory) {
    addFactory(m_rendererFactories, factory);
}

CCParticleEmitterFactory* myCCParticleDataManager::GetEmitterFactory(const std::string& type) const {
    return findFactory(m_emitterFactories, type);
}

CCParticleAffectorFactory* myCCParticleDataManager::GetAffectorFactory(const std::string& type) const {
    return findFactory(m_affectorFactories, type);
}

CCParticleRendererFactory* myCCParticleDataManager::GetRendererFactory(const std::string& type) const {
    return findFactory(m_rendererFactories, type);
}

void myCCParticleDataManager::DestroyEmitterFactory(const std::string& type) { m_emitterFactories.erase(type); }

void myCCParticleDataManager::DestroyAffectorFactory(const std::string& type) { m_affectorFactories.erase(type); }

void myCCParticleDataManager::DestoryRendererFactory(const std::string& type) { m_rendererFactories.erase(type); }

// The registry keeps no record of the emitter it returns, so its lifetime is up to the receiver.
// CreateAffector and CreateRenderer work the same way.
myCCParticleEmitter* myCCParticleDataManager::CreateEmitter(const std::string& type,
                                                            myCCParticleTechnique* technique) const {
    CCParticleEmitterFactory* factory = GetEmitterFactory(type);
    return factory ? factory->CreateEmitter(technique) : nullptr;
}

myCCParticleAffector* myCCParticleDataManager::CreateAffector(const std::string& type,
                                                              myCCParticleTechnique* technique) const {
    CCParticleAffectorFactory* factory = GetAffectorFactory(type);
    return factory ? factory->CreateAffector(technique) : nullptr;
}

myCCParticleRenderer* myCCParticleDataManager::CreateRenderer(const std::string& type,
                                                              myCCParticleTechnique* technique) const {
    CCParticleRendererFactory* factory = GetRendererFactory(type);
    return factory ? factory->CreateRenderer(technique) : nullptr;
}

// The pointer is borrowed, and this lookup does not itself renew the last-use time. A caller that
// keeps it across later updates needs a reference of its own.
myCCMyParticleSystem* myCCParticleDataManager::GetTemplate(const std::string& name) const {
    const auto found = m_templates.find(name);
    return found == m_templates.end() ? nullptr : found->second.get();
}

// An existing template is refused rather than replaced, so pointers to it stay valid; GetTemplate
// returns it.
myCCMyParticleSystem* myCCParticleDataManager::CreateTemplate(const std::string& name) {
    if (name.empty() || m_templates.contains(name)) return nullptr;
    auto system = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem(name));
    // The local reference has been moved from, so the pointer is read back from the map entry.
    return m_templates.emplace(name, std::move(system)).first->second.get();
}

// Drops the registry's reference; an unknown name does nothing.
void myCCParticleDataManager::DestoryTemplate(const std::string& name) { m_templates.erase(name); }

void myCCParticleDataManager::DestoryAllTemplateSystem() { m_templates.clear(); }

myCCMyParticleSystem* myCCParticleDataManager::ParseScript(const std::string& path) {
    return m_reader ? m_reader->ParseFile(path) : nullptr;
}

myCCMyParticleSystem* myCCParticleDataManager::ParseScriptWithData(const char* data, size_t length,
                                                                   const std::string& name) {
    // ParseBuffer takes the name before the length, the reverse of this method's order.
    return m_reader ? m_reader->ParseBuffer(data, name, length) : nullptr;
}

myCCMyParticleSystem* myCCParticleDataManager::ParseScript(const TiXmlDocument* document, const std::string& name) {
    return m_reader ? m_reader->ParseScript(document, name) : nullptr;
}

bool myCCParticleDataManager::SaveScript(myCCMyParticleSystem* system, const std::string& path) {
    return m_reader && m_reader->SaveScript(system, path);
}

// The frame time is ignored: ages are measured against the director's engine time.
void myCCParticleDataManager::update(float) {
    const uint32_t now = myCCDirector::sharedDirector()->getEngTimeI();
    for (auto it = m_templates.begin(); it != m_templates.end(); ++it) {
        // The signed view of the difference stays right when the 32-bit clock wraps: a last use at
        // 4294967291 and a clock at 5 give 10. A last use later than the clock gives a negative
        // age, which keeps the template.
        const auto age = static_cast<int32_t>(now - it->second->GetLastUseTime());
        // An age of exactly 10000 is kept, 10001 is deleted.
        if (age > kTemplateLifetime) {
            // Erasing invalidates the iterator, so the loop must not go on to its increment. Three
            // expired templates therefore take three calls.
            m_templates.erase(it);
            return;
        }
    }
}

}  // namespace quellix
