/*
 * Runs a particle effect as a scene node, from loading its script to updating and drawing its
 * techniques. Create copies a template the data manager already has, or else requests the script
 * and returns a system that is still empty. OnXmlFileFinish later obtains the template and fills
 * the waiting system through AssignFrom, the step that CopyData uses too. After that, update
 * refreshes the world matrix and advances the techniques on scaled time, and visit draws them. The
 * techniques sit in the scene's render groups rather than under this node, so visibility and
 * removal have to be passed on to them.
 */
#include "effects/particles/particle_system.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "effects/particles/emitted_ps_renderer.h"
#include "effects/particles/entity_renderer.h"
#include "effects/particles/particle_attribute.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"
#include "foundation/geometry/affine_transform.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/scene/camera.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/render_group.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

/// The engine clock; it stands still after the end of the game.
uint32_t engineTime() {
    // Without a director the time reads 0.
    const myCCDirector* director = myCCDirector::sharedDirector();
    return director ? director->getEngTimeI() : 0;
}

}  // namespace

using H = myCCParticleHelper;

// The script attributes of a system. The list rows are gathered from the techniques on request and
// have no setter; each name is followed by a bar, so two textures read "a.png|b.png|".
struct SystemAttributes {
    using S = myCCMyParticleSystem;
    using Table = ScriptAttributeTable<S>;

    // The node holds the x and y scale and the system holds z, so the three are put together here.
    static std::string scale(S& s) { return H::ToString(kmVec3{s.getScaleX(), s.getScaleY(), s.m_zScale}); }

    static const Table& table() {
        static const Table rows{
            {"ps_scale",
             [](S& s, const std::string& text) {
                 // Starts at 1, so that a component the parse leaves untouched means unscaled.
                 kmVec3 scale{1, 1, 1};
                 H::ParseVec3(text, &scale);
                 s.SetParticleSystemScale(scale.x, scale.y, scale.z);
             },
             scale,
             [](S& s, TiXmlElement& element) {
                 // An unscaled system writes no element, because 1, 1, 1 is what a script without
                 // "ps_scale" means.
                 if (!H::IsEqual(kmVec3{s.getScaleX(), s.getScaleY(), s.m_zScale}, kmVec3{1, 1, 1})) {
                     AddScriptElement(element, "ps_scale", scale(s));
                 }
             },
             {},
             {}},
            {"scale_time",
             [](S& s, const std::string& text) { s.SetScaleTime(H::ParseFloat(text)); },
             [](S& s) { return H::ToString(s.m_timeScale); },
             [](S& s, TiXmlElement& element) {
                 if (!H::IsEqual(s.m_timeScale, 1.f))
                     AddScriptElement(element, "scale_time", H::ToString(s.m_timeScale));
             },
             {},
             {}},
            {"scale_speed",
             [](S& s, const std::string& text) { s.SetScaleSpeed(H::ParseFloat(text)); },
             [](S& s) { return H::ToString(s.m_speedScale); },
             [](S& s, TiXmlElement& element) {
                 if (!H::IsEqual(s.m_speedScale, 1.f))
                     AddScriptElement(element, "scale_speed", H::ToString(s.m_speedScale));
             },
             {},
             {}},
            {"bound",
             [](S& s, const std::string& text) { H::ParseRect(text, &s.m_bound); },
             {},
             [](S& s, TiXmlElement& element) { AddScriptElement(element, "bound", H::ToString(s.m_bound)); },
             {},
             {}},
            {"cycle_total_time",
             [](S& s, const std::string& text) { s.SetCycleTotalTime(H::ParseFloat(text)); },
             [](S& s) { return H::ToString(s.m_cycleTime); },
             [](S& s, TiXmlElement& element) {
                 if (!H::IsEqual(s.m_cycleTime, S::DEFAULT_CYCLETIME)) {
                     AddScriptElement(element, "cycle_total_time", H::ToString(s.m_cycleTime));
                 }
             },
             {},
             {}},
            {"is_cycle",
             [](S& s, const std::string& text) {
                 s.m_cycling = H::ParseBool(text);
                 // An effect that does not repeat ends after one cycle. SetCycleTotalTime makes
                 // the same assignment, so the two attributes may come in either order: 3 seconds
                 // then false, or false then 3 seconds, both give a loop time of 3.
                 if (!s.m_cycling) s.m_loopTime = s.m_cycleTime;
             },
             [](S& s) { return H::ToString(s.m_cycling); },
             {},
             {},
             {}},
            {"template_name",
             [](S& s, const std::string& text) { s.m_templateName = text; },
             [](S& s) { return s.m_templateName; },
             {},
             {},
             {}},
            {"texture_list",
             {},
             [](S& s) {
                 std::string text;
                 for (const Ref<myCCParticleTechnique>& technique : s.m_techniques) {
                     if (const myCCParticleRenderer* renderer = technique->GetRender())
                         text += renderer->GetTextureName() + "|";
                 }
                 return text;
             },
             {},
             {},
             {}},
            {"mesh_list",
             {},
             [](S& s) {
                 std::string text;
                 for (const Ref<myCCParticleTechnique>& technique : s.m_techniques) {
                     // The cast gives null both for another kind of renderer and for a technique
                     // without one, so both are skipped.
                     if (const auto* entity = dynamic_cast<const myCCEntityParticleRenderer*>(technique->GetRender()))
                         text += entity->GetMeshName() + "|";
                 }
                 return text;
             },
             {},
             {},
             {}},
            {"emitted_ps_list",
             {},
             [](S& s) {
                 std::string text;
                 for (const Ref<myCCParticleTechnique>& technique : s.m_techniques) {
                     if (const auto* emitted =
                             dynamic_cast<const myCCEmittedPSParticleRenderer*>(technique->GetRender()))
                         text += emitted->GetPSTemplate() + "|";
                 }
                 return text;
             },
             {},
             {},
             {}},
            {"tech_name_list",
             {},
             [](S& s) {
                 std::string text;
                 for (const Ref<myCCParticleTechnique>& technique : s.m_techniques) text += technique->GetName() + "|";
                 return text;
             },
             {},
             {},
             {}},
        };
        return rows;
    }
};

/// Lives in the scene as long as the scene does, so that an effect that outlives its scene learns that it is gone.
class ParticleSceneWatch final : public myCCNode {
public:
    // Hidden, and with an empty visit, because it is in the scene only for the sake of its
    // destructor.
    explicit ParticleSceneWatch(myCCMyParticleSystem* system) : m_system(system) { setVisible(false); }
    ~ParticleSceneWatch() override {
        // After Forget the system may already be gone, so nothing of it may be touched.
        if (!m_system) return;
        m_system->m_scene = nullptr;
        m_system->m_sceneWatch = nullptr;
    }
    void visit() override {}
    void Forget() { m_system = nullptr; }

private:
    myCCMyParticleSystem* m_system;  // not owned; it forgets this watch before it goes
};

// Passes the script text on only if the request succeeded and the system still wants it. Otherwise
// the system stays unloaded, and its update keeps returning early.
void myParticleSystemLoader::myOperationCompleted(unsigned long long, ResLoadInfo& info) {
    if (m_system && info.result == 0) {
        m_system->OnXmlFileFinish(reinterpret_cast<const char*>(info.data),
                                  static_cast<size_t>(std::max(0, info.length)));
    }
}

// The loader ends itself here, so it must come from new and must not be used afterwards. The
// system's pointer is cleared first, but only if it still refers to this loader; otherwise the
// system's destructor would call into freed memory.
void myParticleSystemLoader::Free() {
    if (m_system && m_system->m_loader == this) m_system->m_loader = nullptr;
    delete this;
}

// Creation

myCCMyParticleSystem* myCCMyParticleSystem::Create(const std::string& name, CCGameScene* scene) {
    // A known template is copied at once, and the result is ready to play. Otherwise the name
    // serves both as the template's key and as the file's name: "fire" requests "fire.xml" under
    // the script root.
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    if (myCCMyParticleSystem* source = manager->GetTemplate(name)) {
        source->SetLastUseTime(engineTime());
        return CopyData(source, scene);
    }
    auto* system = new myCCMyParticleSystem(name);
    // The techniques come with the load, so the caller may get a system that has none yet.
    system->AssociateCustomPS(manager->GetScriptRootPath() + name + ".xml");
    // The caller gets no reference of its own and must retain the system, or give it a parent, to
    // keep it past the autorelease pool.
    system->autorelease();
    system->SetScene(scene);
    system->m_madeByAsyncLoad = true;
    if (system->m_scene) system->m_scene->addToRenderGroup(system, kSystemGroup, 0, 0);
    return system;
}

myCCMyParticleSystem* myCCMyParticleSystem::ParticleWithFile(const std::string& path, CCGameScene* scene) {
    // If the parse gives no template, CopyData turns the null into a null result.
    return CopyData(myCCParticleDataManager::SharedParticleDataMgr()->ParseScript(path), scene);
}

myCCMyParticleSystem* myCCMyParticleSystem::CopyData(myCCMyParticleSystem* source, CCGameScene* scene) {
    if (!source) return nullptr;
    auto* system = new myCCMyParticleSystem(source->m_templateName);
    system->autorelease();
    // The scene must be set before AssignFrom, because CreateTechnique places a technique in the
    // scene only when there is one.
    system->SetScene(scene);
    system->AssignFrom(*source);
    if (system->m_scene) system->m_scene->addToRenderGroup(system, kSystemGroup, 0, 0);
    system->SetLoadFinish(true);
    return system;
}

// The system only supplies the name under which the data is parsed. What comes back is the
// manager's template, not the system that was passed in.
myCCMyParticleSystem* myCCMyParticleSystem::ParticleWithFileBuffer(const char* data, size_t length,
                                                                   myCCMyParticleSystem* system) {
    if (!system) return nullptr;
    return myCCParticleDataManager::SharedParticleDataMgr()->ParseScriptWithData(data, length, system->m_templateName);
}

myCCMyParticleSystem* myCCMyParticleSystem::ParticleWithDocument(const TiXmlDocument* document,
                                                                 myCCMyParticleSystem* system) {
    if (!system) return nullptr;
    return myCCParticleDataManager::SharedParticleDataMgr()->ParseScript(document, system->m_templateName);
}

// The constructor takes no emitter, so this passes it through s_emitter for the duration of
// Create.
myCCMyParticleSystem* myCCMyParticleSystem::CreateEmitted(const std::string& name, CCGameScene* scene,
                                                          const myCCMyParticleSystem* emitter) {
    // Kept and put back afterwards, so that a nested call does not leave the wrong emitter for the
    // outer one.
    const myCCMyParticleSystem* outer = s_emitter;
    s_emitter = emitter;
    myCCMyParticleSystem* system = Create(name, scene);
    s_emitter = outer;
    return system;
}

myCCMyParticleSystem::myCCMyParticleSystem(std::string templateName) : m_templateName(std::move(templateName)) {
    m_pTypeName = "CCMyParticleSystem";
    // The chain runs from the nearest emitter outwards: if A emits B and B emits C, then B holds
    // A, and C holds B, A.
    if (s_emitter) {
        m_emittingChain.reserve(s_emitter->m_emittingChain.size() + 1);
        m_emittingChain.push_back(s_emitter->m_templateName);
        m_emittingChain.insert(m_emittingChain.end(), s_emitter->m_emittingChain.begin(),
                               s_emitter->m_emittingChain.end());
    }
}

bool myCCMyParticleSystem::IsInEmittingChain(const std::string& name) const {
    // An effect counts as part of its own chain, so for C in that example the names A, B and C all
    // give true.
    return name == m_templateName || std::ranges::find(m_emittingChain, name) != m_emittingChain.end();
}

myCCMyParticleSystem::~myCCMyParticleSystem() {
    // A request the service still holds is aborted; it then frees the loader without calling it.
    if (m_loader) {
        // The link is cut in both directions before the abort, since the abort can free the
        // loader, and the loader must not reach a system that is being destroyed.
        m_loader->Forget();
        m_loader = nullptr;
        if (m_loadPending) myResService::sharedResService()->AbortAsyncLoad(m_loadRequestId);
    }
    m_loadPending = false;
    // Templates are never scheduled in the first place; both places that schedule leave them out.
    if (!m_isTemplate) unscheduleUpdate();
    // With the handlers gone, nothing in the steps below can make CallHandler take a reference to
    // an object already in its destructor.
    m_playEndHandler.reset();
    m_loadEndHandler.reset();
    DestroyAllTechniques();
    // Also removes the watch, which would otherwise write into this system when the scene ends.
    SetScene(nullptr);
}

void myCCMyParticleSystem::SetScene(CCGameScene* scene) {
    if (m_sceneWatch) {
        // Forget must come before the removal, because the removal can destroy the watch, whose
        // destructor clears fields of the system it still knows.
        m_sceneWatch->Forget();
        m_sceneWatch->removeFromParentAndCleanup(true);
        m_sceneWatch = nullptr;
    }
    m_scene = scene;
    if (!scene) return;
    // The watch belongs to the scene's group alone: when the scene goes, so does the watch.
    auto watch = Ref<ParticleSceneWatch>::adopt(new ParticleSceneWatch(this));
    scene->addToRenderGroup(watch.get(), kSystemGroup, 0, 0);
    // A plain pointer is enough, because the watch's destructor sets it back to null.
    m_sceneWatch = watch.get();
}

// Replaces the techniques and settings of this system with copies of the source's, announces the
// load and starts the updates. The play time starts again from 0.
void myCCMyParticleSystem::AssignFrom(const myCCMyParticleSystem& source) {
    // Assigning a system to itself would destroy the very techniques that are to be copied.
    if (&source == this) return;
    DestroyAllTechniques();
    for (const Ref<myCCParticleTechnique>& technique : source.m_techniques) CreateTechnique(technique.get());
    m_templateName = source.m_templateName;
    m_playTime = 0;
    m_loopTime = source.m_loopTime;
    // The copy keeps its own scale; the script's "ps_scale" stays on the template.
    SetParticleSystemScale(getScaleX(), getScaleY(), m_zScale);
    m_cycleTime = source.m_cycleTime;
    m_cycling = source.m_cycling;
    // The source's loop time counts only for a repeating effect; one that does not repeat runs for
    // exactly one cycle.
    if (!m_cycling) m_loopTime = m_cycleTime;

    // The load-end handler may remove this system, or move it elsewhere.
    myCCNode* parentBefore = m_pParent;
    SetLoadFinish(true);
    m_bound = source.m_bound;
    m_speedScale = source.m_speedScale;
    m_timeScale = source.m_timeScale;
    // Only a system that had a parent and lost it was removed by the handler. One that had none
    // before, such as a copy CopyData has yet to add to the scene, is still scheduled.
    const bool removedByHandler = parentBefore && !m_pParent;
    if (!m_isTemplate && !removedByHandler) scheduleUpdateWithPriority(kUpdatePriority);
}

void myCCMyParticleSystem::SetLoadFinish(bool loaded) {
    // Set before the call, so that the handler already finds the system loaded.
    m_loaded = loaded;
    if (loaded && m_loadEndHandler) CallHandler(m_loadEndHandler, "ParticalLoadEndListener");
}

void myCCMyParticleSystem::CallHandler(const ScriptHandler& handler, const char* name) {
    // The handler may release the last other reference to this system.
    const Ref<myCCMyParticleSystem> self = this;
    handler.invoke(name);
}

// Settings

bool myCCMyParticleSystem::takesFinite(const char* setting, float value, float kept, const char* unit) const {
    if (std::isfinite(value)) return true;
    CCLog(kLogWarning, "particle system %s: a %s of %g%s is refused; it stays %g%s", m_templateName.c_str(), setting,
          value, unit, kept, unit);
    return false;
}

void myCCMyParticleSystem::SetScaleSpeed(float scale) {
    // Every particle's move is multiplied by it: without end or no number, it would put them all at NaN.
    if (takesFinite("speed scale", scale, m_speedScale)) m_speedScale = std::max(scale, kMinimumScale);
}

void myCCMyParticleSystem::SetScaleTime(float scale) {
    // The same for the system's clock, which every emitter and affector runs on.
    if (takesFinite("time scale", scale, m_timeScale)) m_timeScale = std::max(scale, kMinimumScale);
}

void myCCMyParticleSystem::SetCycleTotalTime(float seconds) {
    // The affectors divide their clocks by the cycle, which a cycle without end or no number leaves at NaN.
    if (!takesFinite("cycle", seconds, m_cycleTime, " s")) return;
    m_cycleTime = seconds;
    // A repeating system keeps its loop time, which UpdateAllTechnique does not test while
    // m_cycling is set.
    if (!m_cycling) m_loopTime = seconds;
}

// Sets the cycling now and remembers the choice, because a load that ends later overwrites
// m_cycling with the script's value; ReSetCycle then brings the choice back.
void myCCMyParticleSystem::SetCycleCustom(bool cycling) {
    m_customCycling = cycling;
    m_cycling = cycling;
    if (!cycling) m_loopTime = m_cycleTime;
    m_customCyclingSet = true;
}

void myCCMyParticleSystem::ReSetCycle() {
    // Without a custom choice the script's own setting stands.
    if (!m_customCyclingSet) return;
    m_cycling = m_customCycling;
    if (!m_cycling) m_loopTime = m_cycleTime;
}

// How far the current cycle has run, from 0 up to but not including 1. With a cycle of 3 seconds,
// a play time of 7.5 gives 2.5 cycles and so 0.5.
float myCCMyParticleSystem::GetCyclePosition() const {
    // A cycle of zero, below zero or close to zero reads as its start, which also avoids the
    // division by zero.
    if (m_cycleTime < 0.00001f) return 0;
    const float cycles = m_playTime / m_cycleTime;
    return cycles - std::trunc(cycles);
}

void myCCMyParticleSystem::SetEnabled(bool enabled) {
    m_enabled = enabled;
    // Enabling restarts the clock, also when the system was already enabled. The techniques keep
    // their particles; ResetData is the call that resets them.
    if (enabled) m_playTime = 0;
}

void myCCMyParticleSystem::setPosition(const CCPoint& position) {
    myCCNode::setPosition(position);
    // The local matrix is built here and not by the node, so a change to its inputs has to mark it
    // for rebuilding.
    m_localDirty = true;
}

void myCCMyParticleSystem::setPosition(float x, float y, float z) {
    myCCNode::setPosition(CCPoint(x, y));
    setVertexZ(z);
    m_localDirty = true;
    needUpdate();
}

void myCCMyParticleSystem::SetParticleSystemScale(float x, float y, float z) {
    setScaleX(x);
    setScaleY(y);
    m_zScale = z;
    m_localDirty = true;
    needUpdate();
}

void myCCMyParticleSystem::setScale(float scale) {
    // Changes x and y only; the z scale stays what SetParticleSystemScale made it.
    myCCNode::setScale(scale);
    m_localDirty = true;
}

void myCCMyParticleSystem::setScaleX(float scale) {
    myCCNode::setScaleX(scale);
    m_localDirty = true;
}

void myCCMyParticleSystem::setScaleY(float scale) {
    myCCNode::setScaleY(scale);
    m_localDirty = true;
}

// Takes radians, unlike SetTechAngle, and replaces the whole rotation rather than adding to it.
void myCCMyParticleSystem::SetZRotation(float radians) {
    SetRotation(kmQuaternionRotationAxis(kmVec3{0, 0, 1}, radians));
}

void myCCMyParticleSystem::SetRotation(const kmQuaternion& rotation) {
    m_rotation = rotation;
    m_localDirty = true;
    needUpdate();
}

// Takes degrees and turns the techniques; the system's own rotation is untouched.
void myCCMyParticleSystem::SetTechAngle(float degrees) {
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->SetAngle(degrees);
    m_localDirty = true;
    needUpdate();
}

void myCCMyParticleSystem::SetStopEmitted(bool stop) {
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->SetStopEmitted(stop);
}

void myCCMyParticleSystem::SetLocalSpace(bool local) {
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->NotityLocalSpace(local);
}

// Fixes the world matrix from outside. From then on _updateFromParent returns at once, so
// position, scale, rotation and parent no longer change it. A null matrix is ignored.
void myCCMyParticleSystem::SetWorldTransform(const kmMat4* matrix) {
    if (!matrix) return;
    m_worldMatrix = *matrix;
    m_localDirty = false;
    m_worldTransformFixed = true;
}

void myCCMyParticleSystem::SetRenderGroupID(int id) {
    // The range is tested on the full id, before it is cut to 8 bits.
    if (id >= 88 && id <= 122) setUseDynamicZOrder(false);
    // Only the low 8 bits are kept, so an id of 300 becomes group 44.
    const auto group = static_cast<uint8_t>(id & 0xFF);
    if (group == m_renderGroupId) return;
    m_renderGroupId = group;
    // The new group is already stored, so techniques placed later can still follow it; a template
    // or a system without a scene has nothing to move now.
    if (!m_scene || m_isTemplate) return;
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) {
        // Keeps the technique alive between leaving its old parent and getting the new one.
        const Ref<myCCParticleTechnique> held = technique;
        held->removeFromParentAndCleanup(true);
        PlaceTechnique(held.get());
    }
}

// Puts a technique into the scene group it asks for. The scene must be set; both callers test it
// first.
void myCCMyParticleSystem::PlaceTechnique(myCCParticleTechnique* technique) {
    const int group = technique->GetRenderGropuID();
    // Groups 89 to 121 collect their techniques under one holder node, while others, 88 and 122
    // included, take the technique directly.
    if (group < 89 || group > 121) {
        m_scene->addToRenderGroup(technique, group, 0, 0);
        return;
    }
    myCCRenderGroup* renderGroup = m_scene->getRenderGroup(group);
    myCCNode* holder = renderGroup ? renderGroup->getChildByTag(kTechniqueHolderTag) : nullptr;
    // The first technique to arrive creates the holder, and later ones, from other systems too,
    // find it by its tag.
    if (!holder) {
        holder = myCCNode::create();
        holder->setUseDynamicZOrder(false);
        m_scene->addToRenderGroup(holder, group, 0, kTechniqueHolderTag);
    }
    holder->addChild(technique);
}

// The view matrix this effect is seen with: that of the group's custom camera if it is in use,
// otherwise that of the scene's camera. The pointer refers to the camera's own matrix, so it must
// not outlive the camera. Null without a scene or camera.
const kmMat4* myCCMyParticleSystem::GetCurCameraTransorm() const {
    if (!m_scene) return nullptr;
    myCCRenderGroup* group = m_scene->getRenderGroup(m_renderGroupId);
    if (group && group->isUseCustomCamera() && group->getCustomCamera())
        return &group->getCustomCamera()->getLookupMat();
    myCCCamera* camera = m_scene->getCamera();
    return camera ? &camera->getLookupMat() : nullptr;
}

bool myCCMyParticleSystem::checkParticleRootVisible() {
    // The walk starts at the system itself, so one hidden node anywhere up to the root gives
    // false.
    for (myCCNode* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

void myCCMyParticleSystem::AddToCustomCCNode(myCCNode* node) {
    if (!node) {
        CCLog(kLogError, "AddToCustomCCNode CCnode is null  %s", m_templateName.c_str());
        return;
    }
    // Leaving the old parent must neither free the system nor stop it for good.
    const Ref<myCCMyParticleSystem> self = this;
    if (m_pParent) removeFromParentAndCleanup(true);
    node->addChild(this, 0);
    // Removal with cleanup cancels the scheduled update, so it has to be requested again. A system
    // still loading is scheduled by AssignFrom instead.
    if (m_loaded && !m_isTemplate) scheduleUpdateWithPriority(kUpdatePriority);
}

// Techniques

int myCCMyParticleSystem::GetIndexTechnique(const std::string& name) const {
    for (size_t i = 0; i < m_techniques.size(); ++i) {
        // Case is ignored and the first match wins, so a later technique whose name differs only
        // in case is not found.
        if (strcasecmp(m_techniques[i]->GetName().c_str(), name.c_str()) == 0) return static_cast<int>(i);
    }
    return -1;
}

myCCParticleTechnique* myCCMyParticleSystem::CreateTechnique() {
    // Adopting takes over the reference that new created, which leaves the list as the owner.
    m_techniques.push_back(Ref<myCCParticleTechnique>::adopt(new myCCParticleTechnique(this)));
    return m_techniques.back().get();
}

// Copies the source into a new technique; a null source leaves one with default settings.
myCCParticleTechnique* myCCMyParticleSystem::CreateTechnique(const myCCParticleTechnique* source) {
    myCCParticleTechnique* technique = CreateTechnique();
    if (source) source->CopyAttributesTo(technique);
    // Comes after the copy, so the technique enters the scene already configured. Templates stay
    // out of the scene.
    if (!m_isTemplate && m_scene) PlaceTechnique(technique);
    return technique;
}

void myCCMyParticleSystem::DestroyAllTechniques() {
    std::vector<Ref<myCCParticleTechnique>> techniques;
    // The list is emptied before anything is removed, so code that runs during the removal finds
    // no half-destroyed techniques in it.
    techniques.swap(m_techniques);
    for (const Ref<myCCParticleTechnique>& technique : techniques) {
        technique->removeFromParentAndCleanup(true);
        // Someone else may still hold the technique, which must not keep a pointer to a system it
        // no longer belongs to.
        technique->SetParentSystem(nullptr);
    }
}

bool myCCMyParticleSystem::DestoryTechnique(size_t index) {
    if (index >= m_techniques.size()) return false;
    // This reference keeps the technique alive after the list has dropped its own.
    const Ref<myCCParticleTechnique> technique = m_techniques[index];
    m_techniques.erase(m_techniques.begin() + static_cast<std::ptrdiff_t>(index));
    technique->removeFromParentAndCleanup(true);
    technique->SetParentSystem(nullptr);
    return true;
}

// Moves a technique to just before the one now at index `to`. In A, B, C, D, moving 0 to 2 gives
// B, A, C, D, and moving 3 to 1 gives A, D, B, C. Before itself or before its direct successor
// nothing would change, so both return false, as do indexes past the end.
bool myCCMyParticleSystem::InsertTechnique(size_t from, size_t to) {
    if (to == from || to == from + 1 || from >= m_techniques.size() || to >= m_techniques.size()) return false;
    Ref<myCCParticleTechnique> moved = m_techniques[from];
    m_techniques.erase(m_techniques.begin() + static_cast<std::ptrdiff_t>(from));
    // Taking out an earlier element shifts the target one place down.
    const size_t place = to > from ? to - 1 : to;
    m_techniques.insert(m_techniques.begin() + static_cast<std::ptrdiff_t>(place), std::move(moved));
    return true;
}

void myCCMyParticleSystem::ResetData() {
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->ResetData();
    m_playTime = 0;
}

// Adds up the quotas, which are capacity; GetTotalActiveNum counts the particles that are active
// now.
uint32_t myCCMyParticleSystem::GetTotalNum() const {
    uint32_t total = 0;
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) total += technique->GetVisualParticleQuota();
    return total;
}

uint32_t myCCMyParticleSystem::GetTotalActiveNum() const {
    size_t total = 0;
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) total += technique->GetNumActiveParticles();
    return static_cast<uint32_t>(total);
}

void myCCMyParticleSystem::ChangeTexExtension(const std::string& extension) {
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) {
        myCCParticleRenderer* renderer = technique->GetRender();
        if (!renderer) continue;
        const std::string& name = renderer->GetTextureName();
        // Only the part after the last dot is replaced: "fire.v2.png" with "pvr" becomes
        // "fire.v2.pvr". The extension is given without a dot, and names with no dot, or with one
        // only at the start, stay as they are.
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        renderer->SetMaterialTexture(name.substr(0, dot) + "." + extension);
    }
}

// The frame

void myCCMyParticleSystem::update(float dt) {
    if (!m_enabled || !m_loaded) return;
    // The play-end handler further down may release the last other reference while this method is
    // still running.
    const Ref<myCCMyParticleSystem> self = this;
    // Must come before the techniques advance, so that they work with this frame's world matrix.
    _updateFromParent(false);
    if (isRegisteredInSAP()) {
        const CCRect box = CCRectApplyAffineTransform(m_bound, nodeToWorldTransform());
        // The effect's bound in world space, as a flat box one unit thick around z = 0.
        m_box = {{box.getMinX(), box.getMinY(), -0.5f}, {box.getMaxX(), box.getMaxY(), 0.5f}};
        getSAP()->UpdateObject(static_cast<uint32_t>(getBoxId()), m_box);
    }
    // The time scale is applied here, so with a scale of 2 a frame of 0.016 seconds advances the
    // effect by 0.032.
    UpdateAllTechnique(dt * m_timeScale);
}

// Expects time that is already scaled. A direct caller also bypasses the m_enabled test, which
// only update makes.
void myCCMyParticleSystem::UpdateAllTechnique(float dt) {
    if (!m_loaded) return;
    const Ref<myCCMyParticleSystem> self = this;
    m_playTime += dt;
    if (!m_cycling && m_playTime >= m_loopTime) {
        m_playTime = 0;
        // Both fields are set before the handler runs, so a handler that calls SetEnabled(true)
        // restarts the effect and is not overruled afterwards.
        m_enabled = false;
        if (m_playEndHandler) CallHandler(m_playEndHandler, "ParticalPlayEndListener");
    }
    // Also in the frame in which the effect has just ended; the handler may have changed the list.
    for (size_t i = 0; i < m_techniques.size(); ++i) {
        const Ref<myCCParticleTechnique> technique = m_techniques[i];
        technique->Update(dt);
    }
}

void myCCMyParticleSystem::_updateFromParent(bool) {
    if (m_worldTransformFixed) return;
    // The node's own setters (its scale among them) leave the node's transform dirty.
    if (m_localDirty || m_bTransformDirty) {
        m_localMatrix = kmMat4MakeMat4(m_rotation, kmVec3{getPositionX(), getPositionY(), getVertexZ()},
                                       kmVec3{getScaleX(), getScaleY(), m_zScale});
        // Called for its effect on the node, not for its result: in cocos2d it refreshes the
        // cached transform and clears the dirty flag tested above.
        nodeToParentTransform();
        m_localDirty = false;
    }
    // Rebuilt on each call even when nothing local has changed, because an ancestor may have
    // moved. The local matrix stands on the right, so it applies to a point before the parent's
    // transform does.
    m_worldMatrix = m_pParent ? CGAffineToGL(m_pParent->nodeToWorldTransform()) * m_localMatrix : m_localMatrix;
}

void myCCMyParticleSystem::setVisible(bool visible) {
    myCCNode::setVisible(visible);
    // Hiding this node would not reach the techniques by itself, because their parents are render
    // groups or holder nodes.
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->setVisible(visible);
}

void myCCMyParticleSystem::SetVisibleBeforeBoneUpdate(bool visible) {
    myCCNode::SetVisibleBeforeBoneUpdate(visible);
    for (const Ref<myCCParticleTechnique>& technique : m_techniques) technique->SetVisibleBeforeBoneUpdate(visible);
}

void myCCMyParticleSystem::visit() {
    myPerformanceModule::sharePerformance()->AddParticleTechniqueCount(static_cast<int32_t>(m_techniques.size()));
    // Draws in five passes, from group offset -2 up to 2, so a lower offset ends up behind a
    // higher one drawn over it. Techniques with equal offsets keep their list order.
    for (int offset = -2; offset <= 2; ++offset) {
        for (size_t i = 0; i < m_techniques.size(); ++i) {
            const Ref<myCCParticleTechnique> technique = m_techniques[i];
            if (technique->GetGroupOffset() == offset) technique->visitFromPS();
        }
    }
}

// Loading

void myCCMyParticleSystem::AssociateCustomPS(const std::string& path) {
    // Set before the request, so that a load that completes within the call can still clear it.
    m_loadPending = true;
    m_loader = new myParticleSystemLoader(this);
    m_loadRequestId = myResService::sharedResService()->myRequestAsyncLoad(path.c_str(), m_loader, kScriptPriority,
                                                                           RRT_LOCAL_FIRST, 0, "");
}

// Ends the load: finds or parses the template, then copies it into this waiting system.
void myCCMyParticleSystem::OnXmlFileFinish(const char* data, size_t length) {
    // A load-end handler that removes the system must not free it before the load has ended.
    const Ref<myCCMyParticleSystem> self = this;
    m_loadPending = false;
    // Another system may have loaded the same script while this request was under way; its
    // template is then used and the data is not parsed again.
    myCCMyParticleSystem* source = myCCParticleDataManager::SharedParticleDataMgr()->GetTemplate(m_templateName);
    if (!source) source = ParticleWithFileBuffer(data, length, this);
    // With no template the system keeps its current contents and load state.
    if (!source) return;
    AssignFrom(*source);
    // Must follow AssignFrom, which has just replaced a cycling choice made during the load with
    // the script's own.
    ReSetCycle();
    source->SetLastUseTime(engineTime());
}

// The same steps for a document that has already been read into XML.
void myCCMyParticleSystem::OnXmlFileFinish(const TiXmlDocument* document) {
    const Ref<myCCMyParticleSystem> self = this;
    m_loadPending = false;
    myCCMyParticleSystem* source = myCCParticleDataManager::SharedParticleDataMgr()->GetTemplate(m_templateName);
    if (!source) source = ParticleWithDocument(document, this);
    if (!source) return;
    AssignFrom(*source);
    ReSetCycle();
    source->SetLastUseTime(engineTime());
}

// Script attributes

void myCCMyParticleSystem::SaveScript(TiXmlElement* element) {
    if (element) SystemAttributes::table().Save(*this, *element);
}

bool myCCMyParticleSystem::SetAttribute(const std::string& name, const std::string& text) {
    return SystemAttributes::table().Set(*this, name, text);
}

bool myCCMyParticleSystem::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return SystemAttributes::table().Get(*this, name, buffer, size);
}

}  // namespace quellix
