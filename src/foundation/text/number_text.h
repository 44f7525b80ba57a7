#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quellix {

/// Reads the number that starts the text, after blanks, in the form a "C" scanf conversion of its type takes: an
/// optional sign and decimal digits, and for reals a point and an exponent. On success it is taken off the text;
/// what follows it stays. Nothing is read, and the text stays whole, where no number starts it or where the number
/// lies past the type's range or is not finite (no "nan", "inf" or hexadecimal form): a reader's fallback then applies,
/// never a wrapped, saturated or NaN value. An unsigned type takes "-0" but no other negative number. The process
/// locale plays no part.
template <class Number>
requires(std::integral<Number> && !std::same_as<Number, bool>) ||
    std::floating_point<Number> std::optional<Number> takeNumber(std::string_view& text);

/// As takeNumber, leaving the text alone.
template <class Number>
requires(std::integral<Number> && !std::same_as<Number, bool>) ||
    std::floating_point<Number> std::optional<Number> leadingNumber(std::string_view text) {
    return takeNumber<Number>(text);
}

/// The number when it is the whole text, blanks aside.
template <class Number>
requires(std::integral<Number> && !std::same_as<Number, bool>) ||
    std::floating_point<Number> std::optional<Number> wholeNumber(std::string_view text);

}  // namespace quellix
