#pragma once

#include "extensions/controls/control.h"

namespace quellix {

class CCScale9Sprite;
class myCCSprite;

/// A horizontal slider: a nine-slice background, a nine-slice progress drawn over it up to the thumb, and a thumb
/// that the user drags. Every value change, also one that changes nothing, is sent as ValueChanged.
class CCControlSlider : public CCControl {
    QX_POOLED(CCControlSlider)
public:
    /// Null when a sprite is missing.
    static CCControlSlider* create(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb);
    static CCControlSlider* sliderWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb) {
        return create(background, progress, thumb);
    }
    static CCControlSlider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
    static CCControlSlider* sliderWithFiles(const char* backgroundFile, const char* progressFile,
                                            const char* thumbFile) {
        return create(backgroundFile, progressFile, thumbFile);
    }

    CCControlSlider();
    ~CCControlSlider() override;
    /// Logs a null sprite and fails.
    virtual bool initWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb);

    virtual float getValue() { return m_value; }
    virtual void setValue(float value);
    virtual float getMinimumValue() { return m_minimumValue; }
    virtual void setMinimumValue(float value);
    virtual float getMaximumValue() { return m_maximumValue; }
    virtual void setMaximumValue(float value);
    virtual float getMinimumAllowedValue() { return m_minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() { return m_maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }
    virtual myCCSprite* getThumbSprite() { return m_thumbSprite; }
    virtual CCScale9Sprite* getProgressSprite() { return m_progressSprite; }
    virtual CCScale9Sprite* getBackgroundSprite() { return m_backgroundSprite; }
    /// Each ignores null; a sprite set later is drawn over the earlier ones of equal z-order.
    virtual void setThumbSprite(myCCSprite* thumb);
    virtual void setProgressSprite(CCScale9Sprite* progress);
    virtual void setBackgroundSprite(CCScale9Sprite* background);

    /// The touch's location in the slider, x held to the background's width.
    CCPoint locationFromTouch(CCTouch* touch);
    /// The value under a point, held to the allowed range; a background without width gives the minimum.
    float valueForLocation(const CCPoint& location);

    void setContentSize(const CCSize& size) override;
    void setEnabled(bool enabled) override;
    void needsLayout() override;
    void onUISourceLoaded() override;
    /// The bounding box widened by the thumb's width, half of it on the left.
    bool isTouchInside(CCTouch* touch) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    CCObject* clone(CCObject* target) override;

protected:
    void sliderBegan(const CCPoint& location);
    void sliderMoved(const CCPoint& location) { setValue(valueForLocation(location)); }
    void sliderEnded();
    /// Makes the copy in a new slider of the same kind.
    virtual Ref<CCControlSlider> cloneWith(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb);

    float m_value = 0;
    float m_minimumValue = 0;
    float m_maximumValue = 0;
    float m_minimumAllowedValue = 0;
    float m_maximumAllowedValue = 0;
    Ref<myCCSprite> m_thumbSprite;
    Ref<CCScale9Sprite> m_progressSprite;
    Ref<CCScale9Sprite> m_backgroundSprite;
};

/// A slider shown as a progress bar: no thumb and no touch.
class CCControlProgress : public CCControlSlider {
    QX_POOLED(CCControlProgress)
public:
    static CCControlProgress* create(CCScale9Sprite* background, CCScale9Sprite* progress);

    CCControlProgress();
    virtual bool initWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress);
    using CCControlSlider::initWithSprites;

protected:
    Ref<CCControlSlider> cloneWith(CCScale9Sprite* background, CCScale9Sprite* progress, myCCSprite* thumb) override;
};

}  // namespace quellix
