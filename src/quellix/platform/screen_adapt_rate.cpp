#include "quellix/platform/screen_adapt_rate.h"

#include <cmath>

namespace quellix {
namespace {

// Single-precision constants widened to double, as stored layouts were tuned with them: 7.275f, 0.7f and 0.00001f
// printed in full.
constexpr double kMaxDesignInches = 7.274999618530273;
constexpr double kMinWidthShare = 0.699999988079071;
constexpr double kOneTolerance = 0.000009999999747378752;

constexpr double kDesignWidth = 960;
constexpr double kDesignHeight = 640;
constexpr double kMaxRate = 1.5;

/// Square roots are taken in single precision.
double sqrtSingle(double value) { return std::sqrt(static_cast<float>(value)); }

/// Truncates toward zero.
double whole(double value) { return std::trunc(value); }

}  // namespace

double myScreenAdaptRate::RateCalc(double inch, int32_t width, int32_t height) {
    // The design is divided by the rate, and the steps below by the sides.
    if (width < 1 || height < 1) return 1;
    const double w = width;
    const double h = height;
    const double aspect = w / h;
    const double physicalWidth = inch / sqrtSingle(aspect * aspect + 1) * aspect;

    double rate = w / kDesignWidth;
    if (h < rate * kDesignHeight) rate = h / kDesignHeight;
    if (whole(rate * kDesignWidth) * physicalWidth / w > kMaxDesignInches) {
        rate = w * kMaxDesignInches / (physicalWidth * kDesignWidth);
    }
    if (rate > kMaxRate) rate = kMaxRate;
    if (whole(rate * kDesignWidth) / w < kMinWidthShare && whole(rate * kDesignHeight) < height - 1) {
        rate = whole(w * kMinWidthShare) / kDesignWidth;
    }
    if (std::fabs(rate - 1) < kOneTolerance) rate = 1;
    return rate;
}

double myScreenAdaptRate::FrameInchCalc(double inch, int32_t width, int32_t height, int32_t frameWidth,
                                        int32_t frameHeight) {
    const double aspect = static_cast<double>(width) / height;
    const double physicalHeight = inch / sqrtSingle(aspect * aspect + 1);
    const double physicalWidth = physicalHeight * aspect;
    const double frameHeightInches = frameHeight * physicalHeight / height;
    const double frameWidthInches = frameWidth * physicalWidth / width;
    return sqrtSingle(frameWidthInches * frameWidthInches + frameHeightInches * frameHeightInches);
}

}  // namespace quellix
