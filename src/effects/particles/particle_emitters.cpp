/*
 * Gives the emitter shapes their start positions, their own start directions where they have any,
 * and their script attributes. InitParticlePos picks a point relative to m_emitterPosition; the
 * circle and the sphere also remember that point's offset, so their InitParticleDirection has to
 * run after InitParticlePos for the same particle. Shapes with attributes of their own list them
 * in a table of rows, and their copy, save, set and get methods are single calls into the
 * attribute chain built on that table. Setters that feed derived values, such as the box's half
 * axes, the circle's rotation or the line's end, recompute them at once, so spawning can use them
 * as they are.
 */
#include "effects/particles/particle_emitters.h"

#include <tinyxml.h>

#include <cmath>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle_values.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

// Pi / 180 cut to six decimals: 360 degrees become 6.28308 rather than 6.283185, so a full turn
// ends about 0.0001 radians short.
constexpr float kDegreesToRadians = 0.017453f;

/// Every entry followed by "|", or the entries such a text holds.
std::string vectorListText(const std::vector<kmVec3>& vectors) {
    // Two entries give "a|b|", with a bar after the last one too; parseVectorList has to accept
    // that form.
    std::string text;
    for (const kmVec3& v : vectors) text += H::ToString(v) + "|";
    return text;
}

std::vector<kmVec3> parseVectorList(const std::string& text) {
    std::vector<std::string> pieces;
    H::Split(pieces, text, "|");
    std::vector<kmVec3> vectors;
    for (std::string& piece : pieces) {
        H::Trim(piece);
        // The closing bar that vectorListText writes, or a doubled bar in a script, can leave a
        // blank piece. Parsed like the others, it would add an entry nobody wrote.
        if (piece.empty()) continue;
        kmVec3 v;
        H::ParseVec3(piece, &v);
        vectors.push_back(v);
    }
    return vectors;
}

// Fixes the emitter base as the second link, so a shape names just its own class and its attribute
// struct.
template <class Emitter, class Attributes>
using Shape = AttributeChain<Emitter, myCCParticleEmitter, Attributes>;

}  // namespace

// Box

struct BoxAttributes {
    using B = myCCParticleBoxEmitter;
    // The table is built once, on the first call. "size" and the three single extents share the
    // same fields: "size" replaces all three, while "box_width" and its siblings change one and
    // keep the other two, so the later of two entries wins.
    static const ScriptAttributeTable<B>& table() {
        static const ScriptAttributeTable<B> rows{
            ScriptAccessor<B>(
                "size", [](B& b) { return b.GetSize(); }, [](B& b, const kmVec3& v) { b.SetSize(v); }, kmVec3{},
                B::DEFAULT_SIZE),
            ScriptSetter<B>("box_width",
                            [](B& b, const std::string& text) {
                                // The half axes hold the old width until GenAreaAxes runs, and
                                // InitParticlePos reads the axes, not the width.
                                b.m_width = H::ParseFloat(text);
                                b.GenAreaAxes();
                            }),
            ScriptSetter<B>("box_height",
                            [](B& b, const std::string& text) {
                                b.m_height = H::ParseFloat(text);
                                b.GenAreaAxes();
                            }),
            ScriptSetter<B>("box_depth",
                            [](B& b, const std::string& text) {
                                b.m_depth = H::ParseFloat(text);
                                b.GenAreaAxes();
                            }),
            ScriptAccessor<B>(
                "box_dir", [](B& b) { return b.m_boxDir; }, [](B& b, const kmVec3& v) { b.SetBoxDir(v); }, kmVec3{},
                B::DEFAULT_BOX_DIR),
        };
        return rows;
    }
};

using BoxShape = Shape<myCCParticleBoxEmitter, BoxAttributes>;

myCCParticleBoxEmitter::myCCParticleBoxEmitter(myCCParticleTechnique* technique) : myCCParticleEmitter(technique) {
    m_typeName = "Box";
    // With the default size of 0 the three axes have no length, so until a size is set the
    // particles start exactly at the emitter position.
    GenAreaAxes();
}

void myCCParticleBoxEmitter::GenAreaAxes() {
    // Halves are stored because InitParticlePos scales each axis by a factor from -1 to 1. With up
    // (0, 1, 0) and direction (0, 0, 1) the cross product is (1, 0, 0), so a size of (10, 4, 2)
    // gives the half axes (5, 0, 0), (0, 2, 0) and (0, 0, 1). Up and direction must be
    // perpendicular unit vectors, or the box would change its size.
    m_xAxis = kmVec3Cross(m_boxUp, m_boxDir) * (m_width * 0.5f);
    m_yAxis = m_boxUp * (m_height * 0.5f);
    m_zAxis = m_boxDir * (m_depth * 0.5f);
}

void myCCParticleBoxEmitter::SetBoxDir(const kmVec3& direction) {
    // GenAreaAxes multiplies these vectors by the half extents, so a direction of length 2 left as
    // given would double the width and the depth. The caller's length is lost: (0, 0, 5) is kept
    // and read back as (0, 0, 1).
    m_boxDir = kmVec3Normalize(direction);
    H::Perpendicular(&m_boxUp, &m_boxDir);
    // The up vector sets the scale of the height and, through the cross product, of the width, so
    // it is brought to unit length as well.
    m_boxUp = kmVec3Normalize(m_boxUp);
    GenAreaAxes();
}

void myCCParticleBoxEmitter::SetSize(const kmVec3& size) {
    m_width = size.x;
    m_height = size.y;
    m_depth = size.z;
    GenAreaAxes();
}

void myCCParticleBoxEmitter::InitParticlePos(myCCParticle* particle) {
    // Three independent draws fill the box evenly. As separate statements they run in a fixed
    // order, width, height, depth; inside one sum the order of evaluation would be left open.
    const float r1 = H::RangeRandom(-1, 1);
    const float r2 = H::RangeRandom(-1, 1);
    const float r3 = H::RangeRandom(-1, 1);
    particle->m_position = m_emitterPosition + m_xAxis * r1 + m_yAxis * r2 + m_zAxis * r3;
}

void myCCParticleBoxEmitter::CopyAttributesTo(myCCParticleEmitter* target) const { BoxShape::Copy(*this, target); }
void myCCParticleBoxEmitter::SaveScript(TiXmlElement* element) { BoxShape::Save(*this, element); }
bool myCCParticleBoxEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return BoxShape::Set(*this, name, text);
}
bool myCCParticleBoxEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return BoxShape::Get(*this, name, buffer, size);
}

// Circle

struct CircleAttributes {
    using C = myCCParticleCircleEmitter;
    // "circle_radius" has no field of its own: it writes both radii, which the x and z rows then
    // hold. C::DEFAULT_ANGLE is the circle's own 0, which hides the base's 20. The stepping state,
    // m_started and m_currentAngle, has no row.
    static const ScriptAttributeTable<C>& table() {
        static const ScriptAttributeTable<C> rows{
            ScriptValue("circle_random", &C::m_random, C::DEFAULT_RANDOM),
            ScriptValue("circle_step", &C::m_step, C::DEFAULT_STEP),
            ScriptValue("circle_angle", &C::m_startAngle, C::DEFAULT_ANGLE),
            ScriptAccessor<C>(
                "circle_normal", [](C& c) { return c.m_normal; }, [](C& c, const kmVec3& v) { c.SetNormal(v); },
                kmVec3{}, C::DEFAULT_NORMAL),
            ScriptValue("circle_x_radius", &C::m_xRadius, C::DEFAULT_RADIUS),
            ScriptValue("circle_z_radius", &C::m_zRadius, C::DEFAULT_RADIUS),
            ScriptSetter<C>("circle_radius",
                            [](C& c, const std::string& text) { c.m_xRadius = c.m_zRadius = H::ParseFloat(text); }),
            ScriptValue("circle_auto_dir", &C::m_autoDirection, C::DEFAULT_AUTO),
            ScriptValue("axis_type", &C::m_axisType, C::DEFAULT_AXIS),
        };
        return rows;
    }
};

using CircleShape = Shape<myCCParticleCircleEmitter, CircleAttributes>;

myCCParticleCircleEmitter::myCCParticleCircleEmitter(myCCParticleTechnique* technique)
    : myCCParticleEmitter(technique) {
    m_typeName = "Circle";
}

void myCCParticleCircleEmitter::SetNormal(const kmVec3& normal) {
    // The turn from +Y to the normal is worked out here once rather than for each particle, so
    // m_normal must not be changed without this call. For a normal along -Y the turning axis is
    // not determined by the two vectors, and the X axis given last settles it.
    m_orientation = kmQuaternionRotationBetweenVec3(VECTOR3_UNIT_Y, normal, VECTOR3_UNIT_X);
    m_normal = normal;
}

void myCCParticleCircleEmitter::InitParticlePos(myCCParticle* particle) {
    float angle;
    // The random branch leaves m_started and m_currentAngle alone, so stepping that is switched on
    // later begins or resumes where it stood.
    if (m_random) {
        angle = H::RangeRandom(0, 360);
    } else {
        // The start angle is used once, and 360 is not folded to 0.
        angle = m_started ? m_currentAngle + m_step : m_startAngle;
        m_started = true;
        // From 0 with a step of 10 the angles run 0, 10, up to 360, and then 370 becomes 10. One
        // subtraction is enough for steps up to 360; a larger angle would still give the right
        // point, as sine and cosine repeat.
        if (angle > 360) angle -= 360;
        m_currentAngle = angle;
    }
    const float a = angle * kDegreesToRadians;
    const float c = m_xRadius * std::cos(a);
    const float s = m_zRadius * std::sin(a);
    // Type 2 lays the ellipse in the XY plane, 1 in XZ and any other value in YZ. The rotation
    // below carries +Y onto the normal, so the ellipse stands square to m_normal for type 1, and
    // for the others it contains that axis.
    switch (m_axisType) {
    case 2: m_localOffset = {c, s, 0}; break;
    case 1: m_localOffset = {c, 0, s}; break;
    default: m_localOffset = {0, c, s}; break;
    }
    // The offset is rotated before the emitter position is added, so the ellipse turns about its
    // own centre and not about the origin.
    particle->m_position = m_emitterPosition + kmQuaternionMultiplyVec3(m_orientation, m_localOffset);
}

void myCCParticleCircleEmitter::InitParticleDirection(myCCParticle* particle) {
    if (!m_autoDirection) {
        myCCParticleEmitter::InitParticleDirection(particle);
        return;
    }
    // Uses the offset that InitParticlePos left for this particle, and overwrites it with its unit
    // vector. The particle leaves straight away from the centre, which on an ellipse with unequal
    // radii is not in general square to the curve.
    m_localOffset = kmVec3Normalize(m_localOffset);
    particle->m_direction = kmQuaternionMultiplyVec3(m_orientation, m_localOffset);
}

void myCCParticleCircleEmitter::CopyAttributesTo(myCCParticleEmitter* target) const {
    CircleShape::Copy(*this, target);
}
void myCCParticleCircleEmitter::SaveScript(TiXmlElement* element) { CircleShape::Save(*this, element); }
bool myCCParticleCircleEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return CircleShape::Set(*this, name, text);
}
bool myCCParticleCircleEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return CircleShape::Get(*this, name, buffer, size);
}

// Line

struct LineAttributes {
    using L = myCCParticleLineEmitter;

    /// Written whatever its value.
    static ScriptAttributeTable<L>::Row always(const char* name, kmVec3 L::*member, void (*apply)(L&, const kmVec3&)) {
        // Both reading a script and copying go through apply, so the target's end and unit
        // direction follow the new value. The writing lambda captures the name pointer itself, so
        // the name must live as long as the static table, as a literal does. As apply is a plain
        // function pointer, the lambdas passed for it cannot capture anything.
        return {
            name,
            [apply](L& l, const std::string& text) {
                kmVec3 v;
                H::ParseVec3(text, &v);
                apply(l, v);
            },
            [member](L& l) { return H::ToString(l.*member); },
            [name, member](L& l, TiXmlElement& element) { AddScriptElement(element, name, H::ToString(l.*member)); },
            [member, apply](const L& source, L& target) { apply(target, source.*member); },
            {}};
    }

    static const ScriptAttributeTable<L>& table() {
        static const ScriptAttributeTable<L> rows{
            always("start_point", &L::m_start, [](L& l, const kmVec3& v) { l.SetLinePostion(v, l.m_lineDirection); }),
            always("line_direction", &L::m_lineDirection,
                   [](L& l, const kmVec3& v) {
                       // Rebuilds the end from the current start, while "start_point" rebuilds it
                       // from the current direction, so the two may come in either order. With
                       // start (1, 0, 0) and direction (4, 0, 0) the end is (5, 0, 0) both ways.
                       // The cursor stays where it is here, unlike in SetLinePostion.
                       l.m_lineDirection = v;
                       l.m_end = l.m_start + v;
                       l.m_unitDirection = kmVec3Normalize(v);
                   }),
            ScriptValue("is_randomized", &L::m_randomized, L::DEFAULT_RANDOM),
            ScriptValue("increment", &L::m_increment, L::DEFAULT_INC),
        };
        return rows;
    }
};

using LineShape = Shape<myCCParticleLineEmitter, LineAttributes>;

myCCParticleLineEmitter::myCCParticleLineEmitter(myCCParticleTechnique* technique) : myCCParticleEmitter(technique) {
    m_typeName = "Line";
}

void myCCParticleLineEmitter::SetLinePostion(const kmVec3& start, const kmVec3& direction) {
    // Start, end and cursor are relative to the emitter: its position is added when a particle is
    // placed, so moving the emitter needs no new call.
    m_start = start;
    m_end = start + direction;
    m_lineDirection = direction;
    m_current = start;
    m_unitDirection = kmVec3Normalize(direction);
}

void myCCParticleLineEmitter::InitParticlePos(myCCParticle* particle) {
    if (m_randomized) {
        // Scales the full direction, not the unit one, so a factor from 0 to 1 covers the whole
        // segment. The stepping cursor is not touched.
        particle->m_position = m_emitterPosition + m_start + m_lineDirection * H::RangeRandom(0, 1);
        return;
    }
    // The start itself is never used, and the particle that crosses the end lies up to one increment beyond it.
    m_current = m_current + m_unitDirection * m_increment;
    // The position is taken before the cursor is tested, so the particle that reaches or crosses
    // the end keeps its place and the restart affects the next one.
    particle->m_position = m_emitterPosition + m_current;
    const kmVec3 beyond = m_current - m_end;
    // The dot product is positive once the cursor is past the end. Landing on the end gives 0, or
    // slightly less after rounding, so the distance test catches that case; without it one more
    // particle would start beyond the line. On a line of length 1, an increment of 0.5 gives 0.5,
    // 1, 0.5, and one of 0.4 gives 0.4, 0.8, 1.2, 0.4.
    if (kmVec3Length(beyond) <= 1e-5f || kmVec3Dot(beyond, m_unitDirection) > 0) m_current = m_start;
}

void myCCParticleLineEmitter::CopyAttributesTo(myCCParticleEmitter* target) const { LineShape::Copy(*this, target); }
void myCCParticleLineEmitter::SaveScript(TiXmlElement* element) { LineShape::Save(*this, element); }
bool myCCParticleLineEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return LineShape::Set(*this, name, text);
}
bool myCCParticleLineEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return LineShape::Get(*this, name, buffer, size);
}

// Point

myCCParticlePointEmitter::myCCParticlePointEmitter(myCCParticleTechnique* technique) : myCCParticleEmitter(technique) {
    // This shape adds no attributes and no start rule, so it needs no table and inherits the
    // base's methods unchanged.
    m_typeName = "Point";
}

// Position

struct PositionAttributes {
    using P = myCCParticlePositionEmitter;
    // The list is saved as one "position" element per entry, and reading them back appends them in
    // the same order. "position_list" replaces the whole list and has no writer or copier of its
    // own, as the "position" row already does both.
    static const ScriptAttributeTable<P>& table() {
        static const ScriptAttributeTable<P> rows{
            ScriptValue("pos_random", &P::m_random, P::DEFAULT_RANDOM),
            // Takes the base's name: a stored "position" of this class is one more entry.
            {"position",
             [](P& p, const std::string& text) {
                 kmVec3 v;
                 H::ParseVec3(text, &v);
                 p.m_positions.push_back(v);
             },
             {},
             [](P& p, TiXmlElement& element) {
                 for (const kmVec3& v : p.m_positions) AddScriptElement(element, "position", H::ToString(v));
             },
             [](const P& source, P& target) { target.SetPositions(source.m_positions); },
             {}},
            {"position_list",
             [](P& p, const std::string& text) { p.SetPositions(parseVectorList(text)); },
             [](P& p) { return vectorListText(p.m_positions); },
             {},
             {},
             {}},
        };
        return rows;
    }
};

using PositionShape = Shape<myCCParticlePositionEmitter, PositionAttributes>;

myCCParticlePositionEmitter::myCCParticlePositionEmitter(myCCParticleTechnique* technique)
    : myCCParticleEmitter(technique) {
    m_typeName = "Position";
}

void myCCParticlePositionEmitter::SetPositions(std::vector<kmVec3> positions) {
    m_positions = std::move(positions);
    // An index kept from a longer list could lie outside the new one.
    m_nextIndex = 0;
}

void myCCParticlePositionEmitter::InitParticlePos(myCCParticle* particle) {
    const auto count = static_cast<uint32_t>(m_positions.size());
    // Besides leaving the particle alone, this keeps count - 1 below from wrapping round to the
    // largest uint32_t.
    if (count == 0) return;
    if (m_random) {
        uint32_t i = static_cast<uint32_t>(H::RangeRandom(0, 1) * static_cast<float>(count));
        // A draw of exactly 1 gives an index equal to count. With 4 entries, 0.6 gives 2.4 and so
        // entry 2, while 1 gives 4 and is pulled back to 3.
        if (i >= count) i = count - 1;
        particle->m_position = m_emitterPosition + m_positions[i];
        return;
    }
    if (m_nextIndex >= count) m_nextIndex = 0;
    particle->m_position = m_emitterPosition + m_positions[m_nextIndex];
    // Wraps straight after the last entry, not on the next call. Three entries are used as 0, 1,
    // 2, 0, and an entry appended just after 2 was used waits until those three have had another
    // turn.
    if (++m_nextIndex >= count) m_nextIndex = 0;
}

void myCCParticlePositionEmitter::CopyAttributesTo(myCCParticleEmitter* target) const {
    PositionShape::Copy(*this, target);
}
void myCCParticlePositionEmitter::SaveScript(TiXmlElement* element) { PositionShape::Save(*this, element); }
bool myCCParticlePositionEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return PositionShape::Set(*this, name, text);
}
bool myCCParticlePositionEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return PositionShape::Get(*this, name, buffer, size);
}

// Sphere

struct SphereAttributes {
    using S = myCCParticleSphereEmitter;
    // Nothing is derived from these two values: the radius and the flag are read afresh for each
    // particle, so plain rows without a setter are enough.
    static const ScriptAttributeTable<S>& table() {
        static const ScriptAttributeTable<S> rows{
            ScriptValue("sphere_radius", &S::m_radius, S::DEFAULT_RADIUS),
            // Spelt so in stored scripts.
            ScriptValue("sphere_aotu_dir", &S::m_autoDirection, S::DEFAULT_AUTO),
        };
        return rows;
    }
};

using SphereShape = Shape<myCCParticleSphereEmitter, SphereAttributes>;

myCCParticleSphereEmitter::myCCParticleSphereEmitter(myCCParticleTechnique* technique)
    : myCCParticleEmitter(technique) {
    m_typeName = "Sphere";
}

void myCCParticleSphereEmitter::InitParticlePos(myCCParticle* particle) {
    // Normalised samples of a cube: on the surface, though not uniformly.
    const float x = H::RangeRandom(-1, 1);
    const float y = H::RangeRandom(-1, 1);
    const float z = H::RangeRandom(-1, 1);
    // Kept at unit length, before the radius is applied, for InitParticleDirection. A cube's
    // corner is 1.73 times as far from the centre as the middle of a face, so starts crowd about
    // 5.2 times as densely (1.73 cubed) towards the corners.
    m_lastUnitOffset = kmVec3Normalize(kmVec3{x, y, z});
    particle->m_position = m_emitterPosition + m_lastUnitOffset * m_radius;
}

void myCCParticleSphereEmitter::InitParticleDirection(myCCParticle* particle) {
    if (!m_autoDirection) {
        myCCParticleEmitter::InitParticleDirection(particle);
        return;
    }
    // The outward offset is not used as it is, as on the circle, but goes to RandomDeviant with an
    // angle from the base's GenerateAngle. It must be the offset of this same particle, so
    // InitParticlePos has to come first.
    float angle = 0;
    GenerateAngle(angle);
    H::RandomDeviant(angle, &m_up, &particle->m_direction, &m_lastUnitOffset);
}

void myCCParticleSphereEmitter::CopyAttributesTo(myCCParticleEmitter* target) const {
    SphereShape::Copy(*this, target);
}
void myCCParticleSphereEmitter::SaveScript(TiXmlElement* element) { SphereShape::Save(*this, element); }
bool myCCParticleSphereEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return SphereShape::Set(*this, name, text);
}
bool myCCParticleSphereEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return SphereShape::Get(*this, name, buffer, size);
}

}  // namespace quellix
