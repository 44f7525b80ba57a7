/*
 * Loads a tile texture into a quad atlas and draws a number of its quads with one uniform colour.
 * Initialisation picks blending and colour scaling by whether the texture has premultiplied alpha;
 * setColor and setOpacity then keep the shader colour up to date. draw only queues a command, and
 * draw_custom issues the GL calls when the renderer runs it.
 */
#include "quellix/nodes/atlas_node.h"

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {

bool CCAtlasNode::initWithTileFile(const char* tileFile, unsigned itemWidth, unsigned itemHeight,
                                   unsigned itemsToRender) {
    if (!checkThat(tileFile, "tile != NULL", "title should not be null")) return false;
    m_uItemWidth = itemWidth;
    m_uItemHeight = itemHeight;
    m_cOpacity = 255;
    m_tColor = m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    // The pair for premultiplied alpha comes first, since updateBlendFunc replaces it just for
    // textures without it.
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tileFile);
    CCTextureAtlas* atlas = texture ? CCTextureAtlas::createWithTexture(texture, itemsToRender) : nullptr;
    setTextureAtlas(atlas);
    if (!atlas) {
        CCLog(kLogError, "CCAtlasNode: no texture atlas of %s", tileFile);
        return false;
    }
    // These three read the texture through the atlas, so they have to follow setTextureAtlas.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    m_uQuadsToDraw = itemsToRender;
    auto* program = CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture_uColor");
    setShaderProgram(program);
    m_nUniformColor = program ? program->getUniformLocationForName("u_color") : -1;
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    CCTexture2D* texture = getTexture();
    // Keeps a tile size of zero out of the divisions below. A texture 256 wide with tiles 32 wide
    // gives 8 per row.
    if (!texture || !m_uItemWidth || !m_uItemHeight) return;
    const CCSize size = texture->getContentSize();
    m_uItemsPerRow = saturate<unsigned>(size.width / float(m_uItemWidth));
    m_uItemsPerColumn = saturate<unsigned>(size.height / float(m_uItemHeight));
}

void CCAtlasNode::updateAtlasValues() {
    // Reports a failed check when called: the base class has no layout for the quads, so a
    // subclass has to override this.
    checkThat(false, "false", "CCAtlasNode:Abstract updateAtlasValue not overridden");
}

void CCAtlasNode::setColor(const ccColor3B& color) {
    m_tColor = m_tColorUnmodified = color;
    if (m_bIsOpacityModifyRGB) {
        // With premultiplied alpha, opacity has to dim the colour too: channel 200 at opacity 128
        // becomes 200 * 128 / 255 = 100. m_tColor keeps the caller's value.
        const auto scaled = [this](uint8_t channel) { return static_cast<uint8_t>(channel * m_cOpacity / 255); };
        m_tColorUnmodified = {scaled(color.r), scaled(color.g), scaled(color.b)};
    }
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
    m_cOpacity = opacity;
    // Scales again from the unscaled colour, so repeated fades do not add up rounding losses.
    if (m_bIsOpacityModifyRGB) setColor(m_tColor);
}

CCTexture2D* CCAtlasNode::getTexture() { return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (m_pTextureAtlas) m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void CCAtlasNode::draw() {
    // Copied now, because the matrix stack will have moved on when the command runs. The command
    // captures this node, which must still exist then.
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_drawCommand.setName("CCAtlasNode");
    m_drawCommand.setGlobalOrder(0);
    m_drawCommand.func = [this] { draw_custom(m_modelView); };
    myCCDirector::sharedDirector()->addCommand(&m_drawCommand);
}

void CCAtlasNode::draw_custom(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program || !m_pTextureAtlas) return;
    program->use();
    program->setUniformsForBuiltins(modelView);
    GLStateCache::blendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // -1 means there is no such uniform. The program must be in use by now, as glUniform4f writes
    // to the current one.
    if (m_nUniformColor >= 0) {
        glUniform4f(m_nUniformColor, m_tColorUnmodified.r / 255.f, m_tColorUnmodified.g / 255.f,
                    m_tColorUnmodified.b / 255.f, m_cOpacity / 255.f);
    }
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw);
}

}  // namespace quellix
