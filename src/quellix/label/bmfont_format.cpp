/*
 * Reads a bitmap-font description line by line: the first word picks the record kind, and its
 * fields are looked up by name, so their order within the line does not matter. Lines of other
 * kinds are ignored. The helpers return views into the caller's text; what the result keeps is
 * copied, so it may outlive that text.
 */
#include "quellix/label/bmfont_format.h"

#include "foundation/text/number_text.h"

namespace quellix {
namespace {

/// The value of `key=` in a record line, without quotes; empty when absent.
std::string_view valueOf(std::string_view line, std::string_view key) {
    size_t at = 0;
    while ((at = line.find(key, at)) != std::string_view::npos) {
        // A hit counts only as a whole key: looking for "x" in "xoffset=2 x=10" passes over the
        // first, which is followed by "o", and yields "10".
        const bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
        const size_t equals = at + key.size();
        if (starts && equals < line.size() && line[equals] == '=') {
            std::string_view value = line.substr(equals + 1);
            if (!value.empty() && value.front() == '"') {
                value.remove_prefix(1);
                return value.substr(0, value.find('"'));
            }
            return value.substr(0, value.find_first_of(" \t\r"));
        }
        at = equals;
    }
    return {};
}

int numberOf(std::string_view line, std::string_view key) {
    return leadingNumber<int32_t>(valueOf(line, key)).value_or(0);
}

bool startsRecord(std::string_view line, std::string_view name) {
    // The check after the name keeps "chars count=95" from being read as a "char" record.
    return line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ');
}

}  // namespace

std::optional<BMFontFile> parseBMFont(std::string_view text) {
    BMFontFile font;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a final newline end is npos, and npos + 1 wraps to 0, which would read the same
        // text forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (startsRecord(line, "common")) {
            font.lineHeight = numberOf(line, "lineHeight");
        } else if (startsRecord(line, "page")) {
            if (numberOf(line, "id") == 0) font.pageFile = std::string(valueOf(line, "file"));
        } else if (startsRecord(line, "char")) {
            const int id = numberOf(line, "id");
            // A negative id would turn into a huge code in the cast, -1 into 4294967295.
            if (id < 0) continue;
            font.chars[static_cast<uint32_t>(id)] = {numberOf(line, "x"),       numberOf(line, "y"),
                                                     numberOf(line, "width"),   numberOf(line, "height"),
                                                     numberOf(line, "xoffset"), numberOf(line, "yoffset"),
                                                     numberOf(line, "xadvance")};
        } else if (startsRecord(line, "kerning")) {
            const int first = numberOf(line, "first"), second = numberOf(line, "second");
            if (first >= 0 && second >= 0) {
                font.kernings[{uint32_t(first), uint32_t(second)}] = numberOf(line, "amount");
            }
        }
    }
    if (font.pageFile.empty() || font.chars.empty()) return std::nullopt;
    return font;
}

}  // namespace quellix
