/*
 * Runs one technique of a particle effect: it owns emitters, affectors, a renderer and the pools
 * from which particles are taken. Each frame Update grows the pools to their quotas, expires old
 * particles, emits new ones, lets the affectors act, moves everything and hands the active list to
 * the renderer; drawing follows separately through visit or visitFromPS. The active list mixes two
 * kinds of object, plain particles from blocks and emitters that fly as particles, and the map
 * from emitter to pool name tells them apart. Both kinds are recycled, not freed, when they
 * retire. Settings come from a script or from another technique, and one attribute table serves
 * reading, querying and saving them.
 */
#include "effects/particles/particle_technique.h"

#include <GLES2/gl2.h>
#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_values.h"
#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "quellix/base/performance_module.h"
#include "quellix/scene/sweep_and_prune.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

/// A negative count would be some 4 billion particles: it counts none.
uint32_t quotaOf(const std::string& text) { return static_cast<uint32_t>(std::max(0, H::ParseInt(text))); }

// Slightly below pi / 180: 180 degrees become 3.14154 radians.
constexpr float kDegreesToRadians = 0.017453f;

bool sameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

/// The index of the first object whose name matches, or -1; an empty name matches none.
template <class Object>
int indexByName(const std::vector<Object*>& objects, const std::string& name, bool ignoreCase) {
    // Only the search that ignores case turns an empty name away. The exact one compares it like
    // any other and so finds the first object without a name.
    if (name.empty() && ignoreCase) return -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string& other = objects[i]->GetName();
        if (ignoreCase ? sameIgnoringCase(other, name) : other == name) return static_cast<int>(i);
    }
    return -1;
}

/// A live particle's step along its velocity; an emitted emitter emits from where its particle is.
void moveParticle(myCCParticle* particle, float dt) {
    // A particle moves no longer than it has left to live: with 0.01 s left, a velocity of 100 and
    // a frame of 0.03 s it goes 1 unit, not 3.
    if (particle->m_timeToLive <= 0) return;
    particle->m_position += particle->m_direction * std::min(dt, particle->m_timeToLive);
    // CreateEmitterParticle gives this type to objects it takes from the emitter pools, which
    // makes the downcast valid.
    if (particle->m_type == myCCParticle::PT_EMITTER) {
        auto* emitter = static_cast<myCCParticleEmitter*>(particle);
        emitter->SetEmitterPosition(emitter->m_position);
    }
}

template <class Object>
bool destroyAt(std::vector<Object*>& objects, size_t index) {
    // The vectors own their objects through bare pointers, so the delete and the erase belong
    // together. An index past the end changes nothing, and the order of the remaining objects is
    // kept, which the affectors rely on.
    if (index >= objects.size()) return false;
    delete objects[index];
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

}  // namespace

// The settings a script can name, one row each with its setter, getter and saver. Setters go
// through the technique's methods where the renderer must be told or the local matrix marked
// stale. The row tech_enable can be set and read but has no saver. The row render_type can only be
// read, because the renderer's type travels as the type attribute of the render element.
struct TechniqueAttributes {
    using T = myCCParticleTechnique;
    using Table = ScriptAttributeTable<T>;

    // Takes a non-const technique because getVertexZ is not const.
    static kmVec3 position(T& t) { return {t.getPositionX(), t.getPositionY(), t.getVertexZ()}; }

    static const Table& table() {
        // Built on the first call and shared by every technique; the lambdas hold no state of
        // their own and get the technique passed in.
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
                 // A value equal to the default is left out of the script. Changing the constant
                 // therefore also changes what such a saved script means when it is read again.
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
                 // The three-argument form also stores z and marks the local matrix stale.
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
                 // Starts from the default axis, so whatever the parser leaves unwritten keeps it.
                 kmVec3 axis = T::DEFAULT_AXIS;
                 H::ParseVec3(text, &axis);
                 t.SetAxis(axis);
             },
             [](T& t) { return H::ToString(t.m_axis); },
             [](T& t, TiXmlElement& element) {
                 if (!H::IsEqual(t.m_axis, T::DEFAULT_AXIS))
                     AddScriptElement(element, "tech_axis", H::ToString(t.m_axis));
             },
             {},
             {}},
            {"tech_angle",
             [](T& t, const std::string& text) { t.SetAngle(H::ParseFloat(text)); },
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
                 // Only false is ever written, so a script without this element stands for a local
                 // technique.
                 if (!t.m_localSpace) AddScriptElement(element, "is_local", H::ToString(false));
             },
             {},
             {}},
            {"render_type", {}, [](T& t) { return t.m_renderTypeName; }, {}, {}, {}},
        };
        return rows;
    }
};

// Only the quota is set here, no particle is allocated: CreateParticle returns null until Prepare
// has filled the pool.
myCCParticleTechnique::myCCParticleTechnique(myCCMyParticleSystem* parent) : m_parentSystem(parent) {
    SetVisualParticleQuota(DEFAULT_PARTICLE_QUOTA);
}

// The active list holds bare pointers, so clearing it first deletes nothing and leaves no entry
// that could outlive its block or pool.
myCCParticleTechnique::~myCCParticleTechnique() {
    m_activeParticles.clear();
    DestoryAllEmitter();
    DestoryAllAffector();
    DestoryAllEmittedEmitters();
    DestoryParticlePool();
    DestoryRender();
}

// A technique without a system counts as a template.
bool myCCParticleTechnique::IsTemplate() const { return !m_parentSystem || m_parentSystem->IsTemplate(); }

// The pool follows at the next Prepare and never shrinks. After a drop from 500 to 100 the 500
// particles stay allocated, but EmitParticles emits nothing until fewer than 100 are active.
void myCCParticleTechnique::SetVisualParticleQuota(uint32_t quota) {
    m_particleQuota = quota;
    if (m_renderer) m_renderer->NotifyParticleQuota(quota);
}

// The flag decides at emission whether a particle is moved into world space, and at drawing
// whether the world matrix is applied. Nothing here converts the particles that are already
// active.
void myCCParticleTechnique::NotityLocalSpace(bool local) {
    m_localSpace = local;
    if (m_renderer) m_renderer->NotityLocalSpace(local);
}

void myCCParticleTechnique::setPosition(float x, float y, float z) {
    myCCNode::setPosition(x, y);
    setVertexZ(z);
    m_localDirty = true;
}

// The technique owns the emitter. When the manager makes none for the type, the result is null and
// the list stays as it was.
myCCParticleEmitter* myCCParticleTechnique::CreateEmitter(const std::string& type) {
    myCCParticleEmitter* emitter = myCCParticleDataManager::SharedParticleDataMgr()->CreateEmitter(type, this);
    if (emitter) m_emitters.push_back(emitter);
    return emitter;
}

// Deletes only the technique's own emitters. The copies that fly as particles are separate objects
// and go with DestoryAllEmittedEmitters.
void myCCParticleTechnique::DestoryAllEmitter() {
    for (myCCParticleEmitter* emitter : m_emitters) delete emitter;
    m_emitters.clear();
}

myCCParticleAffector* myCCParticleTechnique::CreateAffector(const std::string& type, unsigned& index, bool sorted) {
    myCCParticleAffector* affector = myCCParticleDataManager::SharedParticleDataMgr()->CreateAffector(type, this);
    if (!affector) return nullptr;
    // Sorted, the new affector goes before the first one whose weight is not smaller. With weights
    // 10, 20, 20 a new 20 lands at index 1 and a new 30 at index 3. The weight counts as it stands
    // on creation, before the affector has read its script. Unsorted, it goes to the end.
    auto place = m_affectors.end();
    if (sorted) {
        place = std::find_if(m_affectors.begin(), m_affectors.end(), [affector](const myCCParticleAffector* other) {
            return other->GetAffectorWeight() >= affector->GetAffectorWeight();
        });
    }
    // Taken before the insert, which may move the vector's storage and invalidate the iterator.
    index = static_cast<unsigned>(place - m_affectors.begin());
    m_affectors.insert(place, affector);
    return affector;
}

void myCCParticleTechnique::DestoryAllAffector() {
    for (myCCParticleAffector* affector : m_affectors) delete affector;
    m_affectors.clear();
}

// The old renderer goes first in any case, so an empty type simply leaves the technique without
// one. With notify false the new renderer does not hear of the quota here.
void myCCParticleTechnique::CreateRender(const std::string& type, bool notify) {
    DestoryRender();
    if (type.empty()) return;
    m_renderTypeName = type;
    m_renderer = myCCParticleDataManager::SharedParticleDataMgr()->CreateRenderer(type, this);
    if (m_renderer && notify) m_renderer->NotifyParticleQuota(m_particleQuota);
}

// Takes ownership of the renderer. Setting the current one again must return early, or it would be
// deleted and then kept. Null removes the renderer.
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

// Makes the target a copy of this technique's settings, emitters, affectors and renderer; active
// particles and pools are not copied. Copying onto itself has to be refused, since the target's
// objects are destroyed before this technique's are read.
void myCCParticleTechnique::CopyAttributesTo(myCCParticleTechnique* target) const {
    if (!target || target == this) return;
    target->DestoryAllEmitter();
    target->DestoryAllAffector();
    target->DestoryRender();
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    if (m_renderer) {
        myCCParticleRenderer* renderer = manager->CreateRenderer(m_renderer->GetType(), target);
        if (renderer) m_renderer->CopyAttributesTo(renderer);
        // The quota is not announced here, because SetVisualParticleQuota below tells the new
        // renderer. The renderer must be in place before that call and before NotityLocalSpace, as
        // both pass their value on to it.
        target->SetRender(renderer, false);
    }
    target->m_name = m_name;
    target->m_defaultWidth = m_defaultWidth;
    target->m_defaultHeight = m_defaultHeight;
    target->m_defaultDepth = m_defaultDepth;
    target->SetVisualParticleQuota(m_particleQuota);
    target->SetEmittedEmitterQuota(m_emittedEmitterQuota);
    target->SetAxis(m_axis);
    target->SetAngle(m_angle);
    target->m_groupOffset = m_groupOffset;
    // The cast is needed only because getVertexZ is not const; the source is not changed.
    target->setPosition(getPositionX(), getPositionY(), const_cast<myCCParticleTechnique*>(this)->getVertexZ());
    target->m_enabled = m_enabled;
    target->NotityLocalSpace(m_localSpace);
    for (const myCCParticleEmitter* emitter : m_emitters) {
        if (myCCParticleEmitter* copy = target->CreateEmitter(emitter->GetType())) {
            emitter->CopyAttributesTo(copy);
            // Set after the copy, so the emitter points to the target whatever CopyAttributesTo
            // has carried over.
            copy->SetTechnique(target);
        }
    }
    for (const myCCParticleAffector* affector : m_affectors) {
        unsigned index = 0;
        // Appended in the source's order, which is already the wanted one. Sorting again would
        // reverse equal weights: of A and B with the same weight, B would be inserted before A.
        if (myCCParticleAffector* copy = target->CreateAffector(affector->GetType(), index, false)) {
            affector->CopyAttributesTo(copy);
            copy->SetParent(target);
        }
    }
}

// Adds the script's emitters and affectors to those already there. Element names are matched
// exactly, case included, and any element that is none of the three typed ones is taken as a
// setting with its text as value. Typed elements without a type attribute are skipped.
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
            // Affectors run by weight, not by their place in the script.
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
    // The parent owns the new child once it is linked; the returned pointer only serves to fill
    // it.
    const auto addTyped = [element](const char* name, const std::string& type) {
        auto* child = new TiXmlElement(name);
        child->SetAttribute("type", type.c_str());
        element->LinkEndChild(child);
        return child;
    };
    // The renderer, emitters and affectors write their own content into the typed element, the
    // counterpart of what ParseScript reads.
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

namespace quellix {

// Without a system the cycle stands at its start.
float myCCParticleTechnique::GetCyclePosition() const {
    return m_parentSystem ? m_parentSystem->GetCyclePosition() : 0;
}

void myCCParticleTechnique::SetAxis(const kmVec3& axis) {
    m_axis = axis;
    m_localDirty = true;
}

// Kept in degrees as the script gives it; UpdateTransform converts it when the matrix is next
// needed.
void myCCParticleTechnique::SetAngle(float degrees) {
    m_angle = degrees;
    m_localDirty = true;
}

// Emitters and affectors by name

myCCParticleEmitter* myCCParticleTechnique::GetEmitter(const std::string& name) const {
    // Ignores case and returns the first match, so of several emitters with one name only the
    // first can be reached this way.
    const int index = IndexOfEmitter(name);
    return index < 0 ? nullptr : m_emitters[static_cast<size_t>(index)];
}

int myCCParticleTechnique::IndexOfEmitter(const std::string& name) const { return indexByName(m_emitters, name, true); }

// Compares exactly, unlike GetEmitter: for an emitter named flame, GetEmitter finds it under
// Flame, while this says false.
bool myCCParticleTechnique::IsExistEmitter(const std::string& name) const {
    return indexByName(m_emitters, name, false) >= 0;
}

// Exact as well, and only the first match goes; call again to remove further emitters of that
// name.
bool myCCParticleTechnique::DestoryEmitter(const std::string& name) {
    const int index = indexByName(m_emitters, name, false);
    return index >= 0 && destroyAt(m_emitters, static_cast<size_t>(index));
}

bool myCCParticleTechnique::DestoryEmitter(size_t index) { return destroyAt(m_emitters, index); }

// Deletes only what is in the technique's own list. A pointer from elsewhere, such as a pooled
// copy that flies as a particle, is left alone and gives false.
bool myCCParticleTechnique::DestoryEmitter(myCCParticleEmitter* emitter) {
    const auto found = std::find(m_emitters.begin(), m_emitters.end(), emitter);
    return found != m_emitters.end() && destroyAt(m_emitters, static_cast<size_t>(found - m_emitters.begin()));
}

// Asks the technique's own emitters, not the copies in flight; false when there are none.
bool myCCParticleTechnique::HasLiveForeverEmitter() const {
    return std::any_of(m_emitters.begin(), m_emitters.end(),
                       [](const myCCParticleEmitter* emitter) { return emitter->IsLiveForever(); });
}

myCCParticleAffector* myCCParticleTechnique::GetAffector(const std::string& name) const {
    const int index = IndexOfAffector(name);
    return index < 0 ? nullptr : m_affectors[static_cast<size_t>(index)];
}

// Ignores case like IndexOfEmitter, while IsExistAffector and DestoryAffector by name compare
// exactly.
int myCCParticleTechnique::IndexOfAffector(const std::string& name) const {
    return indexByName(m_affectors, name, true);
}

bool myCCParticleTechnique::IsExistAffector(const std::string& name) const {
    return indexByName(m_affectors, name, false) >= 0;
}

// The affectors that remain keep their order, so the list stays sorted by weight.
bool myCCParticleTechnique::DestoryAffector(const std::string& name) {
    const int index = indexByName(m_affectors, name, false);
    return index >= 0 && destroyAt(m_affectors, static_cast<size_t>(index));
}

bool myCCParticleTechnique::DestoryAffector(size_t index) { return destroyAt(m_affectors, index); }

// A pointer that is not in the list gives false and is not deleted.
bool myCCParticleTechnique::DestoryAffector(myCCParticleAffector* affector) {
    const auto found = std::find(m_affectors.begin(), m_affectors.end(), affector);
    return found != m_affectors.end() && destroyAt(m_affectors, static_cast<size_t>(found - m_affectors.begin()));
}

// Pools

myCCParticle* myCCParticleTechnique::CreateParticle() {
    // An empty pool yields null, which ends the caller's batch. The splice moves the list node
    // itself, so nothing is allocated. The particle still holds the values of its last life, and
    // the caller must initialise it.
    if (m_freeParticles.empty()) return nullptr;
    m_activeParticles.splice(m_activeParticles.end(), m_freeParticles, m_freeParticles.begin());
    return m_activeParticles.back();
}

myCCParticleEmitter* myCCParticleTechnique::CreateEmitterParticle(const std::string& name) {
    const auto free = m_freeEmittedEmitters.find(name);
    if (free == m_freeEmittedEmitters.end() || free->second.empty()) return nullptr;
    // The emitter enters two lists, the active particles for ageing and motion and the active
    // emitters for emission. Retire has to take it out of both.
    m_activeParticles.splice(m_activeParticles.end(), free->second, free->second.begin());
    auto* emitter = static_cast<myCCParticleEmitter*>(m_activeParticles.back());
    emitter->m_type = myCCParticle::PT_EMITTER;
    m_activeEmittedEmitters.push_back(emitter);
    return emitter;
}

// Null for a name without pool; a list that is merely used up is returned empty.
const std::list<myCCParticle*>* myCCParticleTechnique::FindFreeEmittedEmitter(const std::string& name) const {
    const auto free = m_freeEmittedEmitters.find(name);
    return free == m_freeEmittedEmitters.end() ? nullptr : &free->second;
}

// Counts the whole pool of that name, in flight or free.
size_t myCCParticleTechnique::GetNumEmittedEmitters(const std::string& name) const {
    const auto pool = m_emittedPool.find(name);
    return pool == m_emittedPool.end() ? 0 : pool->second.size();
}

// An emitter that is not in the list is ignored.
void myCCParticleTechnique::RemoveFromActiveEmittedEmitters(myCCParticleEmitter* emitter) {
    const auto found = std::find(m_activeEmittedEmitters.begin(), m_activeEmittedEmitters.end(), emitter);
    if (found != m_activeEmittedEmitters.end()) m_activeEmittedEmitters.erase(found);
}

void myCCParticleTechnique::Prepare() {
    PrepareRenderer();
    PrepareEmitted();
}

// Runs each frame but allocates only after the quota has risen above the pool's size.
void myCCParticleTechnique::PrepareRenderer() {
    if (m_poolSize < m_particleQuota) IncreasePool(m_particleQuota);
}

void myCCParticleTechnique::IncreasePool(size_t count) {
    if (m_poolSize >= count) return;
    // Only the difference is allocated, as a further block: from 100 to 250 adds 150. The earlier
    // blocks stay where they are, because the free and active lists point into them.
    const size_t added = count - m_poolSize;
    auto block = std::make_unique<myCCParticle[]>(added);
    for (size_t i = 0; i < added; ++i) {
        block[i].m_visualIndex = -1;
        m_freeParticles.push_back(&block[i]);
    }
    m_particleBlocks.push_back(std::move(block));
    m_poolSize = count;
}

void myCCParticleTechnique::InitOnceEmitted() {
    // Done once, until DestoryAllEmittedEmitters allows it again; emitters added in between are
    // not taken into account.
    if (m_emittedSetUp || !m_emittedPool.empty()) return;
    m_emittedSetUp = true;
    for (const myCCParticleEmitter* emitter : m_emitters) {
        // Two emitters that emit the same name share one pool.
        if (!emitter->GetEmittedName().empty()) m_emittedPool.try_emplace(emitter->GetEmittedName());
    }
    // An emitter alone in its technique keeps its mark.
    if (m_emitters.size() < 2) return;
    // An emitter that another one emits is marked and no longer emits by itself; only its pooled
    // copies do. If rocket emits spark, spark is marked and rocket is not.
    for (myCCParticleEmitter* emitter : m_emitters) {
        const std::string& name = emitter->GetName();
        const bool named = !name.empty() && std::any_of(m_emitters.begin(), m_emitters.end(),
                                                        [emitter, &name](const myCCParticleEmitter* other) {
                                                            return other != emitter && other->GetEmittedName() == name;
                                                        });
        emitter->SetEmitted(named);
    }
}

void myCCParticleTechnique::PrepareEmitted() {
    InitOnceEmitted();
    if (m_emittedPool.empty()) return;
    size_t total = 0;
    for (const auto& [name, emitters] : m_emittedPool) total += emitters.size();
    // The quota covers all the names together. When it does not divide evenly the total stays
    // below it, and the calls that follow find every pool at its share and add nothing.
    if (total >= m_emittedEmitterQuota) return;
    IncreaseEmittedEmitterPool(m_emittedEmitterQuota);
    AddFreeEmittedEmitters();
}

void myCCParticleTechnique::IncreaseEmittedEmitterPool(size_t count) {
    if (m_emittedPool.empty()) return;
    // Rounded down: a quota of 50 over three names gives 16 emitters each.
    const size_t share = count / m_emittedPool.size();
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    for (auto& [name, emitters] : m_emittedPool) {
        // A name whose emitter does not exist gets no pool.
        const myCCParticleEmitter* source = GetEmitter(name);
        if (!source) continue;
        while (emitters.size() < share) {
            std::unique_ptr<myCCParticleEmitter> copy(manager->CreateEmitter(source->GetType(), this));
            if (!copy) break;
            source->CopyAttributesTo(copy.get());
            copy->SetTechnique(this);
            copy->SetEmitted(source->IsEmitted());
            // This entry later tells Retire that the particle is an emitter and to which free list
            // it returns.
            m_emittedPoolOf[copy.get()] = name;
            // Waits here until AddFreeEmittedEmitters makes it available; the pool itself keeps
            // the ownership.
            m_newEmittedEmitters.push_back(copy.get());
            emitters.push_back(std::move(copy));
        }
    }
    // The list of emitters in flight can then reach this count without reallocating.
    m_activeEmittedEmitters.reserve(count);
}

void myCCParticleTechnique::AddFreeEmittedEmitters() {
    for (myCCParticleEmitter* emitter : m_newEmittedEmitters) {
        m_freeEmittedEmitters[m_emittedPoolOf[emitter]].push_back(emitter);
    }
    // Cleared so that no emitter enters a free list twice.
    m_newEmittedEmitters.clear();
}

void myCCParticleTechnique::DestoryParticlePool() {
    // Active particles that are not pooled emitters lie in the blocks freed below, so they must
    // leave the list first. Emitters in flight stay.
    std::erase_if(m_activeParticles, [this](const myCCParticle* p) { return !m_emittedPoolOf.contains(p); });
    m_freeParticles.clear();
    m_particleBlocks.clear();
    // With the size at zero, the next Prepare builds the pool anew.
    m_poolSize = 0;
}

void myCCParticleTechnique::DestoryAllEmittedEmitters() {
    // Has to run while the map is still filled, as it alone tells emitters from plain particles.
    std::erase_if(m_activeParticles, [this](const myCCParticle* p) { return m_emittedPoolOf.contains(p); });
    m_activeEmittedEmitters.clear();
    m_freeEmittedEmitters.clear();
    m_newEmittedEmitters.clear();
    m_emittedPoolOf.clear();
    // The pool owns the emitters, so it is emptied after the lists that point to them.
    m_emittedPool.clear();
    m_emittedSetUp = false;
}

// Returns an active particle to the free list it came from. The splice carries the node over to
// that list, so the iterator no longer walks the active one: a caller in a loop must take its
// successor beforehand, as Expire does.
void myCCParticleTechnique::Retire(std::list<myCCParticle*>::iterator particle) {
    myCCParticle* p = *particle;
    const auto pool = m_emittedPoolOf.find(p);
    if (pool == m_emittedPoolOf.end()) {
        m_freeParticles.splice(m_freeParticles.end(), m_activeParticles, particle);
        return;
    }
    auto* emitter = static_cast<myCCParticleEmitter*>(p);
    // A pooled emitter starts its next flight from a reset state.
    emitter->ResetData();
    RemoveFromActiveEmittedEmitters(emitter);
    std::list<myCCParticle*>& free = m_freeEmittedEmitters[pool->second];
    free.splice(free.end(), m_activeParticles, particle);
}

// The frame

void myCCParticleTechnique::Update(float dt) {
    // Checked before Prepare, so quotas past the limit never reach the allocation. A quota equal
    // to the limit is accepted. The flag keeps the message from being repeated every frame;
    // updates resume once the quotas are lowered.
    if (m_particleQuota > kMaxParticleQuota || m_emittedEmitterQuota > kMaxEmitterQuota) {
        if (!m_quotaRefused) {
            CCLog(kLogError,
                  "particle technique \"%s\" refused: quotas of %u particles and %u emitters, past %u and %u",
                  GetName().c_str(), m_particleQuota, m_emittedEmitterQuota, kMaxParticleQuota, kMaxEmitterQuota);
        }
        m_quotaRefused = true;
        return;
    }
    Prepare();
    m_lastFrameTime = dt;
    if (m_poolSize == 0 || !m_renderer) return;
    UpdateTransform();
    // The technique's transform lies within the system's. Elements 12 to 14 of the column-major
    // matrix are its translation.
    m_worldMatrix = m_parentSystem ? m_parentSystem->GetWorldMatrix() * m_localMatrix : m_localMatrix;
    m_worldPosition = {m_worldMatrix.mat[12], m_worldMatrix.mat[13], m_worldMatrix.mat[14]};
    // Expiring comes first, so the particles it frees can be emitted again in the same frame.
    // Affectors and motion come after emission and thus reach the new particles too; the renderer
    // sees the positions after the move.
    Expire(dt);
    if (!m_stopEmitting) EmitParticles(dt);
    AffectParticles<true>(dt);
    m_renderer->UpdateParticleSystem(m_activeParticles, dt);
}

// Turns about the axis by the angle, then translates, with scale 1. The result is kept until a
// setter marks it stale.
void myCCParticleTechnique::UpdateTransform() {
    if (!m_localDirty) return;
    m_localMatrix = kmMat4MakeMat4(kmQuaternionRotationAxis(m_axis, m_angle * kDegreesToRadians),
                                   kmVec3{getPositionX(), getPositionY(), getVertexZ()}, kmVec3{1, 1, 1});
    m_localDirty = false;
}

void myCCParticleTechnique::Expire(float dt) {
    // Without a renderer nothing ages, since it has a say in when a particle may go.
    if (!m_renderer) return;
    for (auto it = m_activeParticles.begin(); it != m_activeParticles.end();) {
        // Taken first, because Retire moves the current node into another list.
        const auto next = std::next(it);
        myCCParticle* particle = *it;
        if (particle->m_liveForever) {
            particle->m_timeToLive -= dt;
            // Starts a full life again and drops the overshoot: with 0.01 s left, a frame of 0.03
            // s and a life of 2 s, it is back at 2.
            if (particle->m_timeToLive < 0) particle->m_timeToLive = particle->m_totalTimeToLive;
        } else if (dt > particle->m_timeToLive) {
            // The renderer may hold on to a particle whose time has run out; its remaining time is
            // not reduced here, so a frame of the same length asks again. With 0.05 s to live and
            // frames of 0.02 s, the time left is 0.03, then 0.01, and the third frame asks.
            if (!m_renderer->FadeOutParticle(particle, dt)) {
                // The renderer is told while the particle is still active and before a pooled
                // emitter is reset.
                m_renderer->ParticleExpired(particle);
                Retire(it);
            }
        } else {
            particle->m_timeToLive -= dt;
        }
        it = next;
    }
}

void myCCParticleTechnique::EmitParticles(float dt) {
    const size_t active = m_activeParticles.size();
    // Emitters in flight count against the particle quota as well. With a quota of 100 and 70
    // active, 10 of them emitters, 40 particles are free but only 30 may be emitted.
    size_t room = m_particleQuota > active ? m_particleQuota - active : 0;
    room = std::min(room, m_freeParticles.size());

    // Every emitter's clock moves on, also when nothing can be emitted.
    uint64_t demand = 0;
    for (myCCParticleEmitter* emitter : m_emitters) {
        if (!emitter->IsEmitted()) demand += emitter->GetEmissionCount(dt);
    }
    // Fixed before anything is emitted: an emitter launched in this frame first emits in the next
    // one.
    const size_t emittedCount = m_activeEmittedEmitters.size();
    for (size_t i = 0; i < emittedCount; ++i) demand += m_activeEmittedEmitters[i]->GetEmissionCount(dt);
    if (room == 0) return;

    // When the demand exceeds the room, all emitters are cut by the same factor and rounded down.
    // With room for 30 and a demand of 40 the factor is 0.75, so emitters that want 10 and 30 get
    // 7 and 22. A demand of zero never reaches the division, since the room is at least 1 here.
    const float factor = room < demand ? static_cast<float>(room) / static_cast<float>(demand) : 1;
    const auto share = [factor](const myCCParticleEmitter* emitter) {
        return static_cast<uint32_t>(static_cast<float>(emitter->GetLastEmissionCount()) * factor);
    };
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        myCCParticleEmitter* emitter = m_emitters[i];
        if (!emitter->IsEmitted()) ExecuteTriggerEmitters(emitter, share(emitter), dt);
    }
    // The second condition guards the index in case the list gets shorter during the loop.
    for (size_t i = 0; i < emittedCount && i < m_activeEmittedEmitters.size(); ++i) {
        myCCParticleEmitter* emitter = m_activeEmittedEmitters[i];
        ExecuteTriggerEmitters(emitter, share(emitter), dt);
    }
}

void myCCParticleTechnique::ExecuteTriggerEmitters(myCCParticleEmitter* emitter, uint32_t count, float dt) {
    // A count of zero would divide by zero below.
    if (count == 0 || !m_parentSystem) return;
    // The particles of one batch are spread along their path as if emitted at successive instants of the frame.
    const float step = dt / static_cast<float>(count);
    float offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // An emitter with an emitted name launches pooled emitters of that name, any other one
        // plain particles. The room worked out by EmitParticles does not cover the emitter pools,
        // so one may run dry here; the rest of the batch is then dropped.
        myCCParticle* particle = emitter->GetEmittedName().empty()
                                     ? CreateParticle()
                                     : static_cast<myCCParticle*>(CreateEmitterParticle(emitter->GetEmittedName()));
        if (!particle) return;
        emitter->InitParticle(particle);
        // Outside local space a plain particle is put into world space once, at birth; its
        // direction takes no translation. Emitted emitters stay in the technique's space, because
        // the particles they emit pass through this same step and would otherwise be transformed
        // twice.
        if (!m_localSpace && particle->m_type == myCCParticle::PT_VISUAL) {
            particle->m_position = kmVec3Transform(particle->m_position, m_worldMatrix);
            particle->m_direction = kmVec3TransformNormal(particle->m_direction, m_worldMatrix);
        }
        // Follows the conversion, so position and direction are in the same space. With a frame of
        // 0.03 s and three particles the offsets are 0, 0.01 and 0.02 s. An emitter with forced
        // emission gets no spread.
        if (!emitter->IsForceEmit()) particle->m_position += particle->m_direction * offset;
        for (myCCParticleAffector* affector : m_affectors) {
            if (affector->IsFitParticle(particle)) affector->InitParticle(particle);
        }
        offset += step;
        if (particle->m_type == myCCParticle::PT_EMITTER) {
            auto* emitted = static_cast<myCCParticleEmitter*>(particle);
            // Comes last, so the emitter's origin includes the offset and whatever the affectors
            // did to its position.
            emitted->SetEmitterPosition(emitted->m_position);
        }
    }
}

// Lets the affectors act without moving the particles. It advances their clocks as Update does, so
// calling both in one frame counts the time twice.
void myCCParticleTechnique::TriggerAffectors(float dt) { AffectParticles<false>(dt); }

// The motion alone, without affectors and without ageing.
void myCCParticleTechnique::ApplyMotion(float dt) {
    for (myCCParticle* particle : m_activeParticles) moveParticle(particle, dt);
}

// Move is settled at compile time: Update affects and moves, TriggerAffectors only affects.
template <bool Move>
void myCCParticleTechnique::AffectParticles(float dt) {
    // Every affector's clock moves on first; then one pass takes each particle through the affectors that act in
    // this frame, in their order, and on along its velocity, while its fields are at hand. An affector reads no
    // other particle than the one it is given, and a move changes only its own particle, so each particle ends as
    // if every affector and then the motion had walked them all in turn.
    m_actingAffectors.clear();
    for (myCCParticleAffector* affector : m_affectors) {
        if (affector->BeginFrame(dt)) m_actingAffectors.push_back(affector);
    }
    // Returns only after the clocks have moved on, which has to happen even when no affector acts.
    if (m_actingAffectors.empty() && !Move) return;
    for (myCCParticle* particle : m_activeParticles) {
        // Affectors come before the move, so a changed velocity already counts in this frame.
        for (myCCParticleAffector* affector : m_actingAffectors) affector->AffectParticle(particle, dt);
        if constexpr (Move) moveParticle(particle, dt);
    }
}

void myCCParticleTechnique::ResetData() {
    // Back to the start without freeing the pools. Emitters in flight are reset by Retire, and the
    // renderer is reset last, when the active list is already empty.
    for (myCCParticleEmitter* emitter : m_emitters) emitter->ResetData();
    while (!m_activeParticles.empty()) Retire(m_activeParticles.begin());
    for (myCCParticleAffector* affector : m_affectors) affector->ResetData();
    if (m_renderer) m_renderer->ResetData();
}

// Drawing

uint8_t myCCParticleTechnique::GetRenderGropuID() const {
    const unsigned group = m_parentSystem ? m_parentSystem->GetRenderGroupID() : 0;
    // A system in group 60 draws its unshifted techniques in 61, the same group as those with
    // offset 1; an offset of -2 gives 58.
    if (group == 60 && m_groupOffset == 0) return 61;
    // Computed signed and wrapped to 8 bits: group 255 with offset 1 becomes 0, and group 0 with
    // offset -1 becomes 255.
    return static_cast<uint8_t>((static_cast<int64_t>(group) + m_groupOffset) & 0xFF);
}

float myCCParticleTechnique::GetYOffset() const {
    if (!m_parentSystem) return 0;
    // Only offsets of -1 and 1 count; 2 and -2 yield 0.
    return m_groupOffset == -1 ? -1.f : m_groupOffset == 1 ? 1.f : 0.f;
}

CCPoint myCCParticleTechnique::getPosForZOrder() {
    if (!m_parentSystem) return CCPoint(0, 0);
    const kmMat4& world = m_parentSystem->GetWorldMatrix();
    // Uses the system's place, not the technique's own. At a world y of 200, offset 1 gives 199
    // and offset -1 gives 201, so techniques of one system at the same spot still differ.
    return CCPoint(world.mat[12], world.mat[13] - GetYOffset());
}

// Expire renews particles that live forever without end, so they would not die out after emission
// has stopped. A technique with such an emitter is hidden at once instead, while others show their
// particles until these expire.
bool myCCParticleTechnique::ShowsParticles() const { return m_enabled && !(m_stopEmitting && HasLiveForeverEmitter()); }

void myCCParticleTechnique::draw() {
    if (ShowsParticles() && m_renderer && !m_activeParticles.empty()) m_renderer->Draw(m_activeParticles);
}

void myCCParticleTechnique::visit() {
    myPerformanceModule::sharePerformance()->AddParticleSystemCount(static_cast<int32_t>(m_activeParticles.size()));
    if (!m_parentSystem) return;
    const unsigned group = GetRenderGropuID();
    const bool systemDrawn = group >= kSystemDrawnFirstGroup && group <= kSystemDrawnLastGroup;
    // The exact opposite of the test in visitFromPS: whichever way the technique is reached, only
    // one of the two draws it. Change both together.
    if (m_parentSystem->IsForceDrawFromPs() || systemDrawn) return;
    DrawFromCamera();
}

void myCCParticleTechnique::visitFromPS() {
    myPerformanceModule::sharePerformance()->AddParticleSystemCount(static_cast<int32_t>(m_activeParticles.size()));
    if (!m_parentSystem) return;
    const unsigned group = GetRenderGropuID();
    const bool systemDrawn = group >= kSystemDrawnFirstGroup && group <= kSystemDrawnLastGroup;
    // Draws just what visit leaves out, namely forced drawing by the system and the groups in the
    // system-drawn range, both ends included.
    if (!m_parentSystem->IsForceDrawFromPs() && !systemDrawn) return;
    DrawFromCamera();
}

void myCCParticleTechnique::DrawFromCamera() {
    // The callers have already made sure that there is a system; it is not checked again here.
    if (!m_bVisibleBeforeBoneUpdate || !ShowsParticles()) return;
    if (!m_parentSystem->checkParticleRootVisible()) return;
    // Refreshes the registered box before the renderer is looked at, so it is kept current even
    // when nothing gets drawn.
    if (isRegisteredInSAP()) getSAP()->UpdateObject(static_cast<uint32_t>(getBoxId()), m_parentSystem->GetBox());
    if (!m_parentSystem->isVisible() || !m_renderer) return;

    const MatrixScope scope;
    const kmMat4* camera = m_parentSystem->GetCurCameraTransorm();
    // Particles in local space still need the world matrix. Those in world space received it at
    // emission, and applying it again would displace them twice.
    kmMat4 modelView = camera ? *camera : kmMat4{};
    // Ribbons carry their own positions into world space.
    if (m_localSpace && m_renderTypeName != "RibbonTrail") modelView = modelView * m_worldMatrix;
    kmGLLoadMatrix(modelView);
    // Particles are drawn over what is already there, in drawing order, and leave no depth behind.
    // The method does not set the two states back afterwards.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    draw();
}

}  // namespace quellix
