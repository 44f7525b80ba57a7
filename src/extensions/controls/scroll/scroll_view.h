#pragma once

#include <vector>

#include "extensions/controls/control.h"
#include "extensions/controls/scissor_clip.h"

namespace quellix {

class CCScrollView;

// The axes along which a drag moves the container; the scripts see them as constants.
enum CCScrollViewDirection {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical = 1,
    kCCScrollViewDirectionBoth = 2,
};

/// Told when a scroll view scrolls or zooms.
class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

/// A fixed-size window onto a movable container: dragged with inertia and edge bounce, zoomed with two fingers,
/// and clipped, in drawing and in touches, to its rectangle on the screen. Its bounding box has the view's size;
/// its content size is the container's.
class CCScrollView : public CCControl {
    QX_POOLED(CCScrollView)
public:
    /// Of the view's size, how far a drag may pass the limits.
    static constexpr float kBounceShare = 0.2f;
    /// A drag shorter than this does not scroll.
    static constexpr float kMoveInches = 0.04375f;
    static constexpr float kDeceleration = 0.95f;
    static constexpr float kAnimationSeconds = 0.15f;

    static CCScrollView* create() { return createObject<CCScrollView>(); }
    static CCScrollView* create(const CCSize& size, myCCNode* container = nullptr);

    CCScrollView();
    ~CCScrollView() override;
    /// A 200 × 200 view.
    bool init() override { return initWithViewSize(CCSize(200, 200), nullptr); }
    /// A plain layer is the container when none is given.
    virtual bool initWithViewSize(const CCSize& size, myCCNode* container);

    virtual void setContentOffset(const CCPoint& offset, bool animated = false);
    CCPoint getContentOffset();
    virtual void setContentOffsetInDuration(const CCPoint& offset, float duration);
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float scale, float duration);
    /// A tweened value: the zoom, for its key.
    void updateTweenAction(float value, const char* key);
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    bool isNodeVisible(myCCNode* node);
    void pause(CCObject* sender);
    void resume(CCObject* sender);
    bool isDragging() const { return m_bDragging; }
    bool isTouchMoved() const { return m_bTouchMoved; }
    bool isBounceable() const { return m_bBounceable; }
    void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
    CCSize getViewSize() const { return m_tViewSize; }
    void setViewSize(const CCSize& size);
    myCCNode* getContainer() { return m_pContainer; }
    /// Null leaves the view without children; the container stays alive until another replaces it.
    void setContainer(myCCNode* container);
    int getDirection() const { return m_eDirection; }
    virtual void setDirection(int direction) { m_eDirection = direction; }
    bool isClippingToBounds() const { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
    CCScrollViewDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    /// The view's rectangle in world space.
    CCRect getViewRect();
    virtual void relocateContainer(bool animated);
    void updateInset();

    const CCSize& getContentSize() override;
    void setContentSize(const CCSize& size) override;
    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    void addChild(myCCNode* child, int z, int tag) override;
    void visit() override;
    bool touchHitInside(CCObject* touch) override;
    void setTouchEnabled(bool enabled) override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    virtual void deaccelerateScrolling(float dt);
    virtual void performedAnimatedScroll(float dt);
    virtual void stoppedAnimatedScroll(myCCNode* node);

protected:
    /// The touch's location in the view.
    CCPoint locationInView(CCTouch* touch);
    bool hasTouch(CCTouch* touch) const;
    /// Takes the touch out of the view's touches; without any left, no drag goes on.
    void removeTouch(CCTouch* touch);
    void dropAllTouches();
    void tellScrolled();

    CCScrollViewDelegate* m_pDelegate = nullptr;  // not owned
    int m_eDirection = kCCScrollViewDirectionBoth;
    bool m_bDragging = false;
    Ref<myCCNode> m_pContainer;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable = true;
    bool m_bClippingToBounds = true;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength = 0;
    std::vector<Ref<CCTouch>> m_pTouches;
    CCSize m_tViewSize;
    float m_fMinScale = 1;
    float m_fMaxScale = 1;
    ScissorClip m_clip;
};

}  // namespace quellix
