/*
 * Turns points, sizes, rectangles and colours into text and back. Geometry is read by takePair,
 * which shortens the view it is given, so a rectangle is two calls in a row on one view; where it
 * yields nothing, the callers return zeros. Colours pass through the packed integer of color.h in
 * both directions.
 */
#include "foundation/geometry/text_forms.h"

#include <algorithm>
#include <optional>

#include "foundation/text/conversion.h"
#include "foundation/text/format.h"
#include "foundation/text/hex.h"

namespace quellix {
namespace {

constexpr size_t kNone = std::string_view::npos;

/// Reads the first "{a,b}" and takes it off the text.
std::optional<kmVec2> takePair(std::string_view& text) {
    const size_t open = text.find('{'), close = text.find('}');
    // A missing '{' ends here too, because kNone is greater than the position of any '}'.
    if (close == kNone || open > close) return std::nullopt;
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);

    // The view has already moved past the '}', so a rejected pair is consumed as well. A second
    // '{' inside means that the braces are nested, as when a rectangle's text is read as a point.
    if (inner.find('{') != kNone || std::ranges::count(inner, ',') != 1) return std::nullopt;
    const size_t comma = inner.find(',');
    // Rejects "{,2}" and "{1,}", where one side of the comma is empty.
    if (comma == 0 || comma + 1 == inner.size()) return std::nullopt;
    return kmVec2{myStrConv::parseReal(inner.substr(0, comma)), myStrConv::parseReal(inner.substr(comma + 1))};
}

/// After blanks, up to eight hexadecimal digits of either case; 0xFF000000 when there is none. A sign or "0x" is no
/// digit: what it would make of the number is no colour.
uint32_t readPackedColor(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == kNone) return 0xFF000000;
    uint32_t packed = 0;
    size_t digits = 0;
    for (; start + digits < text.size() && digits < 8; ++digits) {
        const int value = hex_char_value(text[start + digits]);
        if (value < 0) break;
        packed = packed << 4 | static_cast<uint32_t>(value);
    }
    // The count tells "0", which packs to 0, from a text that has no digit at all.
    return digits == 0 ? 0xFF000000 : packed;
}

}  // namespace

std::string CCPointToString(const CCPoint& point) { return formatText("{%f, %f}", point.x, point.y); }

std::string CCSizeToString(const CCSize& size) { return formatText("{%f, %f}", size.width, size.height); }

std::string CCRectToString(const CCRect& rect) {
    return formatText("{{%f, %f},{%f, %f}}", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

CCPoint CCPointFromString(std::string_view text) { return CCPoint(takePair(text).value_or(kmVec2{})); }

CCSize CCSizeFromString(std::string_view text) {
    const auto [width, height] = takePair(text).value_or(kmVec2{});
    return {width, height};
}

CCRect CCRectFromString(std::string_view text) {
    // The outer '{' has to go first, or takePair would find two opening braces before the first
    // '}'. "{{1,2},{3,4}}" becomes "{1,2},{3,4}}", then ",{3,4}}" after the origin and "}" after
    // the size; that last brace is required below.
    const size_t open = text.find('{');
    if (open == kNone) return {};
    text.remove_prefix(open + 1);

    const auto origin = takePair(text);
    const auto size = takePair(text);
    if (!origin || !size || text.find('}') == kNone) return {};
    return {origin->x, origin->y, size->x, size->y};
}

// The alpha is written as FF, so pure red gives "FFFF0000".
std::string CCColor3BToString(ccColor3B color) { return formatText("%.8X", GetIntFromColor3B(color)); }

std::string CCColor4BToString(ccColor4B color) { return formatText("%.8X", GetIntFromColor4B(color)); }

ccColor3B CCColor3BFromString(std::string_view text) { return GetColor3BFromInt(readPackedColor(text)); }

ccColor4B CCColor4BFromString(std::string_view text) { return GetColor4BFromInt(readPackedColor(text)); }

}  // namespace quellix
