/*
 * Merges two sprites into a single quad drawn with a mask shader. The constructor detaches both
 * sprites and copies their quads into one array of four vertices: position, colour and texture
 * coordinates from the background, the second set of coordinates from the mask. At each update,
 * change counters decide which of the two parts is copied again. Drawing has two steps: draw saves
 * the model-view matrix and hands the director a command, and drawBlend does the GL work when that
 * command's function is called. Neither sprite is a child, so enter, exit and cleanup are passed
 * on by hand.
 */
#include "quellix/sprites/sprites_blender.h"

#include <cstddef>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

constexpr const char* kBlenderProgram = "ShaderSpriteMaskBlender";

/// The quad's corners in the order of the blender's vertices.
std::array<const ccV3F_C4B_T2F*, 4> corners(const ccV3F_C4B_T2F_Quad& quad) {
    // Triangle strip order: corners 0, 1, 2 make one triangle and 1, 2, 3 the other. Both copy
    // methods use it, which pairs each mask coordinate with the matching background corner.
    return {&quad.tl, &quad.bl, &quad.tr, &quad.br};
}

GLuint nameOf(myCCSprite* sprite) {
    // Name 0 is GL's "no texture", so a sprite without a texture unbinds the unit instead of
    // leaving an earlier texture there.
    CCTexture2D* texture = sprite ? sprite->getTexture() : nullptr;
    return texture ? texture->getName() : 0;
}

}  // namespace

myCCSpritesBlender* myCCSpritesBlender::create(myCCSprite* background, myCCSprite* mask) {
    if (!checkThat(background && mask, "bg && mask",
                   "sprite_bg and sprite_mask must both be valid for CCSpriteBlender::create"))
        return nullptr;
    return autoreleased(makeRef<myCCSpritesBlender>(background, mask));
}

myCCSpritesBlender::myCCSpritesBlender(myCCSprite* background, myCCSprite* mask)
    : m_background(background), m_mask(mask) {
    m_pTypeName = "CCSpritesBlender";
    // The blender draws them.
    m_background->removeFromParentAndCleanup(false);
    // The Ref members took hold before this body began, so losing a parent's reference destroys
    // neither sprite. Passing false keeps their actions running.
    m_mask->removeFromParentAndCleanup(false);
    scheduleUpdate();
    copyBackground();
    copyMask();
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kBlenderProgram);
    setShaderProgram(program);
    // Without a program the location stays -1, and drawBlend stops at its own check.
    if (program) m_maskTextureLocation = program->getUniformLocationForName("CC_Texture1");
}

myCCSpritesBlender::~myCCSpritesBlender() { unscheduleUpdate(); }

void myCCSpritesBlender::onEnter() {
    m_background->onEnter();
    m_mask->onEnter();
    myCCNode::onEnter();
}

void myCCSpritesBlender::onExit() {
    m_background->onExit();
    m_mask->onExit();
    myCCNode::onExit();
}

void myCCSpritesBlender::cleanup() {
    const Ref<myCCSpritesBlender> self = this;
    m_background->cleanup();
    m_mask->cleanup();
    myCCNode::cleanup();
}

void myCCSpritesBlender::update(float) {
    if (m_background->getQuadChangeCount() != m_backgroundChanges) copyBackground();
    if (m_mask->getQuadChangeCount() != m_maskChanges) copyMask();
}

void myCCSpritesBlender::copyBackground() {
    const auto from = corners(m_background->getQuad());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_vertices[i].position = from[i]->vertices;
        m_vertices[i].colour = from[i]->colors;
        m_vertices[i].texCoords = from[i]->texCoords;
    }
    setContentSize(m_background->getContentSize());
    setAnchorPoint(m_background->getAnchorPoint());
    m_backgroundChanges = m_background->getQuadChangeCount();
}

void myCCSpritesBlender::copyMask() {
    const auto from = corners(*m_mask->getMaskQuadPtr());
    // The mask's position, colour and size are not taken: its texture region is stretched over the
    // background's quad, corner to corner.
    for (size_t i = 0; i < m_vertices.size(); ++i) m_vertices[i].maskTexCoords = from[i]->texCoords;
    m_maskChanges = m_mask->getQuadChangeCount();
}

void myCCSpritesBlender::draw() {
    if (!checkThat(m_background, "m_sprite_bg", "CCSpritesBlender can't draw with m_sprite_bg equals NULL!") ||
        !checkThat(m_mask, "m_sprite_mask", "CCSpritesBlender can't draw with m_sprite_mask equals NULL!"))
        return;
    // Saved now, because the matrix stack may have moved on to other nodes when the command runs.
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_command.setName("CCSpritesBlender");
    m_command.setGlobalOrder(0);
    m_command.func = [this] { drawBlend(m_modelView); };
    myCCDirector::sharedDirector()->addCommand(&m_command);
}

void myCCSpritesBlender::drawBlend(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!checkThat(program, "getShaderProgram()", "No shader program set for this node")) return;
    program->use();
    program->setUniformsForBuiltins(modelView);
    if (m_maskTextureLocation >= 0) glUniform1i(m_maskTextureLocation, 1);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    GLStateCache::bindTexture2D(nameOf(m_background));
    // The mask is bound to unit 1 directly. Unit 0 must be active again afterwards, or the next
    // bind through the cache would land on unit 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, nameOf(m_mask));
    glActiveTexture(GL_TEXTURE0);

    // The state cache keeps the first three attributes; the mask's coordinates are this draw's alone.
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    glEnableVertexAttribArray(kVertexAttribTexCoords1);
    constexpr GLsizei stride = sizeof(Vertex);
    const auto* base = reinterpret_cast<const std::byte*>(m_vertices.data());
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, position));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1. With the 32-byte stride, the four
    // attributes start at bytes 0, 12, 16 and 24.
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Vertex, colour));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, texCoords));
    glVertexAttribPointer(kVertexAttribTexCoords1, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(Vertex, maskTexCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kVertexAttribTexCoords1);
    // Unit 1 is left bound to the mask; the engine's other draws use unit 0 only.
    GLStateCache::addDraws(1);
}

}  // namespace quellix
