#pragma once

#include <string>
#include <string_view>

namespace quellix {

/// The text compressed as zlib data, as packs and the resource service keep XML files.
std::string deflated(std::string_view text);

}  // namespace quellix
