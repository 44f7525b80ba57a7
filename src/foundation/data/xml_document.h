#pragma once

#include <string>
#include <string_view>

class TiXmlDocument;

namespace quellix {

/// Parses the text into the document; false when it is no well-formed XML. The document reads a copy followed by
/// zeros: on a text that ends inside a UTF-8 sequence, the parser steps up to three bytes past the end.
bool parseXmlText(TiXmlDocument& document, std::string_view text);

/// The file's text parsed as above, its line ends made "\n" first, as the document's own loading does. False when
/// the file cannot be read or is no well-formed XML.
bool loadXmlFile(TiXmlDocument& document, const std::string& path);

}  // namespace quellix
