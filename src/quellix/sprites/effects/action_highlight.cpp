/*
 * Keeps a tinted copy of a sprite's quad in a one-quad batch node hung under that sprite. The
 * setters store values, and step does the work: it compares the sprite's quad change count and the
 * dirty flag with the last build and rebuilds on a difference. stop takes the node away again.
 */
#include "quellix/sprites/effects/action_highlight.h"

#include "foundation/object/create.h"
#include "quellix/sprites/effects/effect_quads.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

CCActionHighlight* CCActionHighlight::create(myCCNode* node) { return createObject<CCActionHighlight>(node); }

bool CCActionHighlight::init(myCCNode* node) {
    // Held and passed on to copies; step works on m_pTarget instead.
    m_node = node;
    return true;
}

void CCActionHighlight::setHighlightColor(const ccColor4B& colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    m_bDirty = true;
}

void CCActionHighlight::setHighlightZOrder(int z) {
    m_zOrder = z;
    // Changes the order on the node directly, so no rebuild is needed. Before the first build the
    // stored value waits for addChild.
    if (m_effectNode) setEffectZOrder(m_effectNode, z);
}

void CCActionHighlight::step(float) {
    auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget);
    CCTexture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) return;
    if (m_effectNode && !m_bDirty && sprite->getQuadChangeCount() == m_lastChangeCount) return;
    if (!m_effectNode) {
        m_effectNode = myCCSpriteBatchNode::createWithTexture(texture, 1);
        if (!m_effectNode || !m_effectNode->getTextureAtlas()) {
            // Dropped so that the next step tries again from the start, as it also does for a
            // sprite without a texture.
            m_effectNode = nullptr;
            return;
        }
    } else if (m_effectNode->getTexture() != texture) {
        m_effectNode->setTexture(texture);
    }
    if (m_blendMode == kNormalBlend) {
        m_effectNode->setShaderPosColorAlpha();
        m_effectNode->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    } else {
        // Adds the copy, weighted by its alpha, to what is already drawn: the default alpha of 250
        // adds about 98% of its colour.
        m_effectNode->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
    }
    CCTextureAtlas* atlas = m_effectNode->getTextureAtlas();
    if (!holdQuads(*atlas, 1)) return;
    ccV3F_C4B_T2F_Quad copy = sprite->getQuad();
    setQuadColour(copy, m_colour);
    atlas->updateQuad(copy, 0);
    m_effectNode->setContentSize(sprite->getContentSize());
    m_effectNode->setAnchorPoint(CCPoint(0, 0));
    m_effectNode->setPosition(CCPoint(0, 0));
    m_effectNode->setScaleX(sprite->getScaleX());
    m_effectNode->setScaleY(sprite->getScaleY());
    m_effectNode->setRotationX(sprite->getRotationX());
    m_effectNode->setRotationY(sprite->getRotationY());
    if (m_effectNode->getParent() != sprite) {
        // Keeps the node alive between leaving the old parent and joining the new one. It is only
        // moved, hence no cleanup.
        const Ref<myCCSpriteBatchNode> held = m_effectNode;
        held->removeFromParentAndCleanup(false);
        sprite->addChild(held, m_zOrder);
    }
    // Marked as built only here: an early return above leaves the old marks, and the next step
    // tries again.
    m_bDirty = false;
    m_lastChangeCount = sprite->getQuadChangeCount();
}

void CCActionHighlight::stop() {
    if (m_effectNode) {
        // The local reference keeps the node alive until its removal is done.
        const Ref<myCCSpriteBatchNode> effect = std::move(m_effectNode);
        effect->removeFromParentAndCleanup(true);
    }
    myCCAction::stop();
}

CCObject* CCActionHighlight::copyWithZone(CCZone*) {
    Ref<CCActionHighlight> copy = makeRef<CCActionHighlight>();
    copy->init(m_node);
    copy->m_zOrder = m_zOrder;
    copy->m_colour = m_colour;
    return copy.detach();
}

}  // namespace quellix
