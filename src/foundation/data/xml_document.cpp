#include "foundation/data/xml_document.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>

#include "foundation/io/whole_file.h"

namespace quellix {
namespace {

/// More than the longest step the parser takes from the last byte of a text.
constexpr size_t kEndPadding = 8;

/// Where `end` next starts at or after `from`, or the text's end.
size_t after(std::string_view text, size_t from, std::string_view end) {
    const size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

/// The deepest nesting of elements in the text, read as the parser reads its markup: comments, character data and
/// other markup hold no elements, and a quoted attribute value may hold any character. What the parser would refuse
/// counts as it falls, so the figure is never below the depth the parser would reach.
size_t deepestNesting(std::string_view text) {
    size_t depth = 0;
    size_t deepest = 0;
    for (size_t at = text.find('<'); at < text.size(); at = text.find('<', at)) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = after(text, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = after(text, at + 9, "]]>");
        } else if (rest.starts_with("</")) {
            if (depth > 0) --depth;
            at = after(text, at + 2, ">");
        } else {
            const unsigned char first = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
            const bool element = std::isalpha(first) || first == '_' || first >= 0x80;
            // Inside a tag, '>' ends it unless it lies between quotes.
            char quote = 0;
            char last = 0;
            for (++at; at < text.size(); ++at) {
                const char c = text[at];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (element && (c == '"' || c == '\'')) {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (!std::isspace(static_cast<unsigned char>(c))) last = c;
            }
            ++at;
            if (element && last != '/') deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

}  // namespace

bool parseXmlText(TiXmlDocument& document, std::string_view text) {
    // The parser follows each element into its children on the stack, so nesting from a file is bounded before it
    // starts. Refused as any other malformed text is.
    if (deepestNesting(text) > kDeepestXmlNesting) {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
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
