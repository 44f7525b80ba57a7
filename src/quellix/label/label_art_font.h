#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/vertex.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_atlas.h"

namespace quellix {

class CCArtFontBatchNode;
class myCCResCsprite;
class myCCResCspriteLoader;
class myCCSpriteFrame;

/// Where an art font's glyph pictures come from: the sprite frame of a glyph name, or null when there is none.
using ArtFontFrames = std::function<myCCSpriteFrame*(const std::string& name)>;

/// A text drawn from pictures: each character is the first frame of the csprite animation named by a prefix and
/// the character. The glyphs lie in a row centred on the node's origin and are drawn from the label's own atlas,
/// at once while the label is visited, or together with other labels of the same file by an art-font batch node.
///
/// GL thread only.
class CCLabelArtFont : public myCCSprite {
    QX_POOLED(CCLabelArtFont)
public:
    /// Where the glyphs stand on the origin.
    enum AlignType : int {
        kAlignTop = 0,     // their tops on it: the text hangs below
        kAlignCenter = 1,  // centred on it
        kAlignBottom = 2,  // their bottoms on it
    };
    static constexpr uint16_t kLoadPriority = 65503;

    static CCLabelArtFont* create();
    static CCLabelArtFont* createWithSpriteFile(const char* file);

    CCLabelArtFont();
    ~CCLabelArtFont() override;
    bool init() override { return true; }
    /// Starts loading the csprite file; the label shows nothing until it arrives.
    bool initWithSpriteFile(const char* file);

    /// One glyph for every byte of the text, named by the prefix and that byte.
    void AddContent(const char* prefix, const char* text);
    /// One glyph of that animation name.
    void AddContent(const char* name);
    void SetAlignType(int type);
    int GetAlignType() const { return m_eAlignType; }
    /// Extra space after every glyph; true when it changed.
    bool SetHorzSpace(int space);
    float GetTop(float height) const;

    /// The csprite arrived; only one that is usable is passed on.
    void OnSpriteLoaded(myCCResCsprite* csprite);
    /// The glyph pictures arrived: the texture they lie in and where each name's frame is.
    void OnGlyphsLoaded(CCTexture2D* texture, ArtFontFrames frames);
    bool isLoaded() const { return static_cast<bool>(m_frameOf); }

    const std::vector<std::string>& getGlyphNames() const { return m_glyphNames; }
    /// In the label's own space, for batching.
    const std::vector<ccV3F_C4B_T2F_Quad>& getLocalQuads() const { return m_localQuads; }
    CCArtFontBatchNode* getArtBatchNode() const { return m_pArtBatch; }
    void setArtBatchNode(CCArtFontBatchNode* batch) { m_pArtBatch = batch; }
    bool isVerticesDirty() const { return m_bVerticesDirty; }

    void setOpacity(uint8_t opacity) override;
    void setColor(const ccColor3B& color) override;
    uint32_t getQuadCount() override { return static_cast<uint32_t>(m_glyphNames.size()); }
    ccV3F_C4B_T2F_Quad* getQuadPtr() override { return m_pAtlas->getQuads(); }
    void setAtlasIndex(uint32_t index) override;
    void draw() override;
    /// The quads in the space of the batch node, or none while the label or a parent is hidden.
    void updateTransform() override;
    /// Builds the glyph quads when they are out of date.
    void BuildVertices();
    void UpdateContentSizeAndOffset();

private:
    /// The glyphs' frames in order, skipping names without one.
    std::vector<myCCSpriteFrame*> glyphFrames() const;
    void markChanged();

    Ref<CCTextureAtlas> m_pAtlas;
    std::unique_ptr<myCCResCspriteLoader> m_pLoader;
    Ref<CCObject> m_pCsprite;
    ArtFontFrames m_frameOf;
    bool m_bVerticesDirty = false;
    float m_fHorzSpace = 0;
    int m_eAlignType = kAlignBottom;
    std::vector<std::string> m_glyphNames;
    std::vector<ccV3F_C4B_T2F_Quad> m_localQuads;
    CCArtFontBatchNode* m_pArtBatch = nullptr;  // not retained; it clears itself here
};

/// Where an art-font label or batch node finds the glyphs of a csprite resource.
ArtFontFrames artFontFramesOf(myCCResCsprite* csprite);
/// Loads an art-font label's or batch node's csprite file at the labels' priority, handing the csprite to `loaded`
/// once it has loaded well; a failed load hands nothing.
std::unique_ptr<myCCResCspriteLoader> loadArtFontFile(const char* file, std::function<void(myCCResCsprite*)> loaded);

}  // namespace quellix
