#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"

namespace quellix {

class CCGLProgram;

/// Collects dots, round-capped segments and outlined polygons as triangles, and draws them in the renderer's order
/// at the place where it was visited. Each vertex's texture coordinate tells the program how far it lies from the
/// shape's centre line, so that the edges come out round. GL thread only.
class CCDrawNode : public myCCNode {
public:
    static CCDrawNode* create() { return createObject<CCDrawNode>(); }

    CCDrawNode() = default;
    ~CCDrawNode() override;
    virtual bool init();

    void drawDot(const CCPoint& position, float radius, const ccColor4F& color);
    void drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color);
    /// The fill, and an outline when both the fill's alpha and the border width are above 0; without one, a
    /// half-unit fringe in the fill colour. Fewer than 3 points add nothing.
    void drawPolygon(const CCPoint* points, unsigned count, const ccColor4F& fillColor, float borderWidth,
                     const ccColor4F& borderColor);
    void drawRectangle(const CCRect& rect, const ccColor4F& fillColor, float borderWidth, const ccColor4F& borderColor);
    void clear();

    const ccBlendFunc& getBlendFunc() const { return m_sBlendFunc; }
    void setBlendFunc(const ccBlendFunc& blend) { m_sBlendFunc = blend; }

    void draw() override;
    /// Draws the triangles under this model-view; the renderer calls it through the node's command.
    void draw_custom(const kmMat4& modelView);

    unsigned getVertexCount() const { return static_cast<unsigned>(m_vertices.size()); }
    const ccV2F_C4B_T2F* getVertices() const { return m_vertices.data(); }

protected:
    void ensureCapacity(unsigned count);
    void render();

private:
    void append(kmVec2 position, ccColor4B color, kmVec2 texCoord);

    GLuint m_uVbo = 0;
    // In vertices: what the list holds room for, and what the GL buffer was last given.
    unsigned m_uCapacity = 0;
    unsigned m_uBufferCapacity = 0;
    std::vector<ccV2F_C4B_T2F> m_vertices;
    bool m_bDirty = false;
    CustomCommand m_customCommand;
    ccBlendFunc m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    kmMat4 m_modelView;
};

}  // namespace quellix
