#pragma once

#include <concepts>
#include <limits>

namespace quellix {

/// Converts as ARM does on every machine: toward zero, held to the integer's range, and 0 for NaN.
template <std::integral Integer>
constexpr Integer saturate(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    return value == value ? static_cast<Integer>(value) : 0;
}

}  // namespace quellix
