#pragma once

#include <GLES2/gl2.h>

#include <array>

#include "foundation/geometry/color.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"

namespace quellix {

class myCCSprite;

/// Draws a background sprite through the alpha of a mask sprite in one pass; it takes both sprites from their
/// parents and follows their changes. GL thread only.
class myCCSpritesBlender : public myCCNode {
    QX_POOLED_AS(myCCSpritesBlender, CCSpritesBlender)
public:
    /// The vertex of the blend: the sprite's own, then the mask's texture coordinates.
    struct Vertex {
        kmVec3 position;
        ccColor4B colour;
        ccTex2F texCoords;
        ccTex2F maskTexCoords;
    };
    static_assert(sizeof(Vertex) == 32);

    /// Null, logged, when either sprite is null.
    static myCCSpritesBlender* create(myCCSprite* background, myCCSprite* mask);

    myCCSpritesBlender(myCCSprite* background, myCCSprite* mask);
    ~myCCSpritesBlender() override;

    void onEnter() override;
    void onExit() override;
    /// The sprites are not children: their animations stop here too.
    void cleanup() override;
    void update(float dt) override;
    void draw() override;

    /// Top left, bottom left, top right, bottom right, as a sprite's quad.
    const std::array<Vertex, 4>& getVertices() const { return m_vertices; }

private:
    void copyBackground();
    void copyMask();
    void drawBlend(const kmMat4& modelView);

    Ref<myCCSprite> m_background;
    Ref<myCCSprite> m_mask;
    int m_backgroundChanges = 0;
    int m_maskChanges = 0;
    std::array<Vertex, 4> m_vertices{};
    CustomCommand m_command;
    kmMat4 m_modelView;
    GLint m_maskTextureLocation = -1;
};

}  // namespace quellix
