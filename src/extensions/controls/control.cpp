/*
 * Implements the base of the controls: enabled, selected and highlighted flags with a current
 * state, a list of targets for each event, and the touch handling that feeds them. A touch
 * callback decides which event happened and calls sendActionsForControlEvents, which copies the
 * matching invocations and then runs them. The flag setters end in needsLayout, where a subclass
 * can update what it shows. Targets have to be added after init, since earlier ones are dropped.
 * CCControlResCallback tells a control that an image has arrived.
 */
#include "extensions/controls/control.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/input/touch.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/egl_view.h"

namespace quellix {

namespace {

/// Calls `f` with each bit of the twelve that is set in `events`, lowest first, and its number.
template <class F>
void forEachEvent(unsigned events, F&& f) {
    for (int bit = 0; bit < CCControl::kEventBits; ++bit) {
        if (events & (1u << bit)) f(1u << bit, bit);
    }
}

}  // namespace

CCControl::CCControl() {
    setEventClipping(false);
    // Controls claim one touch at a time.
    setTouchMode(kCCTouchesOneByOne);
    m_pTypeName = "CCControl";
}

CCControl::~CCControl() = default;

// The setters called here run needsLayout before a subclass has finished its own setup, so
// overrides must allow for that. m_bInitialised opens the dispatch table.
bool CCControl::init() {
    if (!myCCLayer::init()) return false;
    setTouchEnabled(true);
    m_eState = CCControlStateNormal;
    setEnabled(true);
    setTouchEnabled(true);
    setSelected(false);
    setHighlighted(false);
    m_nDefaultTouchPriority = 1;
    m_bInitialised = true;
    return true;
}

void CCControl::setOpacity(uint8_t opacity) {
    m_cOpacity = opacity;
    // Walks a copy that holds the children, so a change to the child list meanwhile cannot break
    // the loop.
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) setNodeOpacity(child, opacity);
}

void CCControl::setColor(const ccColor3B& color) {
    m_tColor = color;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) setNodeColor(child, color);
}

void CCControl::setOpacityModifyRGB(bool modify) {
    m_bIsOpacityModifyRGB = modify;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) setNodeOpacityModifyRGB(child, modify);
}

// Overwrites the state whatever it was, so a subclass that also has a selected state must restore
// it, as the check button does.
void CCControl::setEnabled(bool enabled) {
    m_bEnabled = enabled;
    m_eState = enabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

void CCControl::setSelected(bool selected) {
    m_bSelected = selected;
    needsLayout();
}

void CCControl::setHighlighted(bool highlighted) {
    m_bHighlighted = highlighted;
    needsLayout();
}

// Events and their targets

std::vector<Ref<CCInvocation>>& CCControl::dispatchListforControlEvent(unsigned event) {
    // Before init there is no table: what is added then is dropped.
    static std::vector<Ref<CCInvocation>> detached;
    if (!m_bInitialised) {
        detached.clear();
        return detached;
    }
    // The event must be a single bit, whose position is the slot: 1 << 5 gives 5. Zero would give
    // 32, past the twelve event numbers.
    return m_dispatchTable[static_cast<size_t>(std::countr_zero(event))];
}

// Handlers run from a snapshot, so adding or removing targets in one does not disturb this round;
// a target removed meanwhile is still called. The order is by event bit, lowest first, then by
// registration. A target listed under two of the events sent is called twice. At most
// kMaxDispatched invocations run.
void CCControl::sendActionsForControlEvents(unsigned events, CCTouch* touch) {
    const Ref<CCControl> held = this;
    const Ref<CCTouch> heldTouch = touch;
    std::vector<Ref<CCInvocation>> snapshot;
    forEachEvent(events, [&](unsigned event, int) {
        for (const Ref<CCInvocation>& invocation : dispatchListforControlEvent(event)) {
            if (snapshot.size() >= kMaxDispatched) return;
            snapshot.push_back(invocation);
        }
    });
    for (const Ref<CCInvocation>& invocation : snapshot) {
        invocation->invoke(this, touch ? getTouchLocation(touch) : CCPoint(0, 0));
    }
}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action, unsigned events) {
    forEachEvent(events, [&](unsigned event, int) { addTargetWithActionForControlEvent(target, action, event); });
}

// Duplicates are kept: a target added twice is called twice, and one matching removal takes out
// both.
void CCControl::addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action, unsigned event) {
    dispatchListforControlEvent(event).emplace_back(CCInvocation::create(target, action, event));
}

void CCControl::addTargetWithActionForControlEvents(int handler, unsigned events) {
    // One entry for all the events, so the function is given back once, with the last invocation.
    const Ref<CCScriptHandlerEntry> entry = handler != 0 ? CCScriptHandlerEntry::create(handler) : nullptr;
    forEachEvent(events, [&](unsigned event, int) {
        dispatchListforControlEvent(event).emplace_back(CCInvocation::create(entry.get(), event));
    });
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action, unsigned events) {
    forEachEvent(events, [&](unsigned event, int) { removeTargetWithActionForControlEvent(target, action, event); });
}

// A null target or action matches anything. A target with a null action loses all its entries for
// the event; both null empties the list.
void CCControl::removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action, unsigned event) {
    std::vector<Ref<CCInvocation>>& list = dispatchListforControlEvent(event);
    // The removed ones are released after the list is consistent again: a dying one may call the scripts.
    std::vector<Ref<CCInvocation>> removed;
    std::erase_if(list, [&](const Ref<CCInvocation>& invocation) {
        const bool matches = (!target && !action) || ((!target || invocation->getTarget() == target) &&
                                                      (!action || invocation->getAction() == action));
        if (matches) removed.push_back(invocation);
        return matches;
    });
}

// -1 removes every entry of the given events, those with object targets included. Other ids are
// compared as numbers.
void CCControl::removeTargetWithActionForControlEvents(int handler, unsigned events) {
    forEachEvent(events, [&](unsigned event, int) {
        std::vector<Ref<CCInvocation>>& list = dispatchListforControlEvent(event);
        std::vector<Ref<CCInvocation>> removed;
        std::erase_if(list, [&](const Ref<CCInvocation>& invocation) {
            const bool matches = handler == -1 || invocation->getHandler() == handler;
            if (matches) removed.push_back(invocation);
            return matches;
        });
    });
}

// Compares the functions behind the ids, as different ids may stand for the same function. Without
// s_sameFunction nothing is removed, and entries with no script handler are passed over.
void CCControl::removeScriptFunctionForControlEvents(int function, unsigned events) {
    // The id that the binding made for the function is only for the comparison.
    const ScriptHandler given(function);
    forEachEvent(events, [&](unsigned event, int) {
        std::vector<Ref<CCInvocation>>& list = dispatchListforControlEvent(event);
        std::vector<Ref<CCInvocation>> removed;
        std::erase_if(list, [&](const Ref<CCInvocation>& invocation) {
            const int held = invocation->getHandler();
            const bool matches = held != 0 && s_sameFunction && s_sameFunction(held, function);
            if (matches) removed.push_back(invocation);
            return matches;
        });
    });
}

// Touches

CCPoint CCControl::getTouchLocation(CCTouch* touch) {
    if (!checkThat(touch, "touch != NULL", "Argument must be non-nil")) return CCPoint(0, 0);
    return convertTouchToNodeSpaceUI(touch);
}

// boundingBox is in the parent's coordinates, so the touch is converted to those; without a parent
// no touch counts as inside.
bool CCControl::isTouchInside(CCTouch* touch) {
    if (!m_pParent || !checkThat(touch, "touch != NULL", "Argument must be non-nil")) return false;
    const CCPoint location = m_pParent->convertToNodeSpace(touch->getLocationUI());
    return boundingBox().containsPoint(location);
}

// With view scales of 1.5 and 2.5 the mean is 2, so 80 points at 160 dots per inch make 1 inch.
// Without a view the scale is 1.
float CCControl::convertDistanceFromPointToInch(float points) {
    const myCCDirector* director = myCCDirector::sharedDirector();
    const CCEGLView* view = director ? director->getOpenGLView() : nullptr;
    const float scale = view ? (view->getScaleX() + view->getScaleY()) * 0.5f : 1.0f;
    return points * scale / static_cast<float>(CCDevice::getDPI());
}

// Measures the straight line from where the touch went down, not the path, so a finger circling
// near its start has not travelled.
bool CCControl::hasTravelled(CCTouch* touch) {
    const CCPoint location = touch->getLocationUI();
    const float dx = location.x - m_touchDownLocation.x;
    const float dy = location.y - m_touchDownLocation.y;
    return std::fabs(convertDistanceFromPointToInch(std::sqrt(dx * dx + dy * dy))) > kMoveThresholdInches;
}

// Entering or leaving writes m_eState before the event is sent, so handlers see the new state. No
// layout is run for it here.
void CCControl::sendDragEvent(CCTouch* touch) {
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        m_eState = CCControlStateHighlighted;
        sendActionsForControlEvents(CCControlEventTouchDragEnter, touch);
    } else if (inside) {
        sendActionsForControlEvents(CCControlEventTouchDragInside, touch);
    } else if (isHighlighted()) {
        m_eState = CCControlStateNormal;
        sendActionsForControlEvents(CCControlEventTouchDragExit, touch);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside, touch);
    }
}

bool CCControl::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!acceptsTouch(touch)) return false;
    m_bTouchMoved = false;
    m_touchDownLocation = touch->getLocationUI();
    sendActionsForControlEvents(CCControlEventTouchDown, touch);
    return true;
}

// Reports moves up to and including the one that crosses the threshold, then stays quiet until
// ccTouchBegan clears m_bTouchMoved.
void CCControl::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (m_bTouchMoved || !isEnabled() || isSelected()) return;
    const Ref<CCControl> held = this;
    if (hasTravelled(touch)) {
        m_bTouchMoved = true;
        setHighlighted(false);
    }
    sendDragEvent(touch);
}

// A touch that has travelled ends as outside even when it is lifted over the control.
void CCControl::ccTouchEnded(CCTouch* touch, CCEvent*) {
    sendActionsForControlEvents(
        m_bTouchMoved || !isTouchInside(touch) ? CCControlEventTouchUpOutside : CCControlEventTouchUpInside, touch);
}

void CCControl::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    sendActionsForControlEvents(CCControlEventTouchCancel, touch);
}

void CCControl::registerWithTouchDispatcher() {
    // One by one, with the layer's priority and swallowing.
    myCCLayer::registerWithTouchDispatcher();
}

// Children are cloned only into a control made here. A caller that passes its own target, as the
// subclasses do, has to add them itself.
CCObject* CCControl::clone(CCObject* target) {
    Ref<CCControl> copy = dynamic_cast<CCControl*>(target);
    const bool made = !copy;
    if (made) copy = create();
    if (!copy) return nullptr;
    myCCLayer::clone(copy);
    copy->setOpacity(m_cOpacity);
    copy->setColor(m_tColor);
    // Written directly, because the setter would also change the children a given target already
    // has.
    copy->m_bIsOpacityModifyRGB = m_bIsOpacityModifyRGB;
    copy->setDefaultTouchPriority(m_nDefaultTouchPriority);
    copy->m_eState = m_eState;
    copy->setEnabled(m_bEnabled);
    // Must follow setEnabled, which resets the state: an enabled, selected check button gets its
    // selected state back here.
    copy->setSelected(m_bSelected);
    copy->setHighlighted(m_bHighlighted);
    if (made) {
        for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
            if (auto* childCopy = dynamic_cast<myCCNode*>(child->clone(nullptr))) copy->addChild(childCopy);
        }
    }
    return copy.get();
}

namespace CCControlUtils {

// (0, 0, 10, 10) and (6, 4, 10, 10) give (6, 4, 4, 6). Where the rectangles do not meet on an
// axis, the size there is 0 and not negative.
CCRect CCRectInsect(const CCRect& a, const CCRect& b) {
    const float x = std::max(a.getMinX(), b.getMinX());
    const float y = std::max(a.getMinY(), b.getMinY());
    return CCRect(x, y, std::max(0.0f, std::min(a.getMaxX(), b.getMaxX()) - x),
                  std::max(0.0f, std::min(a.getMaxY(), b.getMaxY()) - y));
}

}  // namespace CCControlUtils

// Images that arrive later

void CCControlResCallback::registerFor(CCControl* control, myCCNode* sprite) {
    // A node that is not a CCUIResUser gets no callback.
    auto* user = dynamic_cast<CCUIResUser*>(sprite);
    if (control && user) user->registerUserCallback(new CCControlResCallback(control));
}

void CCControlResCallback::onSourceLoaded() {
    if (m_control) m_control->onUISourceLoaded();
}

}  // namespace quellix
