/*
 * Moves particles frame by frame: steady push, random jitter, rotation about an axis, pull toward
 * a point, spring-like return and bounce off a plane. Each affector changes a particle's
 * m_direction or m_position in EffectParticle, scaled in most cases by the frame time. The linear
 * force and the suction first work out values for the whole frame in PreAffector, so it has to run
 * before their particles are handled. Settings come in as script text or dynamic attributes
 * through an AttributeChain, which is given a table of rows tying each script name to a field or
 * setter. Rows that go through a setter keep derived values, such as the deflector's unit normal
 * and plane distance, in step with what was read.
 */
#include "effects/particles/force_affectors.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"
#include "foundation/log/log.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

// Vortex speeds are in degrees per second while std::sin and std::cos take radians: 90 degrees
// becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453f;

template <class Owner>
using Row = typename ScriptAttributeTable<Owner>::Row;

}  // namespace

// LinearForce

struct LinearForceAttributes {
    using L = myCCParticleLinearForceAffector;
    // Built on the first call and shared by every affector of this type, so a row must hold
    // nothing that belongs to one instance. The force vector is normalised as it is stored: "0 -3
    // 0" becomes 0, -1, 0, and the strength comes from "dyn_force" alone.
    static const ScriptAttributeTable<L>& table() {
        static const ScriptAttributeTable<L> rows{
            ScriptAccessor<L>(
                "force_vector", [](L& l) { return l.m_forceVector; },
                [](L& l, const kmVec3& v) { l.m_forceVector = kmVec3Normalize(v); }, kmVec3{}, L::DEFAULT_FORCE_VEC),
            // Spelt so in stored scripts.
            ScriptValue("froce_app", &L::m_forceApplication, L::DEFAULT_FORCE_APP),
            ScriptDynamicAccessor<L>(
                "dyn_force", [](L& l) { return l.m_force.get(); },
                [](L& l, myDynamicAttribute* a) { l.SetDynForce(a); }, L::DEFAULT_FORCE),
        };
        return rows;
    }
};

using LinearForceChain = AttributeChain<myCCParticleLinearForceAffector, myCCParticleAffector, LinearForceAttributes>;

myCCParticleLinearForceAffector::myCCParticleLinearForceAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique), m_force(new myDynamicAttributeFixed(DEFAULT_FORCE)) {
    m_typeName = "LinearForce";
}

// Has to run before AffectParticle in each frame, because the force kept here is reused there for
// every particle. A strength or vector changed after this call reaches the particles only at the
// next one, unless the strength varies by particle.
void myCCParticleLinearForceAffector::PreAffector(float) {
    // A fixed strength, or none, is the same float for every particle; a random one is drawn for each, in order.
    m_frameForceKnown = !m_force || IsFixedAttribute(m_force.get());
    // The life fraction passed is 0 because a fixed strength does not depend on it. With the
    // defaults the frame's force is 0, -1, 0 times 100, that is 0, -100, 0.
    if (m_frameForceKnown) m_frameForce = m_forceVector * AttributeCalculate(m_force.get(), 0, DEFAULT_FORCE);
}

// Shared by the cached and the per-particle path, so both treat the force alike. The force arrives
// with its strength already multiplied in.
inline void myCCParticleLinearForceAffector::Push(myCCParticle& particle, float dt, const kmVec3& force) const {
    if (m_forceApplication == 1) {
        // A particle about to expire is pushed only for the time it has left: with 0.01 s to live
        // in a frame of 0.04 s, a force of 100 adds 1 and not 4.
        particle.m_direction += force * std::min(dt, particle.m_timeToLive);
    } else {
        // Halves the gap between direction and force at each call, so the result depends on the
        // number of frames and not on their length. From rest with a force of 0, -100, 0 the y
        // direction goes to -50, then -75, then -87.5.
        particle.m_direction = (particle.m_direction + force) * 0.5f;
    }
}

// Works out the strength afresh from the particle's own life fraction and does not touch the
// frame's cached force, so it can be called without PreAffector.
void myCCParticleLinearForceAffector::EffectParticle(myCCParticle* particle, float dt) {
    Push(*particle, dt, m_forceVector * AttributeCalculate(m_force.get(), particle->GetLifeFraction(), DEFAULT_FORCE));
}

// Leaves alone a particle that IsFitParticle rejects, then takes the cached force if PreAffector
// found one and otherwise evaluates the strength for this particle.
void myCCParticleLinearForceAffector::AffectParticle(myCCParticle* particle, float dt) {
    if (!IsFitParticle(particle)) return;
    if (m_frameForceKnown) {
        Push(*particle, dt, m_frameForce);
    } else {
        EffectParticle(particle, dt);
    }
}

bool myCCParticleLinearForceAffector::SetAttribute(const std::string& name, const std::string& text) {
    return LinearForceChain::Set(*this, name, text);
}
bool myCCParticleLinearForceAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return LinearForceChain::Get(*this, name, buffer, size);
}
bool myCCParticleLinearForceAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return LinearForceChain::SetDynamic(*this, name, attribute);
}
void myCCParticleLinearForceAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    LinearForceChain::Copy(*this, target);
}
void myCCParticleLinearForceAffector::SaveScript(TiXmlElement* element) { LinearForceChain::Save(*this, element); }

// Randomiser

struct RandomiserAttributes {
    using R = myCCParticleRandomiserAffector;
    // Makes a row that writes one component through a member pointer and leaves the other two as
    // they are: "max_deviation_x" read as 5 turns 1, 1, 1 into 5, 1, 1.
    static Row<R> component(const char* name, float kmVec3::*component) {
        return ScriptSetter<R>(
            name, [component](R& r, const std::string& text) { r.m_maxDeviation.*component = H::ParseFloat(text); });
    }
    static const ScriptAttributeTable<R>& table() {
        static const ScriptAttributeTable<R> rows{
            ScriptValue("is_random_direction", &R::m_randomDirection, R::DEFAULT_RANDOM),
            ScriptAccessor<R>(
                "max_deviation", [](R& r) { return r.m_maxDeviation; },
                [](R& r, const kmVec3& v) { r.m_maxDeviation = v; }, kmVec3{}, R::DEFAULT_DEVIATION),
            component("max_deviation_x", &kmVec3::x),
            component("max_deviation_y", &kmVec3::y),
            component("max_deviation_z", &kmVec3::z),
        };
        return rows;
    }
};

using RandomiserChain = AttributeChain<myCCParticleRandomiserAffector, myCCParticleAffector, RandomiserAttributes>;

myCCParticleRandomiserAffector::myCCParticleRandomiserAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique) {
    m_typeName = "Randomiser";
}

// Draws three random numbers for each particle, in the order x, y, z, even when there is no
// technique and the offset ends up zero. Changing the number or order of the draws would change
// what later users of the same random sequence get.
void myCCParticleRandomiserAffector::EffectParticle(myCCParticle* particle, float dt) {
    const float x = H::RangeRandom(-m_maxDeviation.x, m_maxDeviation.x);
    const float y = H::RangeRandom(-m_maxDeviation.y, m_maxDeviation.y);
    const float z = H::RangeRandom(-m_maxDeviation.z, m_maxDeviation.z);
    // The deviation is measured in default particle sizes per second. With a deviation of 1, a
    // default width of 10 and a frame of 0.1 s, x changes by at most 1 either way.
    const kmVec3 d = m_technique ? kmVec3{x * m_technique->GetDefaultWidth(), y * m_technique->GetDefaultHeight(),
                                          z * m_technique->GetDefaultDepth()} *
                                       dt
                                 : kmVec3{};
    // A change of direction stays with the particle and adds up over the frames like a wandering
    // velocity; a change of position only shifts it where it is now.
    if (m_randomDirection) {
        particle->m_direction += d;
    } else {
        particle->m_position += d;
    }
}

bool myCCParticleRandomiserAffector::SetAttribute(const std::string& name, const std::string& text) {
    return RandomiserChain::Set(*this, name, text);
}
bool myCCParticleRandomiserAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return RandomiserChain::Get(*this, name, buffer, size);
}
void myCCParticleRandomiserAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    RandomiserChain::Copy(*this, target);
}
void myCCParticleRandomiserAffector::SaveScript(TiXmlElement* element) { RandomiserChain::Save(*this, element); }

// Vortex

struct VortexAttributes {
    using V = myCCParticleVortexAffector;
    /// Warns of an axis that turns nothing where it is read, not again for each copy.
    static Row<V> axis() {
        Row<V> row = ScriptAccessor<V>(
            "vortex_vec", [](V& v) { return v.m_axis; }, [](V& v, const kmVec3& axis) { v.SetRotVector(axis); },
            kmVec3{}, V::DEFAULT_ROTATION_VECTOR);
        // The row's own setter is copied into the lambda before row.set is replaced. Capturing the
        // row by reference instead would make the new setter call itself, and the row would be
        // gone once this function returns.
        row.set = [read = row.set](V& v, const std::string& text) {
            read(v, text);
            if (!v.Turns())
                CCLog(kLogWarning,
                      "particle vortex %s: the rotation axis %g %g %g is too long to square in float; it turns nothing",
                      v.m_name.c_str(), v.m_axis.x, v.m_axis.y, v.m_axis.z);
        };
        return row;
    }
    static const ScriptAttributeTable<V>& table() {
        static const ScriptAttributeTable<V> rows{
            ScriptDynamicAccessor<V>(
                "vortex_rot_speed", [](V& v) { return v.m_speed.get(); },
                [](V& v, myDynamicAttribute* a) { v.SetDynRotSpeed(a); }, V::DEFAULT_ROTATION_SPEED),
            axis(),
        };
        return rows;
    }
};

using VortexChain = AttributeChain<myCCParticleVortexAffector, myCCParticleAffector, VortexAttributes>;

myCCParticleVortexAffector::myCCParticleVortexAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique), m_speed(new myDynamicAttributeFixed(DEFAULT_ROTATION_SPEED)) {
    m_typeName = "Vortex";
    m_weight = 5;
}

// Tests the squared length, which overflows long before the components do: an axis of 1e20 squares
// to 1e40, past float's limit of about 3.4e38. A NaN component fails the test too.
bool myCCParticleVortexAffector::Turns() const { return std::isfinite(kmVec3LengthSq(m_axis)); }

// Turns both the position and the direction by the angle covered in this frame, so the particle's
// course bends along with its place.
void myCCParticleVortexAffector::EffectParticle(myCCParticle* particle, float dt) {
    // The axis is taken as it is written, its length and all, as stored effects expect; one too long to square in float
    // would put every particle it turns past float's range at once.
    if (!Turns()) return;
    // At 60 degrees per second and a frame of 0.1 s the angle is 6 degrees, about 0.105 radians.
    const float angle = AttributeCalculate(m_speed.get(), particle->GetLifeFraction(), 1) * dt * kDegreesToRadians;
    // A rotation quaternion holds the axis times the sine of half the angle, and the cosine of
    // that half. It has unit length only if the axis has; m_rotation is written again for each
    // particle and carries nothing over to the next.
    const kmVec3 axis = m_axis * std::sin(angle / 2);
    m_rotation = {axis.x, axis.y, axis.z, std::cos(angle / 2)};
    // In local space the centre is the origin, so the position can be turned as it is. In world
    // space only the offset from the centre may turn: for a centre at 10, 0, 0 and a particle at
    // 12, 0, 0 the offset 2, 0, 0 is turned and the centre added back.
    if (!m_technique || m_technique->IsLocalSpace()) {
        particle->m_position = kmQuaternionMultiplyVec3(m_rotation, particle->m_position);
    } else {
        const kmVec3 centre = m_technique->GetWorldPosition();
        particle->m_position = centre + kmQuaternionMultiplyVec3(m_rotation, particle->m_position - centre);
    }
    // The direction is a vector and not a place, so it turns without the centre in either space.
    particle->m_direction = kmQuaternionMultiplyVec3(m_rotation, particle->m_direction);
}

bool myCCParticleVortexAffector::SetAttribute(const std::string& name, const std::string& text) {
    return VortexChain::Set(*this, name, text);
}
bool myCCParticleVortexAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return VortexChain::Get(*this, name, buffer, size);
}
bool myCCParticleVortexAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return VortexChain::SetDynamic(*this, name, attribute);
}
void myCCParticleVortexAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    VortexChain::Copy(*this, target);
}
void myCCParticleVortexAffector::SaveScript(TiXmlElement* element) { VortexChain::Save(*this, element); }

// Suction

struct SuctionAttributes {
    using S = myCCParticleSuctionAffector;
    // "suction_cv" is stored in m_keep: true spares the particles that get close to the point,
    // false lets them be swallowed.
    static const ScriptAttributeTable<S>& table() {
        static const ScriptAttributeTable<S> rows{
            ScriptDynamicAccessor<S>(
                "suction_force", [](S& s) { return s.m_force.get(); },
                [](S& s, myDynamicAttribute* a) { s.SetDynSuction(a); }, S::DEFAULT_SUCTION),
            ScriptAccessor<S>(
                "suction_pos", [](S& s) { return s.m_point; }, [](S& s, const kmVec3& v) { s.SetSuctionPos(v); },
                kmVec3{}, S::DEFAULT_SUCTION_POS),
            ScriptValue("suction_cv", &S::m_keep, S::DEFAULT_COLLIDE_VISIBLE),
            ScriptValue("suction_type", &S::m_suctionType, S::DEFAULT_SUCTION_TYPE),
        };
        return rows;
    }
};

using SuctionChain = AttributeChain<myCCParticleSuctionAffector, myCCParticleAffector, SuctionAttributes>;

myCCParticleSuctionAffector::myCCParticleSuctionAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique), m_force(new myDynamicAttributeFixed(DEFAULT_SUCTION)) {
    m_typeName = "Suction";
    m_weight = 6;
}

// Brings the suction point into world space once for the frame. EffectParticle measures against
// m_worldPoint, so without this call it would use the point of an earlier frame, and miss any move
// of the technique since.
void myCCParticleSuctionAffector::PreAffector(float) {
    m_worldPoint = m_technique ? kmVec3Transform(m_point, m_technique->GetWorldMatrix()) : m_point;
}

// Finds the offset from particle to point in world space, swallows the particle if it is close
// enough, and otherwise pulls it by the strength for its life fraction.
void myCCParticleSuctionAffector::EffectParticle(myCCParticle* particle, float dt) {
    const float s = AttributeCalculate(m_force.get(), particle->GetLifeFraction(), DEFAULT_SUCTION);
    const kmVec3 p =
        m_technique ? kmVec3Transform(particle->m_position, m_technique->GetWorldMatrix()) : particle->m_position;
    kmVec3 v = m_worldPoint - p;
    // Taken before the vector is normalised, since the distance is lost afterwards.
    const float q = kmVec3LengthSq(v);
    v = kmVec3Normalize(v);
    // Compares squares to do without a root: 64 stands for 8 units. An offset of 3, 4, 0 gives 25
    // and is swallowed; one of exactly 8 units gives 64 and is not. The negative time to live
    // marks the particle as spent, and the return leaves its position and direction unchanged.
    if (q < 64 && !m_keep) {
        particle->m_timeToLive = -1;
        return;
    }
    // Type 0 builds up speed from frame to frame, while the others move the particle directly: a
    // strength of 64 and a frame of 0.1 s shift it 6.4 units, whatever its direction.
    if (m_suctionType == 0) {
        particle->m_direction += v * (s * dt);
    } else {
        particle->m_position += v * (s * dt);
    }
}

bool myCCParticleSuctionAffector::SetAttribute(const std::string& name, const std::string& text) {
    return SuctionChain::Set(*this, name, text);
}
bool myCCParticleSuctionAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return SuctionChain::Get(*this, name, buffer, size);
}
bool myCCParticleSuctionAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return SuctionChain::SetDynamic(*this, name, attribute);
}
void myCCParticleSuctionAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    SuctionChain::Copy(*this, target);
}
void myCCParticleSuctionAffector::SaveScript(TiXmlElement* element) { SuctionChain::Save(*this, element); }

// Elasticity

struct ElasticityAttributes {
    using E = myCCParticleElasticityAffector;
    static const ScriptAttributeTable<E>& table() {
        static const ScriptAttributeTable<E> rows{
            ScriptValue("reverse_limit", &E::m_reverseLimit, E::DEFAULT_REVERSE_LIMIT),
            ScriptValue("distance_factor", &E::m_distanceFactor, E::DEFAULT_DISTANCE_FACTOR),
            ScriptValue("time_start", &E::m_startTime, E::DEFAULT_START_TIME),
            ScriptValue("reverse_factor", &E::m_reverseFactor, E::DEFAULT_REVERSE_FACTOR),
            offsetRadius(),
        };
        return rows;
    }
    /// Warns where it is read of a radius that puts the spring's pull past float's range; the value is kept.
    static Row<E> offsetRadius() {
        // Starts from the plain value row and wraps its setter, so the radius is stored first and
        // then checked. The copy of the old setter has to be captured by value, as row.set is
        // overwritten in the same statement. The warning begins at a radius of about 1.07e19,
        // where three times the square passes 3.4e38.
        Row<E> row = ScriptValue("offset_radius", &E::m_offsetRadius, E::DEFAULT_OFFSET_RADIUS);
        row.set = [read = row.set](E& e, const std::string& text) {
            read(e, text);
            // The three offsets reach the radius each, so the square of their sum reaches three times its square.
            if (!std::isfinite(3 * e.m_offsetRadius * e.m_offsetRadius))
                CCLog(kLogWarning,
                      "particle elasticity %s: an offset radius of %g puts its pull past float's range; such a pull "
                      "is left out",
                      e.m_name.c_str(), e.m_offsetRadius);
        };
        return row;
    }
};

using ElasticityChain = AttributeChain<myCCParticleElasticityAffector, myCCParticleAffector, ElasticityAttributes>;

myCCParticleElasticityAffector::myCCParticleElasticityAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique) {
    m_typeName = "Elasticity";
}

// Does nothing until the particle has reached the start age. After that it slows a fast particle
// that is heading away, then adds a pull that grows with the square of the distance.
void myCCParticleElasticityAffector::EffectParticle(myCCParticle* particle, float dt) {
    if (particle->GetAge() < m_startTime) return;
    const bool local = !m_technique || m_technique->IsLocalSpace();
    kmVec3 v = local ? particle->m_position : m_technique->GetWorldPosition() - particle->m_position;
    // Three new draws at each call move the spring's target about inside a box that reaches the
    // offset radius either way on each axis, so particles do not all gather at one point.
    const float x = H::RangeRandom(-1, 1);
    const float y = H::RangeRandom(-1, 1);
    const float z = H::RangeRandom(-1, 1);
    v += kmVec3{x, y, z} * m_offsetRadius;
    // The length is needed for the strength and has to be read before the vector is normalised.
    const float length = kmVec3Length(v);
    v = kmVec3Normalize(v);
    // At a distance of 100 the default factor gives 100 * 100 * 0.0075 = 75, so a frame of 0.1 s
    // adds 7.5 to the direction; at twice the distance it adds four times as much.
    const float k = length * length * m_distanceFactor;
    // A dot product of zero or less means the particle moves against the pull or square to it. The
    // factor is applied once per call without regard to dt, so the braking depends on the frame
    // rate: a speed of 40 drops to 38 with the defaults, while one of 32 or less is left alone.
    if (kmVec3Length(particle->m_direction) > m_reverseLimit && kmVec3Dot(particle->m_direction, v) <= 0) {
        particle->m_direction *= m_reverseFactor;
    }
    // A pull past float's range would leave the direction at infinity or NaN: such a pull is left out.
    const float pull = dt * k;
    if (std::isfinite(pull)) particle->m_direction += v * pull;
}

bool myCCParticleElasticityAffector::SetAttribute(const std::string& name, const std::string& text) {
    return ElasticityChain::Set(*this, name, text);
}
bool myCCParticleElasticityAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return ElasticityChain::Get(*this, name, buffer, size);
}
void myCCParticleElasticityAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    ElasticityChain::Copy(*this, target);
}
void myCCParticleElasticityAffector::SaveScript(TiXmlElement* element) { ElasticityChain::Save(*this, element); }

// Deflector

struct DeflectorAttributes {
    using D = myCCParticleDeflectorAffector;
    /// Warns of a normal without direction where it is read, not again for each copy.
    static Row<D> planeNormal() {
        Row<D> row = ScriptAccessor<D>(
            "plane_normal", [](D& d) { return d.m_normal; }, [](D& d, const kmVec3& v) { d.SetPlaneNormal(v); },
            kmVec3{0, 1, 0}, D::DEFAULT_NORMAL);
        // Checks the unit normal after the original setter has run, because SetPlaneNormal is what
        // works it out. An all-zero normal brings no warning, as it has already been replaced by
        // the default; a normal too short to normalise does.
        row.set = [read = row.set](D& d, const std::string& text) {
            read(d, text);
            if (d.m_unitNormal == kmVec3{})
                CCLog(kLogWarning,
                      "particle deflector %s: the plane normal %g %g %g has no direction; it deflects nothing",
                      d.m_name.c_str(), d.m_normal.x, d.m_normal.y, d.m_normal.z);
        };
        return row;
    }
    // The point and the normal go in through their setters and not straight to the fields, because
    // each of them must also renew m_distance.
    static const ScriptAttributeTable<D>& table() {
        static const ScriptAttributeTable<D> rows{
            ScriptAccessor<D>(
                "plane_point", [](D& d) { return d.m_point; }, [](D& d, const kmVec3& v) { d.SetPlanePoint(v); },
                kmVec3{}, D::DEFAULT_POINT),
            planeNormal(),
            ScriptDynamicAccessor<D>(
                "plane_bounce", [](D& d) { return d.m_bounce.get(); },
                [](D& d, myDynamicAttribute* a) { d.SetDynBounce(a); }, D::DEFAULT_BOUNCE),
        };
        return rows;
    }
};

using DeflectorChain = AttributeChain<myCCParticleDeflectorAffector, myCCParticleAffector, DeflectorAttributes>;

// The plane needs no working out here: the default normal already has unit length, and the default
// point is the origin, which matches the initial distance of 0.
myCCParticleDeflectorAffector::myCCParticleDeflectorAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique), m_bounce(new myDynamicAttributeFixed(DEFAULT_BOUNCE)) {
    m_typeName = "Deflector";
    m_weight = 9;
}

// The distance depends on both point and normal, and each setter recomputes it from the current
// pair, so a script may give them in either order.
void myCCParticleDeflectorAffector::SetPlanePoint(const kmVec3& point) {
    m_point = point;
    UpdateDistance();
}

// Keeps the normal as given for reading back and a unit copy for the deflection. The unit normal
// must be renewed before UpdateDistance, which may fall back on it.
void myCCParticleDeflectorAffector::SetPlaneNormal(const kmVec3& normal) {
    m_normal = H::IsEqual(normal, kmVec3{}) ? DEFAULT_NORMAL : normal;
    // Left at zero for a normal shorter than kmEpsilon, which then has no plane.
    m_unitNormal = kmVec3Normalize(m_normal);
    UpdateDistance();
}

// Finds the offset that makes the unit normal's product with a position, plus m_distance, zero on
// the plane. For normal 0, 2, 0 and point 0, 5, 0 the length is 2 and the product 10, giving -5; a
// particle at y = 7 then stands 2 in front.
void myCCParticleDeflectorAffector::UpdateDistance() {
    // The normal's product with the point over its length; taken with the unit normal where a long normal's product
    // or length overflows.
    const float length = kmVec3Length(m_normal);
    const float product = kmVec3Dot(m_normal, m_point);
    m_distance = std::isfinite(length) && std::isfinite(product) && length > 0 ? -product / length
                                                                               : -kmVec3Dot(m_unitNormal, m_point);
}

// Looks ahead along this frame's step and acts only if the step meets the plane from the side the
// normal points to. The bounce scales both the distance the particle is sent back and its new
// speed.
void myCCParticleDeflectorAffector::EffectParticle(myCCParticle* particle, float dt) {
    const float bounce = AttributeCalculate(m_bounce.get(), particle->GetLifeFraction(), 0);
    const kmVec3 step = particle->m_direction * dt;
    // A step this short is treated as standing still, which also covers a frame time of zero.
    if (kmVec3Length(step) < 1e-6f) return;
    // Change in the signed distance to the plane over the step: negative when approaching. It is 0
    // for a zero unit normal, which the test below then turns away before the division.
    const float sd = kmVec3Dot(m_unitNormal, step);
    // Signed distance now, positive on the normal's side. The test below lets go of a particle
    // that is still in front after its step, and of one already behind the plane, with 1e-6
    // allowed for rounding; the plane therefore works from one side only.
    const float pd = kmVec3Dot(m_unitNormal, particle->m_position) + m_distance;
    // A particle that moves along the plane never reaches it.
    if (pd + sd > 0 || pd < -1e-6f || sd == 0) return;
    // The part of the step that leads up to the plane. With the plane y = 0, normal 0, 1, 0, a
    // particle at y = 1 and a step of 0, -2, 0, pd is 1 and sd is -2, so e is half the step: 0,
    // -1, 0.
    const kmVec3 e = step * (pd / -sd);
    particle->m_position += e;
    // The unused rest of the step is taken backward, scaled by the bounce. In the example e - step
    // is 0, 1, 0, so a bounce of 0.5 leaves the particle at y = 0.5 and a bounce of 0 leaves it on
    // the plane.
    particle->m_position += (e - step) * bounce;
    // Mirrors the direction by taking away twice its part along the normal, which holds only for a
    // normal of unit length. A direction of 0, -4, 0 becomes 0, 4, 0, and a bounce of 0.5 halves
    // it to 0, 2, 0.
    particle->m_direction =
        (particle->m_direction - m_unitNormal * (2 * kmVec3Dot(particle->m_direction, m_unitNormal))) * bounce;
}

bool myCCParticleDeflectorAffector::SetAttribute(const std::string& name, const std::string& text) {
    return DeflectorChain::Set(*this, name, text);
}
bool myCCParticleDeflectorAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return DeflectorChain::Get(*this, name, buffer, size);
}
bool myCCParticleDeflectorAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return DeflectorChain::SetDynamic(*this, name, attribute);
}
void myCCParticleDeflectorAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    DeflectorChain::Copy(*this, target);
}
void myCCParticleDeflectorAffector::SaveScript(TiXmlElement* element) { DeflectorChain::Save(*this, element); }

}  // namespace quellix
