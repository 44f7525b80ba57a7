#pragma once

namespace quellix {

class CCEvent;
class CCSet;
class CCTouch;

/// What the touch dispatcher asks of a layer or control. A targeted delegate is asked one touch at a time and
/// claims it in `ccTouchBegan`; a standard delegate gets each event's touches as a set. The class that
/// implements it must also derive from CCObject, which the dispatcher retains.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;

    /// Whether a touch that begins lies inside the delegate; asked before `ccTouchBegan`.
    virtual bool ccTouchInside(CCTouch*) { return true; }
    /// True claims the touch: its later events come here.
    virtual bool ccTouchBegan(CCTouch*, CCEvent*) { return false; }
    virtual void ccTouchMoved(CCTouch*, CCEvent*) {}
    virtual void ccTouchEnded(CCTouch*, CCEvent*) {}
    virtual void ccTouchCancelled(CCTouch*, CCEvent*) {}

    virtual void ccTouchesBegan(CCSet*, CCEvent*) {}
    virtual void ccTouchesMoved(CCSet*, CCEvent*) {}
    virtual void ccTouchesEnded(CCSet*, CCEvent*) {}
    virtual void ccTouchesCancelled(CCSet*, CCEvent*) {}
};

/// What the GL view hands its sets of touches to: the touch dispatcher.
class EGLTouchDelegate {
public:
    virtual void touchesBegan(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* event) = 0;

protected:
    ~EGLTouchDelegate() = default;
};

}  // namespace quellix
