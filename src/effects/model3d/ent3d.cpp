/*
 * Loads a mesh, and its skeleton if it has one, in the background and draws it as textured,
 * blended triangles. SetMesh asks for the mesh; its completion either builds the GL buffers and
 * picks the shader, or asks for the skeleton, whose completion first sets up animation states and
 * bone matrices. Each frame, PreDraw advances the animations and moves the vertices in memory,
 * Draw queues a command, and draw_custom uploads and draws when that command runs. The listeners
 * hold a plain pointer to the entity, so its requests are cancelled before it goes.
 */
#include "effects/model3d/ent3d.h"

#include "effects/model3d/animation_state.h"
#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

constexpr uint16_t kModelPriority = 65503;
constexpr uint16_t kTexturePriority = 65500;

/// Tells the entity that a load it asked for has ended; cancelling the request frees it untold.
template <void (CCEnt3D::*Completed)(myResObj*)>
class EntityListener final : public myResObj::Listner {
public:
    explicit EntityListener(CCEnt3D* entity) : m_entity(entity) {}

    void OnPreparedCompleted(myResObj* resource) override { (m_entity->*Completed)(resource); }
    // The listener is made with new and ends itself here, so nobody else may delete it.
    void Free() override { delete this; }

private:
    CCEnt3D* m_entity;
};

using MeshLoadListener = EntityListener<&CCEnt3D::LoadMeshCompleted>;
using CSkeletonAsyncLoadListner = EntityListener<&CCEnt3D::LoadSkeletonCompleted>;

/// Gives the entity the first texture of the csprite container once it has loaded.
class CMeshTexListener final : public myResObj::Listner {
public:
    explicit CMeshTexListener(CCEnt3D* entity) : m_entity(entity) {}

    void OnPreparedCompleted(myResObj* resource) override {
        // Another kind of resource, or a container without a texture, leaves the entity's present
        // texture in place.
        if (auto* container = dynamic_cast<myCCResCsprite*>(resource)) {
            if (CCTexture2D* texture = container->GetFirstTexture2D()) m_entity->setTexture(texture);
        }
    }
    void Free() override { delete this; }

private:
    CCEnt3D* m_entity;
};

/// Cancels the entity's request and lets the resource go. After shutdown there is no request left to cancel, and the
/// manager has given up its own reference: the entity's is the last, and the resource goes with it.
template <class Manager, class Resource>
void releaseResource(Ref<Resource>& resource, unsigned& request, const std::string& path) {
    Manager* manager = Manager::existingManager();
    // The path has to be the one the request was made with, so callers release before they
    // overwrite the stored path.
    if (manager && request != 0) manager->CancelAsyncLoad(path, request);
    request = 0;
    resource = nullptr;
}

}  // namespace

CCEnt3D::CCEnt3D() {
    m_command.setName("CCEnt3D");
    // Bound once: the matrix of each frame is kept beside it, so that a drawn frame allocates nothing.
    m_command.func = [this] { draw_custom(m_command_model_view); };
}

CCEnt3D::~CCEnt3D() {
    DeleteBuffers();
    m_texture_loader.reset();
    ReleaseMeshRes();
    ReleaseSkeleton();
}

void CCEnt3D::setBlendFunc(const ccBlendFunc& blend) {
    if (blend.src != m_blend.src || blend.dst != m_blend.dst) m_blend = blend;
}

void CCEnt3D::setTexture(CCTexture2D* texture) { m_texture = texture; }

void CCEnt3D::SetMesh(const std::string& path) {
    // A new mesh starts from nothing: the old one's buffers, skeleton and poses do not fit it.
    ReleaseMeshRes();
    DeleteBuffers();
    ReleaseSkeleton();
    // m_enabled_animations is not cleared: the same names are enabled again once the new mesh's
    // skeleton has loaded.
    m_states.reset();
    m_bone_matrices.clear();
    m_mesh_path = path;
    myResObj* mesh = nullptr;
    m_mesh_request = CCMeshManager::sharedCCMeshManger()->myAsyncLoad(path, new MeshLoadListener(this), &mesh,
                                                                      kModelPriority, -1, false);
    // A mesh set here may still be loading, which is why PreDraw asks IsOk() as well as testing
    // for null.
    m_mesh = static_cast<CCMesh*>(mesh);
}

void CCEnt3D::SetMaterialTexture(const std::string& path) {
    auto* listener = new CMeshTexListener(this);
    // Ends the old loader before the new one is constructed; the assignment alone would have both
    // alive for a moment.
    m_texture_loader.reset();
    m_texture_loader = std::make_unique<myCCResCspriteLoader>(path, listener, kTexturePriority);
}

// Both blends scale the source by its alpha. At alpha 0.5, additive adds half the source to the
// full background, the other adds it to half the background. Any type but kMaterialAdditive gets
// the second.
void CCEnt3D::SetMaterialType(int type) {
    m_blend = type == kMaterialAdditive ? ccBlendFunc{GL_SRC_ALPHA, GL_ONE}
                                        : ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// The wish is recorded by name even while no such state exists, so animations can be enabled
// before the skeleton has loaded; enabling therefore returns true for an unknown name as well.
// Disabling returns false, and changes nothing, for a name that was not enabled through here.
bool CCEnt3D::SetAnimationEnable(const std::string& name, bool enable, bool loop) {
    CCAnimationState* state = getAnimationState(name);
    if (enable) {
        if (state) {
            // Enabling again moves the state to the end of the set's enabled list.
            state->setEnabled(true);
            state->setLoop(loop);
        }
        m_enabled_animations[name] = loop;
        return true;
    }
    if (!m_enabled_animations.contains(name)) return false;
    if (state) {
        state->setEnabled(false);
        state->setLoop(loop);
    }
    m_enabled_animations.erase(name);
    return true;
}

CCAnimationState* CCEnt3D::getAnimationState(const std::string& name) const {
    return m_states ? m_states->getAnimationState(name) : nullptr;
}

// Recorded names without a state are passed over. dt has to be in the unit of the animation
// lengths.
void CCEnt3D::UpdateEnabledAnimations(float dt) {
    for (const auto& [name, loop] : m_enabled_animations) {
        if (CCAnimationState* state = getAnimationState(name)) state->addTime(dt);
    }
}

void CCEnt3D::ReleaseMeshRes() { releaseResource<CCMeshManager>(m_mesh, m_mesh_request, m_mesh_path); }

void CCEnt3D::ReleaseSkeleton() {
    releaseResource<CCSkeleton3DManager>(m_skeleton, m_skeleton_request, m_skeleton_path);
    // The instance was built on this skeleton, so it goes with it. PreDraw then skips the
    // animation until a new one exists.
    m_instance.reset();
}

void CCEnt3D::LoadMeshCompleted(myResObj* resource) {
    // Cleared even when the load failed: the request has ended, and a later release must not
    // cancel it.
    m_mesh_request = 0;
    if (!resource->IsOk()) return;
    if (!m_mesh->HasSkeleton()) {
        CreateBufferVBO();
        InitShaderProgram();
        return;
    }
    // Has to run before m_skeleton_path changes, as an older request is cancelled by its old path.
    ReleaseSkeleton();
    m_skeleton_path = m_mesh->GetSkeletonName();
    myResObj* skeleton = nullptr;
    m_skeleton_request = CCSkeleton3DManager::sharedCCSkeletonManger()->myAsyncLoad(
        m_skeleton_path, new CSkeletonAsyncLoadListner(this), &skeleton, kModelPriority, -1, false);
    m_skeleton = static_cast<CCSkeleton*>(skeleton);
}

void CCEnt3D::LoadSkeletonCompleted(myResObj* resource) {
    m_skeleton_request = 0;
    if (!resource->IsOk()) return;
    m_states = std::make_unique<CCAnimationStateSet>();
    m_skeleton->_initAnimationState(m_states.get());
    m_instance = std::make_unique<SkeletonInstance>(m_skeleton.get(), m_mesh.get());
    m_bone_matrices.assign(m_instance->getNumBones(), kmMat4());
    // Catches up on what SetAnimationEnable recorded while there were no states; names that this
    // skeleton lacks stay recorded.
    for (const auto& [name, loop] : m_enabled_animations) {
        if (CCAnimationState* state = m_states->getAnimationState(name)) {
            state->setEnabled(true);
            state->setLoop(loop);
        }
    }
    // Comes after m_instance is made, because the buffer of a skinned mesh is filled from the
    // instance's vertices.
    CreateBufferVBO();
    InitShaderProgram();
}

void CCEnt3D::DeleteBuffers() {
    const GLuint buffers[] = {m_vertex_buffer, m_index_buffer};
    // GL ignores the name 0, so one missing buffer does no harm. With both missing there is no GL
    // call at all, and an entity that never loaded a mesh needs no context here.
    if (m_vertex_buffer != 0 || m_index_buffer != 0) glDeleteBuffers(2, buffers);
    m_vertex_buffer = 0;
    m_index_buffer = 0;
}

void CCEnt3D::CreateBufferVBO() {
    if (!m_mesh || m_mesh->GetVertexMemory().empty() || m_mesh->GetIndexMemory().empty()) return;
    DeleteBuffers();
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    m_vertex_buffer = buffers[0];
    m_index_buffer = buffers[1];

    const Bytes& vertices = m_mesh->GetVertexMemory();
    glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    if (m_mesh->HasSkeleton()) {
        const void* data = m_instance ? static_cast<const void*>(m_instance->GetVertices()) : vertices.data();
        // The size is that of the mesh's vertex memory, so the instance must hold at least as many
        // bytes. The buffer is dynamic because draw_custom rewrites it at each draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), data, GL_DYNAMIC_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STATIC_DRAW);
    }
    const Bytes& indices = m_mesh->GetIndexMemory();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), GL_STATIC_DRAW);
    // With a buffer still bound, later code that passes plain memory to glVertexAttribPointer
    // would have its pointer taken as an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCEnt3D::InitShaderProgram() {
    if (!m_mesh) return;
    SetShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(m_mesh->IsColored() ? "ShaderModelBlend"
                                                                                           : "ShaderModelBlendNC"));
}

void CCEnt3D::SetShaderProgram(CCGLProgram* program) {
    // Uniform locations belong to one program, so they are looked up again only when it changes.
    if (program == m_program.get()) return;
    m_program = program;
    m_blend_color_location = program ? program->getUniformLocationForName("CC_blend_color") : -1;
    m_uv_offset_location = program ? program->getUniformLocationForName("uv_offset") : -1;
}

// False means that the mesh or the skeleton is not usable yet. True does not promise a new pose: a
// mesh without a skeleton, or a skeleton whose completion is still to come, returns true with the
// vertices as they were.
bool CCEnt3D::PreDraw(float dt) {
    if (!m_mesh || !m_mesh->IsOk()) return false;
    if (!m_skeleton) return true;
    if (!m_skeleton->IsOk()) return false;
    if (m_skeleton_request != 0 || !m_instance) return true;
    UpdateEnabledAnimations(dt);
    // m_states can be used without a test: LoadSkeletonCompleted makes it before m_instance, and
    // SetMesh drops the instance first.
    m_instance->setAnimationState(*m_states);
    m_instance->_getBoneMatrices(m_bone_matrices.data());
    // Depends on the matrices computed just above. The result stays in the instance's memory until
    // draw_custom uploads it.
    m_mesh->AnimateVertices(m_bone_matrices.data(), m_bone_matrices.size(), m_instance->GetVertices(),
                            m_instance->GetVerticesSize());
    return true;
}

void CCEnt3D::Draw() {
    if (!m_program || m_vertex_buffer == 0 || !m_mesh || !m_texture) return;
    // The matrix stack will have moved on by the time the command runs, so the matrix is copied
    // now. There is one copy per entity: a second Draw before the queue runs replaces it.
    m_command_model_view = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_command.setGlobalOrder(0);
    myCCDirector::sharedDirector()->addCommand(&m_command);
}

void CCEnt3D::draw_custom(const kmMat4& modelView) {
    m_program->use();
    m_program->setUniformsForBuiltins(modelView);
    if (myCCDirector::CheckUniformValid(m_uv_offset_location)) {
        glUniform2f(m_uv_offset_location, m_uv_offset[0], m_uv_offset[1]);
    }
    if (myCCDirector::CheckUniformValid(m_blend_color_location)) {
        glUniform4f(m_blend_color_location, m_blend_color.r, m_blend_color.g, m_blend_color.b, m_blend_color.a);
    }
    GLStateCache::bindTexture2D(m_texture->getName());
    // Wrapping is stored in the texture object, so it can only be set once the texture is bound,
    // and one call is enough. Other users of the same texture see the change too.
    if (m_wrap_pending) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_wrap_s));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_wrap_t));
        m_wrap_pending = false;
    }
    GLStateCache::blendFunc(m_blend.src, m_blend.dst);
    const bool colored = m_mesh->IsColored();
    GLStateCache::enableVertexAttribs(1u << kVertexAttribPosition | 1u << kVertexAttribTexCoords |
                                      (colored ? 1u << kVertexAttribColor : 0u));

    const Bytes& vertices = m_mesh->GetVertexMemory();
    glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    if (m_mesh->HasSkeleton() && m_instance) {
        // Fits exactly, as CreateBufferVBO allocated the buffer with this same size; GL refuses an
        // update that runs past the end.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size()), m_instance->GetVertices());
    }
    const auto stride = static_cast<GLsizei>(m_mesh->GetVertexSize());
    // Layout of a vertex: 3 position floats at byte 0, 2 texture floats at 12 and, if colored, 4
    // color bytes at 20. GL_TRUE scales those bytes to 0 to 1, so 255 arrives in the shader as
    // 1.0.
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    if (colored) {
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(20));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
    // The null pointer is offset 0 in the bound index buffer. Indices of 16 bits reach vertices 0
    // to 65535 only.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_mesh->GetIndexCount()), GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLStateCache::addDraws(1);
}

}  // namespace quellix
