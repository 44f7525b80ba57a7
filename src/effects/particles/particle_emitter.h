#pragma once

#include <cstdint>
#include <string>

#include "effects/particles/particle.h"
#include "effects/particles/particle_attribute.h"

namespace quellix {

class myCCParticleTechnique;

/// The base of every emitter: how many particles its technique creates in a frame, and each new particle's start.
/// An emitter is a particle itself, so that a technique can emit emitters.
class myCCParticleEmitter : public myCCParticle, public CCParticleAttribute {
public:
    static constexpr kmVec3 DEFAULT_DIRECTION{1, 0, 0};
    static constexpr kmVec3 DEFAULT_POSITION{0, 0, 0};
    static constexpr float DEFAULT_EMISSION_RATE = 10;
    static constexpr bool DEFAULT_CYCLE = true;
    static constexpr bool DEFAULT_FORCE_EMIT = false;
    static constexpr bool DEFAULT_PARTICLES_LIVE_FOREVER = false;
    static constexpr bool DEFAULT_ENABLED = true;
    static constexpr ccColor4F DEFAULT_COLOR{1, 1, 1, 1};
    static constexpr float DEFAULT_TIME_LIVE = 3;
    /// Degrees.
    static constexpr float DEFAULT_ANGLE = 20;
    static constexpr float DEFAULT_WIDTH = 64;
    static constexpr float DEFAULT_HEIGHT = 64;
    static constexpr float DEFAULT_DEPTH = 64;
    static constexpr float DEFAULT_SIZE = 64;
    static constexpr float DEFAULT_VELOCITY = 30;

    explicit myCCParticleEmitter(myCCParticleTechnique* technique);
    ~myCCParticleEmitter() override = default;

    virtual void SetParticleDirection(const kmVec3& direction);
    virtual void InitParticle(myCCParticle* particle);
    virtual void InitParticlePos(myCCParticle* particle);
    virtual void InitParticleColor(myCCParticle* particle);
    virtual void InitParticleVelocity(myCCParticle* particle);
    virtual void InitParticleDirection(myCCParticle* particle);
    virtual void InitParticleLiveTime(myCCParticle* particle);
    virtual void InitParticleDimensions(myCCParticle* particle);
    using myCCParticle::CopyAttributesTo;
    /// Everything but the enabled flag and the technique; the target's clock and carry restart.
    virtual void CopyAttributesTo(myCCParticleEmitter* target) const;
    virtual void SaveScript(TiXmlElement* element);
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;

    /// How many particles this frame asks for; it advances the emitter's clock.
    uint16_t GetEmissionCount(float dt);
    uint16_t GetLastEmissionCount() const { return m_lastEmissionCount; }
    void GenerateAngle(float& out);
    void ResetData();

    /// The start is the smaller, the end the larger.
    void SetCycleTime(float a, float b);
    float GetStartTime() const { return m_startTime; }
    float GetEndTime() const { return m_endTime; }

    void SetDynLiveTime(myDynamicAttribute* attribute) { m_dynLiveTime.reset(attribute); }
    void SetDynAngle(myDynamicAttribute* attribute) { m_dynAngle.reset(attribute); }
    void SetDynWidth(myDynamicAttribute* attribute) { m_dynWidth.reset(attribute); }
    void SetDynHeight(myDynamicAttribute* attribute) { m_dynHeight.reset(attribute); }
    void SetDynDepth(myDynamicAttribute* attribute) { m_dynDepth.reset(attribute); }
    void SetDynSize(myDynamicAttribute* attribute) { m_dynAllSize.reset(attribute); }
    void SetDynVelocity(myDynamicAttribute* attribute) { m_dynVelocity.reset(attribute); }

    myCCParticleTechnique* GetTechnique() const { return m_technique; }
    void SetTechnique(myCCParticleTechnique* technique) { m_technique = technique; }
    const std::string& GetType() const { return m_typeName; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetEmittedName() const { return m_emittedName; }
    void SetEmittedName(const std::string& name) { m_emittedName = name; }
    bool IsEmitted() const { return m_emitted; }
    void SetEmitted(bool emitted) { m_emitted = emitted; }
    bool IsForceEmit() const { return m_forceEmit; }
    bool IsLiveForever() const { return m_emitterLiveForever; }
    const kmVec3& GetParticleDirection() const { return m_emitterDirection; }
    const kmVec3& GetUpVector() const { return m_up; }
    const kmVec3& GetEmitterPosition() const { return m_emitterPosition; }
    void SetEmitterPosition(const kmVec3& position) { m_emitterPosition = position; }
    float GetEmissionRate() const { return m_emissionRate; }
    void SetEmissionRate(float rate) { m_emissionRate = rate; }

protected:
    /// The system's position in its cycle, where the dynamic attributes are read.
    float CyclePosition() const;
    float CycleTime() const;

    kmVec3 m_emitterDirection = DEFAULT_DIRECTION;
    kmVec3 m_up{0, 1, 0};
    kmVec3 m_emitterPosition = DEFAULT_POSITION;
    float m_emissionRate = DEFAULT_EMISSION_RATE;
    float m_startTime = 0;
    float m_endTime;
    bool m_cycle = DEFAULT_CYCLE;
    bool m_forceEmit = DEFAULT_FORCE_EMIT;
    bool m_emitterLiveForever = DEFAULT_PARTICLES_LIVE_FOREVER;
    /// The fraction of a particle left over from earlier frames.
    float m_emissionCarry = 0;
    float m_emitterTime = 0;
    ccColor4F m_startColor = DEFAULT_COLOR;
    /// Read and written, but it has no effect on particles; stored effects rely on that.
    ccColor4F m_endColor = DEFAULT_COLOR;
    std::string m_typeName;
    std::string m_name;
    uint16_t m_lastEmissionCount = 0;
    std::string m_emittedName;
    bool m_emitted = false;
    bool m_useAllSize = false;
    DynamicAttributePtr m_dynLiveTime;
    DynamicAttributePtr m_dynAngle;
    DynamicAttributePtr m_dynWidth;
    DynamicAttributePtr m_dynHeight;
    DynamicAttributePtr m_dynDepth;
    DynamicAttributePtr m_dynAllSize;
    DynamicAttributePtr m_dynVelocity;
    myCCParticleTechnique* m_technique;

private:
    friend struct EmitterAttributes;
};

}  // namespace quellix
