#pragma once

#include <memory>
#include <vector>

#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/label/label_art_font.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

/// Draws many art-font labels of one csprite file from one atlas with one call, at once while it is visited.
/// Labels may join before the file has arrived; they show from the first draw after it. Its children are
/// art-font labels only.
///
/// GL thread only.
class CCArtFontBatchNode : public myCCSpriteBatchNode {
    QX_POOLED(CCArtFontBatchNode)
public:
    static constexpr uint32_t kCapacity = 32;

    static CCArtFontBatchNode* createWithSpriteFile(const char* file);

    CCArtFontBatchNode();
    ~CCArtFontBatchNode() override;
    bool initWithSpriteFile(const char* file);

    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    /// Only art-font labels join; anything else is logged and left out.
    void addChild(myCCNode* child, int z, int tag) override;
    /// Takes the label out of the children, the label list and the atlas.
    void removeChild(myCCNode* child, bool cleanup) override;
    using myCCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void appendChild(CCLabelArtFont* label);
    void UpdateArtFontQuadsNum(CCLabelArtFont* label);

    void OnSpriteLoaded(myCCResCsprite* csprite);
    void OnGlyphsLoaded(CCTexture2D* texture, ArtFontFrames frames);
    bool isLoaded() const { return !m_bNotLoaded; }
    const std::vector<Ref<CCLabelArtFont>>& getLabels() const { return m_labels; }

    void draw() override;

private:
    std::unique_ptr<myCCResCspriteLoader> m_pLoader;
    bool m_bNotLoaded = true;
    std::vector<Ref<CCLabelArtFont>> m_labels;
    Ref<CCObject> m_pCsprite;
    ArtFontFrames m_frameOf;
};

}  // namespace quellix
