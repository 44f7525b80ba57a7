/*
 * Puts a pooled particle system at the place of each visual particle it can serve. Init fills the
 * pool with hidden, disabled systems; Draw gives a particle without a slot the next free one,
 * stores the slot in m_visualIndex and moves that system on later draws; ParticleExpired rests the
 * system and clears the index. Visibility doubles as the mark of a taken slot, so Draw, Rest and
 * FindFirstNoneVisible depend on one another through it.
 */
#include "effects/particles/emitted_ps_renderer.h"

#include <tinyxml.h>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"

namespace quellix {

struct EmittedPSAttributes {
    using E = myCCEmittedPSParticleRenderer;
    // The rows are built on the first call and shared by all renderers of this type. A loaded
    // "ps_template" goes through SetPSTemplate, so the check for endless emission also holds for
    // scripts.
    static const ScriptAttributeTable<E>& table() {
        static const ScriptAttributeTable<E> rows{
            ScriptLoadedName<E>("ps_template", &E::m_templateName,
                                [](E& e, const std::string& name) { e.SetPSTemplate(name); }),
        };
        return rows;
    }
};

using EmittedPSChain = AttributeChain<myCCEmittedPSParticleRenderer, myCCParticleRenderer, EmittedPSAttributes>;

myCCEmittedPSParticleRenderer::myCCEmittedPSParticleRenderer(myCCParticleTechnique* technique)
    : myCCParticleRenderer(technique) {
    m_typeName = "EmittedPS";
}

myCCEmittedPSParticleRenderer::~myCCEmittedPSParticleRenderer() { Clear(); }

// The same name returns early and leaves running systems alone. Otherwise the name is stored
// before Init, which reads it, and Clear runs first because Init only tops up a pool and would
// keep systems of the old template. An empty name leaves the pool empty and turns drawing off.
bool myCCEmittedPSParticleRenderer::SetPSTemplate(const std::string& name) {
    if (name == m_templateName) return false;
    const myCCMyParticleSystem* own = m_technique ? m_technique->GetParentSystem() : nullptr;
    // Naming any effect up the chain would make systems without end, also when the templates load later.
    if (own && own->IsInEmittingChain(name)) return false;
    m_templateName = name;
    Clear();
    m_canRender = !name.empty();
    if (m_canRender) Init();
    return true;
}

void myCCEmittedPSParticleRenderer::Init() {
    if (m_templateName.empty() || IsTemplate()) return;
    myCCMyParticleSystem* own = m_technique->GetParentSystem();
    CCGameScene* scene = own ? own->GetScene() : nullptr;
    while (m_systems.size() < m_particleQuota) {
        // Never null: a template that cannot be loaded gives a system that stays empty.
        Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::CreateEmitted(m_templateName, scene, own);
        if (!system) return;
        system->setVisible(false);
        system->SetEnabled(false);
        m_systems.push_back(std::move(system));
    }
}

void myCCEmittedPSParticleRenderer::Clear() {
    // The member is emptied before the systems are taken down, so code that runs during the
    // removal finds no half-cleared pool.
    std::vector<Ref<myCCMyParticleSystem>> systems;
    systems.swap(m_systems);
    // The scene and the scheduler hold them too: they must let go before the last reference does.
    for (const Ref<myCCMyParticleSystem>& system : systems) {
        system->unscheduleUpdate();
        system->removeFromParentAndCleanup(true);
        system->DestroyAllTechniques();
    }
    m_cursor = 0;
}

void myCCEmittedPSParticleRenderer::NotifyParticleQuota(uint32_t quota) {
    if (quota == m_particleQuota) return;
    // With a quota of 50, 20 is stored and 20 systems are made. A later quota of 5 stores 5, but
    // the 20 systems stay and can still be handed out.
    m_particleQuota = std::min(quota, kMaxSystems);
    if (!IsTemplate()) Init();
}

// Hiding is what frees the slot, since FindFirstNoneVisible looks at nothing else.
void myCCEmittedPSParticleRenderer::Rest(myCCMyParticleSystem* system) {
    system->ResetData();
    system->setVisible(false);
    system->SetEnabled(false);
}

int myCCEmittedPSParticleRenderer::FindFirstNoneVisible() {
    return NextFreeSlot(m_cursor, m_systems.size(), [this](size_t slot) { return !m_systems[slot]->isVisible(); });
}

void myCCEmittedPSParticleRenderer::Draw(std::list<myCCParticle*>& particles) {
    if (!CanRender() || !m_technique) return;
    const kmMat4& world = m_technique->GetWorldMatrix();
    const bool local = m_technique->IsLocalSpace();
    for (myCCParticle* particle : particles) {
        if (particle->m_type != myCCParticle::PT_VISUAL) continue;
        if (particle->m_visualIndex < 0) {
            const int free = FindFirstNoneVisible();
            if (free < 0) break;
            particle->m_visualIndex = free;
            myCCMyParticleSystem* taken = m_systems[static_cast<size_t>(free)].get();
            taken->SetEnabled(true);
            taken->SetPlayTime(0);
            // This takes the slot, and must happen before the next particle looks for one, or both
            // would share a system.
            taken->setVisible(true);
        }
        const auto index = static_cast<size_t>(particle->m_visualIndex);
        if (index >= m_systems.size()) continue;
        myCCMyParticleSystem* system = m_systems[index].get();
        // A system hidden while its particle still holds it would count as free, so it is shown
        // again.
        if (!system->isVisible()) system->setVisible(true);
        kmMat4 transform = world;
        // The system gets the technique's turn and scale, with the particle's place as
        // translation. For an unturned, unscaled technique at x = 10 and a particle at x = 1, that
        // is 11 in local space and 1 in world space.
        const kmVec3 position = local ? kmVec3Transform(particle->m_position, world) : particle->m_position;
        transform.mat[12] = position.x;
        transform.mat[13] = position.y;
        transform.mat[14] = position.z;
        system->SetWorldTransform(&transform);
    }
}

// The range check covers a particle whose slot went away with the pool, as after an empty template
// name.
void myCCEmittedPSParticleRenderer::ParticleExpired(myCCParticle* particle) {
    if (particle->m_visualIndex < 0 || static_cast<size_t>(particle->m_visualIndex) >= m_systems.size()) return;
    Rest(m_systems[static_cast<size_t>(particle->m_visualIndex)].get());
    particle->m_visualIndex = -1;
}

void myCCEmittedPSParticleRenderer::ResetData() {
    m_cursor = 0;
    for (const Ref<myCCMyParticleSystem>& system : m_systems) Rest(system.get());
}

void myCCEmittedPSParticleRenderer::CopyAttributesTo(myCCParticleRenderer* target) const {
    EmittedPSChain::Copy(*this, target);
}

bool myCCEmittedPSParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return EmittedPSChain::Set(*this, name, text);
}
bool myCCEmittedPSParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return EmittedPSChain::Get(*this, name, buffer, size);
}
void myCCEmittedPSParticleRenderer::SaveScript(TiXmlElement* element) { EmittedPSChain::Save(*this, element); }

}  // namespace quellix
