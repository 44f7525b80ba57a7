/*
 * Converts between a value and a position along a horizontal track. A drag passes through
 * locationFromTouch and valueForLocation into setValue, which clamps the value, moves the thumb
 * and clips the progress in needsLayout, and then sends the event. Values set in code enter at
 * setValue as well, so both routes share the same clamping and layout. The background sprite's
 * width is the scale for both directions, so a new content size is followed by a new layout. The
 * progress bar at the end reuses this with a hidden thumb and touch switched off.
 */
#include "extensions/controls/slider.h"

#include <algorithm>

#include "extensions/controls/scale9_sprite.h"
#include "foundation/log/log.h"
#include "quellix/input/touch.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

CCControlSlider::CCControlSlider() { m_pTypeName = "CCControlSlider"; }

CCControlSlider::~CCControlSlider() = default;

CCControlSlider* CCControlSlider::create(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb) {
    return createObjectWith<CCControlSlider>(
        [&](CCControlSlider& slider) { return slider.initWithSprites(background, progress, thumb); });
}

CCControlSlider* CCControlSlider::create(const char* backgroundFile, const char* progressFile, const char* thumbFile) {
    // Without a thumb file the thumb is null, which initWithSprites refuses, so no slider results.
    return create(CCScale9Sprite::create(backgroundFile), CCScale9Sprite::create(progressFile),
                  thumbFile ? myCCSprite::create(thumbFile) : nullptr);
}

bool CCControlSlider::initWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb) {
    if (!CCControl::init()) return false;
    // Each sprite is checked on its own, so the log names every missing one before the call fails.
    if (!background) logFailedAssertion("backgroundSprite", "Background sprite must be not nil");
    if (!progress) logFailedAssertion("progressSprite", "Progress sprite must be not nil");
    if (!thumb) logFailedAssertion("thumbSprite", "Thumb sprite must be not nil");
    if (!background || !progress || !thumb) return false;
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    // Below, then over, then on top.
    setBackgroundSprite(background);
    setProgressSprite(progress);
    setThumbSprite(thumb);
    // The limits are set before setContentSize because that call ends in setValue, which clamps
    // and lays out against them.
    m_minimumValue = 0;
    m_maximumValue = 1;
    m_minimumAllowedValue = 0;
    m_maximumAllowedValue = 1;
    setContentSize(m_backgroundSprite->boundingBox().size);
    setValue(0);
    return true;
}

void CCControlSlider::setValue(float value) {
    // A handler of the event may drop the last outside reference; this one keeps the slider alive
    // until the call returns.
    const Ref<CCControlSlider> held = this;
    m_value = std::min(std::max(value, m_minimumValue), m_maximumValue);
    needsLayout();
    // Sent after the layout, so a handler finds the thumb already at the new value.
    sendActionsForControlEvents(CCControlEventValueChanged, nullptr);
}

void CCControlSlider::setMinimumValue(float value) {
    m_minimumValue = m_minimumAllowedValue = value;
    if (value >= m_maximumValue) m_maximumValue = value + 1;
    // Setting the old value again clamps it into the new range and moves the thumb, since the same
    // value now lies at another fraction of the track.
    setValue(m_value);
}

void CCControlSlider::setMaximumValue(float value) {
    m_maximumValue = m_maximumAllowedValue = value;
    if (value <= m_minimumValue) m_minimumValue = value - 1;
    setValue(m_value);
}

void CCControlSlider::setBackgroundSprite(CCScale9Sprite* background) {
    // Setting the present sprite again must do nothing: removing and adding it would change its
    // place in the draw order.
    if (!background || background == m_backgroundSprite.get()) return;
    if (m_backgroundSprite) m_backgroundSprite->removeFromParentAndCleanup(true);
    m_backgroundSprite = background;
    addChild(background);
    background->setAnchorPoint(CCPoint(0, 0));
    CCControlResCallback::registerFor(this, background);
}

void CCControlSlider::setProgressSprite(CCScale9Sprite* progress) {
    if (!progress || progress == m_progressSprite.get()) return;
    if (m_progressSprite) m_progressSprite->removeFromParentAndCleanup(true);
    m_progressSprite = progress;
    addChild(progress);
    progress->setAnchorPoint(CCPoint(0, 0));
    CCControlResCallback::registerFor(this, progress);
}

void CCControlSlider::setThumbSprite(myCCSprite* thumb) {
    if (!thumb || thumb == m_thumbSprite.get()) return;
    if (m_thumbSprite) m_thumbSprite->removeFromParentAndCleanup(true);
    m_thumbSprite = thumb;
    addChild(thumb);
    CCControlResCallback::registerFor(this, thumb);
}

// Puts back the anchors that the layout counts on: background and progress grow from the lower
// left corner, and the thumb is centred on its position. The slider then takes the background's
// size, which also lays everything out again and sends ValueChanged.
void CCControlSlider::onUISourceLoaded() {
    if (m_backgroundSprite) m_backgroundSprite->setAnchorPoint(CCPoint(0, 0));
    if (m_progressSprite) m_progressSprite->setAnchorPoint(CCPoint(0, 0));
    if (m_thumbSprite) m_thumbSprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    if (m_backgroundSprite) setContentSize(m_backgroundSprite->boundingBox().size);
}

void CCControlSlider::setContentSize(const CCSize& size) {
    myCCNode::setContentSize(size);
    if (m_backgroundSprite) {
        m_backgroundSprite->setPreferredSize(size);
        m_backgroundSprite->setPosition(CCPoint(0, 0));
    }
    if (m_progressSprite) {
        m_progressSprite->setPreferredSize(size);
        m_progressSprite->setPosition(CCPoint(0, 0));
    }
    // Only the height matters here: 20 gives y = 9. The x of 0 is replaced by needsLayout, which
    // setValue calls next and which keeps this y.
    if (m_thumbSprite) m_thumbSprite->setPosition(CCPoint(0, size.height * 0.5f - 1));
    setValue(m_value);
}

void CCControlSlider::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_thumbSprite) m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Does nothing until all three sprites exist, so it can be reached while they are still being set.
// With a range of 0 to 10, a value of 2.5 and a width of 200, the fraction is 0.25 and x is 50.
void CCControlSlider::needsLayout() {
    if (!m_thumbSprite || !m_backgroundSprite || !m_progressSprite) return;
    const double range = static_cast<double>(m_maximumValue) - m_minimumValue;
    // A range of practically zero would divide by zero, so it counts as full and the thumb goes to
    // the right end.
    const double fraction = range == 0 || (range > -1e-7 && range < 1e-7) ? 1.0 : (m_value - m_minimumValue) / range;
    const float x = m_backgroundSprite->getContentSize().width * static_cast<float>(fraction);
    m_thumbSprite->setPosition(CCPoint(x, m_thumbSprite->getPosition().y));
    // The progress sprite keeps its full size and is cut off at the thumb; shrinking it instead
    // would lay out its slices anew with every value.
    m_progressSprite->setClipRect(true, CCRect(0, 0, x, m_progressSprite->getContentSize().height));
}

// The test runs in the parent's space because boundingBox is given there. A thumb at either end
// hangs over the track by half its width: a box from 100 to 300 with a thumb 40 wide accepts x
// from 80 to 320.
bool CCControlSlider::isTouchInside(CCTouch* touch) {
    if (!m_pParent) return false;
    const CCPoint location = m_pParent->convertToNodeSpace(touch->getLocationUI());
    CCRect box = boundingBox();
    if (m_thumbSprite) {
        const float thumbWidth = m_thumbSprite->getContentSize().width;
        box.size.width += thumbWidth;
        box.origin.x -= thumbWidth / 2;
    }
    return box.containsPoint(location);
}

CCPoint CCControlSlider::locationFromTouch(CCTouch* touch) {
    CCPoint location = convertToNodeSpace(touch->getLocationUI());
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0;
    // A finger dragged past an end therefore gives the value of that end.
    location.x = std::min(std::max(location.x, 0.0f), width);
    return location;
}

// The inverse of needsLayout: x = 50 on a width of 200 gives 2.5 in a range of 0 to 10. The
// allowed limits are applied here and not in setValue, so they restrict touches but not values set
// in code.
float CCControlSlider::valueForLocation(const CCPoint& location) {
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0;
    const float fraction = width != 0 ? location.x / width : 0;
    float value = m_minimumValue + fraction * (m_maximumValue - m_minimumValue);
    value = std::min(value, m_maximumAllowedValue);
    return std::max(value, m_minimumAllowedValue);
}

bool CCControlSlider::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!acceptsTouch(touch)) return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

// No hit test here, so a drag that began on the slider goes on when the finger leaves it.
void CCControlSlider::ccTouchMoved(CCTouch* touch, CCEvent*) { sliderMoved(locationFromTouch(touch)); }

void CCControlSlider::ccTouchEnded(CCTouch*, CCEvent*) { sliderEnded(); }

void CCControlSlider::sliderBegan(const CCPoint& location) {
    const Ref<CCControlSlider> held = this;
    setSelected(true);
    if (m_thumbSprite) m_thumbSprite->setColor(ccc3(166, 166, 166));
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderEnded() {
    const Ref<CCControlSlider> held = this;
    if (isSelected()) {
        setSelected(false);
        // The final value comes from where the thumb stands, not from the release point. Selection
        // is already cleared, so a handler can tell this last event from those of the drag.
        if (m_thumbSprite) setValue(valueForLocation(m_thumbSprite->getPosition()));
    }
    // Outside the condition, so the tint of sliderBegan is removed even if the selection was
    // cleared in the meantime.
    if (m_thumbSprite) m_thumbSprite->setColor(ccc3(255, 255, 255));
}

Ref<CCControlSlider> CCControlSlider::cloneWith(CCScale9Sprite* background, CCScale9Sprite* progress,
                                                myCCSprite* thumb) {
    return create(background, progress, thumb);
}

// The sprites are cloned first because a node can't be a child of two sliders. A target that is
// null or of another type is passed over and cloneWith makes a new slider.
CCObject* CCControlSlider::clone(CCObject* target) {
    auto cloneOf = [](myCCNode* node) { return node ? node->clone(nullptr) : nullptr; };
    auto* background = dynamic_cast<CCScale9Sprite*>(cloneOf(m_backgroundSprite));
    auto* progress = dynamic_cast<CCScale9Sprite*>(cloneOf(m_progressSprite));
    auto* thumb = dynamic_cast<myCCSprite*>(cloneOf(m_thumbSprite));
    Ref<CCControlSlider> copy = dynamic_cast<CCControlSlider*>(target);
    if (copy) {
        copy->initWithSprites(background, progress, thumb);
    } else {
        copy = cloneWith(background, progress, thumb);
    }
    if (!copy) return nullptr;
    CCControl::clone(copy);
    return copy.get();
}

// Progress bar

CCControlProgress::CCControlProgress() { m_pTypeName = "CCControlProgress"; }

CCControlProgress* CCControlProgress::create(CCScale9Sprite* background, CCScale9Sprite* progress) {
    return createObjectWith<CCControlProgress>(
        [&](CCControlProgress& bar) { return bar.initWithSprites(background, progress); });
}

bool CCControlProgress::initWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress) {
    // The base refuses a null thumb and needsLayout skips its work without one, so the bar gets an
    // empty sprite.
    if (!CCControlSlider::initWithSprites(background, progress, myCCSprite::create())) return false;
    m_thumbSprite->setVisible(false);
    // Has to follow the base initialisation, which switches touch on.
    setTouchEnabled(false);
    return true;
}

// The cloned thumb is dropped, since create gives the new bar an empty one of its own.
Ref<CCControlSlider> CCControlProgress::cloneWith(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite*) {
    return create(background, progress);
}

}  // namespace quellix
