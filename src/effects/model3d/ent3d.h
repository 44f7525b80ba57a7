#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"

namespace quellix {

class CCAnimationStateSet;
class CCAnimationState;
class CCGLProgram;
class CCMesh;
class CCSkeleton;
class CCTexture2D;
class SkeletonInstance;
class myCCResCspriteLoader;
class myResObj;

/// A drawable, optionally skinned 3D model: it loads a mesh and the skeleton the mesh names, plays the enabled
/// animations of its own copy of the skeleton, skins on the CPU and draws through a custom render command. It is no
/// scene node: its owner calls `PreDraw` and `Draw` once a frame. GL thread only.
class CCEnt3D {
public:
    /// The material type that blends additively; every other is alpha blending.
    static constexpr int kMaterialAdditive = 1;

    CCEnt3D();
    CCEnt3D(const CCEnt3D&) = delete;
    CCEnt3D& operator=(const CCEnt3D&) = delete;
    virtual ~CCEnt3D();

    virtual void setBlendFunc(const ccBlendFunc& blend);
    virtual ccBlendFunc getBlendFunc() const { return m_blend; }
    virtual CCTexture2D* getTexture() const { return m_texture.get(); }
    virtual void setTexture(CCTexture2D* texture);
    virtual void SetBlendColor(const ccColor4F& color) { m_blend_color = color; }

    /// Drops the present model and loads the mesh, then its skeleton.
    void SetMesh(const std::string& path);
    /// The first texture of a csprite container.
    void SetMaterialTexture(const std::string& path);
    /// Additive for `kMaterialAdditive`, alpha blending for every other type.
    void SetMaterialType(int type);
    void SetTextureOffsetUV(float u, float v) {
        m_uv_offset[0] = u;
        m_uv_offset[1] = v;
    }
    /// Set by the particle renderer; applied at the next draw.
    void SetTextureWrap(GLenum wrapS, GLenum wrapT) {
        m_wrap_s = wrapS;
        m_wrap_t = wrapT;
        m_wrap_pending = true;
    }

    /// Remembered for a skeleton that has not loaded yet. Disabling a name never enabled is refused.
    bool SetAnimationEnable(const std::string& name, bool enable, bool loop);
    /// Null when the skeleton has not loaded or lacks the animation.
    CCAnimationState* getAnimationState(const std::string& name) const;
    void UpdateEnabledAnimations(float dt);

    /// Advances and skins the model; false while it cannot be drawn.
    bool PreDraw(float dt);
    /// Queues the model's draw with the present model-view matrix.
    void Draw();

    CCMesh* GetMesh() const { return m_mesh.get(); }
    CCSkeleton* GetSkeleton() const { return m_skeleton.get(); }
    SkeletonInstance* GetSkeletonInstance() const { return m_instance.get(); }
    GLuint GetVertexBuffer() const { return m_vertex_buffer; }

    void LoadMeshCompleted(myResObj* resource);
    void LoadSkeletonCompleted(myResObj* resource);

private:
    void ReleaseMeshRes();
    void ReleaseSkeleton();
    void CreateBufferVBO();
    void DeleteBuffers();
    void InitShaderProgram();
    void SetShaderProgram(CCGLProgram* program);
    void draw_custom(const kmMat4& modelView);

    Ref<CCTexture2D> m_texture;
    ccBlendFunc m_blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    unsigned m_mesh_request = 0;
    unsigned m_skeleton_request = 0;
    ccColor4F m_blend_color{1, 1, 1, 1};
    float m_uv_offset[2] = {0, 0};
    Ref<CCMesh> m_mesh;
    Ref<CCSkeleton> m_skeleton;
    std::unique_ptr<myCCResCspriteLoader> m_texture_loader;
    std::string m_mesh_path;
    std::string m_skeleton_path;
    std::vector<kmMat4> m_bone_matrices;
    Ref<CCGLProgram> m_program;
    GLuint m_vertex_buffer = 0;
    GLuint m_index_buffer = 0;
    GLint m_blend_color_location = -1;
    GLint m_uv_offset_location = -1;
    bool m_wrap_pending = true;
    GLenum m_wrap_s = GL_REPEAT;
    GLenum m_wrap_t = GL_REPEAT;
    std::unique_ptr<SkeletonInstance> m_instance;
    std::unique_ptr<CCAnimationStateSet> m_states;
    std::map<std::string, bool> m_enabled_animations;
    CustomCommand m_command;
    kmMat4 m_command_model_view;  // the model-view matrix of the frame that queued the command
};

}  // namespace quellix
