#pragma once

#include <GLES2/gl2.h>

#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "quellix/renderer/render_command.h"

namespace quellix {

class CCGLProgram;

/// What quad and triangles commands share: a texture, a program and a blend function, hashed into the material id.
/// Each keeps the model-view matrix it was queued under after its own fields, which queuing reads before it.
class MaterialCommand : public RenderCommand {
public:
    GLuint getTextureID() const { return m_uTextureID; }
    CCGLProgram* getShader() const { return m_pProgram; }
    ccBlendFunc getBlendType() const { return m_blendType; }

    /// Uses the program with its built-in uniforms from the model-view, binds the texture and sets the blend function.
    void useMaterial() const;

protected:
    using RenderCommand::RenderCommand;

    /// Stores the material and hashes it again, when it differs from the stored one.
    void setMaterial(GLuint texture, CCGLProgram* program, ccBlendFunc blend);
    void generateMaterialID();
    /// The model-view that the program's uniform takes.
    virtual const kmMat4& uniformModelView() const = 0;

    GLuint m_uTextureID = 0;
    CCGLProgram* m_pProgram = nullptr;  // not owned
    ccBlendFunc m_blendType;
};

}  // namespace quellix
