#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "foundation/geometry/color.h"
#include "foundation/math/matrix.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/texture_atlas.h"

namespace quellix {

/// Draws a run of quads of a texture cut into equal tiles in one call, tinted by a colour and an opacity.
/// Subclasses fill the quads in `updateAtlasValues`. It draws in the renderer's order, under the model-view of
/// its visit. GL thread only.
class CCAtlasNode : public myCCNode {
public:
    static CCAtlasNode* create(const char* tileFile, unsigned itemWidth, unsigned itemHeight, unsigned itemsToRender) {
        return createObject<CCAtlasNode>(tileFile, itemWidth, itemHeight, itemsToRender);
    }
    static CCAtlasNode* atlasWithTileFile(const char* tileFile, unsigned itemWidth, unsigned itemHeight,
                                          unsigned itemsToRender) {
        return create(tileFile, itemWidth, itemHeight, itemsToRender);
    }

    CCAtlasNode() = default;
    ~CCAtlasNode() override = default;
    bool init(const char* tileFile, unsigned itemWidth, unsigned itemHeight, unsigned itemsToRender) {
        return initWithTileFile(tileFile, itemWidth, itemHeight, itemsToRender);
    }
    bool initWithTileFile(const char* tileFile, unsigned itemWidth, unsigned itemHeight, unsigned itemsToRender);

    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas.get(); }
    virtual void setTextureAtlas(CCTextureAtlas* atlas) { m_pTextureAtlas = atlas; }
    virtual bool isOpacityModifyRGB() { return m_bIsOpacityModifyRGB; }
    /// The shader colour follows at the next colour or opacity change.
    virtual void setOpacityModifyRGB(bool modify) { m_bIsOpacityModifyRGB = modify; }
    virtual ccBlendFunc getBlendFunc() { return m_tBlendFunc; }
    virtual void setBlendFunc(const ccBlendFunc& blend) { m_tBlendFunc = blend; }
    virtual uint8_t getOpacity() { return m_cOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual const ccColor3B& getColor() { return m_tColor; }
    virtual void setColor(const ccColor3B& color);
    virtual unsigned getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned quads) { m_uQuadsToDraw = quads; }
    /// Subclasses fill the atlas's quads here.
    virtual void updateAtlasValues();
    virtual CCTexture2D* getTexture();
    virtual void setTexture(CCTexture2D* texture);

    const ccColor3B& getShaderColor() const { return m_tColorUnmodified; }
    unsigned getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned getItemWidth() const { return m_uItemWidth; }
    unsigned getItemHeight() const { return m_uItemHeight; }

    void draw() override;
    /// Draws the quads under this model-view; the renderer calls it through the node's command.
    void draw_custom(const kmMat4& modelView);

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned m_uItemsPerRow = 0;
    unsigned m_uItemsPerColumn = 0;
    unsigned m_uItemWidth = 0;
    unsigned m_uItemHeight = 0;
    ccColor3B m_tColor = ccWHITE;
    Ref<CCTextureAtlas> m_pTextureAtlas;
    bool m_bIsOpacityModifyRGB = true;
    ccBlendFunc m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    uint8_t m_cOpacity = 255;
    ccColor3B m_tColorUnmodified = ccWHITE;  // the colour sent to the shader
    unsigned m_uQuadsToDraw = 0;
    GLint m_nUniformColor = -1;
    CustomCommand m_drawCommand;
    kmMat4 m_modelView;
};

}  // namespace quellix
