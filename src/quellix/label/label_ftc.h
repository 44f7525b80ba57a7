#pragma once

#include <string>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

class CCActionStroke;
class CCLabelTTF;
class CCFontCache;

/// A one-line text drawn from the shared glyph cache of its font and size: one small sprite per UTF-16 code unit,
/// each cut from the cache texture and told by its vertex colour which channel holds its glyph, so that all such
/// labels of a font draw from one texture and render no bitmap once their glyphs are cached. When the cache is
/// full the label shows its text through a system-font label, its only drawn child.
///
/// GL thread only.
class CCLabelFTC : public myCCSpriteBatchNode {
    QX_POOLED(CCLabelFTC)
public:
    static constexpr int kGlyphCapacity = 24;

    static CCLabelFTC* create();
    static CCLabelFTC* create(const char* text, const char* fontName, float fontSize, int weight);
    static CCLabelFTC* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              int hAlignment, int weight);
    static CCLabelFTC* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              int hAlignment, int vAlignment, int weight);

    CCLabelFTC();
    ~CCLabelFTC() override;

    bool init();
    bool initWithString(const char* text, const char* fontName, float fontSize, int weight);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        int hAlignment, int weight);
    /// The dimensions and the weight are accepted and not used.
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        int hAlignment, int vAlignment, int weight);

    // Text
    virtual void setString(const char* text);
    virtual const char* getString();
    bool isStringEmpty();
    void setCurrentString(std::u16string units);

    // Font and layout
    const char* getFontName();
    void setFontName(const char* name, bool update);
    float getFontSize();
    void setFontSize(float size, bool update);
    /// Cached glyphs are always bold: the weight reads 400 and cannot be set.
    int getFontWeight() const { return 400; }
    void setFontWeight(int /*weight*/, bool /*update*/) {}
    bool updateTexture(bool /*flag*/) {
        m_bDirty = true;
        return true;
    }
    int getHorizontalAlignment();
    void setHorizontalAlignment(int alignment, bool update);
    int getVerticalAlignment();
    void setVerticalAlignment(int alignment, bool update);
    CCSize getDimensions() const { return CCSizeZero; }
    void setDimensions(const CCSize& /*dimensions*/, bool /*update*/) {}

    /// Places the text's glyphs that are not cached yet; false when one fits nowhere.
    bool checkAndDealFontCache();
    /// Builds the glyph sprites from the cache.
    void makeFontCacheNode();
    /// Rebuilds the glyphs when the label is dirty and puts their quads where they stand, as drawing would.
    void updateGlyphQuads();
    void alignText();

    // Looks
    void setFontFillColor(const ccColor3B& color, bool update);
    void enableShadow(const ccColor3B& color, float size, float opacity, bool force);
    void disableShadow(bool stop);
    bool getShadowEnable();
    void setShadowEnable(bool enabled);
    ccColor3B getShadowColor();
    void setShadowColor(const ccColor3B& color);
    float getShadowOpacity();
    void setShadowOpacity(float opacity);
    float getShadowSize();
    void setShadowSize(float size);
    void enableStroke(const ccColor3B& color, float size, bool force);
    void disableStroke(bool stop);
    bool getStrokeEnable();
    void setStrokeEnable(bool enabled);
    ccColor3B getStrokeColor();
    void setStrokeColor(const ccColor3B& color);
    float getStrokeSize();
    void setStrokeSize(float size);
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;

    /// Counts every change of the text and the shadow; effects compare it with the value they saw last.
    int getQuadChangeCount() const { return m_nQuadChangeCount; }
    CCLabelTTF* getFallbackLabel() const { return m_pFallback; }
    bool isDirty() const { return m_bDirty; }

    // Children: glyph sprites, or plain nodes while the fallback shows
    CCObject* clone(CCObject* target) override;
    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    void addChild(myCCNode* child, int z, int tag) override;
    void insertChild(myCCNode* child, int z);
    void removeChild(myCCNode* child, bool cleanup) override;
    using myCCNode::removeChild;
    /// The glyph sprites; the fallback stays.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(myCCNode* child, int z) override;
    void visit() override;

private:
    CCFontCache* fontCache() const;
    /// Chooses the cache or the fallback for the current text.
    void rebuild();
    void removeGlyphSprites();
    void removeFallback();
    void moveGlyphs();
    /// Replaces the running effect of the tag.
    void runEffect(CCActionStroke* effect, int tag, float size, const ccColor3B& color);

    int m_hAlignment = 1;
    int m_vAlignment = 0;
    std::string m_fontName;
    float m_fFontSize = 0;
    std::string m_string;
    bool m_shadowEnabled = false;
    ccColor3B m_shadowColor{0, 26, 93};
    float m_shadowOpacity = 0.5f;
    float m_shadowSize = 1.0f;
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor{0, 26, 93};
    float m_strokeSize = 1.0f;
    bool m_bDirty = false;
    std::u16string m_units;
    CCLabelTTF* m_pFallback = nullptr;  // a child of this label
    float m_fOffsetX = 0;
    float m_fOffsetY = 0;
    int m_nQuadChangeCount = 0;
};

}  // namespace quellix
