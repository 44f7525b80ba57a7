/*
 * Draws the sprite's texture over four corners that the caller sets in world space. draw queues a
 * command with the current model-view, and draw_custom later pairs the corners with the sprite
 * quad's texture coordinates.
 */
#include "quellix/nodes/blade.h"

#include "foundation/math/matrix_stack.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/shader_cache.h"

namespace quellix {

CCBlade* CCBlade::create() {
    Ref<CCBlade> blade = makeRef<CCBlade>();
    blade->initShader();
    return autoreleased(std::move(blade));
}

void CCBlade::initShader() {
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureNoMVP"));
}

void CCBlade::updateVertices(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4) {
    // The order is bottom left, bottom right, top left, top right. Going round the outline instead
    // would swap the two top corners of the texture.
    m_corners[0] = p1;
    m_corners[1] = p2;
    m_corners[2] = p3;
    m_corners[3] = p4;
}

void CCBlade::draw() {
    if (!m_pobTexture) return;
    // Only the matrix is copied here. The corners are read when the command runs, so an
    // updateVertices call in between still shows.
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_bladeCommand.setName("CCBlade");
    m_bladeCommand.setGlobalOrder(0);
    m_bladeCommand.func = [this] { draw_custom(m_modelView); };
    myCCDirector::sharedDirector()->addCommand(&m_bladeCommand);
}

void CCBlade::draw_custom(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    // Checked again, since the texture may have been taken away after the command was queued.
    if (!m_pobTexture || !program) return;
    // The program applies the projection only: the corners are world positions.
    const GLfloat positions[8] = {m_corners[0].x, m_corners[0].y, m_corners[1].x, m_corners[1].y,
                                  m_corners[2].x, m_corners[2].y, m_corners[3].x, m_corners[3].y};
    const GLfloat texCoords[8] = {m_sQuad.bl.texCoords.u, m_sQuad.bl.texCoords.v, m_sQuad.br.texCoords.u,
                                  m_sQuad.br.texCoords.v, m_sQuad.tl.texCoords.u, m_sQuad.tl.texCoords.v,
                                  m_sQuad.tr.texCoords.u, m_sQuad.tr.texCoords.v};
    m_pobTexture->drawQuad(*program, modelView, positions, texCoords);
}

}  // namespace quellix
