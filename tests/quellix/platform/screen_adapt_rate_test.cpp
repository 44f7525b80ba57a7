#include "quellix/platform/screen_adapt_rate.h"

#include <gmock/gmock.h>

#include <cmath>

namespace quellix {
namespace {

struct Screen {
    double inch;
    int32_t width, height;
    double rate;
};

TEST(ScreenAdaptRate, FitsTheDesignScreenWithinItsLimits) {
    const Screen screens[] = {
        {3.5, 960, 640, 1},            // exactly 1
        {4, 800, 480, 0.75},           // bound by the height
        {5, 1920, 1080, 1.5},          // 1.6875 capped
        {9.7, 2048, 1536, 1.5},        // lowered to about 2 for the inches, then capped
        {10.1, 2560, 1600, 1.865625},  // capped, then raised to 70 % of the width in whole pixels: 1791 / 960
        {0, 2560, 1600, 1.865625},     // no inches: the pixels alone decide
        {0, 480, 320, 0.5},
        {5, 0, 640, 1},  // no pixels: the design would be divided by a rate of 0
        {5, 960, 0, 1},
        {5, -960, 640, 1},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " at " << screen.inch);
        EXPECT_DOUBLE_EQ(myScreenAdaptRate::RateCalc(screen.inch, screen.width, screen.height), screen.rate);
    }
}

TEST(ScreenAdaptRate, TheInchLimitLowersTheRate) {
    // 1024 x 768 at 10 inches is 8 inches wide: the 960 units may take only 7.275 of them.
    const double physicalWidth = 10 / double{std::sqrt(float{16.0 / 9 + 1})} * (4.0 / 3);
    EXPECT_DOUBLE_EQ(myScreenAdaptRate::RateCalc(10, 1024, 768), 1024 * 7.274999618530273 / (physicalWidth * 960));
    EXPECT_NEAR(myScreenAdaptRate::RateCalc(10, 1024, 768), 0.97, 0.001);
}

TEST(ScreenAdaptRate, AFrameOfTheWholeScreenHasItsDiagonal) {
    EXPECT_NEAR(myScreenAdaptRate::FrameInchCalc(5, 1920, 1080, 1920, 1080), 5, 1e-5);
    EXPECT_NEAR(myScreenAdaptRate::FrameInchCalc(5, 1920, 1080, 960, 540), 2.5, 1e-5);
}

}  // namespace
}  // namespace quellix
