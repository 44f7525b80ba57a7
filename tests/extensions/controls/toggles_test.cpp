/*
 * Drives radio buttons, a check button, a panel and a slider from Lua scripts on a ControlHost,
 * with touches given as coordinates. Handlers in the scripts write what they receive through note,
 * and the tests compare the whole log, so the order of events counts as much as their content.
 * Reading the log through logged() also empties it, so an expectation covers only what came since
 * the last read.
 */
#include <gmock/gmock.h>

#include "control_host.h"

namespace quellix {
namespace {

using Toggles = ControlHost;

// Radio buttons of group 5 whose boxes are 10 × 10 squares, side by side under one parent.
constexpr const char* kRadios = R"(
    function radio(name, x, parent)
        local r = CCControlRadioButton:create(CCLabelTTF:create(name, 'Arial', 12), sprite('blue.png'), sprite('white.png'))
        r:setGroupID(5)
        r:setPosition(CCPoint(x, 0))
        parent:addChild(r)
        r:addTargetWithActionForControlEvents(function(event, sender)
            note(name .. ':' .. tostring(sender:isSelected()))
        end, 256)
        return r
    end
    a = radio('a', 0, root)
    b = radio('b', 40, root)
    c = radio('c', 80, root)
)";

TEST_F(Toggles, SelectOneRadioButtonOfAGroupUnderAParentDeselectingTheOthersFirst) {
    start(kRadios);
    tap(5, 5);
    EXPECT_EQ(eval("logged()"), "a:true");
    tap(45, 5);
    // The one that lets go reports before the one selected.
    EXPECT_EQ(eval("logged()"), "a:false b:true");
    // b is selected already, so a second tap on it changes nothing and sends no event.
    tap(45, 5);
    EXPECT_EQ(eval("logged()"), "");
    // Another group, or another parent, is left alone.
    run("c:setGroupID(6) other = CCLayer:create() root:addChild(other) d = radio('d', 120, other) c:setSelected(true)");
    // d has b's group number but another parent, and c has another number by now, so b stays
    // selected through both calls.
    run("d:setSelected(true)");
    EXPECT_EQ(eval("logged()"), "c:true d:true");
    EXPECT_EQ(eval("b:isSelected()"), "true");
}

TEST_F(Toggles, SurviveHandlersThatDestroyOrRegroupTheButtonsOfTheWalk) {
    start(std::string(kRadios) + R"(
        a:setSelected(true) logged()
        a:addTargetWithActionForControlEvents(function()
            if a and not a:isSelected() then
                -- b is next in the walk: it goes, and a moves to another group.
                b:removeFromParent()
                b = nil
                a:setGroupID(7)
                collectgarbage()
            end
        end, 256)
    )");
    // x = 85 lies in c's box, 80 to 90. Selecting c deselects a, whose second handler drops b in
    // the middle of the walk; c must still be selected and report.
    tap(85, 5);
    EXPECT_EQ(eval("logged()"), "a:false c:true");
    EXPECT_EQ(eval("c:isSelected()"), "true");
    // a is in group 7 now, so selecting it leaves c of group 5 as it is.
    run("a:setSelected(true)");
    EXPECT_EQ(eval("c:isSelected()"), "true");
}

TEST_F(Toggles, ToggleACheckButtonOnlyOnItsBoxAndKeepItsMarkWhenEnabledAgain) {
    start(R"(
        check = CCControlCheckButton:create(CCLabelTTF:create('Music', 'Arial', 12), sprite('blue.png'), sprite('white.png'))
        root:addChild(check)
        check:addTargetWithActionForControlEvents(function(event) note(event) end, 256 + 128)
    )");
    // The content size is that of the box alone, which is why the tap at x = 30 below toggles
    // nothing.
    EXPECT_EQ(eval("check:getContentSize().width"), "10");
    tap(5, 5);
    tap(30, 5);  // on the title
    EXPECT_EQ(eval("logged()"), "256");
    EXPECT_EQ(eval("check:getState()"), "8");
    run("check:setEnabled(false) check:setEnabled(true)");
    EXPECT_EQ(eval("check:getState()"), "8");
    EXPECT_EQ(eval("check:getSelectedSprite():isVisible()"), "true");
    // A cancelled touch deselects.
    down(5, 5);
    cancel(5, 5);
    EXPECT_EQ(eval("logged()"), "256 128");
    EXPECT_EQ(eval("check:isSelected()"), "false");
}

TEST_F(Toggles, KeepAPanelSendingDragsPastTheThreshold) {
    start(R"(
        panel = CCControlPanel:create()
        panel:setContentSize(CCSize(400, 100))
        root:addChild(panel)
        panel:addTargetWithActionForControlEvents(function(event) note(event) end, 511)
    )");
    // The desktop has 160 dots to the inch: 0.175 inch is 28 points.
    down(10, 10);
    // The touch starts at x = 10, so the moves lie 10, 190 and 590 points away from it: one within
    // the 28 points, two beyond.
    move(20, 10);
    move(200, 10);
    move(600, 10);
    up(10, 10);
    // Nothing sets the highlight: every move inside is an entry.
    EXPECT_EQ(eval("logged()"), "1 8 8 4 64");
}

TEST_F(Toggles, DragASliderThumbOnlyToValuesInItsAllowedRange) {
    start(R"(
        slider = CCControlSlider:create(CCScale9Sprite:create(DIR .. '/nine.png'), CCScale9Sprite:create(DIR .. '/nine.png'), sprite('blue.png'))
        slider:setContentSize(CCSize(200, 30))
        slider:setPosition(CCPoint(100, 15))
        slider:setMinimumAllowedValue(0.2)
        slider:setMaximumAllowedValue(0.8)
        root:addChild(slider)
        slider:addTargetWithActionForControlEvents(function(event, s) note(string.format('%.2f', s:getValue())) end, 256)
    )");
    // The slider spans x = 0 to 200, so 50 gives 50 / 200 = 0.25. The moves to -100 and 400 stop
    // at the allowed 0.20 and 0.80, and the release reports once more.
    down(50, 15);
    move(-100, 15);
    move(400, 15);
    up(400, 15);
    EXPECT_EQ(eval("logged()"), "0.25 0.20 0.80 0.80");
    // setValue is held to the slider's full range, not to the allowed one: 3 becomes 1, which is
    // above 0.8.
    run("slider:setValue(3)");
    EXPECT_EQ(eval("logged()"), "1.00");
    // A maximum below the minimum pushes the minimum to one less than itself: -2 - 1 = -3.
    run("slider:setMaximumValue(-2)");
    EXPECT_EQ(eval("slider:getMinimumValue()"), "-3");
}

}  // namespace
}  // namespace quellix
