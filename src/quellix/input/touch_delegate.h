#pragma once

namespace quellix {

class CCEvent;
class CCSet;
class CCTouch;

/// Receives touches from the touch dispatcher: one at a time (targeted) or as sets (standard). By default a handler
/// accepts every point and claims no touch.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;

    /// Asked before a touch begins, so that a handler sees only touches inside it.
    virtual bool ccTouchInside(CCTouch* /*touch*/) { return true; }
    /// True claims the touch, and with it the moves and the end.
    virtual bool ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) { return false; }
    virtual void ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}
    virtual void ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {}
    virtual void ccTouchCancelled(CCTouch* /*touch*/, CCEvent* /*event*/) {}

    virtual void ccTouchesBegan(CCSet* /*touches*/, CCEvent* /*event*/) {}
    virtual void ccTouchesMoved(CCSet* /*touches*/, CCEvent* /*event*/) {}
    virtual void ccTouchesEnded(CCSet* /*touches*/, CCEvent* /*event*/) {}
    virtual void ccTouchesCancelled(CCSet* /*touches*/, CCEvent* /*event*/) {}
};

}  // namespace quellix
