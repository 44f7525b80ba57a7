#pragma once

#include <cstdint>
#include <span>

#include "foundation/geometry/color.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

class CCLabelFTC;
class myCCSprite;

/// Draws eight copies of a sprite or glyph-cache label, moved by the width in the eight directions, in one colour,
/// behind it: an outline. The copies lie in a batch node of their own that is rebuilt only when the target or the
/// settings change. It never ends by itself. GL thread only.
class CCActionStroke : public myCCAction {
    QX_POOLED(CCActionStroke)
public:
    /// One copy's offset, in widths.
    struct Offset {
        float x;
        float y;
    };

    static CCActionStroke* create(myCCNode* node);

    bool init(myCCNode* node);
    /// A change of 0.5 or less is ignored; true when it changed.
    bool setStrokeWidth(float width);
    /// The alpha byte is always the effect's own.
    void setStrokeColor(const ccColor4B& colour);
    void setStrokeZOrder(int z);
    void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }

    const char* getActionType() override { return "CCActionStroke"; }
    bool isDone() override { return false; }
    void step(float dt) override;
    /// Takes the copies out of the scene; it may run twice.
    void stop() override;
    CCObject* copyWithZone(CCZone* zone) override;

    myCCSpriteBatchNode* getEffectNode() const { return m_effectNode.get(); }
    float getStrokeWidth() const { return m_width; }
    const ccColor4B& getStrokeColor() const { return m_colour; }

protected:
    virtual std::span<const Offset> offsets() const;
    virtual uint8_t copyAlpha() const { return m_baseAlpha; }
    /// The effect node's z order under a label's effect node.
    virtual int labelZOrder() const { return -1; }
    /// Copies that a new effect node over a sprite has room for.
    virtual uint32_t spriteCapacity() const { return 8; }

    /// What a copy takes: the node, colour, width and z order.
    void copyInto(CCActionStroke& copy) const;

    uint8_t m_shadowBaseAlpha = 127;

private:
    void runForCSprite(myCCSprite* sprite);
    void runForBatchNode(CCLabelFTC* label);
    /// Makes the effect node if needed and gives it the texture, program and blend.
    bool prepareEffectNode(CCTexture2D* texture, uint32_t capacity, const char* program);
    uint8_t currentAlpha() const;

    Ref<myCCSpriteBatchNode> m_effectNode;  // a child of the target or of its effect node while shown
    int m_zOrder = -10;
    float m_width = 1.0f;
    uint8_t m_baseAlpha = 178;
    ccColor4B m_colour{255, 0, 0, 255};
    Ref<myCCNode> m_node;
    bool m_bDirty = false;
    int m_lastChangeCount = 0;
    /// A label's glyph quads as they were at the last rebuild: their number and the sum of their change counts.
    uint32_t m_lastGlyphCount = 0;
    int64_t m_lastGlyphChanges = 0;
    uint8_t m_opacity = 255;
};

/// Three copies to the lower right, fainter: a drop shadow.
class CCActionShadow : public CCActionStroke {
    QX_POOLED(CCActionShadow)
public:
    static CCActionShadow* create(myCCNode* node);

    const char* getActionType() override { return "CCActionShadow"; }
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    std::span<const Offset> offsets() const override;
    uint8_t copyAlpha() const override { return m_shadowBaseAlpha; }
    int labelZOrder() const override { return 0; }
    uint32_t spriteCapacity() const override { return 4; }
};

}  // namespace quellix
