#include "extensions/controls/layout/xml_serializer.h"

namespace quellix {

XMLSerializer::XMLSerializer(std::ostream& out, unsigned indentWidth) : m_indentWidth(indentWidth), m_out(out) {
    m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << std::endl;
    checkStream();
}

XMLSerializer::~XMLSerializer() {
    if (!m_failed || !m_names.empty()) m_out << '\n';
}

void XMLSerializer::openTag(std::string_view name) {
    if (m_failed) return;
    ++m_tagCount;
    if (m_tagOpen) m_out << '>';
    if (!m_textWritten) newLine();
    m_out << '<' << name << ' ';
    m_names.emplace_back(name);
    ++m_depth;
    m_tagOpen = true;
    m_textWritten = false;
    checkStream();
}

void XMLSerializer::attribute(std::string_view name, std::string_view value) {
    if (!m_tagOpen) m_failed = true;
    if (m_failed) return;
    m_out << name << "=\"";
    writeEscaped(value, true);
    m_out << "\" ";
    m_textWritten = false;
    checkStream();
}

void XMLSerializer::text(std::string_view value) {
    if (m_failed) return;
    if (m_tagOpen) {
        m_out << '>';
        m_tagOpen = false;
    }
    writeEscaped(value, false);
    m_textWritten = true;
    checkStream();
}

void XMLSerializer::closeTag() {
    if (m_failed || m_names.empty()) return;
    --m_depth;
    if (m_tagOpen) {
        m_out << "/>";
    } else {
        if (!m_textWritten) newLine();
        m_out << "</" << m_names.back() << '>';
    }
    m_textWritten = false;
    m_tagOpen = false;
    m_names.pop_back();
    checkStream();
}

void XMLSerializer::newLine() {
    m_out << '\n';
    for (unsigned i = 0; i < static_cast<unsigned>(m_depth) * m_indentWidth; ++i) m_out << ' ';
}

void XMLSerializer::writeEscaped(std::string_view value, bool inAttribute) {
    for (const char c : value) {
        switch (c) {
        case '"': m_out << "&quot;"; break;
        case '&': m_out << "&amp;"; break;
        case '\'': m_out << "&apos;"; break;
        case '<': m_out << "&lt;"; break;
        case '>': m_out << "&gt;"; break;
        case '\n':
            if (inAttribute) {
                m_out << "\\n";
                break;
            }
            [[fallthrough]];
        default: m_out << c;
        }
    }
}

}  // namespace quellix
