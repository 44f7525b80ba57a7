/*
 * Walks a TinyXML tree with one current node and a mode that tells whether a name means a child
 * element or an attribute. A null node is the start outside the document. The node points into the
 * owned document, so the walk must be reset whenever that document is replaced.
 */
#include "foundation/data/xml_config.h"

#include "foundation/data/xml_document.h"
#include "foundation/io/whole_file.h"

namespace quellix {

XMLConfig::XMLConfig() : m_document(std::make_unique<TiXmlDocument>()) {}

bool XMLConfig::read(const std::string& path) {
    // Parsing into a fresh document keeps the present settings when loading fails; the walk is
    // reset either way.
    auto document = std::make_unique<TiXmlDocument>();
    const bool loaded = loadXmlFile(*document, path);
    if (loaded) m_document = std::move(document);
    clean();
    return loaded;
}

bool XMLConfig::write(const std::string& path) const {
    TiXmlPrinter printer;
    m_document->Accept(&printer);
    return replaceFile(path, asBytes(printer.Str()));
}

void XMLConfig::clean() {
    m_mode = Mode::Element;
    m_attribute.clear();
    m_current = nullptr;
}

bool XMLConfig::up() {
    if (!m_current || !m_current->Parent()) return false;
    m_current = m_current->Parent();
    return true;
}

bool XMLConfig::down() {
    // Only the first "/" moves, onto the document itself. Later ones just return to element mode,
    // since value() has already entered the child.
    if (!m_current) m_current = m_document.get();
    m_mode = Mode::Element;
    return true;
}

bool XMLConfig::attribute() {
    m_mode = Mode::Attribute;
    return true;
}

bool XMLConfig::value(const std::string& name, bool lookupOnly) {
    if (!m_current) return false;
    if (m_mode == Mode::Attribute) {
        // Only the name is kept, so a lookup of a missing attribute fails in get() and not during
        // the walk.
        m_attribute = name;
        return true;
    }
    if (TiXmlElement* child = m_current->FirstChildElement(name)) {
        m_current = child;
        return true;
    }
    if (lookupOnly) return false;
    // The tree takes ownership of the new element.
    m_current = m_current->LinkEndChild(new TiXmlElement(name));
    return m_current != nullptr;
}

bool XMLConfig::list(std::vector<std::string>* children, std::vector<std::string>* attributes) {
    if (!m_current || m_mode != Mode::Element) return false;
    if (children) {
        for (const TiXmlElement* child = m_current->FirstChildElement(); child; child = child->NextSiblingElement())
            children->push_back(child->ValueStr());
    }
    const TiXmlElement* element = currentElement();
    // On the document itself there is no element: children are still listed, and the attribute
    // list is left as it was.
    if (attributes && element) {
        for (const TiXmlAttribute* each = element->FirstAttribute(); each; each = each->Next())
            attributes->push_back(each->NameTStr());
    }
    return true;
}

bool XMLConfig::get(std::string* value) {
    const TiXmlElement* element = currentElement();
    if (!element) return false;
    // Either call gives null when there is nothing to return, so an absent value is told apart
    // from an empty attribute.
    const char* text = m_mode == Mode::Element ? element->GetText() : element->Attribute(m_attribute.c_str());
    if (!text) return false;
    if (value) *value = text;
    return true;
}

bool XMLConfig::set(const std::string& value) {
    if (m_mode == Mode::Attribute) {
        TiXmlElement* element = currentElement();
        if (!element || m_attribute.empty()) return false;
        element->SetAttribute(m_attribute, value);
        return true;
    }
    if (!currentElement()) return false;
    if (TiXmlText* text = m_current->FirstChild() ? m_current->FirstChild()->ToText() : nullptr) {
        text->SetValue(value);
        return true;
    }
    return m_current->LinkEndChild(new TiXmlText(value)) != nullptr;
}

}  // namespace quellix
