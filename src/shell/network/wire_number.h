#pragma once

#include <type_traits>

#include "foundation/math/saturate.h"

namespace quellix {

/// A script's number as a message field. It is truncated toward zero and held to 32 bits before it is narrowed
/// (64 for the 8-byte kinds), and NaN gives 0, so that every machine sends the same bytes; the unsigned kinds give 0
/// for a negative number.
template <class Field>
Field toWireNumber(double value) {
    if constexpr (std::is_floating_point_v<Field>) {
        return static_cast<Field>(value);
    } else if constexpr (sizeof(Field) == 8) {
        return saturate<Field>(value);
    } else if constexpr (std::is_signed_v<Field>) {
        return static_cast<Field>(saturate<int32_t>(value));
    } else {
        return static_cast<Field>(saturate<uint32_t>(value));
    }
}

}  // namespace quellix
