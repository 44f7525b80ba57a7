#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/pooled.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

/// A sprite whose texture is stretched over four free points in world space: a piece of a sword trail or a
/// ribbon. It draws in the renderer's order at the place where it was visited. GL thread only.
class CCBlade : public myCCSprite {
    QX_POOLED(CCBlade)
public:
    static CCBlade* create();

    CCBlade() = default;
    ~CCBlade() override = default;
    void initShader();

    /// The corners that the texture's bottom left, bottom right, top left and top right go to, in world points.
    void updateVertices(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4);

    void draw() override;
    /// Draws the strip; the renderer calls it through the blade's command.
    void draw_custom(const kmMat4& modelView);

private:
    CustomCommand m_bladeCommand;
    kmMat4 m_modelView;
    CCPoint m_corners[4];
};

}  // namespace quellix
