/*
 * Draws an outline or a shadow as shifted copies of a target's quads, kept in a batch node under
 * the target. The setters mark the action dirty, and step sends sprites and labels down separate
 * paths that share prepareEffectNode, takeLooks and hangUnder. Each path first compares change
 * counts with those of the last build and returns when nothing differs. The stroke and the shadow
 * differ in the offsets they supply, which also decide how many copies each quad gets.
 */
#include "quellix/sprites/effects/action_stroke.h"

#include <cmath>

#include "foundation/object/create.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/label_ftc.h"
#include "quellix/sprites/effects/effect_quads.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

// In index order: the copies' places in the effect node.
constexpr CCActionStroke::Offset kStrokeOffsets[] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                                     {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
// Scaled by the width: at width 2 the copies stand at (0, -2), (2, 0) and (2, -2).
constexpr CCActionStroke::Offset kShadowOffsets[] = {{0, -1}, {1, 0}, {1, -1}};

/// A smaller change of the width is not worth a rebuild.
constexpr float kWidthStep = 0.5f;

/// The transform of the copies: the target's scale and rotation, although they hang under it (stored looks rely
/// on it).
void takeLooks(myCCNode& effect, myCCNode& target) {
    effect.setContentSize(target.getContentSize());
    effect.setAnchorPoint(CCPoint(0, 0));
    // A child's transform compounds its parent's, so a target scale of 2 draws the copies at 4
    // times their size.
    effect.setScaleX(target.getScaleX());
    effect.setScaleY(target.getScaleY());
    effect.setRotationX(target.getRotationX());
    effect.setRotationY(target.getRotationY());
}

/// Hangs the node under the parent, leaving any other one.
void hangUnder(myCCNode& node, myCCNode& parent, int z) {
    // A node already in place keeps its order here; setStrokeZOrder changes that separately.
    if (node.getParent() == &parent) return;
    // Without this reference the node could die when its old parent lets it go.
    const Ref<myCCNode> held = &node;
    node.removeFromParentAndCleanup(false);
    parent.addChild(&node, z);
}

}  // namespace

CCActionStroke* CCActionStroke::create(myCCNode* node) { return createObject<CCActionStroke>(node); }

bool CCActionStroke::init(myCCNode* node) {
    m_node = node;
    return true;
}

std::span<const CCActionStroke::Offset> CCActionStroke::offsets() const { return kStrokeOffsets; }

bool CCActionStroke::setStrokeWidth(float width) {
    // Compared with the width in use, so small changes add up: from 2, a call with 2.5 is refused
    // but one with 2.6 is taken. The negated form also refuses NaN.
    if (!(std::fabs(width - m_width) > kWidthStep)) return false;
    m_width = width;
    m_bDirty = true;
    return true;
}

void CCActionStroke::setStrokeColor(const ccColor4B& colour) {
    // The alpha of the given colour is not used; copyAlpha() supplies it.
    const uint8_t alpha = copyAlpha();
    if (colour.r == m_colour.r && colour.g == m_colour.g && colour.b == m_colour.b && m_colour.a == alpha) return;
    m_colour = {colour.r, colour.g, colour.b, alpha};
    m_bDirty = true;
}

void CCActionStroke::setStrokeZOrder(int z) {
    m_zOrder = z;
    if (m_effectNode) setEffectZOrder(m_effectNode, z);
}

void CCActionStroke::setOpacity(uint8_t opacity) {
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    m_bDirty = true;
}

uint8_t CCActionStroke::currentAlpha() const {
    const float share = static_cast<float>(m_opacity) / 255.0f;
    // The share is squared, so the copies fade faster than the opacity falls: 128 of 255 is about
    // 0.502, squared about 0.252, leaving a quarter of copyAlpha(). At 255 it is unchanged, and
    // the result never exceeds copyAlpha(), so it fits the byte.
    return static_cast<uint8_t>(share * share * static_cast<float>(copyAlpha()));
}

void CCActionStroke::step(float) {
    // Any other kind of target gets no effect.
    if (auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget)) {
        runForCSprite(sprite);
    } else if (auto* label = dynamic_cast<CCLabelFTC*>(m_pTarget)) {
        runForBatchNode(label);
    }
}

bool CCActionStroke::prepareEffectNode(CCTexture2D* texture, uint32_t capacity, const char* program) {
    if (!m_effectNode) {
        // The capacity counts only at creation; for a node that already exists the callers ask
        // holdQuads for the room.
        m_effectNode = myCCSpriteBatchNode::createWithTexture(texture, capacity);
        if (!m_effectNode || !m_effectNode->getTextureAtlas()) {
            // A node without an atlas is dropped, so the next step creates a new one.
            m_effectNode = nullptr;
            return false;
        }
    } else if (m_effectNode->getTexture() != texture) {
        m_effectNode->setTexture(texture);
    }
    m_effectNode->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(program));
    m_effectNode->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    return true;
}

void CCActionStroke::runForCSprite(myCCSprite* sprite) {
    CCTexture2D* texture = sprite->getTexture();
    if (!texture) return;
    // An unchanged sprite costs this comparison only.
    if (m_effectNode && !m_bDirty && sprite->getQuadChangeCount() == m_lastChangeCount) return;
    if (!prepareEffectNode(texture, spriteCapacity(), "ShaderPositionTextureA8Color")) return;
    // Worked out afresh from the opacity at each build, so repeated builds do not fade the colour
    // further.
    m_colour.a = currentAlpha();
    const std::span<const Offset> places = offsets();
    CCTextureAtlas* atlas = m_effectNode->getTextureAtlas();
    if (!holdQuads(*atlas, static_cast<uint32_t>(places.size()))) return;
    for (size_t i = 0; i < places.size(); ++i) {
        // Each copy starts from the sprite's own quad, so the shifts do not add up from one copy
        // to the next.
        ccV3F_C4B_T2F_Quad copy = movedQuad(sprite->getQuad(), places[i].x * m_width, places[i].y * m_width);
        setQuadColour(copy, m_colour);
        atlas->updateQuad(copy, static_cast<uint32_t>(i));
    }
    takeLooks(*m_effectNode, *sprite);
    m_effectNode->setPosition(CCPoint(0, 0));
    hangUnder(*m_effectNode, *sprite, m_zOrder);
    // Reached only after a full build; a step that gave up earlier is tried again.
    m_bDirty = false;
    m_lastChangeCount = sprite->getQuadChangeCount();
}

void CCActionStroke::runForBatchNode(CCLabelFTC* label) {
    CCTexture2D* texture = label->getTexture();
    CCTextureAtlas* glyphs = label->getTextureAtlas();
    // A label that shows its text through a fallback runs its effects there.
    if (!texture || !glyphs || label->getFallbackLabel()) return;
    // The glyphs take their places only when drawn; the copies are made from where they stand now.
    label->updateGlyphQuads();
    const uint32_t count = glyphs->getTotalQuads();
    int64_t glyphChanges = 0;
    // The label's own count is not enough here: the sum over its descendants also notices a single
    // glyph that changed while the number of quads stayed the same.
    for (const myCCSprite* glyph : label->getDescendants()) glyphChanges += glyph->getQuadChangeCount();
    if (m_effectNode && !m_bDirty && label->getQuadChangeCount() == m_lastChangeCount && count == m_lastGlyphCount &&
        glyphChanges == m_lastGlyphChanges) {
        return;
    }
    const std::span<const Offset> places = offsets();
    const auto copies = static_cast<uint32_t>(places.size());
    if (!prepareEffectNode(texture, count * copies, "ShaderChannelRenderAlpha")) return;
    m_colour.a = currentAlpha();
    CCTextureAtlas* atlas = m_effectNode->getTextureAtlas();
    if (!holdQuads(*atlas, count * copies)) return;
    // The copies keep the glyphs' channel codes; the node's colour tints them.
    const ccV3F_C4B_T2F_Quad* quads = glyphs->getQuads();
    for (uint32_t g = 0; g < count; ++g) {
        for (uint32_t k = 0; k < copies; ++k) {
            // Copies of one glyph lie side by side. With 8 offsets, copy 3 of glyph 2 goes to
            // place 2 * 8 + 3 = 19, and 4 glyphs fill places 0 to 31.
            atlas->updateQuad(movedQuad(quads[g], places[k].x * m_width, places[k].y * m_width), g * copies + k);
        }
    }
    takeLooks(*m_effectNode, *label);
    m_effectNode->setColor(ccc3(m_colour.r, m_colour.g, m_colour.b));
    m_effectNode->ignoreAnchorPointForPosition(label->isIgnoreAnchorPointForPosition());
    // It hangs in the label's own space: at the label's position it would land that far from the text.
    m_effectNode->setPosition(CCPoint(0, 0));
    hangUnder(*m_effectNode, *label->getEffectNode(), labelZOrder());
    m_bDirty = false;
    m_lastChangeCount = label->getQuadChangeCount();
    m_lastGlyphCount = count;
    m_lastGlyphChanges = glyphChanges;
}

void CCActionStroke::stop() {
    if (m_effectNode) {
        // Holds the node until it has left its parent.
        const Ref<myCCSpriteBatchNode> effect = std::move(m_effectNode);
        effect->removeFromParentAndCleanup(true);
    }
    myCCAction::stop();
}

CCObject* CCActionStroke::copyWithZone(CCZone*) {
    Ref<CCActionStroke> copy = makeRef<CCActionStroke>();
    copyInto(*copy);
    return copy.detach();
}

void CCActionStroke::copyInto(CCActionStroke& copy) const {
    // The effect node and the change counts are not handed over, so the copy builds its own node
    // on its first step.
    copy.init(m_node);
    copy.m_colour = m_colour;
    copy.m_width = m_width;
    copy.m_zOrder = m_zOrder;
}

CCActionShadow* CCActionShadow::create(myCCNode* node) { return createObject<CCActionShadow>(node); }

std::span<const CCActionStroke::Offset> CCActionShadow::offsets() const { return kShadowOffsets; }

CCObject* CCActionShadow::copyWithZone(CCZone*) {
    // Needs its own override: the inherited one would make a plain stroke, with eight offsets
    // instead of three.
    Ref<CCActionShadow> copy = makeRef<CCActionShadow>();
    copyInto(*copy);
    return copy.detach();
}

}  // namespace quellix
