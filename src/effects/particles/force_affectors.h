#pragma once

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_factories.h"
#include "foundation/math/quaternion.h"

namespace quellix {

// The affectors that move particles. Several rules below look odd; stored effects were tuned to each, so they stay.

/// Pushes particles along a fixed direction.
class myCCParticleLinearForceAffector final : public myCCParticleAffector {
public:
    static constexpr kmVec3 DEFAULT_FORCE_VEC{0, -1, 0};
    static constexpr int DEFAULT_FORCE_APP = 1;
    static constexpr float DEFAULT_FORCE = 100;

    explicit myCCParticleLinearForceAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    /// Application 1 adds the force over the frame; any other averages it in, whatever the frame time.
    void EffectParticle(myCCParticle* particle, float dt) override;
    /// With the frame's force where its strength is fixed.
    void AffectParticle(myCCParticle* particle, float dt) override;
    /// Works out the frame's force where its strength is fixed.
    void PreAffector(float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;
    virtual void SetDynForce(myDynamicAttribute* attribute) { m_force.reset(attribute); }

private:
    friend struct LinearForceAttributes;

    void Push(myCCParticle& particle, float dt, const kmVec3& force) const;

    kmVec3 m_forceVector = DEFAULT_FORCE_VEC;
    int m_forceApplication = DEFAULT_FORCE_APP;
    DynamicAttributePtr m_force;
    /// This frame's force, where `m_frameForceKnown`.
    kmVec3 m_frameForce;
    bool m_frameForceKnown = false;
};

/// Jitters particles' directions or positions.
class myCCParticleRandomiserAffector : public myCCParticleAffector {
public:
    static constexpr bool DEFAULT_RANDOM = true;
    static constexpr kmVec3 DEFAULT_DEVIATION{1, 1, 1};

    explicit myCCParticleRandomiserAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;

private:
    friend struct RandomiserAttributes;

    bool m_randomDirection = DEFAULT_RANDOM;
    kmVec3 m_maxDeviation = DEFAULT_DEVIATION;
};

/// Turns particles about an axis through the technique's centre. The axis is used as given, unnormalised.
class myCCParticleVortexAffector : public myCCParticleAffector {
public:
    static constexpr kmVec3 DEFAULT_ROTATION_VECTOR{0, 0, 1};
    static constexpr float DEFAULT_ROTATION_SPEED = 60;

    explicit myCCParticleVortexAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;
    void SetDynRotSpeed(myDynamicAttribute* attribute) { m_speed.reset(attribute); }
    void SetRotVector(const kmVec3& axis) { m_axis = axis; }

private:
    friend struct VortexAttributes;

    /// False for an axis too long to square in float, which turns nothing.
    bool Turns() const;

    kmVec3 m_axis = DEFAULT_ROTATION_VECTOR;
    kmQuaternion m_rotation;
    /// Degrees per second.
    DynamicAttributePtr m_speed;
};

/// Pulls particles toward a point and, unless told to keep them, swallows those that come within 8 units.
class myCCParticleSuctionAffector : public myCCParticleAffector {
public:
    static constexpr kmVec3 DEFAULT_SUCTION_POS{0, 0, 0};
    static constexpr bool DEFAULT_COLLIDE_VISIBLE = false;
    static constexpr float DEFAULT_SUCTION = 64;
    static constexpr int DEFAULT_SUCTION_TYPE = 1;

    explicit myCCParticleSuctionAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    /// The pull is worked out in world space, also for a local-space technique, and added unchanged.
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void PreAffector(float dt) override;
    void SaveScript(TiXmlElement* element) override;
    void SetDynSuction(myDynamicAttribute* attribute) { m_force.reset(attribute); }
    void SetSuctionPos(const kmVec3& point) { m_point = point; }

private:
    friend struct SuctionAttributes;

    kmVec3 m_point = DEFAULT_SUCTION_POS;
    bool m_keep = DEFAULT_COLLIDE_VISIBLE;
    DynamicAttributePtr m_force;
    kmVec3 m_worldPoint;
    /// 0 pulls the direction, any other value the position.
    int m_suctionType = DEFAULT_SUCTION_TYPE;
};

/// Pulls particles back toward the technique's centre like a spring. In a local-space technique the particle's
/// position itself is taken as the pull, not its negation.
class myCCParticleElasticityAffector : public myCCParticleAffector {
public:
    static constexpr float DEFAULT_REVERSE_LIMIT = 32;
    static constexpr float DEFAULT_DISTANCE_FACTOR = 0.0075f;
    static constexpr float DEFAULT_START_TIME = 0.4f;
    static constexpr float DEFAULT_REVERSE_FACTOR = 0.95f;
    static constexpr float DEFAULT_OFFSET_RADIUS = 48;

    explicit myCCParticleElasticityAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;

private:
    friend struct ElasticityAttributes;

    float m_reverseLimit = DEFAULT_REVERSE_LIMIT;
    float m_distanceFactor = DEFAULT_DISTANCE_FACTOR;
    /// Seconds of particle age.
    float m_startTime = DEFAULT_START_TIME;
    float m_reverseFactor = DEFAULT_REVERSE_FACTOR;
    float m_offsetRadius = DEFAULT_OFFSET_RADIUS;
};

/// Bounces particles off a plane, backing them up along their incoming path.
class myCCParticleDeflectorAffector : public myCCParticleAffector {
public:
    static constexpr kmVec3 DEFAULT_POINT{0, 0, 0};
    static constexpr kmVec3 DEFAULT_NORMAL{0, -1, 0};
    static constexpr float DEFAULT_BOUNCE = 1;

    explicit myCCParticleDeflectorAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;
    void SetDynBounce(myDynamicAttribute* attribute) { m_bounce.reset(attribute); }
    void SetPlanePoint(const kmVec3& point);
    /// A zero normal becomes 0, -1, 0.
    void SetPlaneNormal(const kmVec3& normal);

private:
    friend struct DeflectorAttributes;

    void UpdateDistance();

    kmVec3 m_point = DEFAULT_POINT;
    kmVec3 m_normal = DEFAULT_NORMAL;
    kmVec3 m_unitNormal = DEFAULT_NORMAL;
    DynamicAttributePtr m_bounce;
    float m_distance = 0;
};

using CCParticleLinearForceAffectorFactory = AffectorFactoryOf<myCCParticleLinearForceAffector>;
using CCParticleRandomiserAffectorFactory = AffectorFactoryOf<myCCParticleRandomiserAffector>;
using CCParticleVortexAffectorFactory = AffectorFactoryOf<myCCParticleVortexAffector>;
using CCParticleSuctionAffectorFactory = AffectorFactoryOf<myCCParticleSuctionAffector>;
using CCParticleElasticityAffectorFactory = AffectorFactoryOf<myCCParticleElasticityAffector>;
using CCParticleDeflectorAffectorFactory = AffectorFactoryOf<myCCParticleDeflectorAffector>;

}  // namespace quellix
