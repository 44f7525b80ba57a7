#pragma once

#include <cstdint>

namespace quellix {

/// How many pixels one unit of the 960 x 640 design screen takes on a device, from its diagonal in inches and its
/// size in pixels.
class myScreenAdaptRate {
public:
    /// Fits the design screen into the screen, keeps its 960 units within 7.275 inches, caps the rate at 1.5, and
    /// raises it again where the design width would cover less than 70 % of the screen's. A screen without a pixel
    /// across or down is not scaled (1).
    static double RateCalc(double inch, int32_t width, int32_t height);
    /// The diagonal in inches of a frame of the given pixels on that screen.
    static double FrameInchCalc(double inch, int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight);
};

}  // namespace quellix
