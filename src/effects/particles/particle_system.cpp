#include "effects/particles/particle_system.h"

#include <tinyxml.h>

#include <cmath>

#include "effects/particles/particle_attribute.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"

namespace quellix {

using H = myCCParticleHelper;

struct SystemAttributes {
    using S = myCCMyParticleSystem;
    using Table = ScriptAttributeTable<S>;

    static std::string scale(S& s) { return H::ToString(kmVec3{s.getScaleX(), s.getScaleY(), s.m_zScale}); }

    static const Table& table() {
        static const Table rows{
            {"ps_scale",
             [](S& s, const std::string& text) {
                 kmVec3 scale{1, 1, 1};
                 H::ParseVec3(text, &scale);
                 s.SetParticleSystemScale(scale.x, scale.y, scale.z);
             },
             scale,
             [](S& s, TiXmlElement& element) {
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

myCCMyParticleSystem::myCCMyParticleSystem(std::string templateName) : m_templateName(std::move(templateName)) {}

myCCMyParticleSystem::~myCCMyParticleSystem() { DestroyAllTechniques(); }

void myCCMyParticleSystem::SetCycleTotalTime(float seconds) {
    m_cycleTime = seconds;
    if (!m_cycling) m_loopTime = seconds;
}

float myCCMyParticleSystem::GetCyclePosition() const {
    if (m_cycleTime < 0.00001f) return 0;
    const float cycles = m_playTime / m_cycleTime;
    return cycles - std::trunc(cycles);
}

void myCCMyParticleSystem::SetParticleSystemScale(float x, float y, float z) {
    setScaleX(x);
    setScaleY(y);
    m_zScale = z;
    needUpdate();
}

myCCParticleTechnique* myCCMyParticleSystem::CreateTechnique() {
    m_techniques.push_back(Ref<myCCParticleTechnique>::adopt(new myCCParticleTechnique(this)));
    return m_techniques.back().get();
}

void myCCMyParticleSystem::DestroyAllTechniques() { m_techniques.clear(); }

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
