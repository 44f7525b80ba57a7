#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlDocument;

namespace quellix {

/// The deepest nesting of elements a text may hold. The parser takes about 200 bytes of stack for each level, so
/// this is some 50 KiB; the game's own files nest no more than a handful deep.
constexpr size_t kDeepestXmlNesting = 256;

/// Parses the text into the document; false when it is no well-formed XML or nests deeper than `kDeepestXmlNesting`.
/// The document reads a copy followed by zeros: on a text that ends inside a UTF-8 sequence, the parser steps up to
/// three bytes past the end.
bool parseXmlText(TiXmlDocument& document, std::string_view text);

/// The file's text parsed as above, its line ends made "\n" first, as the document's own loading does. False when
/// the file cannot be read or is no well-formed XML.
bool loadXmlFile(TiXmlDocument& document, const std::string& path);

}  // namespace quellix
