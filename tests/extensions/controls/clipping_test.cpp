#include <gmock/gmock.h>

#include <cstdlib>

#include "control_host.h"

namespace quellix {
namespace {

using Clipping = ControlHost;

/// Whether each channel is within a filtering step of the colour's.
testing::AssertionResult near(uint32_t pixel, uint32_t colour) {
    for (int shift = 8; shift < 32; shift += 8) {
        const int a = static_cast<int>(pixel >> shift & 0xFF);
        const int b = static_cast<int>(colour >> shift & 0xFF);
        if (std::abs(a - b) > 24) return testing::AssertionFailure() << std::hex << pixel << " is not " << colour;
    }
    return testing::AssertionSuccess();
}

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF,
                   kMagenta = 0xFF00FFFF, kCyan = 0x00FFFFFF, kWhite = 0xFFFFFFFF, kMaroon = 0x800000FF,
                   kDarkGreen = 0x008000FF, kBlack = 0x000000FF;

/// The nine-colour image stretched to 150 x 90 points with its lower left at (-200, -100).
constexpr const char* kStretchedNine = R"(
    nine = CCScale9Sprite:create(DIR .. '/nine.png')
    nine:setAnchorPoint(CCPoint(0, 0))
    nine:setPosition(CCPoint(-200, -100))
    nine:setPreferredSize(CCSize(150, 90))
    root:addChild(nine)
)";

TEST_F(Clipping, StretchANineColourImageKeepingItsCorners) {
    start(std::string(kStretchedNine) + R"(
        -- Touched only later: an untouched sprite shows after a new cut.
        nine:setCapInsets(CCRect(10, 10, 10, 10))
    )");
    frames(1);
    saveFrame("nine_slice.png");
    // The image's top row is drawn at the top: texture rows grow downwards.
    struct Probe {
        float x, y;
        uint32_t colour;
    } probes[] = {
        {-195, -15, kRed},    {-125, -15, kGreen},   {-55, -15, kBlue},       // top row
        {-195, -55, kYellow}, {-125, -55, kMagenta}, {-55, -55, kCyan},       // middle
        {-195, -95, kWhite},  {-125, -95, kMaroon},  {-55, -95, kDarkGreen},  // bottom row
        {-205, -55, kBlack},  {-45, -55, kBlack},                             // beside it
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(near(pixelAt(probe.x, probe.y), probe.colour)) << probe.x << ", " << probe.y;
    }
    // Corners keep their 10 points: the red one ends 10 points in.
    EXPECT_TRUE(near(pixelAt(-192, -12), kRed));
    EXPECT_TRUE(near(pixelAt(-175, -12), kGreen));
}

TEST_F(Clipping, ACentreTooNarrowToStretchLeavesTheEdgesWhereTheyBelong) {
    // 130 points over a centre of 1e-40 would be a scale without end.
    start(std::string(kStretchedNine) + "nine:setCapInsets(CCRect(10, 10, 1e-40, 10))");
    frames(1);
    EXPECT_TRUE(near(pixelAt(-195, -15), kRed));
    EXPECT_TRUE(near(pixelAt(-195, -95), kWhite));
    EXPECT_TRUE(near(pixelAt(-55, -15), kBlue));
    EXPECT_TRUE(near(pixelAt(-55, -95), kDarkGreen));
}

TEST_F(Clipping, AClipperDrawsItsChildrenInTheOrderTheyCameWhateverTheirZOrder) {
    // The white square comes first with the higher z-order, the blue one after it: blue is drawn last.
    start(R"(
        clipper = CCControlClipper:create()
        clipper:setContentSize(CCSize(100, 100))
        root:addChild(clipper)
        local white = sprite('white.png')
        white:setScale(10)
        white:setPosition(CCPoint(50, 50))
        clipper:addChild(white, 2)
        local blue = sprite('blue.png')
        blue:setScale(4)
        blue:setPosition(CCPoint(50, 50))
        clipper:addChild(blue, 1)
    )");
    frames(2);
    EXPECT_TRUE(near(pixelAt(50, 50), kBlue));
    EXPECT_TRUE(near(pixelAt(15, 15), kWhite));
}

// An outer clipper of 100 × 100 at the origin holding an inner one of 100 × 100 at (50, 50); a white square covers
// the inner one's whole area and beyond, and a button fills it.
constexpr const char* kNested = R"(
    outer = CCControlClipper:create()
    outer:setContentSize(CCSize(100, 100))
    root:addChild(outer)
    inner = CCControlClipper:create()
    inner:setContentSize(CCSize(100, 100))
    inner:setPosition(CCPoint(50, 50))
    outer:addChild(inner)
    local square = sprite('white.png')
    square:setScale(40)
    square:setPosition(CCPoint(50, 50))
    inner:addChild(square)
    button = CCControlButton:create(CCScale9Sprite:create(DIR .. '/nine.png'))
    button:setZoomOnTouchDown(false)
    button:setPreferredSize(CCSize(200, 200))
    button:setPosition(CCPoint(50, 50))
    inner:addChild(button)
    button:addTargetWithActionForControlEvents(function(event) note(event) end, 1)
)";

TEST_F(Clipping, NestedClippersDrawAndTakeTouchesOnlyInTheirIntersection) {
    start(std::string(kNested) + "button:setVisible(false)");
    frames(1);
    saveFrame("nested_clippers.png");
    EXPECT_EQ(pixelAt(75, 75), kWhite);
    EXPECT_EQ(pixelAt(25, 75), kBlack);    // in the outer only
    EXPECT_EQ(pixelAt(125, 125), kBlack);  // in the inner only
    EXPECT_EQ(pixelAt(-50, -50), kBlack);

    run("button:setVisible(true)");
    frames(1);
    tap(75, 75);
    tap(125, 125);
    tap(25, 75);
    EXPECT_EQ(eval("logged()"), "1");
}

TEST_F(Clipping, AnInnerClipperApartFromTheOuterDrawsNothingAndTheOuterScissorComesBack) {
    start(std::string(kNested) + R"(
        button:setVisible(false)
        inner:setPosition(CCPoint(300, 0))
        local after = sprite('blue.png')
        after:setScale(20)
        after:setPosition(CCPoint(50, 50))
        outer:addChild(after, 5)
    )");
    frames(1);
    // The inner rectangle misses the outer: its square is not drawn anywhere.
    EXPECT_EQ(pixelAt(350, 50), kBlack);
    // The outer's own child after it is clipped to the outer again, and nothing beyond once it has ended.
    EXPECT_EQ(pixelAt(50, 50), kBlue);
    EXPECT_EQ(pixelAt(110, 50), kBlack);
    run("local late = sprite('white.png') late:setScale(10) late:setPosition(CCPoint(-300, 0)) root:addChild(late)");
    frames(1);
    EXPECT_EQ(pixelAt(-300, 0), kWhite);
}

TEST_F(Clipping, ANestedScrollViewShowsOnlyItsIntersectionWithTheOuter) {
    start(R"(
        outerView = CCScrollView:create(CCSize(100, 100))
        root:addChild(outerView)
        innerView = CCScrollView:create(CCSize(100, 100))
        innerView:setPosition(CCPoint(50, -50))
        outerView:addChild(innerView)
        -- Children of a scroll view are placed by their lower-left corner.
        local square = sprite('white.png')
        square:setScale(40)
        square:setPosition(CCPoint(-100, -100))
        innerView:addChild(square)
    )");
    frames(1);
    saveFrame("nested_views.png");
    EXPECT_EQ(pixelAt(75, 25), kWhite);
    EXPECT_EQ(pixelAt(75, -25), kBlack);
    EXPECT_EQ(pixelAt(25, 25), kBlack);
}

}  // namespace
}  // namespace quellix
