#pragma once

#include <tinyxml.h>

#include <memory>

#include "foundation/data/config.h"

namespace quellix {

/// Settings in an XML document: a path's names are elements, its "@" names are attributes, and an element's value
/// is its text.
class XMLConfig final : public IConfig {
public:
    XMLConfig();

    /// Replaces the document with the file's. False when it cannot be read or parsed.
    bool read(const std::string& path);
    /// Replaces the file as a whole.
    bool write(const std::string& path) const;

    void clean() override;
    /// Goes back to the parent.
    bool up() override;
    bool down() override;
    bool attribute() override;
    bool value(const std::string& name, bool lookupOnly) override;
    bool list(std::vector<std::string>* children, std::vector<std::string>* attributes) override;
    bool get(std::string* value) override;
    bool set(const std::string& value) override;

private:
    enum class Mode { Element = 1, Attribute = 2 };

    TiXmlElement* currentElement() const { return m_current ? m_current->ToElement() : nullptr; }

    Mode m_mode = Mode::Element;
    TiXmlNode* m_current = nullptr;
    std::string m_attribute;
    std::unique_ptr<TiXmlDocument> m_document;
};

}  // namespace quellix
