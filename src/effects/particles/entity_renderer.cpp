/*
 * Draws visual particles as 3D models taken from a pool of entities, one per unit of the quota.
 * Init builds the pool and applies mesh, texture, wrap and animation, while the setters pass later
 * changes on to the entities that exist. Draw assigns a free entity to a particle and keeps its
 * slot in m_visualIndex, UpdateParticleSystem scrolls the texture of particles that have a slot,
 * and ParticleExpired gives the slot back. The mesh may become ready later than the pool, so
 * drawing waits for LoadedMesh and the animation stays pending until then.
 */
#include "effects/particles/entity_renderer.h"

#include <GLES2/gl2.h>
#include <tinyxml.h>

#include <cmath>

#include "effects/model3d/ent3d.h"
#include "effects/model3d/mesh.h"
#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_technique.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/quaternion.h"

namespace quellix {
namespace {

/// How many times the model's own size a particle's size is along an axis, where the technique's default size is the
/// model's own. Without a default size that divides it (0, or so small that the quotient has no end), the model keeps
/// its own size along that axis.
float along(float size, float defaultSize) {
    // A size of 30 with a default of 10 gives 3. With a default of 0 the quotient is infinite, or
    // not a number when the size is 0 too; isfinite refuses both.
    const float times = size / defaultSize;
    return std::isfinite(times) ? times : 1;
}

constexpr float kDegreesToRadians = 0.017453f;

// Repeating lets a scrolled texture go on past its edge, while clamping stretches the edge texels
// there.
GLenum wrapOf(bool loop) { return loop ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

/// A scroll that has run as far as the wrap starts again, so that the offset keeps its precision.
float scrolled(float scroll, myDynamicAttribute* speed, float lifeFraction, float dt) {
    // A speed of 2 over a dt of 0.5 adds 1. Without a speed the scroll stays as it is. Negative
    // speeds run down to the wrap in the same way.
    if (speed) scroll += speed->GetValue(lifeFraction) * dt;
    return scroll >= myCCEntityParticleRenderer::kScrollWrap || scroll <= -myCCEntityParticleRenderer::kScrollWrap
               ? 0
               : scroll;
}

}  // namespace

struct EntityAttributes {
    using E = myCCEntityParticleRenderer;
    // Attributes with a side effect go through their setters, so a loaded axis is normalised and a
    // loaded cycle flag reaches the entities. The two offsets are plain fields, because
    // UpdateParticleSystem and Draw read them afresh when they set the texture offset.
    static const ScriptAttributeTable<E>& table() {
        static const ScriptAttributeTable<E> rows{
            ScriptLoadedName<E>("mesh_name", &E::m_meshName,
                                [](E& e, const std::string& name) { e.SetMeshName(name); }),
            ScriptDynamicAccessor<E>(
                "scroll_u", [](E& e) { return e.m_scrollSpeedU.get(); },
                [](E& e, myDynamicAttribute* speed) { e.SetTextureScrollSpeedU(speed); }, 0),
            ScriptDynamicAccessor<E>(
                "scroll_v", [](E& e) { return e.m_scrollSpeedV.get(); },
                [](E& e, myDynamicAttribute* speed) { e.SetTextureScrollSpeedV(speed); }, 0),
            ScriptAccessor<E>(
                "entity_axis", [](E& e) { return e.m_axis; }, [](E& e, const kmVec3& axis) { e.SetAxis(axis); },
                kmVec3{1, 0, 0}, E::DEFAULT_AXIS),
            ScriptAccessor<E>(
                "u_cycle", [](E& e) { return e.m_uLoop; }, [](E& e, bool loop) { e.SetULoop(loop); }, true, true),
            ScriptAccessor<E>(
                "v_cycle", [](E& e) { return e.m_vLoop; }, [](E& e, bool loop) { e.SetVLoop(loop); }, true, true),
            ScriptValue("offset_u", &E::m_offsetU, 0.f),
            ScriptValue("offset_v", &E::m_offsetV, 0.f),
            ScriptAccessor<E>(
                "anim_loop", [](E& e) { return e.m_animationLoop; }, [](E& e, bool loop) { e.SetAnimLoop(loop); },
                false, false),
            // No script sets it: it stays "action" unless code or a copy changes it.
            {"anim_name",
             {},
             [](E& e) { return e.m_animationName; },
             {},
             [](const E& source, E& target) { target.SetAnimName(source.m_animationName); },
             {}},
        };
        return rows;
    }
};

using EntityChain = AttributeChain<myCCEntityParticleRenderer, myCCParticleRenderer, EntityAttributes>;

// Both scroll speeds start as a fixed 0, so textures stand still until a speed is set.
myCCEntityParticleRenderer::myCCEntityParticleRenderer(myCCParticleTechnique* technique)
    : myCCParticleRenderer(technique),
      m_scrollSpeedU(std::make_unique<myDynamicAttributeFixed>(0)),
      m_scrollSpeedV(std::make_unique<myDynamicAttributeFixed>(0)) {
    m_typeName = "Entity";
}

myCCEntityParticleRenderer::~myCCEntityParticleRenderer() { Clear(); }

// Adds entities to the pool without emptying it first, so a caller that rebuilds has to call Clear
// before, as NotifyParticleQuota does.
void myCCEntityParticleRenderer::Init() {
    if (IsTemplate()) return;
    m_meshPath = myCCParticleDataManager::SharedParticleDataMgr()->GetMeshRootPath() + m_meshName;
    // New entities have no animation yet, even if an earlier pool had received it.
    m_animationPending = true;
    // A technique with a quota past its bound plays nothing, and gets no entities.
    const uint32_t count = m_particleQuota > myCCParticleTechnique::kMaxParticleQuota ? 0 : m_particleQuota;
    m_entities.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entity record{std::make_unique<CCEnt3D>()};
        if (!m_meshName.empty()) record.entity->SetMesh(m_meshPath);
        m_entities.push_back(std::move(record));
    }
    // Without a mesh name or entities the handle is 0, which makes LoadedMesh return null and
    // keeps CanRender false.
    m_meshHandle = !m_meshName.empty() && !m_entities.empty()
                       ? CCMeshManager::sharedCCMeshManger()->GetResourceHandleByName(m_meshPath)
                       : 0;
    for (const Entity& record : m_entities) {
        if (!m_textureName.empty()) record.entity->SetMaterialTexture(m_fullTextureName);
        record.entity->SetMaterialType(m_materialType);
    }
    ApplyWrap();
    ApplyAnimation();
    m_cursor = 0;
}

void myCCEntityParticleRenderer::Clear() {
    m_entities.clear();
    m_cursor = 0;
}

// Rebuilds the pool for a larger and a smaller quota alike, which drops scroll positions and use
// marks. After a change from 10 to 4, a particle that still holds slot 7 is passed over by the
// range checks in UpdateParticleSystem, Draw and ParticleExpired.
void myCCEntityParticleRenderer::NotifyParticleQuota(uint32_t quota) {
    if (quota == m_particleQuota) return;
    m_particleQuota = quota;
    if (IsTemplate()) return;
    Clear();
    Init();
}

// While there are no entities, as on a template, a name is just stored with its path, and Init
// requests the mesh once it has entities to give it to.
void myCCEntityParticleRenderer::SetMeshName(const std::string& name) {
    m_meshName = name;
    m_meshPath = myCCParticleDataManager::SharedParticleDataMgr()->GetMeshRootPath() + name;
    // An empty name requests nothing, and nothing is drawn.
    if (name.empty()) {
        m_meshHandle = 0;
        return;
    }
    for (const Entity& record : m_entities) record.entity->SetMesh(m_meshPath);
    if (!m_entities.empty()) {
        m_meshHandle = CCMeshManager::sharedCCMeshManger()->GetResourceHandleByName(m_meshPath);
        // The flag may have been cleared for the previous mesh, so the animation has to be applied
        // again once the new one is ready.
        m_animationPending = true;
    }
}

void myCCEntityParticleRenderer::SetMaterialTexture(const std::string& name) {
    // The base goes first, because the entities are given m_fullTextureName, which is not worked
    // out here. An empty name stops after the base, and the entities keep the texture they had.
    myCCParticleRenderer::SetMaterialTexture(name);
    if (name.empty()) return;
    for (const Entity& record : m_entities) record.entity->SetMaterialTexture(m_fullTextureName);
}

void myCCEntityParticleRenderer::SetMaterialType(MaterialType type) {
    myCCParticleRenderer::SetMaterialType(type);
    for (const Entity& record : m_entities) record.entity->SetMaterialType(type);
}

void myCCEntityParticleRenderer::SetULoop(bool loop) {
    m_uLoop = loop;
    ApplyWrap();
}

void myCCEntityParticleRenderer::SetVLoop(bool loop) {
    m_vLoop = loop;
    ApplyWrap();
}

// An entity takes both directions in one call, so a change of one flag sends the other along
// unchanged.
void myCCEntityParticleRenderer::ApplyWrap() {
    for (const Entity& record : m_entities) record.entity->SetTextureWrap(wrapOf(m_uLoop), wrapOf(m_vLoop));
}

void myCCEntityParticleRenderer::SetAnimName(const std::string& name) {
    m_animationName = name;
    m_animationPending = true;
    ApplyAnimation();
}

void myCCEntityParticleRenderer::SetAnimLoop(bool loop) {
    m_animationLoop = loop;
    m_animationPending = true;
    ApplyAnimation();
}

// Null for a handle of 0, without a manager, for a resource that is no CCMesh and for a mesh that
// is not ok. The mesh is looked up by handle on each call and no pointer to it is stored here.
CCMesh* myCCEntityParticleRenderer::LoadedMesh() const {
    CCMeshManager* manager = m_meshHandle != 0 ? CCMeshManager::existingManager() : nullptr;
    auto* mesh = manager ? dynamic_cast<CCMesh*>(manager->GetByHandle(m_meshHandle)) : nullptr;
    return mesh && mesh->IsOk() ? mesh : nullptr;
}

// Does nothing until the mesh is loaded and has a skeleton, and clears the flag only after the
// entities have the animation. CanRender calls it again before drawing, so a name or loop flag set
// early takes effect once the mesh is ready.
void myCCEntityParticleRenderer::ApplyAnimation() {
    if (!m_animationPending) return;
    const CCMesh* mesh = LoadedMesh();
    if (!mesh || !mesh->HasSkeleton()) return;
    for (const Entity& record : m_entities) record.entity->SetAnimationEnable(m_animationName, true, m_animationLoop);
    m_animationPending = false;
}

void myCCEntityParticleRenderer::SetAxis(kmVec3 axis) {
    // A zero vector has no direction and cannot be normalised, so the default axis stands in. An
    // axis of (0, 0, 2) becomes (0, 0, 1), the unit length that the rotation in Draw needs.
    if (axis.x == 0 && axis.y == 0 && axis.z == 0) axis = DEFAULT_AXIS;
    m_axis = kmVec3Normalize(axis);
}

// Takes ownership and deletes the previous speed, so the pointer must come from new and belong to
// nobody else. Null is allowed and stops further scrolling.
void myCCEntityParticleRenderer::SetTextureScrollSpeedU(myDynamicAttribute* speed) { m_scrollSpeedU.reset(speed); }

void myCCEntityParticleRenderer::SetTextureScrollSpeedV(myDynamicAttribute* speed) { m_scrollSpeedV.reset(speed); }

bool myCCEntityParticleRenderer::CanRender() {
    // The first entity speaks for the pool, since the texture is set on all of them alike. The
    // test for an empty pool must stay in front of front().
    if (m_entities.empty() || !m_entities.front().entity->getTexture() || !LoadedMesh()) return false;
    ApplyAnimation();
    return true;
}

int myCCEntityParticleRenderer::FindFirstNoneVisible() {
    return NextFreeSlot(m_cursor, m_entities.size(), [this](size_t slot) { return !m_entities[slot].inUse; });
}

void myCCEntityParticleRenderer::UpdateParticleSystem(std::list<myCCParticle*>& particles, float dt) {
    for (myCCParticle* particle : particles) {
        // A particle gets its slot in Draw, so one that has not been drawn yet has nothing to
        // scroll.
        if (particle->m_type != myCCParticle::PT_VISUAL || particle->m_visualIndex < 0 ||
            static_cast<size_t>(particle->m_visualIndex) >= m_entities.size())
            continue;
        Entity& record = m_entities[static_cast<size_t>(particle->m_visualIndex)];
        const float life = particle->GetLifeFraction();
        record.scrollU = scrolled(record.scrollU, m_scrollSpeedU.get(), life, dt);
        record.scrollV = scrolled(record.scrollV, m_scrollSpeedV.get(), life, dt);
        // The fixed offset is added here and kept out of the running scroll, so it does not build
        // up. A scroll of 0.2 with speed 0.5 and dt 0.1 becomes 0.25, and an offset of 0.1 sends
        // 0.35.
        record.entity->SetTextureOffsetUV(record.scrollU + m_offsetU, record.scrollV + m_offsetV);
    }
}

void myCCEntityParticleRenderer::Draw(std::list<myCCParticle*>& particles) {
    if (!m_technique || !CanRender()) return;
    const kmVec3 defaultSize{m_technique->GetDefaultWidth(), m_technique->GetDefaultHeight(),
                             m_technique->GetDefaultDepth()};
    // In world space the technique's turn and scale still apply, to the particle's position too.
    kmMat4 turn = m_technique->GetWorldMatrix();
    // A world-space position must not be moved by the technique's own place. With a technique at x
    // = 10 and scale 2, a particle at x = 3 is drawn at 6, not at 16.
    turn.mat[12] = turn.mat[13] = turn.mat[14] = 0;
    const bool local = m_technique->IsLocalSpace();
    for (myCCParticle* particle : particles) {
        if (particle->m_type != myCCParticle::PT_VISUAL) continue;
        if (particle->m_visualIndex < 0) {
            const int free = FindFirstNoneVisible();
            if (free < 0) break;
            particle->m_visualIndex = free;
            // The entity was left at offset (0, 0) by its last user, and UpdateParticleSystem has
            // not reached this particle yet, so the first draw needs the fixed offset set here.
            m_entities[static_cast<size_t>(free)].entity->SetTextureOffsetUV(m_offsetU, m_offsetV);
        }
        const auto index = static_cast<size_t>(particle->m_visualIndex);
        if (index >= m_entities.size()) continue;
        Entity& record = m_entities[index];
        // Set on each draw, not just when the slot is taken, so a particle that kept its index
        // through ResetData or a rebuilt pool marks its slot again.
        record.inUse = true;

        const kmQuaternion rotation = kmQuaternionRotationAxis(m_axis, particle->m_rotation * kDegreesToRadians);
        const kmVec3 scale{along(particle->m_width, defaultSize.x), along(particle->m_height, defaultSize.y),
                           along(particle->m_depth, defaultSize.z)};
        kmMat4 model = kmMat4MakeMat4(rotation, particle->m_position, scale);
        record.entity->SetBlendColor(particle->m_color);
        // Lives for one pass of the loop, so the matrix multiplied in below does not carry over to
        // the next particle. It must come before kmGLMultMatrix.
        const MatrixScope scope;
        if (!local) model = turn * model;
        kmGLMultMatrix(model);
        if (record.entity->PreDraw(m_technique->GetLastFrameTime())) record.entity->Draw();
    }
}

// Clears the scroll along with the use mark, so the next particle to get this entity starts its
// texture from the beginning.
void myCCEntityParticleRenderer::ParticleExpired(myCCParticle* particle) {
    if (particle->m_visualIndex < 0 || static_cast<size_t>(particle->m_visualIndex) >= m_entities.size()) return;
    Entity& record = m_entities[static_cast<size_t>(particle->m_visualIndex)];
    record.inUse = false;
    record.entity->SetTextureOffsetUV(0, 0);
    record.scrollU = record.scrollV = 0;
    particle->m_visualIndex = -1;
}

// Frees the slots but keeps the entities with their mesh, texture and animation, so nothing has to
// be requested again.
void myCCEntityParticleRenderer::ResetData() {
    m_cursor = 0;
    for (Entity& record : m_entities) {
        record.inUse = false;
        record.scrollU = record.scrollV = 0;
        record.entity->SetTextureOffsetUV(0, 0);
    }
}

// Copying, setting, reading and saving share the one table in EntityAttributes, so a new attribute
// is added there and not in these methods.
void myCCEntityParticleRenderer::CopyAttributesTo(myCCParticleRenderer* target) const {
    EntityChain::Copy(*this, target);
}

bool myCCEntityParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return EntityChain::Set(*this, name, text);
}
bool myCCEntityParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return EntityChain::Get(*this, name, buffer, size);
}
bool myCCEntityParticleRenderer::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return EntityChain::SetDynamic(*this, name, attribute);
}
void myCCEntityParticleRenderer::SaveScript(TiXmlElement* element) { EntityChain::Save(*this, element); }

}  // namespace quellix
