#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "extensions/controls/invocation.h"
#include "extensions/controls/rgba_protocol.h"
#include "quellix/scene/layer.h"
#include "quellix/sprites/csprite/ui_res_user.h"

namespace quellix {

// Control states; the scripts see them as constants.
enum : int {
    CCControlStateNormal = 1,
    CCControlStateHighlighted = 2,
    CCControlStateDisabled = 4,
    CCControlStateSelected = 8,
};

// Control events, one bit each; the scripts see them as constants.
enum : unsigned {
    CCControlEventTouchDown = 1,
    CCControlEventTouchDragInside = 2,
    CCControlEventTouchDragOutside = 4,
    CCControlEventTouchDragEnter = 8,
    CCControlEventTouchDragExit = 16,
    CCControlEventTouchUpInside = 32,
    CCControlEventTouchUpOutside = 64,
    CCControlEventTouchCancel = 128,
    CCControlEventValueChanged = 256,
};

/// The base of every UI control: a touchable layer that turns the one touch it claims into control events, keeps
/// the targets of each event, a state and a colour and opacity that it passes on to its children.
///
/// GL thread only. A handler may do anything, also destroy the control: the control lives until its dispatch ends.
class CCControl : public myCCLayer, public CCRGBAProtocol {
    QX_POOLED(CCControl)
public:
    /// The events that registration, removal and dispatch handle: the twelve lowest bits.
    static constexpr int kEventBits = 12;
    /// The most invocations one dispatch calls.
    static constexpr unsigned kMaxDispatched = 128;
    /// How far a touch travels before it counts as moved.
    static constexpr float kMoveThresholdInches = 0.175f;

    /// Whether two script function ids name the same function; the Lua host tells.
    using SameFunction = bool (*)(int handler, int other);
    static void setFunctionComparer(SameFunction compare) { s_sameFunction = compare; }

    static CCControl* create() { return createObject<CCControl>(); }

    CCControl();
    ~CCControl() override;
    bool init() override;
    CCObject* clone(CCObject* target) override;

    // Colour and opacity, passed on to every child that takes them.
    uint8_t getOpacity() override { return m_cOpacity; }
    void setOpacity(uint8_t opacity) override;
    const ccColor3B& getColor() override { return m_tColor; }
    void setColor(const ccColor3B& color) override;
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }
    void setOpacityModifyRGB(bool modify) override;

    virtual int getDefaultTouchPriority() { return m_nDefaultTouchPriority; }
    virtual void setDefaultTouchPriority(int priority) { m_nDefaultTouchPriority = priority; }
    virtual int getState() { return m_eState; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() { return m_bSelected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() { return m_bHighlighted; }
    virtual void disableMoveClick() { m_bMoveClick = false; }
    /// Subclasses lay themselves out again here.
    virtual void needsLayout() {}
    /// A sprite's image has arrived.
    virtual void onUISourceLoaded() { needsLayout(); }

    /// Calls the targets of the events with the touch's location in this control, or (0, 0) without a touch.
    virtual void sendActionsForControlEvents(unsigned events, CCTouch* touch);
    virtual void addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action, unsigned events);
    /// One invocation for each event; they share the function, which goes back to the scripts with the last.
    virtual void addTargetWithActionForControlEvents(int handler, unsigned events);
    /// Null target and action empty the lists; otherwise each given one must match.
    virtual void removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action, unsigned events);
    /// -1 empties the lists; any other id removes the invocations that hold it.
    virtual void removeTargetWithActionForControlEvents(int handler, unsigned events);
    /// The scripts' form: removes the invocations whose function is the one given, which is then let go.
    void removeScriptFunctionForControlEvents(int function, unsigned events);
    virtual CCPoint getTouchLocation(CCTouch* touch);
    virtual bool isTouchInside(CCTouch* touch);

    void addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action, unsigned event);
    void removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action, unsigned event);
    /// The invocations of one event, in the order they came.
    std::vector<Ref<CCInvocation>>& dispatchListforControlEvent(unsigned event);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void registerWithTouchDispatcher() override;

    /// The distance in points, in inches on this device's screen.
    static float convertDistanceFromPointToInch(float points);

protected:
    /// Whether the touch has travelled beyond the threshold from where it began.
    bool hasTravelled(CCTouch* touch);
    /// The drag event of a move: enter, inside, exit or outside, with the state that enter and exit set.
    void sendDragEvent(CCTouch* touch);
    /// What every control asks of a touch before it takes it.
    bool acceptsTouch(CCTouch* touch) {
        return isTouchInside(touch) && isEnabled() && isVisible() && hasVisibleParents();
    }

    uint8_t m_cOpacity = 0;
    ccColor3B m_tColor{0, 0, 0};
    bool m_bIsOpacityModifyRGB = false;
    int m_nDefaultTouchPriority = 0;
    int m_eState = CCControlStateNormal;
    bool m_bEnabled = false;
    bool m_bSelected = false;
    bool m_bHighlighted = false;
    CCPoint m_touchDownLocation;
    bool m_bTouchMoved = false;
    bool m_bMoveClick = true;

private:
    static inline SameFunction s_sameFunction = nullptr;

    bool m_bInitialised = false;
    /// The lists of the twelve events, by bit number; a dispatch walks a copy.
    std::array<std::vector<Ref<CCInvocation>>, kEventBits> m_dispatchTable;
};

/// Lays a control out again once a sprite's image has arrived. It holds the control until the sprite runs or drops
/// it.
class CCControlResCallback final : public UIResLoadCallback {
    QX_POOLED(CCControlResCallback)
public:
    /// When the sprite waits for its image, registers a callback for the control with it; it runs at once when the
    /// image is there already.
    static void registerFor(CCControl* control, myCCNode* sprite);

    explicit CCControlResCallback(CCControl* control) : m_control(control) {}
    void onSourceLoaded() override;
    void Free() override { delete this; }

private:
    ~CCControlResCallback() = default;

    Ref<CCControl> m_control;
};

namespace CCControlUtils {
/// The overlap of two rectangles; rectangles apart give a width or height of 0 at the larger origin.
CCRect CCRectInsect(const CCRect& a, const CCRect& b);
}  // namespace CCControlUtils

}  // namespace quellix
