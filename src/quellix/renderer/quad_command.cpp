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
    setMaterial(texture, program, blend);
}

const kmMat4& myQuadCommand::uniformModelView() const {
    static const kmMat4 identity;
    return m_bTransformOnCPU ? identity : m_modelView;
}

}  // namespace quellix
