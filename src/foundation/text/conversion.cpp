/*
 * Turns values into text and text into values. The numeric parsers share one helper, in which the
 * type of the fallback selects the type that is read.
 */
#include "foundation/text/conversion.h"

#include "foundation/text/format.h"
#include "foundation/text/number_text.h"
#include "foundation/text/strings.h"

namespace quellix {
namespace {

template <class Number>
Number readOr(std::string_view text, Number fallback) {
    return leadingNumber<Number>(text).value_or(fallback);
}

}  // namespace

std::string myStrConv::toString(float value, unsigned short, unsigned short, char, int) {
    // 1.5 becomes "1.500000", with a point in every locale because formatText fixes it.
    return formatText("%f", value);
}

std::string myStrConv::toString(bool value, bool yesNo) {
    if (yesNo) return value ? "yes" : "no";
    return value ? "true" : "false";
}

float myStrConv::parseReal(std::string_view text, float fallback) { return readOr(text, fallback); }

int32_t myStrConv::parseInt(std::string_view text, int32_t fallback) { return readOr(text, fallback); }

uint32_t myStrConv::parseUnsignedInt(std::string_view text, uint32_t fallback) { return readOr(text, fallback); }

int64_t myStrConv::parseLong(std::string_view text, int64_t fallback) { return readOr(text, fallback); }

uint32_t myStrConv::parseUnsignedLong(std::string_view text, uint64_t fallback) {
    // The fallback is 64 bits wide, so the text is read as such and then cut: "4294967297" gives
    // 1.
    return static_cast<uint32_t>(readOr(text, fallback));
}

bool myStrConv::parseBool(std::string_view text, bool fallback) {
    const auto beginsWith = [&](std::string_view word) {
        return myStrUtil::startsWith(text, word, /*lowerCase=*/true);
    };
    if (beginsWith("true") || beginsWith("yes") || beginsWith("1")) return true;
    // Only the beginning counts, so "north" reads as false.
    if (beginsWith("false") || beginsWith("no") || beginsWith("0")) return false;
    return fallback;
}

bool myStrConv::isNumber(std::string_view text) {
    // The first test also holds for an empty text.
    return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos || leadingNumber<float>(text);
}

myTypeTransform::myTypeTransform(double value) : m_text(formatText("%0.0f", value)) {}

}  // namespace quellix
