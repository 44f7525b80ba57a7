/*
 * Runs a button that keeps a title, title colour, label and background for each control state and
 * shows the set of the current one. The per-state setters, the state changes and the size setters
 * lead to needsLayout, which picks that set, sizes the background, derives the node's own size and
 * centres both parts. Touches run on a second path: a press shrinks the button, and a release
 * starts a bounce whose last step, a ButtonScaleAction, hands the touch-up event back through
 * DealTouchEndCallBack. That path relies on m_bInTouching, m_baseScale and the single tagged zoom
 * action, so the order of calls in the touch handlers matters.
 */
#include "extensions/controls/button_base.h"

#include <cmath>

#include "extensions/controls/title_label.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/actions/sequence.h"
#include "quellix/base/director.h"
#include "quellix/input/touch.h"
#include "quellix/label/label_ttf.h"

namespace quellix {

namespace {

// Gives null for a null node and for a label of another kind, so callers test the result and skip
// what only a system-font label can do.
CCLabelTTF* asTTF(myCCNode* node) { return dynamic_cast<CCLabelTTF*>(node); }

/// The bounding box of the label as it will be drawn: a system-font label rebuilds its texture lazily.
CCRect drawnBoundingBox(myCCNode* label) {
    if (!label) return CCRect();
    if (CCLabelTTF* ttf = asTTF(label); ttf && ttf->isTextureDirty()) ttf->initTexture();
    return label->boundingBox();
}

// The smallest rectangle around both: a title spanning x 0 to 40 and a background spanning -8 to
// 48 give minX -8 and width 48 - (-8) = 56.
CCRect unionOf(const CCRect& a, const CCRect& b) {
    const float minX = std::min(a.getMinX(), b.getMinX());
    const float minY = std::min(a.getMinY(), b.getMinY());
    return CCRect(minX, minY, std::max(a.getMaxX(), b.getMaxX()) - minX, std::max(a.getMaxY(), b.getMaxY()) - minY);
}

}  // namespace

// The scale action

bool ButtonScaleAction::initWithDuration(int event, CCTouch* touch, float duration, float scale) {
    // Arming is separate: a new action starts with m_armed false and delivers nothing until
    // CCButtonScaleEndCallBack(true) is called on it.
    m_event = event;
    m_touch = touch;
    return CCScaleTo::initWithDuration(duration, scale);
}

void ButtonScaleAction::stop() {
    // Delivery comes before the base class's stop because it still needs m_pTarget to find the
    // button.
    DealCallBack();
    m_armed = false;
    CCScaleTo::stop();
}

void ButtonScaleAction::DealCallBack() {
    // Event 0 marks an animation with nothing to deliver, such as that of a press. A missing
    // target or touch, or a disarmed action, also ends here.
    if (m_event == 0 || !m_pTarget || !m_touch || !m_armed) return;
    if (getFlag() == 1 && !deliversWhenAllStopped()) {
        m_armed = false;
        return;
    }
    auto* button = dynamic_cast<CCButtonBase*>(m_pTarget);
    if (!button) return;
    // Disarmed before the call, so that a handler which stops this action again cannot make it
    // deliver twice. The two references keep the touch and the button alive while handlers run,
    // even if one of them removes the button.
    m_armed = false;
    const Ref<CCTouch> touch = m_touch;
    const Ref<CCButtonBase> held = button;
    button->DealTouchEndCallBack(m_event, touch);
}

// Construction

CCButtonBase::CCButtonBase() = default;

CCButtonBase::~CCButtonBase() = default;

bool CCButtonBase::initWithLabelAndBackgroundSprite(myCCNode* label, myCCNode* background) {
    if (!CCControl::init()) return false;
    if (!label) logFailedAssertion("node != NULL", "Label must not be nil.");
    if (!background) logFailedAssertion("backgroundSprite != NULL", "Background sprite must not be nil.");
    if (!labelTextOf(label) && !takesColour(label) && !background) {
        logFailedAssertion("label != NULL || rgbaLabel!=NULL || backgroundSprite != NULL");
    }

    // Until this flag is set, needsLayout and setContentSize do nothing, so calls that the base
    // initialisation makes to them cannot lay out a button without content. It must be set before
    // the content below is stored.
    m_parentInited = true;
    setTouchEnabled(true);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    m_currentTitle = nullptr;
    // The background starts out fitted to the title. The zero preferred size that follows leaves
    // this on, whereas a non-zero one would turn it off.
    setAdjustBackgroundImage(true, false);
    setPreferredSize(CCSize(0, 0), false);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    setTitleLabel(label);
    setBackgroundNode(background);
    setColor(ccc3(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);

    // The title tables come before the label is stored: storing it can trigger a layout, which
    // writes the text and colour found in these tables onto the label.
    takeNormalTitleOf(label, m_titles, m_titleColors);
    setTitleLabelForState(label, CCControlStateNormal);
    setBackgroundNodeForState(background, CCControlStateNormal);
    setLabelAnchorPoint(CCPoint(0.5f, 0.5f));
    needsLayout();
    return true;
}

bool CCButtonBase::init() {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", kDefaultFontName, kDefaultFontSize, 0),
                                            makeEmptyBackground());
}

bool CCButtonBase::initWithTitleAndFontNameAndFontSize(const std::string& title, const char* fontName, float fontSize) {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title.c_str(), fontName, fontSize, 0),
                                            makeEmptyBackground());
}

bool CCButtonBase::initWithBackgroundNode(myCCNode* background) {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", kDefaultFontName, kBackgroundFontSize, 0),
                                            background);
}

// Per-state content

CCString* CCButtonBase::getTitleForState(int state) {
    // Before initialisation the caller gets an empty string object instead of null. Afterwards the
    // result can be null, which needsLayout and getTitleTextForState check for.
    if (!m_parentInited) return CCString::create("");
    return entryOrNormal(m_titles, state);
}

void CCButtonBase::setTitleForState(CCString* title, int state, bool) {
    // A null title just removes the state's own entry, and the state then shows the normal title
    // again. The unnamed relayout argument has no effect: a change to the current state is laid
    // out regardless.
    m_titles.erase(state);
    if (title) m_titles[state] = title;
    if (getState() == state) needsLayout();
}

ccColor3B CCButtonBase::getTitleColorForState(int state) { return colorOrNormal(m_titleColors, state); }

void CCButtonBase::setTitleColorForState(const ccColor3B& color, int state, bool relayout) {
    m_titleColors[state] = color;
    if (relayout && getState() == state) needsLayout();
}

myCCNode* CCButtonBase::getTitleLabelForState(int state) { return entryOrNormal(m_titleLabels, state); }

void CCButtonBase::setTitleLabelForState(myCCNode* label, int state) {
    // The same label again stays where it is.
    if (!label || !replaceStateNode(*this, m_titleLabels, state, label, CCPoint(0.5f, 0.5f), 2)) return;
    if (getState() == state) needsLayout();
}

void CCButtonBase::setTitleTTFForState(const char* fontName, int state) {
    // This replaces the state's label with a new one made at the default size of 12, so a size or
    // weight set earlier is not carried over. Set the font first, then the size and weight.
    setTitleLabelForState(systemFontTitle(getTitleForState(state), fontName, kDefaultFontSize), state);
}

const char* CCButtonBase::getTitleTTFForState(int state) { return systemFontNameOf(getTitleLabelForState(state)); }

void CCButtonBase::setTitleTTFSizeForState(float size, int state, bool refreshEffects) {
    // A state without a label of its own yields the normal state's label here, so the new size
    // then shows in the normal state too.
    CCLabelTTF* label = asTTF(getTitleLabelForState(state));
    if (!label) return;
    label->setFontSize(size, true);
    if (refreshEffects) {
        updateStrokeTexture();
        updateShadowTexture();
    }
}

float CCButtonBase::getTitleTTFSizeForState(int state) { return systemFontSizeOf(getTitleLabelForState(state)); }

void CCButtonBase::setTitleFontWeightForState(int weight, int state, bool) {
    if (CCLabelTTF* label = asTTF(getTitleLabelForState(state))) label->setFontWeight(weight, true);
}

int CCButtonBase::getTitleFontWeightForState(int state) {
    CCLabelTTF* label = asTTF(getTitleLabelForState(state));
    return label ? label->getFontWeight() : 0;
}

void CCButtonBase::setTitleBMFontForState(const char* fontFile, int state) {
    setTitleLabelForState(bitmapFontTitle(getTitleForState(state), fontFile), state);
}

const char* CCButtonBase::getTitleBMFontForState(int state) { return bitmapFontFileOf(getTitleLabelForState(state)); }

myCCNode* CCButtonBase::getBackgroundNodeForState(int state) { return entryOrNormal(m_backgrounds, state); }

void CCButtonBase::setBackgroundNodeForState(myCCNode* background, int state) {
    if (!background) return;
    const CCSize preferred = m_preferredSize;
    // The same background again stays where it is; a new one keeps its own z order.
    if (!replaceStateNode(*this, m_backgrounds, state, background, CCPoint(0.5f, 0.5f), background->getZOrder()))
        return;
    // With no preferred size the background is left as it came, and needsLayout decides its size
    // from the title or from the background itself.
    if (preferred.width != 0 || preferred.height != 0) {
        // The first size forces a sprite that already has the preferred one to lay out again.
        sizeBackground(background, CCSize(preferred.width + 1, preferred.height + 1));
        sizeBackground(background, preferred);
    }
    if (getState() == state) needsLayout();
    // A background whose image arrives later lays the button out again then.
    CCControlResCallback::registerFor(this, background);
}

// Look and size

void CCButtonBase::setPreferredSize(const CCSize& size, bool relayout) {
    // One non-zero side is enough to fix the size and stop the fitting to the title; a size of 0
    // by 0 changes neither the flag nor the backgrounds. The loop walks a copy of the map, so a
    // change to m_backgrounds while a background is being sized cannot break the iteration.
    if (size.width != 0 || size.height != 0) {
        m_doesAdjustBackgroundImage = false;
        for (const auto& [state, background] : std::map(m_backgrounds)) sizeBackground(background, size);
    }
    m_preferredSize = size;
    if (relayout) needsLayout();
}

void CCButtonBase::setLabelAnchorPoint(const CCPoint& point) {
    m_labelAnchorPoint = point;
    if (m_titleLabel) m_titleLabel->setAnchorPoint(point);
}

void CCButtonBase::setMargins(int marginH, int marginV, bool relayout) {
    m_marginH = marginH;
    m_marginV = marginV;
    if (relayout) needsLayout();
}

void CCButtonBase::setAdjustBackgroundImage(bool adjust, bool relayout) {
    m_doesAdjustBackgroundImage = adjust;
    if (relayout) needsLayout();
}

void CCButtonBase::setContentSize(const CCSize& size) {
    if (m_parentInited) setPreferredSize(size);
}

void CCButtonBase::setIsSyncSizeWithSprite(bool sync) {
    m_isSyncSizeWithSprite = sync;
    auto normal = m_backgrounds.find(CCControlStateNormal);
    // The image size goes in as the preferred size, which also stops the fitting to the title. It
    // is read once, at this call; turning the flag off leaves the size as it is.
    if (sync && normal != m_backgrounds.end()) setContentSize(imageSizeOf(normal->second));
}

// An interval of 0 switches the check in ccTouchBegan off.
void CCButtonBase::setClickInterval(double milliseconds) { m_clickInterval = saturate<uint32_t>(milliseconds); }

void CCButtonBase::updateStrokeTexture() {
    // Works on the label now shown, and only once it has a texture. Labels of other states get
    // their stroke when needsLayout makes them current, which is why the setters below only store
    // the value and call this.
    CCLabelTTF* label = asTTF(m_titleLabel);
    if (!label || !label->getTexture()) return;
    if (m_titleStroke) {
        label->enableStroke(m_titleStrokeColor, static_cast<float>(m_titleStrokeSize), true);
    } else {
        label->disableStroke(true);
    }
}

void CCButtonBase::updateShadowTexture() {
    CCLabelTTF* label = asTTF(m_titleLabel);
    if (!label || !label->getTexture()) return;
    if (m_titleShadow) {
        label->enableShadow(m_titleShadowColor, m_titleShadowSize, m_titleShadowOpacity, true);
    } else {
        label->disableShadow(true);
    }
}

void CCButtonBase::setIsTitleStroke(bool stroke) {
    if (stroke != m_titleStroke) m_titleStroke = stroke;
    updateStrokeTexture();
}

void CCButtonBase::setTitleStrokeColor(const ccColor3B& color) {
    if (!(color == m_titleStrokeColor)) m_titleStrokeColor = color;
    updateStrokeTexture();
}

void CCButtonBase::setTitleStrokeSize(int size) {
    // Zero and negative sizes are ignored and the last valid one stays; the stroke is removed
    // through setIsTitleStroke(false) instead.
    if (size > 0 && size != m_titleStrokeSize) m_titleStrokeSize = size;
    updateStrokeTexture();
}

void CCButtonBase::setIsTitleShadow(bool shadow) {
    if (shadow != m_titleShadow) m_titleShadow = shadow;
    updateShadowTexture();
}

void CCButtonBase::setTitleShadowColor(const ccColor3B& color) {
    if (!(color == m_titleShadowColor)) m_titleShadowColor = color;
    updateShadowTexture();
}

void CCButtonBase::setTitleShadoweSize(int size) {
    // As with the stroke, a size of 0 or less keeps the previous one, and the shadow is still
    // applied again.
    if (size > 0) m_titleShadowSize = static_cast<float>(size);
    updateShadowTexture();
}

void CCButtonBase::setTitleShadowOpacity(float opacity) {
    m_titleShadowOpacity = opacity;
    updateShadowTexture();
}

// States

void CCButtonBase::setEnabled(bool enabled, bool relayout) {
    CCControl::setEnabled(enabled);
    if (relayout) needsLayout();
}

void CCButtonBase::setSelected(bool selected, bool relayout) {
    CCControl::setSelected(selected);
    if (selected) {
        m_eState = CCControlStateSelected;
    } else if (m_eState == CCControlStateSelected) {
        m_eState = CCControlStateNormal;
    }
    if (relayout) needsLayout();
}

void CCButtonBase::setHighlighted(bool highlighted, bool relayout) {
    // Several touch paths clear the highlight more than once for one press; the early return
    // spares the extra layouts.
    if (highlighted == isHighlighted()) return;
    CCControl::setHighlighted(highlighted);
    if (highlighted) {
        m_eState = CCControlStateHighlighted;
    } else if (m_eState == CCControlStateHighlighted) {
        m_eState = CCControlStateNormal;
    }
    if (relayout) needsLayout();
}

void CCButtonBase::setOpacity(uint8_t opacity) {
    CCControl::setOpacity(opacity);
    // Covers the backgrounds of the states not shown as well, so a change of state does not bring
    // back an old opacity.
    for (const auto& [state, background] : std::map(m_backgrounds)) setNodeOpacity(background, opacity);
}

void CCButtonBase::onUISourceLoaded() {
    // Setting the same size again sizes the backgrounds anew and lays the button out, now that
    // their source has loaded.
    setPreferredSize(m_preferredSize);
    CCControl::onUISourceLoaded();
}

void CCButtonBase::ToGray() {
    // The flag outlives the call: needsLayout may bring in a label or background that was not
    // tinted yet, and it applies the look again from this flag. The red look works the same way.
    m_isGray = true;
    myCCNode::ToGray();
}

void CCButtonBase::UnGray() {
    m_isGray = false;
    myCCNode::UnGray();
}

void CCButtonBase::ToRed() {
    m_isRed = true;
    myCCNode::ToRed();
}

void CCButtonBase::UnRed() {
    m_isRed = false;
    myCCNode::UnRed();
}

void CCButtonBase::needsLayout() {
    // The order below matters. The old pair is hidden first because the new state may use other
    // nodes; text, colour, stroke and shadow are applied before measuring because they can change
    // the label's size; the background is sized from that measurement; and the node's size comes
    // from both.
    if (!m_parentInited) return;
    if (m_titleLabel) m_titleLabel->setVisible(false);
    if (m_backgroundSprite) m_backgroundSprite->setVisible(false);
    setLabelAnchorPoint(m_labelAnchorPoint);

    const int state = getState();
    m_currentTitle = getTitleForState(state);
    m_currentTitleColor = getTitleColorForState(state);

    const CCSize& size = getContentSize();
    const CCPoint centre(size.width / 2, size.height / 2);
    m_titleLabel = getTitleLabelForState(state);
    if (m_titleLabel) {
        if (m_currentTitle) setLabelText(m_titleLabel, m_currentTitle->getCString());
        setNodeColor(m_titleLabel, m_currentTitleColor);
        m_titleLabel->setPosition(centre);
    }
    updateStrokeTexture();
    updateShadowTexture();

    m_backgroundSprite = getBackgroundNodeForState(state);
    if (m_backgroundSprite) m_backgroundSprite->setPosition(centre);

    const CCRect titleBox = drawnBoundingBox(m_titleLabel);
    const CCSize title = titleBox.size;
    if (m_backgroundSprite) {
        if (m_doesAdjustBackgroundImage) {
            // The margins count on both sides: with the default 8 and 2, a title of 40 by 12 gives
            // a background of 56 by 16.
            sizeBackground(m_backgroundSprite, CCSize(title.width + 2.0f * static_cast<float>(m_marginH),
                                                      title.height + 2.0f * static_cast<float>(m_marginV)));
        } else {
            CCSize background = backgroundSizeOf(m_backgroundSprite);
            // A background with no size of its own in one direction takes the title's in that
            // direction, without margins.
            if (background.width <= 0) background.width = title.width;
            if (background.height <= 0) background.height = title.height;
            sizeBackground(m_backgroundSprite, background);
        }
    }

    const CCRect backgroundBox = m_backgroundSprite ? m_backgroundSprite->boundingBox() : CCRect();
    // The base setter is required here: the button's own setContentSize would store a preferred
    // size and call needsLayout again, without end.
    setContentSizeBase(unionOf(titleBox, backgroundBox).size);

    const CCSize& laidOut = getContentSize();
    // Both parts were placed by the centre of the previous size, so they are centred again in the
    // new one before they are shown.
    const CCPoint middle(laidOut.width / 2, laidOut.height / 2);
    if (m_titleLabel) {
        m_titleLabel->setPosition(middle);
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(middle);
        m_backgroundSprite->setVisible(true);
    }
    if (m_isGray) myCCNode::ToGray();
    if (m_isRed) myCCNode::ToRed();
}

// Touches

bool CCButtonBase::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // With an interval of 500 and a last press at 1000, a press at 1500 is refused and one at 1501
    // passes. A press refused here leaves m_lastClickTime alone. The unsigned subtraction stays
    // correct when the clock wraps around.
    if (m_clickInterval != 0) {
        // Before the hit test: a press refused by it still restarts the interval.
        const uint32_t now = myCCDirector::sharedDirector()->getEngTimeI();
        if (now - m_lastClickTime <= m_clickInterval) return false;
        m_lastClickTime = now;
    }
    if (!acceptsTouch(touch) || getState() == CCControlStateDisabled) return false;
    const Ref<CCButtonBase> held = this;
    m_bTouchMoved = false;
    m_isPushed = true;
    // Must run before setIsInTouching(true), since PlayTouchAnimation tells a press from a release
    // by that flag. It also comes before the highlight, because cutting a bounce that is still
    // running clears the highlight for the earlier click.
    if (m_zoomOnTouchDown) PlayTouchAnimation(0, touch);
    setHighlighted(true);
    m_touchDownLocation = touch->getLocationUI();
    sendActionsForControlEvents(CCControlEventTouchDown, touch);
    setIsInTouching(true);
    return true;
}

void CCButtonBase::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!isEnabled() || !m_isPushed) return;
    // Once set, the flag holds until the next press, so dragging away and back to the starting
    // point does not make the touch a click again.
    if (!m_bTouchMoved && hasTravelled(touch)) m_bTouchMoved = true;
    sendDragEvent(touch);
}

void CCButtonBase::ccTouchEnded(CCTouch* touch, CCEvent*) {
    const Ref<CCButtonBase> held = this;
    m_isPushed = false;
    // A release inside counts as a click if the touch never travelled, or if m_bMoveClick allows
    // travel; otherwise the outside event is sent.
    const bool click = isTouchInside(touch) && (m_bMoveClick || !m_bTouchMoved);
    const unsigned event = click ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside;
    if (m_zoomOnTouchDown) {
        // The event is not sent here: it travels with the animation and goes out when the bounce
        // ends. Without zoom it is sent at once. The touching flag is cleared only afterwards,
        // because the animation is chosen by it.
        PlayTouchAnimation(static_cast<int>(event), touch);
    } else {
        setHighlighted(false);
        sendActionsForControlEvents(event, touch);
    }
    setIsInTouching(false);
}

void CCButtonBase::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    const Ref<CCButtonBase> held = this;
    m_eState = CCControlStateNormal;
    m_isPushed = false;
    setHighlighted(false);
    setIsInTouching(false);
    // Back to the rest scale: a cancelled press does not stay shrunk.
    cutRunningAnimation();
    if (m_zoomOnTouchDown) {
        takeRestScale();
        runZoomAction(CCScaleTo::create(0.05f, m_baseScale));
    }
    sendActionsForControlEvents(CCControlEventTouchCancel, touch);
}

void CCButtonBase::DealTouchEndCallBack(int event, CCTouch* touch) {
    if (event == 0) return;
    const Ref<CCButtonBase> held = this;
    setHighlighted(false);
    sendActionsForControlEvents(static_cast<unsigned>(event), touch);
}

void CCButtonBase::takeRestScale() {
    // Taken once, while the button is at rest. Reading it on each press could pick up a scale from
    // the middle of an animation, and the button would drift in size.
    if (m_baseScale < 0) m_baseScale = getScaleX();
}

void CCButtonBase::cutRunningAnimation() {
    const Ref<myCCAction> running = getActionByTag(kButtonZoomActionTag);
    if (!running) return;
    if (auto* sequence = dynamic_cast<CCSequence*>(running.get())) {
        // The release that it still animates is delivered now, as the event it was.
        auto* pending = dynamic_cast<ButtonScaleAction*>(sequence->getActionByIndex(1));
        const int event = pending ? pending->GetTouchEvent() : 0;
        if (pending) pending->CCButtonScaleEndCallBack(false);
        if (event != 0) {
            setHighlighted(false);
            sendActionsForControlEvents(static_cast<unsigned>(event), nullptr);
        }
    }
    stopAction(running);
}

void CCButtonBase::runZoomAction(myCCAction* action) {
    if (!action) return;
    action->setTag(kButtonZoomActionTag);
    // The previous action has to go before the new one runs, since both carry the same tag and the
    // stop could otherwise hit the new one.
    stopActionByTag(kButtonZoomActionTag);
    runAction(action);
}

void CCButtonBase::PlayTouchAnimation(int event, CCTouch* touch) {
    const Ref<CCButtonBase> held = this;
    // The rest scale is read before anything else moves the button. The cut can run event
    // handlers, so the enabled state is noted ahead of it and the zoom setting is checked again
    // after it.
    takeRestScale();
    const bool enabled = isEnabled();
    cutRunningAnimation();
    if (!m_zoomOnTouchDown) return;
    auto armed = [&](float seconds) {
        ButtonScaleAction* action = makeScaleAction(event, touch, seconds, m_baseScale);
        if (action) action->CCButtonScaleEndCallBack(true);
        return action;
    };
    // From a rest scale of 1, a press shrinks to 0.9, and a release grows to 1.1 and settles at 1,
    // each step taking 0.1 seconds. A button disabled during the touch skips the bounce and
    // returns to 1 in 0.05 seconds, still carrying the event.
    if (!enabled) {
        runZoomAction(armed(0.05f));
    } else if (!m_bInTouching) {
        runZoomAction(CCScaleTo::create(0.1f, m_baseScale * 0.9f));
    } else {
        runZoomAction(CCSequence::createWithTwoActions(CCScaleTo::create(0.1f, m_baseScale * 1.1f), armed(0.1f)));
    }
}

void CCButtonBase::cloneButtonInto(CCButtonBase* copy) {
    CCControl::clone(copy);
    copy->setIsSyncSizeWithSprite(m_isSyncSizeWithSprite);
    // The getters fall back to the normal state, so the copy receives its own clone for a state
    // that only borrowed the normal content. Within a state the label comes before the weight,
    // which is set on that label.
    for (int state : kControlStates) {
        if (myCCNode* background = getBackgroundNodeForState(state)) {
            copy->setBackgroundNodeForState(dynamic_cast<myCCNode*>(background->clone(nullptr)), state);
        }
        if (myCCNode* label = getTitleLabelForState(state)) {
            copy->setTitleLabelForState(dynamic_cast<myCCNode*>(label->clone(nullptr)), state);
        }
        copy->setTitleForState(getTitleForState(state), state, true);
        copy->setTitleColorForState(getTitleColorForState(state), state, true);
        copy->setTitleFontWeightForState(getTitleFontWeightForState(state), state, true);
    }
    copy->setTitleStrokeColor(m_titleStrokeColor);
    copy->setTitleStrokeSize(m_titleStrokeSize);
    copy->setIsTitleStroke(m_titleStroke);
}

CCDictionary* CCButtonBase::getTitleDispatchTable() { return StateTables::titles(*this); }

void CCButtonBase::setTitleDispatchTable(CCDictionary* table) {
    // A null title would clear the state's entry, while the label and background setters below
    // ignore null.
    StateTables::apply<CCString>(table, [this](CCString* title, int state) { setTitleForState(title, state, true); });
}

CCDictionary* CCButtonBase::getTitleColorDispatchTable() { return StateTables::titleColors(*this); }

void CCButtonBase::setTitleColorDispatchTable(CCDictionary* table) {
    // The dictionary holds objects, so each colour comes wrapped and is unwrapped for the setter.
    StateTables::apply<CCColor3bObject>(
        table, [this](CCColor3bObject* color, int state) { setTitleColorForState(color->value, state, true); });
}

CCDictionary* CCButtonBase::getTitleLabelDispatchTable() { return StateTables::titleLabels(*this); }

void CCButtonBase::setTitleLabelDispatchTable(CCDictionary* table) {
    StateTables::apply<myCCNode>(table, [this](myCCNode* label, int state) { setTitleLabelForState(label, state); });
}

CCDictionary* CCButtonBase::getBackgroundSpriteDispatchTable() { return StateTables::backgrounds(*this); }

void CCButtonBase::setBackgroundSpriteDispatchTable(CCDictionary* table) {
    StateTables::apply<myCCNode>(
        table, [this](myCCNode* background, int state) { setBackgroundNodeForState(background, state); });
}

}  // namespace quellix
