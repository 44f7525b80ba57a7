/*
 * Fills a triangles command with its order, matrix, geometry and material.
 */
#include "quellix/renderer/triangles_command.h"

#include "foundation/log/log.h"

namespace quellix {

void myTrianglesCommand::init(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
                              const Triangles& triangles, const kmMat4& modelView) {
    m_fGlobalOrder = globalOrder;
    m_modelView = modelView;
    m_triangles = triangles;
    // The renderer joins the indices of several commands into one triangle list, where one or two
    // left over would shift every triangle after them. A count of 8 becomes 6.
    if (m_triangles.indexCount % 3 != 0) {
        const uint32_t count = m_triangles.indexCount / 3 * 3;
        CCLog(kLogError, "Resize indexCount from %zd to %zd, size must be multiple times of 3",
              static_cast<ssize_t>(m_triangles.indexCount), static_cast<ssize_t>(count));
        m_triangles.indexCount = count;
    }
    setMaterial(texture, program, blend);
}

}  // namespace quellix
