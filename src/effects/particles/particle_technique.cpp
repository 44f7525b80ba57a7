#include "effects/particles/particle_technique.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_values.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

/// A negative count would be some 4 billion particles: it counts none.
uint32_t quotaOf(const std::string& text) { return static_cast<uint32_t>(std::max(0, H::ParseInt(text))); }

}  // namespace

struct TechniqueAttributes {
    using T = myCCParticleTechnique;
    using Table = ScriptAttributeTable<T>;

    static kmVec3 position(T& t) { return {t.getPositionX(), t.getPositionY(), t.getVertexZ()}; }

    static const Table& table() {
        static const Table rows{
            {"name",
             [](T& t, const std::string& text) { t.m_name = text; },
             [](T& t) { return t.m_name; },
             [](T& t, TiXmlElement& element) {
                 if (!t.m_name.empty()) AddScriptElement(element, "name", t.m_name);
             },
             {},
             {}},
            {"particle_quota",
             [](T& t, const std::string& text) { t.SetVisualParticleQuota(quotaOf(text)); },
             [](T& t) { return H::ToString(static_cast<int>(t.m_particleQuota)); },
             [](T& t, TiXmlElement& element) {
                 if (t.m_particleQuota != T::DEFAULT_PARTICLE_QUOTA) {
                     AddScriptElement(element, "particle_quota", H::ToString(static_cast<int>(t.m_particleQuota)));
                 }
             },
             {},
             {}},
            {"emitter_quota",
             [](T& t, const std::string& text) { t.SetEmittedEmitterQuota(quotaOf(text)); },
             [](T& t) { return H::ToString(static_cast<int>(t.m_emittedEmitterQuota)); },
             [](T& t, TiXmlElement& element) {
                 if (t.m_emittedEmitterQuota != T::DEFAULT_EMITTER_QUOTA) {
                     AddScriptElement(element, "emitter_quota", H::ToString(static_cast<int>(t.m_emittedEmitterQuota)));
                 }
             },
             {},
             {}},
            {"tech_pos",
             [](T& t, const std::string& text) {
                 kmVec3 p;
                 H::ParseVec3(text, &p);
                 t.setPosition(p.x, p.y, p.z);
             },
             [](T& t) { return H::ToString(position(t)); },
             [](T& t, TiXmlElement& element) {
                 if (!H::IsEqual(position(t), kmVec3{}))
                     AddScriptElement(element, "tech_pos", H::ToString(position(t)));
             },
             {},
             {}},
            ScriptValue("default_width", &T::m_defaultWidth, T::DEFAULT_WIDTH),
            ScriptValue("default_height", &T::m_defaultHeight, T::DEFAULT_HEIGHT),
            ScriptValue("default_depth", &T::m_defaultDepth, T::DEFAULT_DEPTH),
            {"tech_axis",
             [](T& t, const std::string& text) {
                 t.m_axis = T::DEFAULT_AXIS;
                 H::ParseVec3(text, &t.m_axis);
                 t.m_localDirty = true;
             },
             [](T& t) { return H::ToString(t.m_axis); },
             [](T& t, TiXmlElement& element) {
                 if (!H::IsEqual(t.m_axis, T::DEFAULT_AXIS))
                     AddScriptElement(element, "tech_axis", H::ToString(t.m_axis));
             },
             {},
             {}},
            {"tech_angle",
             [](T& t, const std::string& text) {
                 t.m_angle = H::ParseFloat(text);
                 t.m_localDirty = true;
             },
             [](T& t) { return H::ToString(t.m_angle); },
             [](T& t, TiXmlElement& element) {
                 if (!H::IsEqual(t.m_angle, T::DEFAULT_ANGLE))
                     AddScriptElement(element, "tech_angle", H::ToString(t.m_angle));
             },
             {},
             {}},
            ScriptValue("diff_group_id", &T::m_groupOffset, 0),
            {"tech_enable",
             [](T& t, const std::string& text) { t.m_enabled = H::ParseBool(text); },
             [](T& t) { return H::ToString(t.m_enabled); },
             {},
             {},
             {}},
            {"is_local",
             [](T& t, const std::string& text) { t.NotityLocalSpace(H::ParseBool(text)); },
             [](T& t) { return H::ToString(t.m_localSpace); },
             [](T& t, TiXmlElement& element) {
                 if (!t.m_localSpace) AddScriptElement(element, "is_local", H::ToString(false));
             },
             {},
             {}},
            {"render_type", {}, [](T& t) { return t.m_renderTypeName; }, {}, {}, {}},
        };
        return rows;
    }
};

myCCParticleTechnique::myCCParticleTechnique(myCCMyParticleSystem* parent) : m_parentSystem(parent) {
    SetVisualParticleQuota(DEFAULT_PARTICLE_QUOTA);
}

myCCParticleTechnique::~myCCParticleTechnique() {
    DestoryAllEmitter();
    DestoryAllAffector();
    DestoryRender();
}

bool myCCParticleTechnique::IsTemplate() const { return !m_parentSystem || m_parentSystem->IsTemplate(); }

void myCCParticleTechnique::SetVisualParticleQuota(uint32_t quota) {
    m_particleQuota = quota;
    if (m_renderer) m_renderer->NotifyParticleQuota(quota);
}

void myCCParticleTechnique::NotityLocalSpace(bool local) {
    m_localSpace = local;
    if (m_renderer) m_renderer->NotityLocalSpace(local);
}

void myCCParticleTechnique::setPosition(float x, float y, float z) {
    myCCNode::setPosition(x, y);
    setVertexZ(z);
    m_localDirty = true;
}

myCCParticleEmitter* myCCParticleTechnique::CreateEmitter(const std::string& type) {
    myCCParticleEmitter* emitter = myCCParticleDataManager::SharedParticleDataMgr()->CreateEmitter(type, this);
    if (emitter) m_emitters.push_back(emitter);
    return emitter;
}

void myCCParticleTechnique::DestoryAllEmitter() {
    for (myCCParticleEmitter* emitter : m_emitters) delete emitter;
    m_emitters.clear();
}

myCCParticleAffector* myCCParticleTechnique::CreateAffector(const std::string& type, unsigned& index, bool sorted) {
    myCCParticleAffector* affector = myCCParticleDataManager::SharedParticleDataMgr()->CreateAffector(type, this);
    if (!affector) return nullptr;
    auto place = m_affectors.end();
    if (sorted) {
        place = std::find_if(m_affectors.begin(), m_affectors.end(), [affector](const myCCParticleAffector* other) {
            return other->GetAffectorWeight() >= affector->GetAffectorWeight();
        });
    }
    index = static_cast<unsigned>(place - m_affectors.begin());
    m_affectors.insert(place, affector);
    return affector;
}

void myCCParticleTechnique::DestoryAllAffector() {
    for (myCCParticleAffector* affector : m_affectors) delete affector;
    m_affectors.clear();
}

void myCCParticleTechnique::CreateRender(const std::string& type, bool notify) {
    DestoryRender();
    if (type.empty()) return;
    m_renderTypeName = type;
    m_renderer = myCCParticleDataManager::SharedParticleDataMgr()->CreateRenderer(type, this);
    if (m_renderer && notify) m_renderer->NotifyParticleQuota(m_particleQuota);
}

void myCCParticleTechnique::SetRender(myCCParticleRenderer* renderer, bool notify) {
    if (renderer == m_renderer) return;
    DestoryRender();
    m_renderer = renderer;
    if (!renderer) return;
    m_renderTypeName = renderer->GetType();
    if (notify) renderer->NotifyParticleQuota(m_particleQuota);
}

void myCCParticleTechnique::DestoryRender() {
    delete m_renderer;
    m_renderer = nullptr;
}

void myCCParticleTechnique::CopyAttributesTo(myCCParticleTechnique* target) const {
    if (!target || target == this) return;
    target->DestoryAllEmitter();
    target->DestoryAllAffector();
    target->DestoryRender();
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    if (m_renderer) {
        myCCParticleRenderer* renderer = manager->CreateRenderer(m_renderer->GetType(), target);
        if (renderer) m_renderer->CopyAttributesTo(renderer);
        target->SetRender(renderer, false);
    }
    target->m_name = m_name;
    target->m_defaultWidth = m_defaultWidth;
    target->m_defaultHeight = m_defaultHeight;
    target->m_defaultDepth = m_defaultDepth;
    target->SetVisualParticleQuota(m_particleQuota);
    target->SetEmittedEmitterQuota(m_emittedEmitterQuota);
    target->m_axis = m_axis;
    target->m_angle = m_angle;
    target->m_groupOffset = m_groupOffset;
    target->setPosition(getPositionX(), getPositionY(), const_cast<myCCParticleTechnique*>(this)->getVertexZ());
    target->m_enabled = m_enabled;
    target->NotityLocalSpace(m_localSpace);
    for (const myCCParticleEmitter* emitter : m_emitters) {
        if (myCCParticleEmitter* copy = target->CreateEmitter(emitter->GetType())) {
            emitter->CopyAttributesTo(copy);
            copy->SetTechnique(target);
        }
    }
    for (const myCCParticleAffector* affector : m_affectors) {
        unsigned index = 0;
        if (myCCParticleAffector* copy = target->CreateAffector(affector->GetType(), index, false)) {
            affector->CopyAttributesTo(copy);
            copy->SetParent(target);
        }
    }
}

void myCCParticleTechnique::ParseScript(const TiXmlElement* element) {
    if (!element) return;
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        const char* type = child->Attribute("type");
        if (std::strcmp(name, "Emitter") == 0) {
            if (!type) continue;
            if (myCCParticleEmitter* emitter = CreateEmitter(type)) emitter->ParseScript(child);
        } else if (std::strcmp(name, "Affector") == 0) {
            if (!type) continue;
            unsigned index = 0;
            if (myCCParticleAffector* affector = CreateAffector(type, index, true)) affector->ParseScript(child);
        } else if (std::strcmp(name, "render") == 0) {
            // A type without factory is skipped whole, and an earlier renderer stays.
            if (!type || !manager->GetRendererFactory(type)) continue;
            CreateRender(type, false);
            if (m_renderer) m_renderer->ParseScript(child);
        } else if (const char* text = child->GetText()) {
            SetAttribute(name, text);
        }
    }
}

void myCCParticleTechnique::SaveScript(TiXmlElement* element) {
    if (!element) return;
    TechniqueAttributes::table().Save(*this, *element);
    const auto addTyped = [element](const char* name, const std::string& type) {
        auto* child = new TiXmlElement(name);
        child->SetAttribute("type", type.c_str());
        element->LinkEndChild(child);
        return child;
    };
    if (m_renderer) m_renderer->SaveScript(addTyped("render", m_renderer->GetType()));
    for (myCCParticleEmitter* emitter : m_emitters) emitter->SaveScript(addTyped("Emitter", emitter->GetType()));
    for (myCCParticleAffector* affector : m_affectors) affector->SaveScript(addTyped("Affector", affector->GetType()));
}

bool myCCParticleTechnique::SetAttribute(const std::string& name, const std::string& text) {
    return TechniqueAttributes::table().Set(*this, name, text);
}

bool myCCParticleTechnique::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return TechniqueAttributes::table().Get(*this, name, buffer, size);
}

}  // namespace quellix
