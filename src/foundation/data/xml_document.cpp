#include "foundation/data/xml_document.h"

#include <tinyxml.h>

#include "foundation/io/whole_file.h"

namespace quellix {
namespace {

/// More than the longest step the parser takes from the last byte of a text.
constexpr size_t kEndPadding = 8;

}  // namespace

bool parseXmlText(TiXmlDocument& document, std::string_view text) {
    std::string padded;
    padded.reserve(text.size() + kEndPadding);
    padded.append(text);
    padded.append(kEndPadding, '\0');
    document.Parse(padded.c_str());
    return !document.Error();
}

bool loadXmlFile(TiXmlDocument& document, const std::string& path) {
    const std::optional<Bytes> bytes = readFile(path);
    if (!bytes) return false;
    const std::string_view stored = asText(*bytes);
    std::string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\r') {
            text += stored[i];
        } else {
            text += '\n';
            if (i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
        }
    }
    document.SetValue(path);
    return parseXmlText(document, text);
}

}  // namespace quellix
