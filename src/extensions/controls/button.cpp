/*
 * Builds push buttons and supplies the nine-slice side of what the button base class leaves open:
 * how a background is measured, sized and cloned. The creation functions differ only in which
 * inherited init method they run on the new object.
 */
#include "extensions/controls/button.h"

namespace quellix {

CCButtonScaleAction* CCButtonScaleAction::create(int event, CCTouch* touch, float duration, float scale) {
    return createObjectWith<CCButtonScaleAction>(
        [&](CCButtonScaleAction& action) { return action.initWithDuration(event, touch, duration, scale); });
}

CCControlButton::CCControlButton() { m_pTypeName = "CCControlButton"; }

CCControlButton* CCControlButton::create(myCCNode* label, CCScale9Sprite* background) {
    return createObjectWith<CCControlButton>(
        [&](CCControlButton& button) { return button.initWithLabelAndBackgroundSprite(label, background); });
}

CCControlButton* CCControlButton::create(const std::string& title, const char* fontName, float fontSize) {
    return createObjectWith<CCControlButton>(
        [&](CCControlButton& button) { return button.initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

CCControlButton* CCControlButton::create(CCScale9Sprite* background) {
    return createObjectWith<CCControlButton>(
        [&](CCControlButton& button) { return button.initWithBackgroundSprite(background); });
}

void CCControlButton::setBackgroundSpriteFrameForState(myCCSpriteFrame* frame, int state) {
    setBackgroundSpriteForState(CCScale9Sprite::createWithSpriteFrame(frame), state);
}

// The size sizeBackground sets, as opposed to the real content size imageSizeOf reports. The casts
// in these three methods are unchecked, so each background must be a CCScale9Sprite.
CCSize CCControlButton::backgroundSizeOf(myCCNode* background) {
    return static_cast<CCScale9Sprite*>(background)->getPreferredSize();
}

CCSize CCControlButton::imageSizeOf(myCCNode* background) {
    return static_cast<CCScale9Sprite*>(background)->getRealContentSize();
}

void CCControlButton::sizeBackground(myCCNode* background, const CCSize& size) {
    static_cast<CCScale9Sprite*>(background)->setPreferredSize(size);
}

// A null target, or one of another type, is replaced by a new button, so callers must use the
// returned pointer. The Ref holds the copy only during the call.
CCObject* CCControlButton::clone(CCObject* target) {
    Ref<CCControlButton> copy = dynamic_cast<CCControlButton*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    cloneButtonInto(copy);
    return copy.get();
}

}  // namespace quellix
