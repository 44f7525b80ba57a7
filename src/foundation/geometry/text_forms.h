#pragma once

#include <string>
#include <string_view>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"

namespace quellix {

/// "{x, y}", "{width, height}" and "{{x, y},{width, height}}". A text of another shape reads as all zero.
std::string CCPointToString(const CCPoint& point);
std::string CCSizeToString(const CCSize& size);
std::string CCRectToString(const CCRect& rect);
CCPoint CCPointFromString(std::string_view text);
CCSize CCSizeFromString(std::string_view text);
CCRect CCRectFromString(std::string_view text);

/// "AARRGGBB". A text without digits, or with a leading '#', reads as opaque black, and six digits give alpha 0;
/// stored layouts rely on this.
std::string CCColor3BToString(ccColor3B color);
std::string CCColor4BToString(ccColor4B color);
ccColor3B CCColor3BFromString(std::string_view text);
ccColor4B CCColor4BFromString(std::string_view text);

}  // namespace quellix
