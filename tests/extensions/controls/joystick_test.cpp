/*
 * Drives an on-screen stick through Lua and simulated touches, and checks the direction and
 * velocity it reports and when it is shown. SetUp writes the image file, start() runs the script
 * that makes the global stick, then down, move, up and cancel play a finger and eval() reads the
 * result as text. The fade-out advances by frames, so the tests count them out with frames().
 */
#include "extensions/controls/joystick.h"

#include <gmock/gmock.h>

#include "control_host.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

/// The stick's disc and knob, in a csprite file as the game's are.
constexpr const char* kStickImages = R"({
    "images": [{"width": 40, "height": 40, "colour": [0, 0, 255]}, {"width": 8, "height": 8, "colour": [255, 0, 0]}],
    "animations": [{"name": "disc", "frames": [{"size": [40, 40], "image": 0}]},
                   {"name": "knob", "frames": [{"size": [8, 8], "image": 1}]}]})";

class Joysticks : public ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        runSampleWriter("csprite", directory / "res/stick_hd.csprite", kStickImages);
    }
};

// reading() folds both values into one string, so a single comparison covers them. The velocity is
// the distance from the centre, held to the radius of 50.
constexpr const char* kStick = R"(
    stick = CCJoystick:Create(CCPoint(0, 0), 50, '/res/stick_hd.csprite', 'disc', 'knob')
    root:addChild(stick)
    function reading()
        local d = stick:getDirection()
        return string.format('%.2f,%.2f %.0f', d.x, d.y, stick:getVelocity())
    end
)";

TEST_F(Joysticks, PointIntoEachQuadrantAndReadZeroAfterRelease) {
    start(kStick);
    EXPECT_EQ(eval("stick:isVisible()"), "false");
    struct {
        float x, y;
        const char* reading;
    } quadrants[] = {
        {30, 40, "0.60,0.80 50"}, {-30, 40, "-0.60,0.80 50"}, {-30, -40, "-0.60,-0.80 50"}, {3, -4, "0.60,-0.80 5"}};
    for (const auto& quadrant : quadrants) {
        // Follow-touch: the stick comes to where the finger lands, 100 points right of the centre.
        down(100, 0);
        EXPECT_EQ(eval("stick:isVisible()"), "true");
        // Ten times the offset lies beyond the radius for the first three: (30, 40) becomes (300,
        // 400), 500 away, and reads 50. The last, (3, -4), lands exactly on 50 and needs the
        // second move to read 5.
        move(100 + quadrant.x * 10, quadrant.y * 10);
        if (quadrant.x == 3) move(100 + quadrant.x, quadrant.y);
        EXPECT_EQ(eval("reading()"), quadrant.reading);
        up(100, 0);
        EXPECT_EQ(eval("reading()"), "0.00,0.00 0");
    }
    // The fade-out halves the opacity each frame, 255 down to 0 in eight, then hides the stick.
    frames(8);
    EXPECT_EQ(eval("stick:isVisible()"), "true");
    frames(1);
    EXPECT_EQ(eval("stick:isVisible()"), "false");
}

TEST_F(Joysticks, ReadNoDeflectionBeforeTheFirstTouchWhereverTheyStand) {
    start(R"(
        stick = CCJoystick:Create(CCPoint(300, -200), 50, '/res/stick_hd.csprite', 'disc', 'knob')
        root:addChild(stick)
    )");
    EXPECT_EQ(eval("stick:getVelocity()"), "0");
    frames(2);
    EXPECT_EQ(eval("stick:getVelocity()"), "0");
}

TEST_F(Joysticks, KeepAFixedStickAtItsCentreAndTakeOnlyTouchesWithinItsRadius) {
    start(kStick);
    run("stick:setFollowTouch(false)");
    // Refused beyond the radius, yet shown.
    down(100, 0);
    EXPECT_EQ(eval("stick:isVisible()"), "true");
    EXPECT_EQ(eval("reading()"), "0.00,0.00 0");
    up(100, 0);
    // 5 from the centre, so this touch is taken; the move then goes 500 out and reads 50.
    down(3, 4);
    move(300, 400);
    EXPECT_EQ(eval("reading()"), "0.60,0.80 50");
    up(300, 400);
    EXPECT_EQ(eval("reading()"), "0.00,0.00 0");
    frames(12);
    EXPECT_EQ(eval("stick:isVisible()"), "true") << "only a following stick fades out";
    run("stick:setActive(false)");
}

TEST_F(Joysticks, StopWhenTheTouchIsCancelledOrTheStickSwitchedOff) {
    start(kStick);
    down(0, 0);
    move(40, 0);
    cancel(40, 0);
    EXPECT_EQ(eval("reading()"), "0.00,0.00 0");
    down(0, 0);
    move(0, 40);
    run("stick:setActive(false)");
    EXPECT_EQ(eval("reading()"), "0.00,0.00 0");
    // A new touch during the fade-out keeps the stick shown.
    run("stick:setActive(true)");
    down(0, 0);
    up(0, 0);
    // Three halvings take the opacity from 255 to 31, so the next touch lands in mid-fade.
    frames(3);
    down(0, 0);
    frames(12);
    EXPECT_EQ(eval("stick:isVisible()"), "true");
    up(0, 0);
    run("stick:setActive(false)");
}

}  // namespace
}  // namespace quellix
