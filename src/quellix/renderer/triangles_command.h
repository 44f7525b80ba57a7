#pragma once

#include "quellix/renderer/material_command.h"

namespace quellix {

/// Draws vertices of the 24-byte layout as a strip: vertices 0, 1, 2, 3, 4, … give the triangles (0, 1, 2),
/// (1, 3, 2), (2, 3, 4), (3, 5, 4), … up to the index count.
class myTrianglesCommand : public MaterialCommand {
public:
    struct Triangles {
        const ccV3F_C4B_T2F* verts = nullptr;
        uint32_t vertCount = 0;
        uint32_t indexCount = 0;
    };

    myTrianglesCommand() : MaterialCommand(Type::TRIANGLES_COMMAND) {}

    /// The vertices stay the caller's and must live until the renderer has run. An index count that is no multiple
    /// of 3 is cut down to one.
    void init(float globalOrder, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend,
              const Triangles& triangles, const kmMat4& modelView);

    const ccV3F_C4B_T2F* getVertices() const { return m_triangles.verts; }
    uint32_t getVertexCount() const { return m_triangles.vertCount; }
    uint32_t getIndexCount() const { return m_triangles.indexCount; }

private:
    const kmMat4& uniformModelView() const override { return m_modelView; }

    Triangles m_triangles;
    kmMat4 m_modelView;
};

}  // namespace quellix
