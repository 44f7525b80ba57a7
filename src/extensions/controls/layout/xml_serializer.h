#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quellix {

/// Writes an XML document to a stream as it goes: the declaration, then start tags with attributes, text and end
/// tags, escaped and indented by depth. Text stays on the line of its element, and every start tag ends with a space
/// before its closing sign: language files are read back in this exact form.
///
/// Once the stream fails, or an attribute comes with no start tag open, nothing more is written.
class XMLSerializer {
public:
    XMLSerializer(std::ostream& out, unsigned indentWidth);
    XMLSerializer(const XMLSerializer&) = delete;
    XMLSerializer& operator=(const XMLSerializer&) = delete;
    virtual ~XMLSerializer();

    void openTag(std::string_view name);
    void attribute(std::string_view name, std::string_view value);
    void text(std::string_view value);
    /// Closes the innermost open element; nothing when none is open.
    void closeTag();
    unsigned getTagCount() const { return m_tagCount; }

private:
    void newLine();
    void writeEscaped(std::string_view value, bool inAttribute);
    void checkStream() { m_failed = m_failed || !m_out.good(); }

    bool m_failed = false;
    unsigned m_tagCount = 0;
    int m_depth = 0;
    unsigned m_indentWidth;
    bool m_tagOpen = false;
    bool m_textWritten = false;
    std::ostream& m_out;
    std::vector<std::string> m_names;
};

}  // namespace quellix
