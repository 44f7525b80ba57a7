#include "foundation/text/conversion.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "foundation/text/format.h"
#include "foundation/text/strings.h"

namespace quellix {
namespace {

template <class Number>
Number scanOr(std::string_view text, const char* conversion, Number fallback) {
    Number value;
    return scanText(std::string(text).c_str(), conversion, &value) == 1 ? value : fallback;
}

}  // namespace

std::string myStrConv::toString(float value, unsigned short, unsigned short, char, int) {
    return formatText("%f", value);
}

std::string myStrConv::toString(bool value, bool yesNo) {
    if (yesNo) return value ? "yes" : "no";
    return value ? "true" : "false";
}

float myStrConv::parseReal(std::string_view text, float fallback) { return scanOr(text, "%f", fallback); }

int32_t myStrConv::parseInt(std::string_view text, int32_t fallback) {
    return static_cast<int32_t>(std::clamp<int64_t>(parseLong(text, fallback), INT32_MIN, INT32_MAX));
}

uint32_t myStrConv::parseUnsignedInt(std::string_view text, uint32_t fallback) { return scanOr(text, "%u", fallback); }

int64_t myStrConv::parseLong(std::string_view text, int64_t fallback) { return scanOr(text, "%" SCNd64, fallback); }

uint32_t myStrConv::parseUnsignedLong(std::string_view text, uint64_t fallback) {
    return static_cast<uint32_t>(scanOr(text, "%" SCNu64, fallback));
}

bool myStrConv::parseBool(std::string_view text, bool fallback) {
    const auto beginsWith = [&](std::string_view word) {
        return myStrUtil::startsWith(text, word, /*lowerCase=*/true);
    };
    if (beginsWith("true") || beginsWith("yes") || beginsWith("1")) return true;
    if (beginsWith("false") || beginsWith("no") || beginsWith("0")) return false;
    return fallback;
}

bool myStrConv::isNumber(std::string_view text) {
    float value;
    return scanText(std::string(text).c_str(), "%f", &value) != 0;
}

myTypeTransform::myTypeTransform(double value) : m_text(formatText("%0.0f", value)) {}

}  // namespace quellix
