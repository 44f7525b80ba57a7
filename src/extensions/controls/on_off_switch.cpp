#include "extensions/controls/on_off_switch.h"

#include <algorithm>

#include "quellix/sprites/sprite.h"

namespace quellix {

bool CCControlSwitch::initWithSprites(myCCSprite* mask, myCCSprite* on, myCCSprite* off, myCCSprite* thumb) {
    if (!CCControl::init()) return false;
    m_mask = mask;
    m_onSprite = on;
    m_offSprite = off;
    m_thumb = thumb;
    // The mask only sizes the switch; it is not drawn.
    int z = 0;
    for (myCCSprite* image : {on, off, thumb}) {
        if (!image) continue;
        image->setAnchorPoint(CCPoint(0.5f, 0.5f));
        addChild(image, z++);
    }
    needsLayout();
    return true;
}

void CCControlSwitch::setOn(bool on, bool) {
    if (on == m_bOn) return;
    m_bOn = on;
    needsLayout();
}

void CCControlSwitch::needsLayout() {
    CCSize size = m_mask ? m_mask->getContentSize() : CCSize();
    if (size.width <= 0 || size.height <= 0) {
        for (myCCSprite* image : {m_onSprite.get(), m_offSprite.get()}) {
            if (!image) continue;
            size.width = std::max(size.width, image->getContentSize().width);
            size.height = std::max(size.height, image->getContentSize().height);
        }
    }
    if (!size.equals(getContentSize())) setContentSize(size);
    const CCPoint centre(size.width / 2, size.height / 2);
    if (m_onSprite) {
        m_onSprite->setPosition(centre);
        m_onSprite->setVisible(m_bOn);
    }
    if (m_offSprite) {
        m_offSprite->setPosition(centre);
        m_offSprite->setVisible(!m_bOn);
    }
    if (m_thumb) {
        const float half = m_thumb->getContentSize().width / 2;
        m_thumb->setPosition(CCPoint(m_bOn ? size.width - half : half, centre.y));
    }
}

void CCControlSwitch::visit() {
    needsLayout();
    CCControl::visit();
}

bool CCControlSwitch::ccTouchBegan(CCTouch* touch, CCEvent*) { return acceptsTouch(touch); }

void CCControlSwitch::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!isTouchInside(touch) || !isEnabled()) return;
    const Ref<CCControlSwitch> held = this;
    setOn(!m_bOn);
    sendActionsForControlEvents(CCControlEventValueChanged, touch);
}

}  // namespace quellix
