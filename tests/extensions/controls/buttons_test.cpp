#include <gmock/gmock.h>

#include "control_host.h"

namespace quellix {
namespace {

using Buttons = ControlHost;

// A button of 100 × 40 at the centre, whose events the script notes.
constexpr const char* kButton = R"(
    button = CCControlButton:create('OK', 'Arial', 20)
    button:setPreferredSize(CCSize(100, 40))
    button:setPosition(CCPoint(0, 0))
    button:setZoomOnTouchDown(false)
    root:addChild(button)
    button:addTargetWithActionForControlEvents(function(event, sender, point)
        note(event)
    end, 255)
)";

TEST_F(Buttons, ReportTheClickTheReleaseOutsideAndTheCancel) {
    start(kButton);
    tap(10, 5);
    EXPECT_EQ(eval("logged()"), "1 32");
    down(10, 5);
    move(200, 5);
    up(200, 5);
    EXPECT_EQ(eval("logged()"), "1 16 64");
    down(0, 0);
    cancel(0, 0);
    EXPECT_EQ(eval("logged()"), "1 128");
    EXPECT_EQ(eval("button:getState()"), "1");
    // Outside, nothing is taken.
    tap(300, 0);
    EXPECT_EQ(eval("logged()"), "");
}

TEST_F(Buttons, RefuseTouchesWithinTheClickIntervalAndRestartItWithEveryTouch) {
    start(std::string(kButton) + "button:setClickInterval(500)");
    frames(1, 1000);
    tap(0, 0);
    frames(1, 400);
    tap(0, 0);
    frames(1, 200);
    // 600 ms after the first, but the refused one restarted the interval.
    tap(300, 0);
    frames(1, 501);
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "1 32 1 32");
}

TEST_F(Buttons, DelayTheClickUntilTheBounceEndsAndDeliverAPendingOneAtANewPress) {
    start(std::string(kButton) + "button:setZoomOnTouchDown(true)");
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "1");
    EXPECT_EQ(eval("button:isHighlighted()"), "true");
    frames(16);
    EXPECT_EQ(eval("logged()"), "32");
    EXPECT_EQ(eval("button:getScale()"), "1");

    // A release outside that is still bouncing goes out as what it was, without a touch, at the next press.
    down(0, 0);
    move(200, 0);
    up(200, 0);
    frames(2);
    down(0, 0);
    EXPECT_EQ(eval("logged()"), "1 16 64 1");
    up(0, 0);
    frames(20);
    EXPECT_EQ(eval("logged()"), "32");
}

TEST_F(Buttons, ReturnToTheRestScaleAfterACancelledPress) {
    start(std::string(kButton) + "button:setZoomOnTouchDown(true) button:setScale(2)");
    down(0, 0);
    frames(10);
    EXPECT_EQ(eval("button:getScale()"), "1.7999999523163");
    cancel(0, 0);
    frames(10);
    EXPECT_EQ(eval("logged()"), "1 128");
    EXPECT_EQ(eval("button:getScale()"), "2");
}

TEST_F(Buttons, ShareOneFunctionAmongTheEventsItWasRegisteredFor) {
    start(R"(
        button = CCControlButton:create('OK', 'Arial', 20)
        button:setZoomOnTouchDown(false)
        root:addChild(button)
        handler = function(event) note(event) end
        button:addTargetWithActionForControlEvents(handler, 1 + 32)
    )");
    // Removing it from one event leaves it with the other.
    run("button:removeTargetWithActionForControlEvents(handler, 1) collectgarbage()");
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "32");
    run("button:removeTargetWithActionForControlEvents(-1, 32)");
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "");
}

TEST_F(Buttons, LetAHandlerDestroyItsOwnWindow) {
    start(R"(
        window = CCLayer:create()
        root:addChild(window)
        local button = CCControlButton:create('Close', 'Arial', 20)
        button:setZoomOnTouchDown(false)
        window:addChild(button)
        button:addTargetWithActionForControlEvents(function(event)
            note(event)
            if event == 32 then
                window:removeFromParent()
                window = nil
                collectgarbage()
            end
        end, 1 + 32)
    )");
    tap(0, 0);
    frames(2);
    // The dispatch ran to its end on the living button.
    EXPECT_EQ(eval("logged()"), "1 32");
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "");
}

TEST_F(Buttons, LayOutTheBackgroundAroundTheTitleWithTheMargins) {
    start(R"(
        label = CCLabelTTF:create('Wide title', 'Arial', 20)
        button = CCControlButton:create(label, CCScale9Sprite:create(DIR .. '/nine.png'))
        root:addChild(button)
    )");
    const std::string title = eval("label:getContentSize().width") + "x" + eval("label:getContentSize().height");
    // As drawn: 8 points each side, 2 above and below.
    EXPECT_EQ(eval("button:getContentSize().width"), eval("label:getContentSize().width + 16")) << title;
    EXPECT_EQ(eval("button:getContentSize().height"), eval("label:getContentSize().height + 4"));
    // A new font size is measured as it will be drawn.
    run("button:setTitleTTFSizeForState(40, 1) button:needsLayout()");
    EXPECT_EQ(eval("button:getContentSize().height"), eval("label:getContentSize().height + 4"));
    EXPECT_GT(std::stof(eval("button:getContentSize().height")), 40);
    // Margins set without a relayout wait for the next one.
    const std::string before = eval("button:getContentSize().width");
    run("button:setMargins(20, 2, false)");
    EXPECT_EQ(eval("button:getContentSize().width"), before);
    run("button:needsLayout()");
    EXPECT_EQ(eval("button:getContentSize().width"), eval("label:getContentSize().width + 40"));
    EXPECT_EQ(eval("button:getTitleLabel() == label and button:getBackgroundSprite() ~= nil"), "true");
}

TEST_F(Buttons, OnlySpriteButtonsClickWhenTheyLeaveTheSceneDuringTheBounce) {
    start(R"(
        sprited = CCControlSpriteButton:create(sprite('blue.png'))
        sprited:setPreferredSize(CCSize(60, 30))
        sprited:setPosition(CCPoint(-100, 0))
        push = CCControlButton:create(CCScale9Sprite:create(DIR .. '/nine.png'))
        push:setPreferredSize(CCSize(60, 30))
        push:setPosition(CCPoint(100, 0))
        for name, button in pairs({sprite = sprited, push = push}) do
            root:addChild(button)
            button:addTargetWithActionForControlEvents(function(event) note(name .. event) end, 1 + 32 + 64)
        end
    )");
    tap(-100, 0);
    tap(100, 0);
    // Into the bounce back; leaving the scene removes all their actions.
    frames(8);
    run("sprited:removeFromParent() push:removeFromParent()");
    EXPECT_EQ(eval("logged()"), "sprite1 push1 sprite32");
}

}  // namespace
}  // namespace quellix
