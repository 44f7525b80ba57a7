/*
 * Turns the front of a text into a number by way of std::from_chars. `takeNumber` skips the
 * blanks, hands the rest to `readInteger` or `readReal`, and moves the text past the number once
 * that reader succeeds. Both readers split off the sign, parse the digits as a magnitude and check
 * it against the range of the type before they put the sign back. `wholeNumber` runs `takeNumber`
 * on its own copy and then looks at what is left.
 */
#include "foundation/text/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quellix {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

/// The text without its leading blanks.
std::string_view afterBlanks(std::string_view text) {
    const size_t start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

template <class Number>
std::optional<Number> readInteger(const char* begin, const char* end, const char** stop) {
    const bool negative = begin != end && *begin == '-';
    // from_chars takes no '+'; a '-' it takes for signed types only, so it is read here for both.
    if (begin != end && (*begin == '+' || *begin == '-')) ++begin;
    if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
    std::make_unsigned_t<Number> magnitude = 0;
    // A magnitude past the unsigned type fails here, such as 300 for int8_t. 200 still fits
    // uint8_t and is turned away by the range checks below.
    const auto [last, error] = std::from_chars(begin, end, magnitude);
    if (error != std::errc()) return std::nullopt;
    *stop = last;
    using Limits = std::numeric_limits<Number>;
    if (!negative) {
        if (magnitude > static_cast<std::make_unsigned_t<Number>>(Limits::max())) return std::nullopt;
        return static_cast<Number>(magnitude);
    }
    if constexpr (std::is_unsigned_v<Number>) {
        if (magnitude != 0) return std::nullopt;
        return Number{0};
    } else {
        const auto lowest = static_cast<std::make_unsigned_t<Number>>(Limits::max()) + 1u;
        if (magnitude > lowest) return std::nullopt;
        // For int8_t, "-128" gives the magnitude 128, equal to `lowest`. The signed type has no
        // +128 to negate, so the minimum is returned directly.
        if (magnitude == lowest) return Limits::min();
        return static_cast<Number>(-static_cast<Number>(magnitude));
    }
}

template <class Number>
std::optional<Number> readReal(const char* begin, const char* end, const char** stop) {
    const bool negative = begin != end && *begin == '-';
    if (begin != end && (*begin == '+' || *begin == '-')) ++begin;
    // Digits or a point must follow, which leaves out "inf" and "nan"; a leading "0x" stops after the 0.
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.')) return std::nullopt;
    double magnitude = 0;
    // A lone "." passes the check above but holds no digits, so it fails here.
    const auto [last, error] = std::from_chars(begin, end, magnitude, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(magnitude)) return std::nullopt;
    // A float is parsed as a double first, so 1e39 is still finite here and must be refused before
    // the narrowing cast.
    if (magnitude > static_cast<double>(std::numeric_limits<Number>::max())) return std::nullopt;
    *stop = last;
    return static_cast<Number>(negative ? -magnitude : magnitude);
}

}  // namespace

template <class Number>
requires(std::integral<Number> && !std::same_as<Number, bool>) ||
    std::floating_point<Number> std::optional<Number> takeNumber(std::string_view& text) {
    const std::string_view rest = afterBlanks(text);
    const char* stop = nullptr;
    std::optional<Number> number;
    if constexpr (std::floating_point<Number>) {
        number = readReal<Number>(rest.data(), rest.data() + rest.size(), &stop);
    } else {
        number = readInteger<Number>(rest.data(), rest.data() + rest.size(), &stop);
    }
    // `stop` is set on success alone. "  42 px" yields 42 and leaves " px".
    if (number) text = rest.substr(static_cast<size_t>(stop - rest.data()));
    return number;
}

template <class Number>
requires(std::integral<Number> && !std::same_as<Number, bool>) ||
    std::floating_point<Number> std::optional<Number> wholeNumber(std::string_view text) {
    // Shortens the by-value `text`, so the next line sees what followed the number: "12 " passes,
    // "12a" does not.
    const std::optional<Number> number = takeNumber<Number>(text);
    return number && afterBlanks(text).empty() ? number : std::nullopt;
}

// The templates are defined in this file, so other files can link only against the types
// instantiated here. A new number type needs its own line below.
#define QX_NUMBER_TEXT(Number)                                                  \
    template std::optional<Number> takeNumber<Number>(std::string_view & text); \
    template std::optional<Number> wholeNumber<Number>(std::string_view text);
QX_NUMBER_TEXT(int8_t)
QX_NUMBER_TEXT(uint8_t)
QX_NUMBER_TEXT(int16_t)
QX_NUMBER_TEXT(uint16_t)
QX_NUMBER_TEXT(int32_t)
QX_NUMBER_TEXT(uint32_t)
QX_NUMBER_TEXT(int64_t)
QX_NUMBER_TEXT(uint64_t)
QX_NUMBER_TEXT(float)
QX_NUMBER_TEXT(double)
#undef QX_NUMBER_TEXT

}  // namespace quellix
