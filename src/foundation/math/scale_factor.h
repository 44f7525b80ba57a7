#pragma once

namespace quellix {

/// The range a scale, zoom or factor must lie in where it both multiplies and divides places and sizes. Real screens
/// use factors between about 0.1 and 10; far outside that, a size times or over the factor would reach infinity, and
/// a factor such as 1e-45 is positive and finite but its reciprocal is not.
inline constexpr float kSmallestScaleFactor = 1e-4f;
inline constexpr float kLargestScaleFactor = 1e4f;

/// False for NaN too. The bounds are floats, so that a float given as 0.0001 is inside.
constexpr bool isUsableScaleFactor(double factor) {
    return factor >= kSmallestScaleFactor && factor <= kLargestScaleFactor;
}

}  // namespace quellix
