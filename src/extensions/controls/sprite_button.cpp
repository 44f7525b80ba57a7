/*
 * Gives a button backgrounds that are sprites, by passing each sprite call on to the button's
 * general node-based methods. The setters hand sprites over as plain nodes and the getters cast
 * them back without a check, so the background nodes of this button have to be myCCSprite objects.
 * The factories differ only in which initialiser they run.
 */
#include "extensions/controls/sprite_button.h"

#include "quellix/sprites/sprite.h"

namespace quellix {

CCSpriteButtonScaleAction* CCSpriteButtonScaleAction::create(int event, CCTouch* touch, float duration, float scale) {
    return createObjectWith<CCSpriteButtonScaleAction>(
        [&](CCSpriteButtonScaleAction& action) { return action.initWithDuration(event, touch, duration, scale); });
}

CCControlSpriteButton::CCControlSpriteButton() { m_pTypeName = "CCControlSpriteButton"; }

CCControlSpriteButton* CCControlSpriteButton::create(myCCNode* label, myCCSprite* background) {
    return createObjectWith<CCControlSpriteButton>(
        [&](CCControlSpriteButton& button) { return button.initWithLabelAndBackgroundSprite(label, background); });
}

CCControlSpriteButton* CCControlSpriteButton::create(const std::string& title, const char* fontName, float fontSize) {
    return createObjectWith<CCControlSpriteButton>([&](CCControlSpriteButton& button) {
        return button.initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    });
}

CCControlSpriteButton* CCControlSpriteButton::create(myCCSprite* background) {
    return createObjectWith<CCControlSpriteButton>(
        [&](CCControlSpriteButton& button) { return button.initWithBackgroundSprite(background); });
}

bool CCControlSpriteButton::initWithBackgroundSprite(myCCSprite* background) {
    return initWithBackgroundNode(background);
}

// Supplies a sprite rather than a plain node, so that an empty background also fits the cast in
// getBackgroundSprite.
myCCNode* CCControlSpriteButton::makeEmptyBackground() { return myCCSprite::create(); }

myCCSprite* CCControlSpriteButton::getBackgroundSprite() { return static_cast<myCCSprite*>(getBackgroundNode()); }

void CCControlSpriteButton::setBackgroundSprite(myCCSprite* background) { setBackgroundNode(background); }

myCCSprite* CCControlSpriteButton::getBackgroundSpriteForState(int state) {
    return static_cast<myCCSprite*>(getBackgroundNodeForState(state));
}

void CCControlSpriteButton::setBackgroundSpriteForState(myCCSprite* background, int state) {
    setBackgroundNodeForState(background, state);
}

void CCControlSpriteButton::setBackgroundSpriteFrameForState(myCCSpriteFrame* frame, int state) {
    // Each call wraps the frame in a new sprite, so one frame can serve several states without
    // their sharing a node.
    setBackgroundSpriteForState(myCCSprite::createWithSpriteFrame(frame), state);
}

// Fills the target if it is a button of this class; for null or another type it makes a new one.
// The reference holds the copy while cloneButtonInto works on it.
CCObject* CCControlSpriteButton::clone(CCObject* target) {
    Ref<CCControlSpriteButton> copy = dynamic_cast<CCControlSpriteButton*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    cloneButtonInto(copy);
    return copy.get();
}

}  // namespace quellix
