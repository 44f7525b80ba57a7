#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quellix {

/// One character of a bitmap font: its rectangle in the page and how it stands on the pen, in pixels.
struct BMFontChar {
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

/// What a bitmap-font description file holds: the line height, the page image and the characters by code.
struct BMFontFile {
    int lineHeight = 0;
    std::string pageFile;
    std::map<uint32_t, BMFontChar> chars;
    std::map<std::pair<uint32_t, uint32_t>, int> kernings;
};

/// The text form of the description, one record to a line ("common", "page", "char", "kerning"); null when it
/// names no page or no character.
std::optional<BMFontFile> parseBMFont(std::string_view text);

}  // namespace quellix
