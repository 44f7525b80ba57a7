/*
 * Holds what affectors share: their common script attributes, the window of the cycle they act in,
 * and the emitters whose particles they leave alone. Script text reaches the fields through one
 * table, where the window goes through its setters to stay in range. Each frame BeginFrame moves
 * the clock on and decides whether the affector acts, calling PreAffector if so. ProcessParticles
 * then runs the effect over the technique's active particles; a caller with its own loop has to
 * call BeginFrame first in the same way.
 */
#include "effects/particles/particle_affector.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "effects/particles/particle.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"

namespace quellix {

using H = myCCParticleHelper;

struct AffectorAttributes {
    using A = myCCParticleAffector;
    using Table = ScriptAttributeTable<A>;

    static const Table& table() {
        // The type row has a reader and no setter, so a script can ask for the type but not change
        // it.
        static const Table rows{
            {"name",
             [](A& a, const std::string& text) { a.m_name = text; },
             [](A& a) { return a.m_name; },
             [](A& a, TiXmlElement& element) { AddScriptElement(element, "name", a.m_name); },
             {},
             {}},
            {"type", {}, [](A& a) { return a.m_typeName; }, {}, {}, {}},
            {"affect_start",
             [](A& a, const std::string& text) { a.SetAffectStart(H::ParseFloat(text)); },
             [](A& a) { return H::ToString(a.m_affectStart); },
             [](A& a, TiXmlElement& element) {
                 // Written only when it differs from the initial 0, as the end is when it differs
                 // from 1, so a script without them means the whole cycle.
                 if (!H::IsEqual(a.m_affectStart, 0.f))
                     AddScriptElement(element, "affect_start", H::ToString(a.m_affectStart));
             },
             {},
             {}},
            {"affect_end",
             [](A& a, const std::string& text) { a.SetAffectEnd(H::ParseFloat(text)); },
             [](A& a) { return H::ToString(a.m_affectEnd); },
             [](A& a, TiXmlElement& element) {
                 if (!H::IsEqual(a.m_affectEnd, 1.f))
                     AddScriptElement(element, "affect_end", H::ToString(a.m_affectEnd));
             },
             {},
             {}},
            {"affect_enable",
             [](A& a, const std::string& text) { a.m_enabled = H::ParseBool(text); },
             [](A& a) { return H::ToString(a.m_enabled); },
             {},
             {},
             {}},
            {"exclude_emitter",
             [](A& a, const std::string& text) { a.m_excludedEmitters.push_back(text); },
             {},
             [](A& a, TiXmlElement& element) {
                 for (const std::string& name : a.m_excludedEmitters)
                     AddScriptElement(element, "exclude_emitter", name);
             },
             {},
             {}},
            {"exclude_list",
             [](A& a, const std::string& text) {
                 // Replaces the whole list, while exclude_emitter adds one name. Only
                 // exclude_emitter is saved, one element for each name.
                 a.m_excludedEmitters.clear();
                 std::vector<std::string> names;
                 H::Split(names, text, "|");
                 for (std::string& name : names) {
                     H::Trim(name);
                     // Drops the blank piece that the closing bar of the text read back can leave.
                     if (!name.empty()) a.m_excludedEmitters.push_back(name);
                 }
             },
             [](A& a) {
                 std::string text;
                 for (const std::string& name : a.m_excludedEmitters) text += name + "|";
                 return text;
             },
             {},
             {},
             {}},
        };
        return rows;
    }
};

bool myCCParticleAffector::SetAttribute(const std::string& name, const std::string& text) {
    return AffectorAttributes::table().Set(*this, name, text);
}

bool myCCParticleAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return AffectorAttributes::table().Get(*this, name, buffer, size);
}

void myCCParticleAffector::SaveScript(TiXmlElement* element) {
    if (element) AffectorAttributes::table().Save(*this, *element);
}

void myCCParticleAffector::SetAffectStart(float start) { m_affectStart = std::clamp(start, 0.f, m_affectEnd); }

// When moving a window down, set the start first: from 0.5 to 0.8, an end of 0.3 would stop at
// 0.5.
void myCCParticleAffector::SetAffectEnd(float end) { m_affectEnd = std::clamp(end, m_affectStart, 1.f); }

void myCCParticleAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    if (!target || target == this) return;
    target->m_name = m_name;
    target->m_technique = m_technique;
    target->m_typeName = m_typeName;
    // Held to the target's end, as in SetAffectStart; a target with the initial end of 1 takes the
    // start unchanged.
    target->m_affectStart = std::clamp(m_affectStart, 0.f, target->m_affectEnd);
    target->m_affectEnd = std::max(std::min(m_affectEnd, 1.f), target->m_affectStart);
    target->m_excludedEmitters = m_excludedEmitters;
    target->m_enabled = m_enabled;
}

void myCCParticleAffector::AddEmitterToExclude(const std::string& name) {
    if (std::find(m_excludedEmitters.begin(), m_excludedEmitters.end(), name) == m_excludedEmitters.end()) {
        m_excludedEmitters.push_back(name);
    }
}

void myCCParticleAffector::RemoveEmitterToExclude(const std::string& name) {
    const auto found = std::find(m_excludedEmitters.begin(), m_excludedEmitters.end(), name);
    if (found != m_excludedEmitters.end()) m_excludedEmitters.erase(found);
}

// Compares by name, so emitters that share a name are excluded together.
bool myCCParticleAffector::IsExcluded(const myCCParticleEmitter& emitter) const {
    return std::find(m_excludedEmitters.begin(), m_excludedEmitters.end(), emitter.GetName()) !=
           m_excludedEmitters.end();
}

void myCCParticleAffector::ProcessParticles(float dt) {
    // A null technique makes BeginFrame answer false, so it is not dereferenced below.
    if (!BeginFrame(dt)) return;
    for (myCCParticle* particle : m_technique->GetActiveParticles()) {
        if (IsFitParticle(particle)) EffectParticle(particle, dt);
    }
}

bool myCCParticleAffector::BeginFrame(float dt) {
    // The clock of a disabled affector stands still and goes on from there when enabled again.
    if (!m_technique || !m_enabled) return false;
    const myCCMyParticleSystem* system = m_technique->GetParentSystem();
    const float c = system ? system->GetCycleTotalTime() : myCCMyParticleSystem::DEFAULT_CYCLETIME;
    // A cycle too short to divide by has no window to act in.
    if (c < 0.00001f) return false;
    const float time = m_affectorTime + dt;
    // Keeps the remainder within the cycle: with c = 2, a clock of 1.9 and a dt of 0.3 give 2.2,
    // which becomes 0.2.
    m_affectorTime = time - std::trunc(time / c) * c;
    // Tested after the clock has moved, so time also passes outside the window. Both ends belong
    // to it: with c = 2, fractions 0.25 and 0.5 mean from 0.5 s to 1 s.
    if (m_affectorTime < c * m_affectStart || m_affectorTime > c * m_affectEnd) return false;
    PreAffector(dt);
    return true;
}

}  // namespace quellix
