#pragma once

#include "foundation/object/ref.h"
#include "quellix/input/accelerometer_delegate.h"
#include "quellix/input/keypad_delegate.h"
#include "quellix/input/touch_delegate.h"
#include "quellix/scene/node.h"
#include "quellix/script/handler_entry.h"

namespace quellix {

class CCTouchDispatcher;

/// A node that takes part in input: it registers with the touch dispatcher, the accelerometer and the keypad
/// dispatcher while it runs, tests every touch against its scaled world rectangle and its ancestors', and hands what
/// it receives to its script handlers.
///
/// GL thread only. A script handler may remove the layer or change any registration: the layer holds itself across
/// every call.
class myCCLayer : public myCCNode, public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
public:
    /// Touch modes.
    enum { kCCTouchesAllAtOnce = 0, kCCTouchesOneByOne = 1 };

    static myCCLayer* create() { return createObject<myCCLayer>(); }
    static myCCLayer* node() { return create(); }

    myCCLayer();
    ~myCCLayer() override;
    /// Takes the window's size; fails only without a director.
    virtual bool init();

    CCObject* clone(CCObject* target) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    void addChild(myCCNode* child, int z, int tag) override;
    void draw() override { myCCNode::draw(); }
    /// Takes the next touch priority of a renumbering before its subtree, then visits as a node; a hidden layer
    /// neither draws nor is numbered.
    void visit() override;
    bool touchHitInside(CCObject* touch) override;

    // Touch delegate
    bool ccTouchInside(CCTouch* touch) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void ccTouchesBegan(CCSet* touches, CCEvent* event) override;
    void ccTouchesMoved(CCSet* touches, CCEvent* event) override;
    void ccTouchesEnded(CCSet* touches, CCEvent* event) override;
    void ccTouchesCancelled(CCSet* touches, CCEvent* event) override;

    /// Sends the sample to the accelerate handler.
    void didAccelerate(CCAcceleration* acceleration) override;

    virtual void registerWithTouchDispatcher();
    /// Takes effect at the next registration with the touch dispatcher.
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();
    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int handler) { m_accelerateHandler.reset(handler); }
    void unregisterScriptAccelerateHandler() { m_accelerateHandler.reset(); }
    /// What the script handler answered; 0 without one.
    int excuteScriptTouchHandler(int event, CCTouch* touch);
    int excuteScriptTouchHandler(int event, CCSet* touches);

    // Settings; those changed while the layer is not running take effect when it enters.
    virtual bool isTouchEnabled() { return m_bTouchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() { return m_nTouchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() { return m_nTouchPriority; }
    virtual bool isAccelerometerEnabled() { return m_bAccelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double seconds);
    virtual bool isKeypadEnabled() { return m_bKeypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    void keyBackClicked() override;
    void keyMenuClicked() override;
    /// Tells the touch dispatcher too, which updates a registered one-by-one handler.
    void setSwallowTouchEvents(bool swallows);
    /// The dispatcher's answer: false while the layer has no one-by-one handler.
    bool isSwallowTouchEvents();
    void setEventClipping(bool clipping) { m_bEventClipping = clipping; }
    bool isEventClipping() const { return m_bEventClipping; }

    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return m_pScriptTouchHandlerEntry; }
    CCScriptHandlerEntry* getScriptKeypadHandlerEntry() const { return m_pScriptKeypadHandlerEntry; }
    /// Read by the Lua host's accelerometer event; the layer itself never sets it.
    CCScriptHandlerEntry* getScriptAccelerateHandlerEntry() const { return m_pScriptAccelerateHandlerEntry; }
    int getAccelerateHandler() const { return m_accelerateHandler.id(); }

private:
    static CCTouchDispatcher* touchDispatcher();
    bool hasScriptType() const { return m_nScriptType != 0; }
    int sendKey(KeypadEvent key);

    bool m_bTouchEnabled = false;
    bool m_bAccelerometerEnabled = false;
    bool m_bKeypadEnabled = false;
    int m_nTouchPriority = 0;
    int m_nTouchMode = kCCTouchesAllAtOnce;
    bool m_bEventClipping = true;
    bool m_bSwallowTouches = true;
    ScriptHandler m_accelerateHandler;
    Ref<CCTouchScriptHandlerEntry> m_pScriptTouchHandlerEntry;
    Ref<CCScriptHandlerEntry> m_pScriptKeypadHandlerEntry;
    Ref<CCScriptHandlerEntry> m_pScriptAccelerateHandlerEntry;
};

}  // namespace quellix
