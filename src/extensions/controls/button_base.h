#pragma once

#include <map>
#include <string>

#include "extensions/controls/control.h"
#include "extensions/controls/state_tables.h"
#include "foundation/math/saturate.h"
#include "quellix/actions/scale_to.h"
#include "quellix/input/touch.h"

namespace quellix {

class CCButtonBase;
class CCTouch;

/// The tag of a button's press and release animations; at most one runs at a time.
constexpr int kButtonZoomActionTag = static_cast<int>(0xCFCB0001u);

/// The last step of a button's release animation: scales back to the rest scale and then delivers the touch-up
/// event that the release deferred. Disarmed, it delivers nothing.
class ButtonScaleAction : public CCScaleTo {
    QX_POOLED(ButtonScaleAction)
public:
    virtual bool initWithDuration(int event, CCTouch* touch, float duration, float scale);
    virtual void CCButtonScaleEndCallBack(bool armed) { m_armed = armed; }
    virtual void DealCallBack();
    virtual int GetTouchEvent() { return m_event; }
    virtual CCTouch* GetTouchObj() { return m_touch.get(); }
    void stop() override;

protected:
    /// Whether the event still goes out when the action stops because all of its target's actions are removed.
    virtual bool deliversWhenAllStopped() const { return false; }

private:
    int m_event = 0;
    Ref<CCTouch> m_touch;
    bool m_armed = false;
};

/// What the push button and the sprite button share: a title label and a background for each state, title
/// colours and fonts, stroke and shadow on the title, gray and red looks that survive relayout, a click interval
/// and a press animation that delays the click until the button has bounced back.
///
/// The two differ in the kind of their backgrounds, which the subclasses size, and in their scale actions.
class CCButtonBase : public CCControl {
    QX_POOLED(CCButtonBase)
public:
    static constexpr float kDefaultFontSize = 12;
    static constexpr float kBackgroundFontSize = 30;
    static constexpr const char* kDefaultFontName = "黑体";

    CCButtonBase();
    ~CCButtonBase() override;

    /// An empty title in the default font over an empty background.
    bool init() override;
    /// A null label or background is logged and left out.
    virtual bool initWithLabelAndBackgroundSprite(myCCNode* label, myCCNode* background);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const char* fontName, float fontSize);
    /// An empty title in the default font at the background size.
    bool initWithBackgroundNode(myCCNode* background);

    /// Delivers a deferred touch-up event: the highlight goes and the event is sent with the touch.
    virtual void DealTouchEndCallBack(int event, CCTouch* touch);
    virtual void PlayTouchAnimation(int event, CCTouch* touch);
    virtual void setIsInTouching(bool touching) { m_bInTouching = touching; }
    virtual bool isInTouching() { return m_bInTouching; }
    bool isPushed() const { return m_isPushed; }

    virtual CCString* getCurrentTitle() { return m_currentTitle; }
    virtual const ccColor3B& getCurrentTitleColor() { return m_currentTitleColor; }
    virtual myCCNode* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(myCCNode* label) { m_titleLabel = label; }
    myCCNode* getBackgroundNode() { return m_backgroundSprite; }
    void setBackgroundNode(myCCNode* background) { m_backgroundSprite = background; }

    virtual CCSize getPreferredSize() { return m_preferredSize; }
    virtual void setPreferredSize(const CCSize& size) { setPreferredSize(size, true); }
    void setPreferredSize(const CCSize& size, bool relayout);
    virtual bool getZoomOnTouchDown() { return m_zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    virtual CCPoint getLabelAnchorPoint() { return m_labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const CCPoint& point);
    virtual int getVerticalMargin() { return m_marginV; }
    virtual int getHorizontalMargin() { return m_marginH; }
    virtual void setMargins(int marginH, int marginV) { setMargins(marginH, marginV, true); }
    void setMargins(int marginH, int marginV, bool relayout);
    void setAdjustBackgroundImage(bool adjust) { setAdjustBackgroundImage(adjust, true); }
    void setAdjustBackgroundImage(bool adjust, bool relayout);
    bool doesAdjustBackgroundImage() const { return m_doesAdjustBackgroundImage; }
    /// The node's own size, which the layout sets.
    void setContentSizeBase(const CCSize& size) { myCCNode::setContentSize(size); }
    /// Once initialised, the preferred size; before, nothing.
    void setContentSize(const CCSize& size) override;
    bool getIsSyncSizeWithSprite() const { return m_isSyncSizeWithSprite; }
    void setIsSyncSizeWithSprite(bool sync);
    void setClickInterval(double milliseconds);
    uint32_t getClickInterval() const { return m_clickInterval; }

    // Titles, colours, labels and backgrounds of a state fall back to the normal state's.
    virtual CCString* getTitleForState(int state);
    /// The scripts' form: "" for none.
    const char* getTitleTextForState(int state) {
        CCString* title = getTitleForState(state);
        return title ? title->getCString() : "";
    }
    virtual void setTitleForState(CCString* title, int state, bool relayout);
    void setTitleForState(const char* title, int state) {
        setTitleForState(title ? CCString::create(title) : nullptr, state, true);
    }
    virtual ccColor3B getTitleColorForState(int state);
    virtual void setTitleColorForState(const ccColor3B& color, int state, bool relayout);
    virtual myCCNode* getTitleLabelForState(int state);
    virtual void setTitleLabelForState(myCCNode* label, int state);
    virtual void setTitleTTFForState(const char* fontName, int state);
    virtual const char* getTitleTTFForState(int state);
    virtual void setTitleTTFSizeForState(float size, int state, bool refreshEffects);
    virtual float getTitleTTFSizeForState(int state);
    virtual void setTitleFontWeightForState(int weight, int state, bool flag);
    virtual int getTitleFontWeightForState(int state);
    virtual void setTitleBMFontForState(const char* fontFile, int state);
    virtual const char* getTitleBMFontForState(int state);
    myCCNode* getBackgroundNodeForState(int state);
    void setBackgroundNodeForState(myCCNode* background, int state);
    /// The per-state tables as dictionaries, each entry under its state's number. Setting one applies each entry
    /// as the per-state setter does; the states it leaves out keep what they have.
    virtual CCDictionary* getTitleDispatchTable();
    virtual void setTitleDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleColorDispatchTable();
    virtual void setTitleColorDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleLabelDispatchTable();
    virtual void setTitleLabelDispatchTable(CCDictionary* table);
    virtual CCDictionary* getBackgroundSpriteDispatchTable();
    virtual void setBackgroundSpriteDispatchTable(CCDictionary* table);

    void updateStrokeTexture();
    void updateShadowTexture();
    void setIsTitleStroke(bool stroke);
    bool getIsTitleStroke() const { return m_titleStroke; }
    void setTitleStrokeColor(const ccColor3B& color);
    const ccColor3B& getTitleStrokeColor() const { return m_titleStrokeColor; }
    void setTitleStrokeSize(int size);
    int getTitleStrokeSize() const { return m_titleStrokeSize; }
    void setIsTitleShadow(bool shadow);
    bool getIsTitleShadow() const { return m_titleShadow; }
    void setTitleShadowColor(const ccColor3B& color);
    const ccColor3B& getTitleShadowColor() const { return m_titleShadowColor; }
    void setTitleShadoweSize(int size);
    int getTitleShadowSize() const { return saturate<int>(m_titleShadowSize); }
    void setTitleShadowOpacity(float opacity);
    float getTitleShadowOpacity() const { return m_titleShadowOpacity; }

    void setEnabled(bool enabled) override { setEnabled(enabled, true); }
    void setEnabled(bool enabled, bool relayout);
    void setSelected(bool selected) override { setSelected(selected, true); }
    void setSelected(bool selected, bool relayout);
    void setHighlighted(bool highlighted) override { setHighlighted(highlighted, true); }
    void setHighlighted(bool highlighted, bool relayout);
    void setOpacity(uint8_t opacity) override;
    void needsLayout() override;
    void onUISourceLoaded() override;
    void ToGray() override;
    void UnGray() override;
    void ToRed() override;
    void UnRed() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

protected:
    /// The size a background is laid out with, and the setter of its size.
    virtual CCSize backgroundSizeOf(myCCNode* background) = 0;
    virtual void sizeBackground(myCCNode* background, const CCSize& size) = 0;
    /// The size that following the sprite gives.
    virtual CCSize imageSizeOf(myCCNode* background) = 0;
    /// The release animation's last step, armed.
    virtual ButtonScaleAction* makeScaleAction(int event, CCTouch* touch, float duration, float scale) = 0;
    virtual myCCNode* makeEmptyBackground() = 0;
    /// Copies what both kinds copy into a button of the same kind.
    void cloneButtonInto(CCButtonBase* copy);

    /// Runs the animation under the zoom tag, replacing any other.
    void runZoomAction(myCCAction* action);
    /// A release animation still running delivers its event now, without a touch; the running one is stopped.
    void cutRunningAnimation();
    void takeRestScale();

    Ref<CCString> m_currentTitle;
    ccColor3B m_currentTitleColor{255, 255, 255};
    bool m_doesAdjustBackgroundImage = false;
    Ref<myCCNode> m_titleLabel;
    Ref<myCCNode> m_backgroundSprite;
    CCSize m_preferredSize;
    bool m_isSyncSizeWithSprite = false;
    bool m_zoomOnTouchDown = true;
    CCPoint m_labelAnchorPoint;
    bool m_isPushed = false;
    bool m_parentInited = false;
    bool m_titleStroke = true;
    ccColor3B m_titleStrokeColor{0, 26, 93};
    int m_titleStrokeSize = 1;
    bool m_titleShadow = false;
    ccColor3B m_titleShadowColor{0, 26, 93};
    float m_titleShadowSize = 1;
    float m_titleShadowOpacity = 1;
    bool m_isRed = false;
    bool m_isGray = false;
    float m_baseScale = -0.1f;  // negative until the first animation takes it
    bool m_bInTouching = false;
    uint32_t m_clickInterval = 0;
    uint32_t m_lastClickTime = 0;
    friend struct StateTables;
    std::map<int, Ref<CCString>> m_titles;
    std::map<int, ccColor3B> m_titleColors;
    std::map<int, Ref<myCCNode>> m_titleLabels;
    std::map<int, Ref<myCCNode>> m_backgrounds;
    int m_marginV = 2;
    int m_marginH = 8;
};

}  // namespace quellix
