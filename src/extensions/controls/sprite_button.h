#pragma once

#include "extensions/controls/button_base.h"

namespace quellix {

class myCCSprite;
class myCCSpriteFrame;

/// The sprite button's release step: its event goes out also when all of the button's actions are removed.
class CCSpriteButtonScaleAction : public ButtonScaleAction {
    QX_POOLED(CCSpriteButtonScaleAction)
public:
    static CCSpriteButtonScaleAction* create(int event, CCTouch* touch, float duration, float scale);

protected:
    // Scripts rely on the click arriving even when the button's actions are all stopped.
    bool deliversWhenAllStopped() const override { return true; }
};

/// The push button drawn from plain sprites: one background sprite and one title for each state.
class CCControlSpriteButton : public CCButtonBase {
    QX_POOLED(CCControlSpriteButton)
public:
    static CCControlSpriteButton* create() { return createObject<CCControlSpriteButton>(); }
    static CCControlSpriteButton* node() { return create(); }
    static CCControlSpriteButton* create(myCCNode* label, myCCSprite* background);
    static CCControlSpriteButton* buttonWithLabelAndBackgroundSprite(myCCNode* label, myCCSprite* background) {
        return create(label, background);
    }
    static CCControlSpriteButton* create(const std::string& title, const char* fontName, float fontSize);
    static CCControlSpriteButton* buttonWithTitleAndFontNameAndFontSize(const std::string& title, const char* fontName,
                                                                        float fontSize) {
        return create(title, fontName, fontSize);
    }
    static CCControlSpriteButton* create(myCCSprite* background);
    static CCControlSpriteButton* buttonWithBackgroundSprite(myCCSprite* background) { return create(background); }

    CCControlSpriteButton();
    virtual bool initWithBackgroundSprite(myCCSprite* background);

    virtual myCCSprite* getBackgroundSprite();
    virtual void setBackgroundSprite(myCCSprite* background);
    virtual myCCSprite* getBackgroundSpriteForState(int state);
    virtual void setBackgroundSpriteForState(myCCSprite* background, int state);
    virtual void setBackgroundSpriteFrameForState(myCCSpriteFrame* frame, int state);

    CCObject* clone(CCObject* target) override;

protected:
    CCSize backgroundSizeOf(myCCNode* background) override { return background->getContentSize(); }
    void sizeBackground(myCCNode* background, const CCSize& size) override { background->setContentSize(size); }
    CCSize imageSizeOf(myCCNode* background) override { return background->getContentSize(); }
    ButtonScaleAction* makeScaleAction(int event, CCTouch* touch, float duration, float scale) override {
        return CCSpriteButtonScaleAction::create(event, touch, duration, scale);
    }
    myCCNode* makeEmptyBackground() override;
};

}  // namespace quellix
