#pragma once

#include "foundation/geometry/color.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

/// Draws one copy of a sprite in a highlight colour over it, added to it or blended normally. It is rebuilt only
/// when the sprite or the settings change, and never ends by itself. GL thread only.
class CCActionHighlight : public myCCAction {
    QX_POOLED(CCActionHighlight)
public:
    /// The blend mode that mixes normally; any other adds the colour.
    static constexpr int kNormalBlend = 1;

    static CCActionHighlight* create(myCCNode* node);

    bool init(myCCNode* node);
    void setHighlightColor(const ccColor4B& colour);
    void setHighlightZOrder(int z);
    void setHighlightBlend(int mode) { m_blendMode = mode; }

    const char* getActionType() override { return "CCActionHighlight"; }
    bool isDone() override { return false; }
    void step(float dt) override;
    void stop() override;
    CCObject* copyWithZone(CCZone* zone) override;

    myCCSpriteBatchNode* getEffectNode() const { return m_effectNode.get(); }

private:
    Ref<myCCSpriteBatchNode> m_effectNode;
    ccColor4B m_colour{255, 255, 255, 250};
    int m_blendMode = 0;
    int m_zOrder = 100;
    bool m_bDirty = true;
    Ref<myCCNode> m_node;
    int m_lastChangeCount = 0;
};

}  // namespace quellix
