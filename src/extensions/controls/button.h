/*
 * Narrows the general button to one whose backgrounds are nine-slice sprites. The sprite methods
 * are typed fronts for the base class's node methods, so both work on the same stored backgrounds.
 * The protected overrides are the hooks through which the base class sizes backgrounds, makes an
 * empty one and creates the release action.
 */
#pragma once

#include "extensions/controls/button_base.h"
#include "extensions/controls/scale9_sprite.h"

namespace quellix {

class myCCSpriteFrame;

/// The push button's release step: its event goes out unless all of the button's actions are removed, as when
/// the button leaves the scene.
class CCButtonScaleAction : public ButtonScaleAction {
    QX_POOLED(CCButtonScaleAction)
public:
    static CCButtonScaleAction* create(int event, CCTouch* touch, float duration, float scale);
};

/// The push button: a title and a nine-slice background for each state.
class CCControlButton : public CCButtonBase {
    QX_POOLED(CCControlButton)
public:
    // Takes no label or background; clone starts from such a button when it is given no usable
    // target.
    static CCControlButton* create() { return createObject<CCControlButton>(); }
    // This and the buttonWith functions are second names that forward to the matching create.
    static CCControlButton* node() { return create(); }
    static CCControlButton* create(myCCNode* label, CCScale9Sprite* background);
    static CCControlButton* buttonWithLabelAndBackgroundSprite(myCCNode* label, CCScale9Sprite* background) {
        return create(label, background);
    }
    static CCControlButton* create(const std::string& title, const char* fontName, float fontSize);
    static CCControlButton* buttonWithTitleAndFontNameAndFontSize(const std::string& title, const char* fontName,
                                                                  float fontSize) {
        return create(title, fontName, fontSize);
    }
    static CCControlButton* create(CCScale9Sprite* background);
    static CCControlButton* buttonWithBackgroundSprite(CCScale9Sprite* background) { return create(background); }

    CCControlButton();
    virtual bool initWithBackgroundSprite(CCScale9Sprite* background) { return initWithBackgroundNode(background); }

    // The cast is unchecked and right only while the stored node is a CCScale9Sprite, which the
    // sprite setters and makeEmptyBackground ensure by their types. A null node stays null.
    virtual CCScale9Sprite* getBackgroundSprite() { return static_cast<CCScale9Sprite*>(getBackgroundNode()); }
    virtual void setBackgroundSprite(CCScale9Sprite* background) { setBackgroundNode(background); }
    virtual CCScale9Sprite* getBackgroundSpriteForState(int state) {
        return static_cast<CCScale9Sprite*>(getBackgroundNodeForState(state));
    }
    virtual void setBackgroundSpriteForState(CCScale9Sprite* background, int state) {
        setBackgroundNodeForState(background, state);
    }
    // Wraps the frame in a new nine-slice sprite and then takes the same way as
    // setBackgroundSpriteForState, so an override of that method sees it too.
    virtual void setBackgroundSpriteFrameForState(myCCSpriteFrame* frame, int state);

    CCObject* clone(CCObject* target) override;

protected:
    CCSize backgroundSizeOf(myCCNode* background) override;
    CCSize imageSizeOf(myCCNode* background) override;
    void sizeBackground(myCCNode* background, const CCSize& size) override;
    // Gives the base class this button's own action type; a subclass that needs another release
    // step overrides this.
    ButtonScaleAction* makeScaleAction(int event, CCTouch* touch, float duration, float scale) override {
        return CCButtonScaleAction::create(event, touch, duration, scale);
    }
    // Must be a nine-slice sprite even with nothing to show, because the sizing hooks cast
    // whatever background they get.
    myCCNode* makeEmptyBackground() override { return CCScale9Sprite::create(); }
};

}  // namespace quellix
