/*
 * Shows a movable container through a fixed window and turns touches into offsets and scales of
 * that container. A drag goes from ccTouchMoved to setContentOffset, which places the container
 * and then tells the delegate; lifting the finger schedules deaccelerateScrolling, which carries
 * the motion on until it is slow or meets a limit and then lets relocateContainer glide back
 * inside. The limits come from the view size and the scaled content size, and updateInset stores a
 * wider pair for bouncing. m_pTouches, m_bDragging and m_bTouchMoved are shared by the touch
 * handlers and the scheduled steps, so they have to change together.
 */
#include "extensions/controls/scroll/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/log/log.h"
#include "quellix/actions/call_func.h"
#include "quellix/actions/move_to.h"
#include "quellix/actions/sequence.h"
#include "quellix/base/director.h"
#include "quellix/input/touch.h"

namespace quellix {

namespace {

/// The key under which the zoom is tweened.
constexpr const char* kZoomScaleKey = "zoomScale";

/// Zooms a scroll view from one scale to another over its duration, as the tween of its `kZoomScaleKey`.
class ZoomScaleTween : public myCCActionInterval {
    QX_POOLED(ZoomScaleTween)
public:
    // The start scale is fixed here, not when the action first runs, so the caller passes the
    // scale the view has now.
    static ZoomScaleTween* create(float seconds, float from, float to) {
        Ref<ZoomScaleTween> tween = makeRef<ZoomScaleTween>();
        tween->initWithDuration(seconds);
        tween->m_from = from;
        tween->m_to = to;
        return autoreleased(std::move(tween));
    }
    // time is the finished share of the duration: from 1 to 2, a time of 0.25 gives 1.25. A target
    // that is not a scroll view is left alone.
    void update(float time) override {
        if (auto* view = dynamic_cast<CCScrollView*>(m_pTarget)) {
            view->updateTweenAction(m_from + (m_to - m_from) * time, kZoomScaleKey);
        }
    }

private:
    float m_from = 1, m_to = 1;
};

// The low bound is applied last and so wins if the bounds cross: clamp(5, 10, 0) is 10.
float clamp(float value, float low, float high) { return std::max(low, std::min(value, high)); }

}  // namespace

CCScrollView::CCScrollView() : m_clip("CCScrollView-before", "CCScrollView-after") {
    m_pTypeName = "CCScrollView";
    // Makes touchHitInside hold touches to the view's rectangle.
    setEventClipping(true);
}

CCScrollView::~CCScrollView() = default;

CCScrollView* CCScrollView::create(const CCSize& size, myCCNode* container) {
    return createObjectWith<CCScrollView>([&](CCScrollView& view) { return view.initWithViewSize(size, container); });
}

// Builds the default state around the container. The base init comes first and a failure there
// ends the work before a container exists, which is why the size methods have to cope without one.
bool CCScrollView::initWithViewSize(const CCSize& size, myCCNode* container) {
    // The control's init too: its event lists take the targets that the list control calls.
    if (!CCControl::init()) return false;
    m_pContainer = container;
    if (!m_pContainer) {
        m_pContainer = myCCLayer::create();
        m_pContainer->ignoreAnchorPointForPosition(false);
        m_pContainer->setAnchorPoint(CCPoint(0, 0));
    }
    setViewSize(size);
    setTouchEnabled(true);
    m_pTouches.clear();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(CCPoint(0, 0));
    m_fTouchLength = 0;
    // m_pContainer has to be set by now: addChild compares against it to attach the container to
    // the view itself instead of inside the container.
    addChild(m_pContainer);
    // With both limits at 1, setZoomScale clamps a requested 2 back to 1; zooming needs a wider
    // range.
    m_fMinScale = m_fMaxScale = 1;
    return true;
}

void CCScrollView::setViewSize(const CCSize& size) {
    m_tViewSize = size;
    // The base method is named outright because this class's own setContentSize would resize the
    // container instead of the view.
    myCCNode::setContentSize(size);
}

// Answers with a shared default size while no container is set, so the returned reference is valid
// then too.
const CCSize& CCScrollView::getContentSize() {
    static const CCSize none;
    return m_pContainer ? m_pContainer->getContentSize() : none;
}

// The bounce limits depend on the content size, so they are worked out again with it. Without a
// container the call does nothing.
void CCScrollView::setContentSize(const CCSize& size) {
    if (!m_pContainer) return;
    m_pContainer->setContentSize(size);
    updateInset();
}

// Swaps the container and drops the view's children, the old container among them. With null,
// m_pContainer still points to the detached old one, so the offset methods keep working on it.
void CCScrollView::setContainer(myCCNode* container) {
    // The container stays held while it is replaced, also by itself.
    const Ref<myCCNode> previous = m_pContainer;
    removeAllChildrenWithCleanup(true);
    if (!container) return;
    // Assigned before addChild, which would otherwise put the new container inside the old one.
    m_pContainer = container;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPoint(0, 0));
    addChild(m_pContainer);
    setViewSize(m_tViewSize);
}

void CCScrollView::addChild(myCCNode* child) {
    addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : kCCNodeTagInvalid);
}

void CCScrollView::addChild(myCCNode* child, int z) { addChild(child, z, child ? child->getTag() : kCCNodeTagInvalid); }

// Sends children to the right parent: the container goes under the view, other nodes go into the
// container and so scroll and zoom with it. Both get a (0, 0) anchor, so their positions mean
// their lower left corner. A child given while there is no container is not added.
void CCScrollView::addChild(myCCNode* child, int z, int tag) {
    if (!child) return CCControl::addChild(child, z, tag);  // which logs it
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(CCPoint(0, 0));
    if (child == m_pContainer.get()) {
        CCControl::addChild(child, z, tag);
    } else if (m_pContainer) {
        m_pContainer->addChild(child, z, tag);
    }
}

// Offsets and limits

CCPoint CCScrollView::getContentOffset() { return m_pContainer ? m_pContainer->getPosition() : CCPoint(); }

// The highest offset. It is 0 for content that fills the view; shorter content gets the gap
// instead: a view 200 high with content 120 high gives y = 80, which holds the content at the top
// edge.
CCPoint CCScrollView::maxContainerOffset() {
    const CCSize& size = m_pContainer->getContentSize();
    return CCPoint(0, std::max(m_tViewSize.height - size.height * m_pContainer->getScaleY(), 0.0f));
}

// The lowest offset. x is capped at 0, so narrow content stays at the left edge, while y is not,
// so for short content it equals the maximum and leaves no room to scroll. View 200 and content
// 500 give -300; view 200 and content 120 give x = 0 but y = 80.
CCPoint CCScrollView::minContainerOffset() {
    const CCSize& size = m_pContainer->getContentSize();
    return CCPoint(std::min(m_tViewSize.width - size.width * m_pContainer->getScaleX(), 0.0f),
                   m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

// Widens the limits by a fifth of the view on each side: a view 200 high with content 500 high may
// coast from -340 to 40 instead of -300 to 0. The result reflects the sizes and scale at the time
// of the call.
void CCScrollView::updateInset() {
    if (!m_pContainer) return;
    const CCPoint max = maxContainerOffset();
    const CCPoint min = minContainerOffset();
    m_fMaxInset = CCPoint(max.x + m_tViewSize.width * kBounceShare, max.y + m_tViewSize.height * kBounceShare);
    m_fMinInset = CCPoint(min.x - m_tViewSize.width * kBounceShare, min.y - m_tViewSize.height * kBounceShare);
}

void CCScrollView::tellScrolled() {
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

// Places the container at once or hands over to the animated form. The immediate form holds the
// offset to the limits if bouncing is off; with bouncing on, any offset is accepted and
// relocateContainer brings it back later.
void CCScrollView::setContentOffset(const CCPoint& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationSeconds);
        return;
    }
    CCPoint position = offset;
    if (!m_bBounceable) {
        const CCPoint min = minContainerOffset();
        const CCPoint max = maxContainerOffset();
        position.x = clamp(position.x, min.x, max.x);
        position.y = clamp(position.y, min.y, max.y);
    }
    m_pContainer->setPosition(position);
    // Told after the move, so a delegate that reads getContentOffset gets the new value.
    tellScrolled();
}

// Moves the container by an action. The action sets the position without passing through
// setContentOffset, so a scheduled step reports the scroll to the delegate meanwhile, and the
// closing callback ends that step.
void CCScrollView::setContentOffsetInDuration(const CCPoint& offset, float duration) {
    const Ref<CCScrollView> held = this;
    m_pContainer->runAction(
        CCSequence::createWithTwoActions(CCMoveTo::create(duration, offset),
                                         CCCallFuncN::create([this](myCCNode* node) { stoppedAnimatedScroll(node); })));
    schedule(static_cast<SEL_SCHEDULE>(&CCScrollView::performedAnimatedScroll));
}

void CCScrollView::performedAnimatedScroll(float) {
    // A drag reports its own moves through setContentOffset, so the reports for the animation end
    // here.
    if (m_bDragging) {
        unschedule(static_cast<SEL_SCHEDULE>(&CCScrollView::performedAnimatedScroll));
        return;
    }
    tellScrolled();
}

void CCScrollView::stoppedAnimatedScroll(myCCNode*) {
    unschedule(static_cast<SEL_SCHEDULE>(&CCScrollView::performedAnimatedScroll));
    // A last report, so that the delegate sees the final position even if it was reached after the
    // last scheduled step.
    tellScrolled();
}

// Brings the container back inside the limits along the axes the direction allows; the other axis
// keeps its value. A container already inside starts no animation and sends no report.
void CCScrollView::relocateContainer(bool animated) {
    const CCPoint old = m_pContainer->getPosition();
    const CCPoint min = minContainerOffset();
    const CCPoint max = maxContainerOffset();
    CCPoint position = old;
    if (m_eDirection == kCCScrollViewDirectionHorizontal || m_eDirection == kCCScrollViewDirectionBoth) {
        position.x = clamp(position.x, min.x, max.x);
    }
    if (m_eDirection == kCCScrollViewDirectionVertical || m_eDirection == kCCScrollViewDirectionBoth) {
        position.y = clamp(position.y, min.y, max.y);
    }
    if (position.x != old.x || position.y != old.y) setContentOffset(position, animated);
}

// One step of inertia, taken once per call whatever the time passed. The container moves by
// m_tScrollDistance, is held to the limits, and the distance shrinks by the factor 0.95. Starting
// at 20 points a step and meeting no limit, it takes 59 steps to fall to 1 or less and travels
// about 380 points.
void CCScrollView::deaccelerateScrolling(float) {
    // setContentOffset calls the delegate, which may release the view; the reference keeps the
    // members valid to the end of the step.
    const Ref<CCScrollView> held = this;
    // A new touch sets m_bDragging and so stops the coasting at the next step.
    if (m_bDragging) {
        unschedule(static_cast<SEL_SCHEDULE>(&CCScrollView::deaccelerateScrolling));
        return;
    }
    const CCPoint moved(m_pContainer->getPosition().x + m_tScrollDistance.x,
                        m_pContainer->getPosition().y + m_tScrollDistance.y);
    m_pContainer->setPosition(moved);
    // With bouncing on, inertia may run into the wider insets; otherwise it ends at the plain
    // limits.
    const CCPoint min = m_bBounceable ? m_fMinInset : minContainerOffset();
    const CCPoint max = m_bBounceable ? m_fMaxInset : maxContainerOffset();
    const CCPoint& position = m_pContainer->getPosition();
    const float x = clamp(position.x, min.x, max.x);
    const float y = clamp(position.y, min.y, max.y);
    m_tScrollDistance = CCPoint((m_tScrollDistance.x - (x - position.x)) * kDeceleration,
                                (m_tScrollDistance.y - (y - position.y)) * kDeceleration);
    setContentOffset(CCPoint(x, y));
    // Ends when both axes are slow or when either one is at a limit; a limit met on one axis stops
    // the motion on both. relocateContainer then brings back whatever was carried into the bounce
    // margin.
    if ((std::fabs(m_tScrollDistance.x) <= 1 && std::fabs(m_tScrollDistance.y) <= 1) || y <= min.y || y >= max.y ||
        x <= min.x || x >= max.x) {
        unschedule(static_cast<SEL_SCHEDULE>(&CCScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// Zoom

float CCScrollView::getZoomScale() { return m_pContainer->getScale(); }

// Scales around a centre: it notes which container point lies there, scales, and then shifts the
// offset by the distance that point has moved. For a view at the world origin with the centre at
// 100, the container at 0 and a scale going from 1 to 2, the point moves to 200, so the offset
// becomes -100 and the point is back at 100.
void CCScrollView::setZoomScale(float scale) {
    if (scale == m_pContainer->getScale()) return;
    const CCPoint centre = m_fTouchLength != 0
                               ? m_tTouchPoint
                               : convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
    const CCPoint inContainer = m_pContainer->convertToNodeSpace(centre);
    m_pContainer->setScale(clamp(scale, m_fMinScale, m_fMaxScale));
    const CCPoint after = m_pContainer->convertToWorldSpace(inContainer);
    // The zoom is told before the offset is corrected; the corrected position follows through
    // setContentOffset as a scroll.
    if (m_pDelegate) m_pDelegate->scrollViewDidZoom(this);
    const CCPoint offset = getContentOffset();
    setContentOffset(CCPoint(offset.x + centre.x - after.x, offset.y + centre.y - after.y));
}

void CCScrollView::updateTweenAction(float value, const char* key) {
    // Compares the text, not the pointer, and ignores other keys. The key must not be null.
    if (std::string_view(key) == kZoomScaleKey) setZoomScale(value);
}

void CCScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimationSeconds);
    } else {
        setZoomScale(scale);
    }
}

// A duration of zero or less zooms at once, and a scale already reached starts nothing. The tween
// has to run on the view, not on the container, because it looks for a scroll view as its target.
void CCScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (duration <= 0) {
        setZoomScale(scale);
    } else if (scale != getZoomScale()) {
        runAction(ZoomScaleTween::create(duration, getZoomScale(), scale));
    }
}

bool CCScrollView::isNodeVisible(myCCNode* node) {
    if (!checkThat(node, "node != NULL", "Argument must be non-nil")) return false;
    const CCPoint offset = getContentOffset();
    const float z = getZoomScale();
    // The window in container coordinates: with offset -100, zoom 2 and a view 200 wide, it starts
    // at 50 and is 100 wide. The node's bounding box is in its parent's coordinates, so the test
    // fits direct children of the container.
    const CCRect view(-offset.x / z, -offset.y / z, m_tViewSize.width / z, m_tViewSize.height / z);
    return view.intersectsRect(node->boundingBox());
}

// Pauses the container and its children one level down. Inertia and the zoom tween run on the view
// itself and are not paused here.
void CCScrollView::pause(CCObject*) {
    m_pContainer->pauseSchedulerAndActions();
    for (CCObject* child : *m_pContainer->getChildren()) static_cast<myCCNode*>(child)->pauseSchedulerAndActions();
}

// Mirrors pause node for node; a change to the one has to be made in the other.
void CCScrollView::resume(CCObject*) {
    m_pContainer->resumeSchedulerAndActions();
    for (CCObject* child : *m_pContainer->getChildren()) static_cast<myCCNode*>(child)->resumeSchedulerAndActions();
}

CCRect CCScrollView::getViewRect() {
    CCPoint origin = convertToWorldSpace(CCPoint(0, 0));
    float sx = getScaleX();
    float sy = getScaleY();
    // Scales multiply up the chain of parents: a view at 0.5 in a parent at 2 covers its plain
    // size in the world.
    for (myCCNode* ancestor = m_pParent; ancestor; ancestor = ancestor->getParent()) {
        sx *= ancestor->getScaleX();
        sy *= ancestor->getScaleY();
    }
    // A mirrored view has its origin at the opposite edge. Scale -1 with origin x 300 and width
    // 200 becomes origin 100 with scale 1, so the rectangle keeps a positive size for
    // containsPoint.
    if (sx < 0) {
        origin.x += sx * m_tViewSize.width;
        sx = -sx;
    }
    if (sy < 0) {
        origin.y += sy * m_tViewSize.height;
        sy = -sy;
    }
    return CCRect(origin.x, origin.y, m_tViewSize.width * sx, m_tViewSize.height * sy);
}

// The parents are asked first, so a view nested in another clipped one takes no touch outside the
// outer one. With clipping on, an object that is not a touch counts as outside.
bool CCScrollView::touchHitInside(CCObject* object) {
    if (m_pParent && !m_pParent->touchHitInside(object)) return false;
    if (!isEventClipping()) return true;
    auto* touch = dynamic_cast<CCTouch*>(object);
    return touch && getViewRect().containsPoint(touch->getLocationUI());
}

void CCScrollView::visit() {
    if (!isVisible()) return;
    const Ref<CCScrollView> held = this;
    // Paired with the end() below around the drawing of the children; the flag must not change in
    // between, or the pair breaks.
    if (m_bClippingToBounds) m_clip.begin(this, m_tViewSize);
    CCControl::visit();
    if (m_bClippingToBounds) m_clip.end();
}

// Touches

CCPoint CCScrollView::locationInView(CCTouch* touch) { return convertToNodeSpace(touch->getLocationUI()); }

bool CCScrollView::hasTouch(CCTouch* touch) const {
    return std::any_of(m_pTouches.begin(), m_pTouches.end(), [&](const Ref<CCTouch>& held) { return held == touch; });
}

void CCScrollView::removeTouch(CCTouch* touch) {
    std::erase_if(m_pTouches, [&](const Ref<CCTouch>& held) { return held == touch; });
    // The flags fall with the last touch. After a pinch, the finger that stays down does not
    // scroll, since m_bDragging was cleared by the second touch and stays so until a new first
    // touch.
    if (m_pTouches.empty()) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::dropAllTouches() {
    m_pTouches.clear();
    m_bDragging = false;
    m_bTouchMoved = false;
}

void CCScrollView::setTouchEnabled(bool enabled) {
    CCControl::setTouchEnabled(enabled);
    // Without this, a touch held at the moment of disabling would leave m_bDragging set and block
    // later inertia.
    if (!enabled) dropAllTouches();
}

void CCScrollView::onExit() {
    // The dispatcher forgets the view's touches: so does the view.
    dropAllTouches();
    CCControl::onExit();
}

// Takes touches that begin inside the view. The first one prepares a drag and the second turns it
// into a pinch; a third is held but, with three down, ccTouchMoved neither drags nor zooms. Once a
// drag has passed its threshold, further touches are refused, so it cannot become a pinch midway.
bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    if (m_pTouches.size() > 2 || m_bTouchMoved) return false;
    if (!getViewRect().containsPoint(touch->getLocationUI())) return false;
    m_pTouches.emplace_back(touch);
    if (m_pTouches.size() == 1) {
        m_tTouchPoint = locationInView(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        // Clears the speed of the previous swipe, so that a tap does not set the list coasting
        // again.
        m_tScrollDistance = CCPoint(0, 0);
        m_fTouchLength = 0;
    } else if (m_pTouches.size() == 2) {
        const CCPoint a = locationInView(m_pTouches[0]);
        const CCPoint b = locationInView(m_pTouches[1]);
        m_tTouchPoint = CCPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
        const CCPoint ca = m_pContainer->convertToNodeSpace(m_pTouches[0]->getLocationUI());
        const CCPoint cb = m_pContainer->convertToNodeSpace(m_pTouches[1]->getLocationUI());
        // Measured in container coordinates, as the length in ccTouchMoved is, so that the ratio
        // of the two is meaningful.
        m_fTouchLength = std::hypot(ca.x - cb.x, ca.y - cb.y);
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !hasTouch(touch)) return;
    const Ref<CCScrollView> held = this;
    if (m_pTouches.size() == 1 && m_bDragging) {
        const CCPoint now = locationInView(touch);
        CCPoint d(now.x - m_tTouchPoint.x, now.y - m_tTouchPoint.y);
        const float distance = m_eDirection == kCCScrollViewDirectionVertical     ? d.y
                               : m_eDirection == kCCScrollViewDirectionHorizontal ? d.x
                                                                                  : std::hypot(d.x, d.y);
        // Until the threshold is passed, m_tTouchPoint stays where the touch began, so slow small
        // steps add up instead of each being judged alone. A single-axis view counts movement
        // along its own axis.
        if (!m_bTouchMoved) {
            if (std::fabs(convertDistanceFromPointToInch(distance)) < kMoveInches) return;
            // The step that passes the threshold moves nothing.
            d = CCPoint(0, 0);
        }
        m_tTouchPoint = now;
        m_bTouchMoved = true;
        // Outside the view the touch point still follows the finger but the container does not
        // move, so coming back inside causes no jump.
        if (getViewRect().containsPoint(convertToWorldSpace(now))) {
            if (m_eDirection == kCCScrollViewDirectionVertical) d.x = 0;
            if (m_eDirection == kCCScrollViewDirectionHorizontal) d.y = 0;
            // The last step is kept as the starting speed for deaccelerateScrolling.
            m_tScrollDistance = d;
            const CCPoint position = m_pContainer->getPosition();
            setContentOffset(CCPoint(position.x + d.x, position.y + d.y));
        }
    } else if (m_pTouches.size() == 2 && !m_bDragging && m_fTouchLength != 0) {
        const CCPoint ca = m_pContainer->convertToNodeSpace(m_pTouches[0]->getLocationUI());
        const CCPoint cb = m_pContainer->convertToNodeSpace(m_pTouches[1]->getLocationUI());
        // Both lengths are in container coordinates, which shrink as the zoom grows, so the result
        // does not build up. Fingers 100 apart at zoom 1 and then 150 apart give 1.5; at that zoom
        // the same fingers measure 100 again and the next call keeps 1.5, provided the scale
        // limits allow it.
        setZoomScale(getZoomScale() * std::hypot(ca.x - cb.x, ca.y - cb.y) / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!hasTouch(touch)) return;
    const Ref<CCScrollView> held = this;
    // A hidden view forgets the touch too, without inertia.
    if (isVisible() && m_pTouches.size() == 1 && m_bTouchMoved) {
        schedule(static_cast<SEL_SCHEDULE>(&CCScrollView::deaccelerateScrolling));
    }
    // Comes after the test above, because taking out the last touch clears m_bTouchMoved. It also
    // clears m_bDragging, without which the first inertia step would stop at once.
    removeTouch(touch);
}

// Unlike an ended touch, a cancelled one starts no inertia.
void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (!hasTouch(touch)) return;
    removeTouch(touch);
}

}  // namespace quellix
