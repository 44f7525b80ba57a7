#pragma once

#include "quellix/renderer/material_command.h"

namespace quellix {

/// Draws quads of the 24-byte vertex, four to a quad: top left, bottom left, top right, bottom right.
class myQuadCommand : public MaterialCommand {
public:
    myQuadCommand() : MaterialCommand(Type::QUAD_COMMAND, /*weightSort=*/true) {}

    /// The quads stay the caller's and must live until the renderer has run. The matrix is copied.
    void init(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
              const ccV3F_C4B_T2F_Quad* quads, uint32_t quadCount, const kmMat4& modelView, bool transformOnCPU);
    /// Quads that the caller has moved by the model-view already, as the renderer would have: drawn as they are,
    /// with the program's model-view the identity, as for quads moved on the CPU.
    void initTransformed(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
                         const ccV3F_C4B_T2F_Quad* quads, uint32_t quadCount);

    const ccV3F_C4B_T2F_Quad* getQuads() const { return m_pQuads; }
    uint32_t getQuadCount() const { return m_uQuadCount; }
    /// The renderer moves the vertices by the model-view as it copies them.
    bool isTransformOnCPU() const { return m_bTransformOnCPU; }
    /// The vertices hold the model-view already: the program's model-view is the identity.
    bool isInWorld() const { return m_bTransformOnCPU || m_bTransformed; }
    const kmMat4& getModelView() const { return m_modelView; }
    /// Where the fields that queuing and drawing the command read end: the matrix, read only for quads that the
    /// renderer moves, follows them.
    const void* endOfQueuedFields() const { return &m_modelView; }

private:
    /// Vertices moved on the CPU already hold the model-view.
    const kmMat4& uniformModelView() const override;

    const ccV3F_C4B_T2F_Quad* m_pQuads = nullptr;  // not owned
    uint32_t m_uQuadCount = 0;
    bool m_bTransformOnCPU = true;
    bool m_bTransformed = false;
    kmMat4 m_modelView;
};

}  // namespace quellix
