#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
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
    /// The largest quotas a technique plays with; its pools are made whole when it first plays. A technique whose
    /// quota is larger fails: it makes no pools, plays nothing, and its renderer sizes nothing for it.
    static constexpr uint32_t kMaxParticleQuota = 16384;
    static constexpr uint32_t kMaxEmitterQuota = 1024;
    static constexpr float DEFAULT_WIDTH = 64;
    static constexpr float DEFAULT_HEIGHT = 64;
    static constexpr float DEFAULT_DEPTH = 64;
    static constexpr float kFirstFrameTime = 0.0167f;
    /// Render groups whose techniques only their system draws; the scene's visit draws the others.
    static constexpr unsigned kSystemDrawnFirstGroup = 88;
    static constexpr unsigned kSystemDrawnLastGroup = 122;

    explicit myCCParticleTechnique(myCCMyParticleSystem* parent);
    ~myCCParticleTechnique() override;

    myCCMyParticleSystem* GetParentSystem() const { return m_parentSystem; }
    /// Its system lets go of it.
    void SetParentSystem(myCCMyParticleSystem* system) { m_parentSystem = system; }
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
    void SetName(const std::string& name) { m_name = name; }
    const kmVec3& GetAxis() const { return m_axis; }
    void SetAxis(const kmVec3& axis);
    /// Degrees.
    float GetAngle() const { return m_angle; }
    void SetAngle(float degrees);
    int32_t GetGroupOffset() const { return m_groupOffset; }
    void SetGroupOffset(int32_t offset) { m_groupOffset = offset; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsStopEmitted() const { return m_stopEmitting; }
    void SetStopEmitted(bool stop) { m_stopEmitting = stop; }
    /// The system's world matrix times the technique's own, as of the last update.
    const kmMat4& GetWorldMatrix() const { return m_worldMatrix; }
    const kmVec3& GetWorldPosition() const { return m_worldPosition; }
    /// The time handed to the last update.
    float GetLastFrameTime() const { return m_lastFrameTime; }
    /// The parent system's position in its cycle; 0 without one.
    float GetCyclePosition() const;

    /// Appends one of the type; nothing for a type without factory.
    myCCParticleEmitter* CreateEmitter(const std::string& type);
    size_t GetNumEmitter() const { return m_emitters.size(); }
    myCCParticleEmitter* GetEmitter(size_t index) const { return m_emitters[index]; }
    /// The first whose name equals, ignoring case; null for an empty name.
    myCCParticleEmitter* GetEmitter(const std::string& name) const;
    int IndexOfEmitter(const std::string& name) const;
    /// Exact names.
    bool IsExistEmitter(const std::string& name) const;
    bool DestoryEmitter(const std::string& name);
    bool DestoryEmitter(size_t index);
    bool DestoryEmitter(myCCParticleEmitter* emitter);
    void DestoryAllEmitter();
    /// Whether an emitter makes particles that live forever.
    bool HasLiveForeverEmitter() const;
    /// With `sorted`, goes before the first affector of no lower weight, at `index`.
    myCCParticleAffector* CreateAffector(const std::string& type, unsigned& index, bool sorted);
    size_t GetNumAffector() const { return m_affectors.size(); }
    myCCParticleAffector* GetAffector(size_t index) const { return m_affectors[index]; }
    myCCParticleAffector* GetAffector(const std::string& name) const;
    int IndexOfAffector(const std::string& name) const;
    bool IsExistAffector(const std::string& name) const;
    bool DestoryAffector(const std::string& name);
    bool DestoryAffector(size_t index);
    bool DestoryAffector(myCCParticleAffector* affector);
    void DestoryAllAffector();
    /// Replaces the renderer; an empty type leaves none.
    void CreateRender(const std::string& type, bool notify);
    void SetRender(myCCParticleRenderer* renderer, bool notify);
    myCCParticleRenderer* GetRender() const { return m_renderer; }
    const std::string& GetRenderType() const { return m_renderTypeName; }
    void DestoryRender();

    /// Live particles in the order of their emission. Nodes move between lists by relinking.
    std::list<myCCParticle*>& GetActiveParticles() { return m_activeParticles; }
    size_t GetNumActiveParticles() const { return m_activeParticles.size(); }
    size_t GetNumFreeParticles() const { return m_freeParticles.size(); }
    size_t GetPoolSize() const { return m_poolSize; }
    /// The first free particle, moved to the end of the live ones; null when none is free.
    myCCParticle* CreateParticle();
    /// The first free emitted emitter of that name; null when none is free.
    myCCParticleEmitter* CreateEmitterParticle(const std::string& name);
    /// The free emitted emitters of that name, or null.
    const std::list<myCCParticle*>* FindFreeEmittedEmitter(const std::string& name) const;
    size_t GetNumEmittedEmitters(const std::string& name) const;
    const std::vector<myCCParticleEmitter*>& GetActiveEmittedEmitters() const { return m_activeEmittedEmitters; }
    void RemoveFromActiveEmittedEmitters(myCCParticleEmitter* emitter);

    /// One frame of the layer; `dt` is already scaled by the system's time scale.
    virtual void Update(float dt);
    void Prepare();
    void PrepareRenderer();
    void PrepareEmitted();
    void InitOnceEmitted();
    void IncreasePool(size_t count);
    void IncreaseEmittedEmitterPool(size_t count);
    void AddFreeEmittedEmitters();
    void DestoryParticlePool();
    void DestoryAllEmittedEmitters();
    void UpdateTransform();
    void Expire(float dt);
    void EmitParticles(float dt);
    void ExecuteTriggerEmitters(myCCParticleEmitter* emitter, uint32_t count, float dt);
    void TriggerAffectors(float dt);
    void ApplyMotion(float dt);
    /// Every particle back to its pool, every emitter and affector restarted.
    void ResetData();

    void draw() override;
    /// The scene's way: techniques outside the groups their system draws.
    void visit() override;
    /// The system's way: techniques in the groups it draws, or all with its force draw on.
    virtual void visitFromPS();
    /// Group 60 with offset 0 draws in 61; stored layouts rely on it.
    uint8_t GetRenderGropuID() const;
    float GetYOffset() const;
    CCPoint getPosForZOrder() override;

    virtual void CopyAttributesTo(myCCParticleTechnique* target) const;
    virtual void ParseScript(const TiXmlElement* element);
    virtual void SaveScript(TiXmlElement* element);
    bool SetAttribute(const std::string& name, const std::string& text);
    /// Copies at most `size` bytes.
    bool GetAttribute(const std::string& name, char* buffer, size_t size);

private:
    friend struct TechniqueAttributes;

    /// The affectors of the frame on every particle; with `Move`, each particle then moves.
    template <bool Move>
    void AffectParticles(float dt);
    /// Whether `draw` would draw: enabled, and not stopped with particles that live forever.
    bool ShowsParticles() const;
    void DrawFromCamera();
    /// Back to the free list, or to the pool it came from, with its emitter state reset.
    void Retire(std::list<myCCParticle*>::iterator particle);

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
    std::vector<myCCParticleAffector*> m_actingAffectors;  // those that act in this frame; kept for its storage
    std::list<myCCParticle*> m_activeParticles;
    std::list<myCCParticle*> m_freeParticles;
    /// One block for each growth of the pool, so that its particles lie side by side.
    std::vector<std::unique_ptr<myCCParticle[]>> m_particleBlocks;
    size_t m_poolSize = 0;
    std::map<std::string, std::vector<std::unique_ptr<myCCParticleEmitter>>> m_emittedPool;
    /// Each emitted emitter's pool, by the emitted name.
    std::map<const myCCParticle*, std::string> m_emittedPoolOf;
    std::map<std::string, std::list<myCCParticle*>> m_freeEmittedEmitters;
    /// Reserved to the pool's size, so that emitting allocates nothing.
    std::vector<myCCParticleEmitter*> m_activeEmittedEmitters;
    /// Made by the last growth, not yet free.
    std::vector<myCCParticleEmitter*> m_newEmittedEmitters;
    kmMat4 m_worldMatrix;
    kmVec3 m_worldPosition;
    float m_lastFrameTime = kFirstFrameTime;
    bool m_stopEmitting = false;
    bool m_emittedSetUp = false;
    bool m_enabled = true;
    /// Set once a quota past its bound has been logged.
    bool m_quotaRefused = false;
    bool m_localSpace = true;
};

}  // namespace quellix
