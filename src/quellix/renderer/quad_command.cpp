/*
 * Refills a quad command for its next draw, with a matrix still to be applied or with vertices
 * already moved, and picks the model-view its program gets.
 */
#include "quellix/renderer/quad_command.h"

namespace quellix {

void myQuadCommand::init(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
                         const ccV3F_C4B_T2F_Quad* quads, uint32_t quadCount, const kmMat4& modelView,
                         bool transformOnCPU) {
    m_fGlobalOrder = globalOrder;
    m_pQuads = quads;
    m_uQuadCount = quadCount;
    m_modelView = modelView;
    m_bTransformOnCPU = transformOnCPU;
    m_bTransformed = false;
    setMaterial(texture, program, blend);
}

void myQuadCommand::initTransformed(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
                                    const ccV3F_C4B_T2F_Quad* quads, uint32_t quadCount) {
    m_fGlobalOrder = globalOrder;
    m_pQuads = quads;
    m_uQuadCount = quadCount;
    // Both flags are written because an earlier `init` may have left the first one true, which
    // would move the vertices again. `m_modelView` keeps its old value, unread by
    // `uniformModelView` here.
    m_bTransformOnCPU = false;
    m_bTransformed = true;
    setMaterial(texture, program, blend);
}

const kmMat4& myQuadCommand::uniformModelView() const {
    // Static because a reference to it is returned.
    static const kmMat4 identity;
    return isInWorld() ? identity : m_modelView;
}

}  // namespace quellix
