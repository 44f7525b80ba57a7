/*
 * Decides how many particles an emitter releases in a frame and gives each new particle its
 * starting state. GetEmissionCount advances the emitter's clock and carries fractions of a
 * particle over between frames; ResetData restarts that state. InitParticle then fills a particle
 * step by step, evaluating the dynamic attributes at the current position of the system's cycle.
 * The script side rests on one static table of rows, through which the emitter's attributes are
 * set, answered, saved and copied.
 */
#include "effects/particles/particle_emitter.h"

#include <tinyxml.h>

#include <cmath>

#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"
#include "foundation/math/saturate.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;
using Table = ScriptAttributeTable<myCCParticleEmitter>;

/// Counts are kept in 16 bits. A negative rate counts nothing.
uint16_t emissionCount(float x) { return static_cast<uint16_t>(saturate<uint32_t>(x) & 0xFFFF); }

// Falls back to the default cycle without a technique or a parent system. It takes the technique
// as a parameter, so the constructor can call it without depending on m_technique being set yet.
float cycleTimeOf(const myCCParticleTechnique* technique) {
    const myCCMyParticleSystem* system = technique ? technique->GetParentSystem() : nullptr;
    return system ? system->GetCycleTotalTime() : myCCMyParticleSystem::DEFAULT_CYCLETIME;
}

}  // namespace

// Builds the rows for the emitter's script attributes. A row lists name, set, get, save, copy and
// setDynamic in that order, and empty braces mean the operation is not offered. Lookup takes the
// first row with a matching name, and saving follows the order of the rows.
struct EmitterAttributes {
    using E = myCCParticleEmitter;

    /// Missing components are read from `preset`; the value is written when it differs from `fallback`.
    static Table::Row vector(const char* name, kmVec3 E::*member, kmVec3 preset, kmVec3 fallback,
                             void (*apply)(E&, kmVec3)) {
        return {name,
                [preset, apply](E& e, const std::string& text) {
                    kmVec3 value = preset;
                    // Goes through `apply` rather than the member, because a setter may update
                    // more than one field: the direction also renews m_up.
                    apply(e, *H::ParseVec3(text, &value));
                },
                [member](E& e) { return H::ToString(e.*member); },
                [name, member, fallback](E& e, TiXmlElement& element) {
                    if (!H::IsEqual(e.*member, fallback)) AddScriptElement(element, name, H::ToString(e.*member));
                },
                [member](const E& source, E& target) { target.*member = source.*member; },
                {}};
    }

    // Parses over the current colour, so components missing from the text keep their present value
    // instead of a preset.
    static Table::Row colour(const char* name, ccColor4F E::*member) {
        return {name,
                [member](E& e, const std::string& text) { H::ParseColor(text, &(e.*member)); },
                [member](E& e) { return H::ToString(e.*member); },
                [name, member](E& e, TiXmlElement& element) {
                    if (!H::IsEqual(e.*member, E::DEFAULT_COLOR))
                        AddScriptElement(element, name, H::ToString(e.*member));
                },
                [member](const E& source, E& target) { target.*member = source.*member; },
                {}};
    }

    /// A size written only when its use-all-size choice is `allSize`.
    static Table::Row size(const char* name, DynamicAttributePtr E::*member, bool allSize) {
        Table::Row row = ScriptDynamic<E>(name, member, E::DEFAULT_SIZE);
        // The original writer is kept in a copy, since the next statement replaces row.save and
        // the new function still has to call it.
        auto save = row.save;
        row.save = [save, allSize](E& e, TiXmlElement& element) {
            // With m_useAllSize set, "all_xyz" is written and width, height and depth are left
            // out; without it, the reverse.
            if (e.m_useAllSize == allSize) save(e, element);
        };
        return row;
    }

    // Built on the first call and shared by all emitters, since the rows take the emitter as an
    // argument and hold no state of one.
    static const Table& table() {
        static const Table rows{
            {"name",
             [](E& e, const std::string& text) { e.m_name = text; },
             [](E& e) { return e.m_name; },
             [](E& e, TiXmlElement& element) { AddScriptElement(element, "name", e.m_name); },
             [](const E& source, E& target) { target.m_name = source.m_name; },
             {}},
            {"type", {}, [](E& e) { return e.m_typeName; }, {}, {}, {}},
            vector("direction", &E::m_emitterDirection, E::DEFAULT_DIRECTION, E::DEFAULT_DIRECTION,
                   [](E& e, kmVec3 v) { e.SetParticleDirection(v); }),
            // Stored scripts read missing components of the position from 1 0 0.
            vector("position", &E::m_emitterPosition, E::DEFAULT_DIRECTION, E::DEFAULT_POSITION,
                   [](E& e, kmVec3 v) { e.m_emitterPosition = v; }),
            {"cycle_time",
             [](E& e, const std::string& text) {
                 // Starts from the window 0 to 1, and SetCycleTime sorts the two numbers. A text
                 // giving 8 and 3 becomes 3 to 8; one giving just 4 leaves the second number at 1
                 // and becomes 1 to 4.
                 kmVec2 window{0, 1};
                 H::ParseVec2(text, &window);
                 e.SetCycleTime(window.x, window.y);
             },
             [](E& e) {
                 return H::ToString(kmVec2{e.m_startTime, e.m_endTime});
             },
             [](E& e, TiXmlElement& element) {
                 // A window covering the whole cycle is left out, since the constructor sets the
                 // same one. The end is compared with the current cycle time, not with a constant.
                 if (!H::IsEqual(e.m_startTime, 0.f) || !H::IsEqual(e.m_endTime, e.CycleTime())) {
                     AddScriptElement(element, "cycle_time", H::ToString(kmVec2{e.m_startTime, e.m_endTime}));
                 }
             },
             [](const E& source, E& target) {
                 // This row copies both times, so the rows for the separate start and end times
                 // have no copy of their own.
                 target.m_startTime = source.m_startTime;
                 target.m_endTime = source.m_endTime;
             },
             {}},
            {"emitter_start_time",
             [](E& e, const std::string& text) { e.m_startTime = H::ParseFloat(text); },
             {},
             {},
             {},
             {}},
            {"emitter_end_time",
             [](E& e, const std::string& text) { e.m_endTime = H::ParseFloat(text); },
             {},
             {},
             {},
             {}},
            ScriptValue("emission_rate", &E::m_emissionRate, E::DEFAULT_EMISSION_RATE),
            ScriptValue("force_emit", &E::m_forceEmit, E::DEFAULT_FORCE_EMIT),
            ScriptValue("live_forever", &E::m_emitterLiveForever, E::DEFAULT_PARTICLES_LIVE_FOREVER),
            ScriptValue("emitted_name", &E::m_emittedName, std::string()),
            colour("start_color", &E::m_startColor),
            colour("end_color", &E::m_endColor),
            {"emitter_color",
             [](E& e, const std::string& text) {
                 // Sets both colours to one value. Components missing from the text come from the
                 // end colour. Nothing is saved under this name, as the start and end colour rows
                 // already write the result.
                 H::ParseColor(text, &e.m_endColor);
                 e.m_startColor = e.m_endColor;
             },
             {},
             {},
             {},
             {}},
            {"is_cycle",
             [](E& e, const std::string& text) {
                 e.m_cycle = H::ParseBool(text);
                 // A one-shot emitter may have disabled itself at the end of its cycle, so turning
                 // cycling on starts it again. Turning it off leaves the enabled state alone.
                 if (e.m_cycle) e.SetEnabled(true);
             },
             [](E& e) { return H::ToString(e.m_cycle); },
             [](E& e, TiXmlElement& element) {
                 if (!e.m_cycle) AddScriptElement(element, "is_cycle", H::ToString(false));
             },
             [](const E& source, E& target) { target.m_cycle = source.m_cycle; },
             {}},
            ScriptDynamic<E>("live_time", &E::m_dynLiveTime, E::DEFAULT_TIME_LIVE),
            ScriptDynamic<E>("angle", &E::m_dynAngle, E::DEFAULT_ANGLE),
            ScriptValue("use_all_size", &E::m_useAllSize, false),
            size("all_xyz", &E::m_dynAllSize, true),
            size("width", &E::m_dynWidth, false),
            size("height", &E::m_dynHeight, false),
            size("depth", &E::m_dynDepth, false),
            ScriptDynamic<E>("velocity", &E::m_dynVelocity, E::DEFAULT_VELOCITY),
        };
        return rows;
    }
};

// The emission window starts out ending with the cycle, and each dynamic attribute begins as a
// fixed default. The type marks the emitter as such, because it is itself a particle.
myCCParticleEmitter::myCCParticleEmitter(myCCParticleTechnique* technique)
    : m_endTime(cycleTimeOf(technique)),
      m_dynLiveTime(new myDynamicAttributeFixed(DEFAULT_TIME_LIVE)),
      m_dynAngle(new myDynamicAttributeFixed(DEFAULT_ANGLE)),
      m_dynWidth(new myDynamicAttributeFixed(DEFAULT_WIDTH)),
      m_dynHeight(new myDynamicAttributeFixed(DEFAULT_HEIGHT)),
      m_dynDepth(new myDynamicAttributeFixed(DEFAULT_DEPTH)),
      m_dynAllSize(new myDynamicAttributeFixed(DEFAULT_SIZE)),
      m_dynVelocity(new myDynamicAttributeFixed(DEFAULT_VELOCITY)),
      m_technique(technique) {
    m_type = PT_EMITTER;
    m_enabled = DEFAULT_ENABLED;
}

float myCCParticleEmitter::CycleTime() const { return cycleTimeOf(m_technique); }

float myCCParticleEmitter::CyclePosition() const {
    const myCCMyParticleSystem* system = m_technique ? m_technique->GetParentSystem() : nullptr;
    return system ? system->GetCyclePosition() : 0;
}

// Normalised first, because the perpendicular is derived from the stored direction.
// InitParticleDirection needs m_up to match it when it deviates a particle, so the direction
// should be changed through this method.
void myCCParticleEmitter::SetParticleDirection(const kmVec3& direction) {
    m_emitterDirection = kmVec3Normalize(direction);
    H::Perpendicular(&m_up, &m_emitterDirection);
}

// Accepts the two times in either order, which keeps the start at or before the end.
void myCCParticleEmitter::SetCycleTime(float a, float b) {
    m_startTime = std::min(a, b);
    m_endTime = std::max(a, b);
}

void myCCParticleEmitter::GenerateAngle(float& out) { out = AttributeCalculate(m_dynAngle.get(), CyclePosition(), 0); }

// Meant to be called once a frame: each call advances the emitter's clock and may disable the
// emitter. A disabled emitter returns 0 and its clock stands still.
uint16_t myCCParticleEmitter::GetEmissionCount(float dt) {
    m_lastEmissionCount = 0;
    if (!m_enabled) return 0;

    // A cycle too short to divide by leaves the whole frame time.
    const float c = CycleTime();
    // Removes whole cycles from a long frame: with a cycle of 2 and a frame of 5, two cycles are
    // dropped and 1 remains. A stall therefore does not release several cycles' worth of particles
    // at once.
    const float d = c < 0.00001f ? dt : dt - std::trunc(dt / c) * c;
    m_emitterTime += d;

    // A forced emitter waits for its start time, then releases the rate as a plain count, 30
    // particles for a rate of 30, and disables itself. The end time is not consulted.
    if (m_forceEmit) {
        if (m_emitterTime < m_startTime) return 0;
        m_lastEmissionCount = emissionCount(m_emissionRate);
        SetEnabled(false);
        return m_lastEmissionCount;
    }
    // Comes after the forced case, so a forced emitter still works with a cycle near zero while a
    // timed one releases nothing.
    if (c < 0.00001f) return 0;

    uint16_t count = 0;
    if (m_startTime <= m_emitterTime && m_emitterTime <= m_endTime) {
        // The carry keeps the average rate right when a frame earns a fraction of a particle. A
        // rate of 9 over 0.25 gives 2.25: 2 are released and 0.25 waits for the next frame.
        const float x = d * m_emissionRate + m_emissionCarry;
        count = emissionCount(x);
        m_emissionCarry = x - count;
        m_lastEmissionCount = count;
    }
    // Checked after counting, so the frame that passes the end of the cycle can still emit if the
    // window allows it. Cycling restarts at 0 without keeping the overshoot: with a cycle of 2, a
    // clock of 2.25 becomes 0.
    if (m_emitterTime > c) {
        if (m_cycle) {
            m_emitterTime = 0;
        } else {
            SetEnabled(false);
        }
    }
    return count;
}

// Clears the running state but no configuration. Enabling is part of it, since forced and one-shot
// emitters switch themselves off when they are done.
void myCCParticleEmitter::ResetData() {
    m_enabled = true;
    m_lastEmissionCount = 0;
    m_emitterTime = 0;
    m_emissionCarry = 0;
}

// The order matters: InitParticleDirection assigns the direction and InitParticleVelocity then
// scales it in place. Swapped, the assignment would discard the speed.
void myCCParticleEmitter::InitParticle(myCCParticle* particle) {
    particle->m_emitter = this;
    particle->m_liveForever = m_emitterLiveForever;
    particle->m_texRect[0] = particle->m_texRect[1] = 0;
    particle->m_texRect[2] = particle->m_texRect[3] = 1;
    particle->m_visualIndex = -1;
    InitParticlePos(particle);
    InitParticleDirection(particle);
    InitParticleVelocity(particle);
    InitParticleColor(particle);
    InitParticleLiveTime(particle);
    InitParticleDimensions(particle);
}

void myCCParticleEmitter::InitParticlePos(myCCParticle* particle) { particle->m_position = m_emitterPosition; }

void myCCParticleEmitter::InitParticleDirection(myCCParticle* particle) {
    // The random factor gives each particle its own deviation, instead of putting them all at the
    // full angle.
    const float angle = AttributeCalculate(m_dynAngle.get(), CyclePosition(), 0) * H::UnitRandom();
    if (angle != 0) {
        H::RandomDeviant(angle, &m_up, &particle->m_direction, &m_emitterDirection);
    } else {
        particle->m_direction = m_emitterDirection;
    }
}

// The speed has no field of its own here; it becomes the length of the direction. A velocity of
// 100 with a speed scale of 0.5 stretches a unit direction to 50. The scale is 1 without a parent
// system.
void myCCParticleEmitter::InitParticleVelocity(myCCParticle* particle) {
    const myCCMyParticleSystem* system = m_technique ? m_technique->GetParentSystem() : nullptr;
    const float speedScale = system ? system->GetScaleSpeed() : 1;
    particle->m_direction *= AttributeCalculate(m_dynVelocity.get(), CyclePosition(), 0) * speedScale;
}

void myCCParticleEmitter::InitParticleColor(myCCParticle* particle) { particle->m_color = m_startColor; }

void myCCParticleEmitter::InitParticleLiveTime(myCCParticle* particle) {
    // Both start equal, so the remaining time can later be compared with the total.
    particle->m_timeToLive = particle->m_totalTimeToLive =
        AttributeCalculate(m_dynLiveTime.get(), CyclePosition(), DEFAULT_TIME_LIVE);
}

void myCCParticleEmitter::InitParticleDimensions(myCCParticle* particle) {
    const float f = CyclePosition();
    // The technique's sizes stand in for missing attributes; the constants are used when there is
    // no technique.
    const float defaultWidth = m_technique ? m_technique->GetDefaultWidth() : DEFAULT_WIDTH;
    const float defaultHeight = m_technique ? m_technique->GetDefaultHeight() : DEFAULT_HEIGHT;
    const float defaultDepth = m_technique ? m_technique->GetDefaultDepth() : DEFAULT_DEPTH;
    if (m_useAllSize) {
        if (m_dynAllSize) {
            // Evaluated once for all three, so a random attribute gives equal sides. Three
            // separate calls could return three different sizes.
            particle->m_width = particle->m_height = particle->m_depth = m_dynAllSize->GetValue(f);
        } else {
            particle->m_width = defaultWidth;
            particle->m_height = defaultHeight;
            particle->m_depth = defaultDepth;
        }
        return;
    }
    particle->m_width = AttributeCalculate(m_dynWidth.get(), f, defaultWidth);
    particle->m_height = AttributeCalculate(m_dynHeight.get(), f, defaultHeight);
    particle->m_depth = AttributeCalculate(m_dynDepth.get(), f, defaultDepth);
}

// Copies the configuration and leaves the target at the start of its run. Dynamic attributes are
// cloned by their rows, so each emitter owns its own. Null or the emitter itself is ignored.
void myCCParticleEmitter::CopyAttributesTo(myCCParticleEmitter* target) const {
    if (!target || target == this) return;
    myCCParticle::CopyAttributesTo(target);
    EmitterAttributes::table().Copy(*this, *target);
    target->m_typeName = m_typeName;
    // The direction row copies the vector directly, not through SetParticleDirection, so the
    // matching perpendicular has to be copied too.
    target->m_up = m_up;
    target->m_emitted = m_emitted;
    target->m_emissionCarry = 0;
    target->m_emitterTime = 0;
}

void myCCParticleEmitter::SaveScript(TiXmlElement* element) {
    if (element) EmitterAttributes::table().Save(*this, *element);
}

// False for an unknown name and for one without a setter, such as "type".
bool myCCParticleEmitter::SetAttribute(const std::string& name, const std::string& text) {
    return EmitterAttributes::table().Set(*this, name, text);
}

// False for names that can be set but not answered, such as "emitter_color".
bool myCCParticleEmitter::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return EmitterAttributes::table().Get(*this, name, buffer, size);
}

// Succeeds for rows that hold a dynamic attribute, which then belongs to the emitter. On false the
// caller still owns it; ParseScript deletes it in that case.
bool myCCParticleEmitter::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return EmitterAttributes::table().SetDynamic(*this, name, attribute);
}

}  // namespace quellix
