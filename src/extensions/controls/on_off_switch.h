#pragma once

#include "extensions/controls/control.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

/// An on/off toggle drawn from four sprites: the mask gives its size, the on or the off image fills it and the
/// thumb sits at the right end when on, at the left when off. A tap that ends on it flips it and sends ValueChanged.
/// Any image may be missing, or arrive late: the switch lays itself out again whenever it is drawn.
class CCControlSwitch : public CCControl {
    QX_POOLED(CCControlSwitch)
public:
    /// Null sprites are left out.
    static CCControlSwitch* create(myCCSprite* mask, myCCSprite* on, myCCSprite* off, myCCSprite* thumb) {
        return createObjectWith<CCControlSwitch>(&CCControlSwitch::initWithSprites, mask, on, off, thumb);
    }
    CCControlSwitch() { m_pTypeName = "CCControlSwitch"; }
    bool initWithSprites(myCCSprite* mask, myCCSprite* on, myCCSprite* off, myCCSprite* thumb);

    bool isOn() const { return m_bOn; }
    void setOn(bool on) { setOn(on, false); }
    /// The switch has no slide of its own, so both forms change at once; neither sends an event.
    void setOn(bool on, bool animated);

    void needsLayout() override;
    void visit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch*, CCEvent*) override {}
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch*, CCEvent*) override {}

private:
    Ref<myCCSprite> m_mask;
    Ref<myCCSprite> m_onSprite;
    Ref<myCCSprite> m_offSprite;
    Ref<myCCSprite> m_thumb;
    bool m_bOn = true;
};

}  // namespace quellix
