#pragma once

#include <cstdint>
#include <vector>

#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_factories.h"
#include "foundation/math/quaternion.h"

namespace quellix {

// The six shapes that scripts name as an emitter's "type": each decides where a particle starts, and the Circle
// and the Sphere also in which direction it leaves. Everything else is the emitter base's.

/// Starts particles uniformly inside a box oriented along its direction.
class myCCParticleBoxEmitter : public myCCParticleEmitter {
public:
    /// The size a new box has and that the writer leaves out: stored scripts keep their look with it.
    static constexpr kmVec3 DEFAULT_SIZE{0, 0, 0};
    static constexpr kmVec3 DEFAULT_BOX_DIR{0, 0, 1};

    explicit myCCParticleBoxEmitter(myCCParticleTechnique* technique);

    void InitParticlePos(myCCParticle* particle) override;
    using myCCParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(myCCParticleEmitter* target) const override;
    void SaveScript(TiXmlElement* element) override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;

    /// The half axes from the size and the orientation.
    void GenAreaAxes();
    void SetBoxDir(const kmVec3& direction);
    void SetSize(const kmVec3& size);
    kmVec3 GetSize() const { return {m_width, m_height, m_depth}; }
    const kmVec3& GetBoxDir() const { return m_boxDir; }

private:
    friend struct BoxAttributes;

    float m_width = DEFAULT_SIZE.x, m_height = DEFAULT_SIZE.y, m_depth = DEFAULT_SIZE.z;
    kmVec3 m_xAxis, m_yAxis, m_zAxis;
    kmVec3 m_boxDir = DEFAULT_BOX_DIR;
    kmVec3 m_boxUp{0, 1, 0};
};

/// Starts particles on an ellipse, at a random angle or stepping round it.
class myCCParticleCircleEmitter : public myCCParticleEmitter {
public:
    static constexpr bool DEFAULT_RANDOM = true;
    static constexpr float DEFAULT_STEP = 10;
    static constexpr float DEFAULT_ANGLE = 0;
    static constexpr kmVec3 DEFAULT_NORMAL{0, 1, 0};
    static constexpr float DEFAULT_RADIUS = 32;
    static constexpr bool DEFAULT_AUTO = false;
    static constexpr int DEFAULT_AXIS = 2;
    static constexpr kmVec3 VECTOR3_UNIT_X{1, 0, 0};
    static constexpr kmVec3 VECTOR3_UNIT_Y{0, 1, 0};

    explicit myCCParticleCircleEmitter(myCCParticleTechnique* technique);

    void InitParticlePos(myCCParticle* particle) override;
    void InitParticleDirection(myCCParticle* particle) override;
    using myCCParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(myCCParticleEmitter* target) const override;
    void SaveScript(TiXmlElement* element) override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;

    /// The orientation carries +Y onto the normal, which is kept as given.
    void SetNormal(const kmVec3& normal);
    float GetCurrentAngle() const { return m_currentAngle; }

private:
    friend struct CircleAttributes;

    bool m_random = DEFAULT_RANDOM;
    bool m_started = false;
    float m_step = DEFAULT_STEP;
    float m_currentAngle = 0;
    float m_startAngle = DEFAULT_ANGLE;
    kmVec3 m_normal = DEFAULT_NORMAL;
    float m_xRadius = DEFAULT_RADIUS;
    float m_zRadius = DEFAULT_RADIUS;
    /// The identity until the first SetNormal; copies always set it.
    kmQuaternion m_orientation;
    bool m_autoDirection = DEFAULT_AUTO;
    int m_axisType = DEFAULT_AXIS;
    /// The last particle's offset before the rotation.
    kmVec3 m_localOffset;
};

/// Starts particles on a segment, at a random point or stepping along it.
class myCCParticleLineEmitter : public myCCParticleEmitter {
public:
    static constexpr bool DEFAULT_RANDOM = true;
    static constexpr float DEFAULT_INC = 0.5f;

    explicit myCCParticleLineEmitter(myCCParticleTechnique* technique);

    void InitParticlePos(myCCParticle* particle) override;
    using myCCParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(myCCParticleEmitter* target) const override;
    void SaveScript(TiXmlElement* element) override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;

    /// The cursor returns to the start.
    void SetLinePostion(const kmVec3& start, const kmVec3& direction);

private:
    friend struct LineAttributes;

    kmVec3 m_start;
    kmVec3 m_end;
    /// Its length is the segment's.
    kmVec3 m_lineDirection;
    kmVec3 m_unitDirection;
    kmVec3 m_current;
    bool m_randomized = DEFAULT_RANDOM;
    float m_increment = DEFAULT_INC;
};

/// Starts particles at the emitter position.
class myCCParticlePointEmitter : public myCCParticleEmitter {
public:
    explicit myCCParticlePointEmitter(myCCParticleTechnique* technique);
};

/// Starts particles at one of a list of offsets, drawn at random or in turn.
class myCCParticlePositionEmitter : public myCCParticleEmitter {
public:
    static constexpr bool DEFAULT_RANDOM = true;

    explicit myCCParticlePositionEmitter(myCCParticleTechnique* technique);

    /// With an empty list the particle keeps where its record last was; stored effects rely on that.
    void InitParticlePos(myCCParticle* particle) override;
    using myCCParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(myCCParticleEmitter* target) const override;
    void SaveScript(TiXmlElement* element) override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;

    const std::vector<kmVec3>& GetPositions() const { return m_positions; }
    /// The next entry in turn starts from the first again.
    void SetPositions(std::vector<kmVec3> positions);

private:
    friend struct PositionAttributes;

    std::vector<kmVec3> m_positions;
    bool m_random = DEFAULT_RANDOM;
    uint32_t m_nextIndex = 0;
};

/// Starts particles on the surface of a sphere.
class myCCParticleSphereEmitter : public myCCParticleEmitter {
public:
    static constexpr float DEFAULT_RADIUS = 64;
    static constexpr bool DEFAULT_AUTO = false;

    explicit myCCParticleSphereEmitter(myCCParticleTechnique* technique);

    void InitParticlePos(myCCParticle* particle) override;
    void InitParticleDirection(myCCParticle* particle) override;
    using myCCParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(myCCParticleEmitter* target) const override;
    void SaveScript(TiXmlElement* element) override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;

private:
    friend struct SphereAttributes;

    float m_radius = DEFAULT_RADIUS;
    kmVec3 m_lastUnitOffset;
    bool m_autoDirection = DEFAULT_AUTO;
};

// The factories that the data manager registers under the shapes' type names.
using CCParticleBoxEmitterFactory = EmitterFactoryOf<myCCParticleBoxEmitter>;
using CCParticleCircleEmitterFactory = EmitterFactoryOf<myCCParticleCircleEmitter>;
using CCParticleLineEmitterFactory = EmitterFactoryOf<myCCParticleLineEmitter>;
using CCParticlePointEmitterFactory = EmitterFactoryOf<myCCParticlePointEmitter>;
using CCParticlePositionEmitterFactory = EmitterFactoryOf<myCCParticlePositionEmitter>;
using CCParticleSphereEmitterFactory = EmitterFactoryOf<myCCParticleSphereEmitter>;

}  // namespace quellix
