#include <functional>

#include "control_host.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

/// Images of one colour each in a csprite file; "panel"'s rectangle group cuts it into nine with a 20 × 20 centre.
constexpr const char* kImages = R"({
    "images": [{"width": 40, "height": 40, "colour": [0, 255, 0]},
               {"width": 8, "height": 8, "colour": [255, 0, 0]},
               {"width": 40, "height": 40, "colour": [0, 0, 255]},
               {"width": 100, "height": 20, "colour": [0, 255, 0]},
               {"width": 100, "height": 20, "colour": [255, 0, 0]}],
    "animations": [
        {"name": "panel", "frames": [{"size": [40, 40], "image": 0}]},
        {"name": "knob", "frames": [{"size": [8, 8], "image": 1}]},
        {"name": "disc", "frames": [{"size": [40, 40], "image": 2}]},
        {"name": "bar", "frames": [{"size": [100, 20], "image": 3}]},
        {"name": "fill", "frames": [{"size": [100, 20], "image": 4}]}],
    "groups": [{"animation": "panel", "value": 3,
                "rects": [[0, 0, 1, 1], [0, 0, 1, 1], [0, 0, 1, 1], [0, 0, 1, 1], [10, 10, 20, 20]]}]})";

constexpr const char* kHelpers = R"(
    function size(node) local s = node:getContentSize() return s.width .. 'x' .. s.height end
    function nine(name) return CCScale9SpriteUI:createWithResCSpriteLoader('/res/ui_hd.csprite', name) end
    function ui(name) return CCSpriteUI:createWithResCSpriteLoader('/res/ui_hd.csprite', name) end
)";

class LateImages : public ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        runSampleWriter("csprite", directory / "res/ui_hd.csprite", kImages);
    }
    void start(const std::string& script) { ControlHost::start(kHelpers + script); }
    /// Draws frames until the Lua expression holds, then one more; false after 20 s of decoding without.
    bool framesUntil(const std::string& condition) {
        return framesUntil([&] { return eval(condition) == "true"; });
    }
    bool framesUntil(const std::function<bool()>& done) { return host.framesUntil(done); }
    /// The colour drawn at a world point: one of the images' or black.
    std::string colourAt(float x, float y) { return colourName(pixelAt(x, y)); }
};

TEST_F(LateImages, AButtonLaysItselfOutAgainWhenItsNineSliceBackgroundArrives) {
    // Anchored at its lower left corner: a button that kept its empty size would centre the image there.
    // A button that a layout makes: made empty, its background set later.
    start(R"(
        bg = nine('panel')
        button = CCControlButton:create()
        button:setAdjustBackgroundImage(false)
        button:setBackgroundSpriteForState(bg, CCControlStateNormal)
        button:setAnchorPoint(CCPoint(0, 0))
        root:addChild(button)
        button:addTargetWithActionForControlEvents(function() note('click') end, CCControlEventTouchUpInside)
    )");
    EXPECT_EQ(eval("tolua.type(bg) .. ' ' .. bg:getResName() .. ' ' .. bg:getImageName()"),
              "CCScale9SpriteUI /res/ui_hd.csprite panel");
    // The decoder's threads may already have delivered the image here; what counts is the layout once it is in.
    ASSERT_TRUE(framesUntil("bg:getOriginalSize().width > 0"));
    saveFrame("late_button.png");
    EXPECT_EQ(eval("size(button)"), "40x40");
    const auto insets =
        "(function(r) return r.origin.x .. ' ' .. r.origin.y .. ' ' .. r.size.width .. ' ' .. "
        "r.size.height end)(bg:getCapInsets())";
    EXPECT_EQ(eval(insets), "10 10 20 20");
    for (auto [x, y] : {std::pair{2.0f, 2.0f}, {20, 20}, {37, 37}}) EXPECT_EQ(colourAt(x, y), "green") << x;
    for (auto [x, y] : {std::pair{-3.0f, -3.0f}, {43, 43}}) EXPECT_EQ(colourAt(x, y), "black") << x;
    // The click comes once the button has bounced back.
    tap(36, 36);
    frames(30);
    EXPECT_EQ(eval("logged()"), "click");

    // Stretched, it is still one image over the new size.
    run("button:setPreferredSize(CCSize(120, 60))");
    frames(1);
    EXPECT_EQ(colourAt(118, 58), "green");
    EXPECT_EQ(colourAt(122, 30), "black");
}

TEST_F(LateImages, ASliderTakesItsBackgroundsSizeAndClipsItsProgressWhenTheImagesArrive) {
    start(R"(
        knob = ui('knob')
        slider = CCControlSlider:create(nine('bar'), nine('fill'), knob)
        slider:setAnchorPoint(CCPoint(0, 0))
        slider:setValue(0.5)
        root:addChild(slider)
        progress = CCControlProgress:create(nine('bar'), nine('fill'))
        progress:setAnchorPoint(CCPoint(0, 0))
        progress:setPosition(CCPoint(0, -100))
        progress:setValue(0.25)
        root:addChild(progress)
    )");
    ASSERT_TRUE(
        framesUntil("slider:getContentSize().width > 0 and progress:getContentSize().width > 0 and "
                    "knob:getContentSize().width > 0"));
    saveFrame("late_slider.png");
    EXPECT_EQ(eval("size(slider) .. ' ' .. size(progress)"), "100x20 100x20");
    EXPECT_EQ(eval("slider:getValue()"), "0.5");
    struct {
        float x, y;
        const char* colour;
    } const cases[] = {
        {25, 10, "red"},  {75, 10, "green"},  {50, 12, "red"},    {103, 10, "black"},
        {10, -90, "red"}, {35, -90, "green"}, {90, -90, "green"}, {10, -75, "black"},
    };
    for (const auto& c : cases) EXPECT_EQ(colourAt(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(LateImages, ControlsOfUISpritesTakeTheirSizeWhenTheImageArrives) {
    start(R"(
        box, background = ui('disc'), ui('disc')
        check = CCControlCheckButton:create(CCLabelTTF:create('', 'Arial', 12), box, ui('knob'))
        spriteButton = CCControlSpriteButton:create()
        spriteButton:setAdjustBackgroundImage(false)
        spriteButton:setBackgroundSpriteForState(background, CCControlStateNormal)
        root:addChild(check)
        root:addChild(spriteButton)
    )");
    // The decoder's threads may already have delivered the images here; what counts is the layout once they are in.
    ASSERT_TRUE(framesUntil("box:getContentSize().width > 0 and background:getContentSize().width > 0"));
    EXPECT_EQ(eval("size(check) .. ' ' .. size(spriteButton)"), "40x40 40x40");
}

TEST_F(LateImages, AScriptsJoystickShowsItsDiscAndKnobWhereTheFingerLands) {
    start(R"(
        stick = CCJoystick:Create(CCPoint(0, 0), 50, '/res/ui_hd.csprite', 'disc', 'knob')
        root:addChild(stick)
    )");
    ASSERT_EQ(eval("stick:isActive()"), "true");
    down(100, 0);
    ASSERT_TRUE(framesUntil([&] { return colourAt(100, 0) == "red"; }));
    EXPECT_EQ(colourAt(100, 0), "red");
    EXPECT_EQ(colourAt(112, 0), "blue");
    EXPECT_EQ(colourAt(100, -16), "blue");
    EXPECT_EQ(colourAt(124, 0), "black");
    move(140, 0);
    frames(10);
    EXPECT_EQ(colourAt(140, 0), "red") << "the knob under the finger";
    EXPECT_EQ(colourAt(100, 0), "blue");
    up(140, 0);
    run("stick:setActive(false)");
}

}  // namespace
}  // namespace quellix
