/*
 * Connects a node to touch, keypad and accelerometer input, and passes the events on to script
 * handlers. The enabled flags hold what the layer wants, while the dispatchers are told of it
 * during the time the layer runs: `onEnter` registers what is enabled, `onExit` takes it out, and
 * the enabling setters in between act at once. Incoming touch events go to the script entry when
 * the layer has a script type. A running layer also takes its touch priority anew during `visit`
 * whenever the scene marks priorities as dirty.
 */
#include "quellix/scene/layer.h"

#include <vector>

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/input/accelerometer.h"
#include "quellix/input/keypad_dispatcher.h"
#include "quellix/input/touch.h"
#include "quellix/input/touch_dispatcher.h"
#include "quellix/scene/scene.h"

namespace quellix {

myCCLayer::myCCLayer() {
    m_pTypeName = "CCLayer";
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

myCCLayer::~myCCLayer() {
    unregisterScriptTouchHandler();
    unregisterScriptKeypadHandler();
    unregisterScriptAccelerateHandler();
}

// Fails without a director, since the layer takes its size from the director's window. The flags
// are written directly, with no call to a dispatcher, so this belongs before the layer is entered.
bool myCCLayer::init() {
    if (!myCCDirector::hasSharedDirector()) return false;
    setContentSize(myCCDirector::sharedWinSize());
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

CCTouchDispatcher* myCCLayer::touchDispatcher() { return myCCDirector::sharedDirector()->getTouchDispatcher(); }

// The target must be a layer already, because it is cast without a check; null gives null.
CCObject* myCCLayer::clone(CCObject* target) {
    if (!checkThat(target, "false", "clone is not implemeted in CCLayer")) return nullptr;
    myCCNode::clone(target);
    auto* layer = static_cast<myCCLayer*>(target);
    layer->setTouchEnabled(isTouchEnabled());
    layer->setAccelerometerEnabled(isAccelerometerEnabled());
    layer->setTouchMode(getTouchMode());
    layer->setTouchPriority(getTouchPriority());
    // Copies the stored flag, since `isSwallowTouchEvents` would ask the dispatcher's handler
    // instead.
    layer->setSwallowTouchEvents(m_bSwallowTouches);
    layer->setEventClipping(isEventClipping());
    return layer;
}

// Children

void myCCLayer::addChild(myCCNode* child) {
    if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
    addChild(child, child->getZOrder(), child->getTag());
}

void myCCLayer::addChild(myCCNode* child, int z) {
    if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
    addChild(child, z, child->getTag());
}

void myCCLayer::addChild(myCCNode* child, int z, int tag) { myCCNode::addChild(child, z, tag); }

// Drawing and hit test

void myCCLayer::visit() {
    // A hidden layer returns before it takes a priority number, so it keeps its old one.
    if (!m_bVisible) return;
    // Drawing can run callbacks that release the layer, so it holds itself until the visit is
    // over.
    const Ref<myCCLayer> held = this;
    myCCScene* scene = myCCDirector::sharedDirector()->getRunningScene();
    if (m_bTouchEnabled && scene && scene->isPriorityDirty()) {
        // The handler may have been registered with a script entry's priority, so the dispatcher is told even when
        // the layer's own number stays the same.
        m_nTouchPriority = scene->getPriorityNumber();
        if (m_bRunning) touchDispatcher()->setPriority(m_nTouchPriority, this);
    }
    myCCNode::visit();
}

// The parent is asked first and its refusal is final, so a clipping ancestor also limits layers
// that do not clip themselves. With clipping off, any object passes this layer's own test; with it
// on, anything but a touch is refused.
bool myCCLayer::touchHitInside(CCObject* object) {
    if (m_pParent && !m_pParent->touchHitInside(object)) return false;
    if (!m_bEventClipping) return true;
    auto* touch = dynamic_cast<CCTouch*>(object);
    if (!touch) return false;
    const CCPoint origin = convertToWorldSpace(CCPoint(0, 0));
    // The scales multiply up to the root: a layer 200 wide at 0.5 under a parent at 2 tests a
    // width of 200. The sign is looked at on the final product, so two mirrored levels cancel out.
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (myCCNode* ancestor = m_pParent; ancestor; ancestor = ancestor->getParent()) {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    // Scripts rely on a mirrored layer keeping its unscaled rectangle.
    if (scaleX < 0) scaleX = 1;
    if (scaleY < 0) scaleY = 1;
    const CCSize& size = getContentSize();
    const CCRect rect(origin.x, origin.y, size.width * scaleX, size.height * scaleY);
    // Rotation and skew are not taken into account; the round trip only applies the node's own snapping.
    const CCPoint location = convertToWorldSpace(convertToNodeSpace(touch->getLocation()));
    return rect.containsPoint(location);
}

bool myCCLayer::ccTouchInside(CCTouch* touch) { return touchHitInside(touch); }

// Touch registration and settings

void myCCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = touchDispatcher();
    if (m_pScriptTouchHandlerEntry) {
        if (!m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        } else {
            dispatcher->addStandardDelegate(this, 0);
        }
    } else if (m_nTouchMode != kCCTouchesAllAtOnce) {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, m_bSwallowTouches);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

// Replaces the entry without telling the dispatcher. Events reach the new handler at once, but its
// priority, multi-touch and swallowing settings wait for the next registration, so an already
// registered layer must be disabled and enabled again to apply them.
void myCCLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = CCTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
}

void myCCLayer::unregisterScriptTouchHandler() { m_pScriptTouchHandlerEntry = nullptr; }

void myCCLayer::registerScriptKeypadHandler(int handler) {
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = CCScriptHandlerEntry::create(handler);
}

void myCCLayer::unregisterScriptKeypadHandler() { m_pScriptKeypadHandlerEntry = nullptr; }

void myCCLayer::setTouchEnabled(bool enabled) {
    if (m_bTouchEnabled == enabled) return;
    m_bTouchEnabled = enabled;
    // A layer that is not running just remembers the flag, and `onEnter` registers it later.
    if (!m_bRunning) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        touchDispatcher()->removeDelegate(this);
    }
}

void myCCLayer::setTouchMode(int mode) {
    if (m_nTouchMode == mode) return;
    m_nTouchMode = mode;
    if (m_bTouchEnabled) {
        // Switching off and on again registers the layer under the new mode. Both calls are
        // needed, since `setTouchEnabled` ignores a value that is already set.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void myCCLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority == priority) return;
    m_nTouchPriority = priority;
    // Before the layer runs, the number is just stored, and registration passes it on.
    if (m_bTouchEnabled && m_bRunning) touchDispatcher()->setPriority(priority, this);
}

void myCCLayer::setSwallowTouchEvents(bool swallows) {
    m_bSwallowTouches = swallows;
    touchDispatcher()->setTargetedHandlerSwallow(swallows, this);
}

// The answer comes from the dispatcher's handler and can differ from `m_bSwallowTouches`, for
// example when a script entry brought its own swallowing setting.
bool myCCLayer::isSwallowTouchEvents() { return touchDispatcher()->isTargetedHandlerSwallow(this); }

// Accelerometer and keypad

void myCCLayer::setAccelerometerEnabled(bool enabled) {
    if (m_bAccelerometerEnabled == enabled) return;
    m_bAccelerometerEnabled = enabled;
    if (m_bRunning) myCCDirector::sharedDirector()->getAccelerometer()->setDelegate(enabled ? this : nullptr);
}

// Has an effect only on a running layer with the accelerometer enabled. The interval is not
// stored, so a call made earlier is not made up for on entering.
void myCCLayer::setAccelerometerInterval(double seconds) {
    if (m_bAccelerometerEnabled && m_bRunning) {
        myCCDirector::sharedDirector()->getAccelerometer()->setAccelerometerInterval(static_cast<float>(seconds));
    }
}

void myCCLayer::setKeypadEnabled(bool enabled) {
    if (m_bKeypadEnabled == enabled) return;
    m_bKeypadEnabled = enabled;
    if (!m_bRunning) return;
    CCKeypadDispatcher* dispatcher = myCCDirector::sharedDirector()->getKeypadDispatcher();
    if (enabled) {
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

// Returns 0 without a handler. The script may release the layer or unregister the handler while it
// runs, so both the layer and the entry are held for the length of the call.
int myCCLayer::sendKey(KeypadEvent key) {
    if (!m_pScriptKeypadHandlerEntry) return 0;
    const Ref<myCCLayer> held = this;
    const Ref<CCScriptHandlerEntry> entry = m_pScriptKeypadHandlerEntry;
    return entry->getHandler().send(&CCScriptEngineProtocol::executeLayerKeypadEvent, key);
}

void myCCLayer::keyBackClicked() { sendKey(KeypadEvent::Back); }

void myCCLayer::keyMenuClicked() { sendKey(KeypadEvent::Menu); }

void myCCLayer::didAccelerate(CCAcceleration* sample) {
    if (!hasScriptType() || !m_accelerateHandler || !sample) return;
    const Ref<myCCLayer> held = this;
    m_accelerateHandler.invoke("CCLuaEngine::executeAccelerometerEvent", static_cast<myCCNode*>(this), sample->x,
                               sample->y, sample->z, sample->timestamp);
}

// Script touch events

int myCCLayer::excuteScriptTouchHandler(int event, CCTouch* touch) {
    if (!m_pScriptTouchHandlerEntry || !touch) return 0;
    const Ref<myCCLayer> held = this;
    const Ref<CCTouchScriptHandlerEntry> entry = m_pScriptTouchHandlerEntry;
    return entry->getHandler().send(&CCScriptEngineProtocol::executeLayerTouchEvent, static_cast<TouchEvent>(event),
                                    touch->getLocation());
}

// The set must hold nothing but touches, as its objects are cast unchecked. Positions come from
// `getLocationInView`, whereas the single-touch overload passes `getLocation`, so a handler gets
// different coordinates in the two modes.
int myCCLayer::excuteScriptTouchHandler(int event, CCSet* touches) {
    if (!m_pScriptTouchHandlerEntry || !touches) return 0;
    const Ref<myCCLayer> held = this;
    const Ref<CCTouchScriptHandlerEntry> entry = m_pScriptTouchHandlerEntry;
    std::vector<kmVec2> locations;
    locations.reserve(touches->count());
    for (const Ref<CCObject>& object : *touches) {
        const CCPoint location = static_cast<CCTouch*>(object.get())->getLocationInView();
        locations.push_back({location.x, location.y});
    }
    // The span points into the local vector, so it is valid just for this call.
    return entry->getHandler().send(&CCScriptEngineProtocol::executeLayerTouchesEvent, static_cast<TouchEvent>(event),
                                    std::span<const kmVec2>(locations));
}

// A non-zero result from the script claims the touch. With a script type but no entry the result
// is 0, so the touch is not claimed. Without a script type the call is logged and the touch
// claimed, as a subclass is expected to override this.
bool myCCLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (hasScriptType()) return excuteScriptTouchHandler(CCTOUCHBEGAN, touch) != 0;
    logFailedAssertion("false", "Layer#ccTouchBegan override me");
    return true;
}

void myCCLayer::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHMOVED, touch);
}

void myCCLayer::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHENDED, touch);
}

void myCCLayer::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHCANCELLED, touch);
}

// The multi-touch callbacks return nothing, so the script's result is dropped here and in the
// three below.
void myCCLayer::ccTouchesBegan(CCSet* touches, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHBEGAN, touches);
}

void myCCLayer::ccTouchesMoved(CCSet* touches, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHMOVED, touches);
}

void myCCLayer::ccTouchesEnded(CCSet* touches, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHENDED, touches);
}

void myCCLayer::ccTouchesCancelled(CCSet* touches, CCEvent*) {
    if (hasScriptType()) excuteScriptTouchHandler(CCTOUCHCANCELLED, touches);
}

// Lifecycle

void myCCLayer::onEnter() {
    const Ref<myCCLayer> held = this;
    // Registers directly, because `setTouchEnabled` would return early on a flag that is already
    // set. It comes before the base call, which enters the children, so the layer is registered
    // ahead of them.
    if (m_bTouchEnabled) registerWithTouchDispatcher();
    myCCNode::onEnter();
    myCCDirector* director = myCCDirector::sharedDirector();
    if (m_bAccelerometerEnabled) director->getAccelerometer()->setDelegate(this);
    if (m_bKeypadEnabled) director->getKeypadDispatcher()->addDelegate(this);
}

void myCCLayer::onEnterTransitionDidFinish() {
    // Another layer's `onExit` sets the delegate to null, and in a transition that can come after
    // this layer's `onEnter`. Setting it again here restores the samples.
    if (m_bAccelerometerEnabled) myCCDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    myCCNode::onEnterTransitionDidFinish();
}

// Undoes the registrations of `onEnter` but leaves the flags alone, so entering again restores
// them. The layer holds itself because removing it from a dispatcher may drop the last reference.
void myCCLayer::onExit() {
    const Ref<myCCLayer> held = this;
    myCCDirector* director = myCCDirector::sharedDirector();
    if (m_bTouchEnabled) director->getTouchDispatcher()->removeDelegate(this);
    if (m_bAccelerometerEnabled) director->getAccelerometer()->setDelegate(nullptr);
    if (m_bKeypadEnabled) director->getKeypadDispatcher()->removeDelegate(this);
    myCCNode::onExit();
}

}  // namespace quellix
