#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/scene/node.h"
#include "quellix/script/script_handler.h"
#include "resources/service/res_listener.h"

class TiXmlDocument;
class TiXmlElement;

namespace quellix {

class CCGameScene;
class myCCMyParticleSystem;
class myCCParticleTechnique;
class ParticleSceneWatch;

/// Hands an effect's script, once the resource service has loaded it, back to the system that asked for it.
class myParticleSystemLoader final : public IResourceLoadListner {
public:
    explicit myParticleSystemLoader(myCCMyParticleSystem* system) : m_system(system) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long id, ResLoadInfo& info) override;
    void Free() override;
    /// The system is going: a late delivery finds no one.
    void Forget() { m_system = nullptr; }

private:
    myCCMyParticleSystem* m_system;  // not owned
};

/// The scene node that plays one particle effect: its techniques, and the cycle against which every emitter and
/// affector measures its timeline. What the game shows is always a copy of a template that the data manager keeps;
/// a copy made before its template exists stays empty until the script has loaded.
class myCCMyParticleSystem : public myCCNode {
    QX_POOLED_AS(myCCMyParticleSystem, CCMyParticleSystem)
public:
    static constexpr float DEFAULT_CYCLETIME = 3;
    static constexpr float kMinimumScale = 0.0001f;
    static constexpr uint8_t kDefaultRenderGroup = 60;
    /// The scene's group that every effect with a scene joins.
    static constexpr int kSystemGroup = 11;
    /// The tag of the node in groups 89 to 121 that holds the techniques drawn there.
    static constexpr int kTechniqueHolderTag = 8877;
    static constexpr unsigned short kScriptPriority = 11;
    static constexpr int kUpdatePriority = 1;

    /// A copy of the template of that name; without one, an empty system that fills once the script "name.xml"
    /// under the data manager's script root has loaded. Autoreleased.
    static myCCMyParticleSystem* Create(const std::string& name, CCGameScene* scene);
    /// Reads the plain file at once into a template named after its base name; null when it cannot be read or
    /// such a template exists.
    static myCCMyParticleSystem* ParticleWithFile(const std::string& path, CCGameScene* scene);
    /// A new autoreleased copy of the template, loaded; null for null.
    static myCCMyParticleSystem* CopyData(myCCMyParticleSystem* source, CCGameScene* scene);
    /// A template named after the system's template name, or null.
    static myCCMyParticleSystem* ParticleWithFileBuffer(const char* data, size_t length, myCCMyParticleSystem* system);
    static myCCMyParticleSystem* ParticleWithDocument(const TiXmlDocument* document, myCCMyParticleSystem* system);
    /// As `Create`, for a system that `emitter` shows on one of its particles: every system made meanwhile, the
    /// copies of its own emitting renderers included, knows the effects up its chain.
    static myCCMyParticleSystem* CreateEmitted(const std::string& name, CCGameScene* scene,
                                               const myCCMyParticleSystem* emitter);

    explicit myCCMyParticleSystem(std::string templateName = {});
    ~myCCMyParticleSystem() override;

    /// Copies the template: its techniques, timings and scales; the system keeps its own 3-D scale.
    void AssignFrom(const myCCMyParticleSystem& source);

    const std::string& GetTemplateName() const { return m_templateName; }
    /// The effects whose particles show this one, nearest first; empty for a system no renderer emits.
    const std::vector<std::string>& GetEmittingChain() const { return m_emittingChain; }
    /// Whether the name is this effect's or that of an effect up its chain.
    bool IsInEmittingChain(const std::string& name) const;
    bool IsTemplate() const { return m_isTemplate; }
    void SetTemplate(bool isTemplate) { m_isTemplate = isTemplate; }
    /// Milliseconds of the engine clock; templates only.
    uint32_t GetLastUseTime() const { return m_lastUseTime; }
    void SetLastUseTime(uint32_t milliseconds) { m_lastUseTime = milliseconds; }
    /// Null once the scene is gone: the system then acts as one without scene.
    CCGameScene* GetScene() const { return m_scene; }

    float GetCycleTotalTime() const { return m_cycleTime; }
    /// Also the loop time when not cycling. A time that is infinite or not a number is refused with a warning, and
    /// the cycle stays as it was.
    void SetCycleTotalTime(float seconds);
    float GetTimeOut() const { return m_loopTime; }
    void SetTimeOut(float seconds) { m_loopTime = seconds; }
    /// The loop time as a number of cycles.
    void SetLoopTime(float factor) { m_loopTime = m_cycleTime * factor; }
    bool IsCycle() const { return m_cycling; }
    void SetCycle(bool cycling) { SetCycleCustom(cycling); }
    /// Kept, and applied again once an asynchronous load has filled the system.
    void SetCycleCustom(bool cycling);
    void ReSetCycle();
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }
    float GetScaleSpeed() const { return m_speedScale; }
    /// At least `kMinimumScale`; a scale that is infinite or not a number is refused with a warning, and the scale
    /// stays as it was.
    void SetScaleSpeed(float scale);
    float GetScaleTime() const { return m_timeScale; }
    /// The same for the scale of the clock.
    void SetScaleTime(float scale);
    /// The play time's position in the cycle, from 0 to 1; 0 for a cycle too short to measure.
    float GetCyclePosition() const;
    bool IsEnabled() const { return m_enabled; }
    /// Enabling plays from the start again.
    void SetEnabled(bool enabled);
    bool IsLoaded() const { return m_loaded; }
    bool IsLoadPending() const { return m_loadPending; }
    /// Calls the load-end handler when set.
    void SetLoadFinish(bool loaded);

    using myCCNode::setPosition;
    void setPosition(const CCPoint& position) override;
    /// x, y and vertex z.
    void setPosition(float x, float y, float z);
    void SetParticleSystemScale(float x, float y, float z);
    /// The node's own scale setters reach the particles as well, whoever reads the node's transform first.
    void setScale(float scale) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    float GetZScale() const { return m_zScale; }
    /// About the z axis, in radians.
    void SetZRotation(float radians);
    void SetRotation(const kmQuaternion& rotation);
    void SetTechAngle(float degrees);
    void SetStopEmitted(bool stop);
    void SetLocalSpace(bool local);
    /// Fixes the world matrix: the parent's transform no longer reaches it.
    void SetWorldTransform(const kmMat4* matrix);
    const kmMat4& GetWorldMatrix() const { return m_worldMatrix; }
    const kmMat4& GetLocalMatrix() const { return m_localMatrix; }
    const CCRect& GetBound() const { return m_bound; }
    const kmAABB& GetBox() const { return m_box; }
    uint8_t GetRenderGroupID() const { return m_renderGroupId; }
    /// Moves every technique into the scene's group of its own id.
    void SetRenderGroupID(int id);
    virtual void SetForceDrawFromPs(bool force) { m_forceDraw = force; }
    virtual bool IsForceDrawFromPs() { return m_forceDraw; }
    /// The look-at matrix of the render group's own camera or the scene's; null without either.
    const kmMat4* GetCurCameraTransorm() const;
    /// False when the system or any ancestor is invisible.
    bool checkParticleRootVisible();

    /// Into the node, child at z-order 0; scheduled whenever it is loaded. A null node is logged.
    void AddToCustomCCNode(myCCNode* node);
    void SetPlayEndListener(int handler) { m_playEndHandler.reset(handler); }
    void SetLoadEndListener(int handler) { m_loadEndHandler.reset(handler); }
    void ClearPlayEndListener() { m_playEndHandler.reset(); }
    void ClearLoadEndListener() { m_loadEndHandler.reset(); }

    size_t GetNumTechniques() const { return m_techniques.size(); }
    /// No range check: callers stay below the count.
    myCCParticleTechnique* GetTechnique(size_t index) const { return m_techniques[index].get(); }
    /// The first of that name, ignoring case; -1 for none.
    int GetIndexTechnique(const std::string& name) const;
    myCCParticleTechnique* CreateTechnique();
    /// A copy of the source, placed in the scene unless this is a template.
    myCCParticleTechnique* CreateTechnique(const myCCParticleTechnique* source);
    void DestroyAllTechniques();
    bool DestoryTechnique(size_t index);
    /// Moves the technique at `from` before the one at `to`.
    bool InsertTechnique(size_t from, size_t to);
    void ResetData();
    uint32_t GetTotalNum() const;
    uint32_t GetTotalActiveNum() const;
    /// Every renderer's texture with its extension replaced.
    void ChangeTexExtension(const std::string& extension);

    void update(float dt) override;
    void UpdateAllTechnique(float dt);
    virtual void _updateFromParent(bool force);
    void setVisible(bool visible) override;
    void SetVisibleBeforeBoneUpdate(bool visible) override;
    /// Draws its techniques by group offset, -2 to 2; it has no children to visit.
    void visit() override;

    /// Requests the script file; the system fills once it has loaded.
    void AssociateCustomPS(const std::string& path);
    void OnXmlFileFinish(const char* data, size_t length);
    void OnXmlFileFinish(const TiXmlDocument* document);

    bool SetAttribute(const std::string& name, const std::string& text);
    /// The system's own children of the script's root, each only when it differs from its default.
    void SaveScript(TiXmlElement* element);
    /// Copies at most `size` bytes, unterminated when the text fills them.
    bool GetAttribute(const std::string& name, char* buffer, size_t size);

private:
    friend struct SystemAttributes;
    friend class myParticleSystemLoader;
    friend class ParticleSceneWatch;

    void SetScene(CCGameScene* scene);
    /// Whether a setting's new value is a finite number; if not, a warning says it is refused and stays `kept`.
    bool takesFinite(const char* setting, float value, float kept, const char* unit = "") const;
    /// Into the scene's group of its render group, or the holder node there.
    void PlaceTechnique(myCCParticleTechnique* technique);
    void CallHandler(const ScriptHandler& handler, const char* name);

    /// The system whose renderer is making systems at present, if any.
    static inline const myCCMyParticleSystem* s_emitter = nullptr;

    std::string m_templateName;
    std::vector<std::string> m_emittingChain;
    ScriptHandler m_playEndHandler;
    ScriptHandler m_loadEndHandler;
    CCRect m_bound{-32, -32, 64, 64};
    kmAABB m_box{{-32, -32, 0}, {32, 32, 0}};
    kmMat4 m_localMatrix;
    kmMat4 m_worldMatrix;
    kmQuaternion m_rotation;
    std::vector<Ref<myCCParticleTechnique>> m_techniques;
    float m_loopTime = DEFAULT_CYCLETIME;
    float m_cycleTime = DEFAULT_CYCLETIME;
    float m_timeScale = 1;
    float m_speedScale = 1;
    float m_zScale = 1;
    float m_playTime = 0;
    uint8_t m_renderGroupId = kDefaultRenderGroup;
    bool m_enabled = true;
    bool m_isTemplate = false;
    bool m_cycling = true;
    bool m_customCycling = false;
    bool m_customCyclingSet = false;
    unsigned long long m_loadRequestId = 0;
    bool m_loadPending = false;
    bool m_loaded = false;
    bool m_madeByAsyncLoad = false;
    bool m_forceDraw = false;
    bool m_worldTransformFixed = false;
    bool m_localDirty = true;
    uint32_t m_lastUseTime = 0;
    CCGameScene* m_scene = nullptr;              // not retained; cleared when the scene goes
    ParticleSceneWatch* m_sceneWatch = nullptr;  // the scene's
    myParticleSystemLoader* m_loader = nullptr;  // the resource service's
};

}  // namespace quellix
