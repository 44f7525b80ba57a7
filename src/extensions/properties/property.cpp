#include "extensions/properties/property.h"

#include "foundation/log/log.h"
#include "foundation/text/strings.h"

namespace quellix {

DeclaredProperty::DeclaredProperty(PropertyDeclaration declaration, int32_t classType)
    : Property(declaration.name,
               declaration.help.empty() ? "Property to get/set control " + declaration.name : declaration.help,
               declaration.defaultText, declaration.writeXml),
      m_access(std::move(declaration.access)) {
    setShowType(declaration.showType);
    setClassType(classType);
}

PropertySet::~PropertySet() { clearProperties(); }

void PropertySet::declare(std::vector<PropertyDeclaration> declarations, int32_t classType) {
    for (PropertyDeclaration& declaration : declarations) {
        auto* property = new DeclaredProperty(std::move(declaration), classType);
        const bool refused = isPropertyPresent(property->getName());
        addProperty(property);
        if (refused) delete property;
    }
}

void PropertySet::addProperty(Property* property) {
    if (!property) {
        CCLog(kLogError, "The given Property object pointer is invalid.");
        return;
    }
    if (isPropertyPresent(property->getName())) {
        CCLog(kLogError, "A Property named '%s' already exists in the PropertySet.", property->getName().c_str());
        return;
    }
    m_properties.emplace(property->getName(), property);
}

Property* PropertySet::find(const std::string& name) const {
    const auto found = m_properties.find(name);
    if (found != m_properties.end()) return found->second;
    CCLog(kLogError, "There is no Property named '%s' available in the set.", name.c_str());
    return nullptr;
}

void PropertySet::setProperty(myCCNode* node, const std::string& name, const std::string& text) {
    if (Property* property = find(name)) property->set(node, text);
}

Property* PropertySet::getPropertyByName(const std::string& name) const {
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? nullptr : found->second;
}

std::string PropertySet::getProperty(myCCNode* node, const std::string& name) const {
    Property* property = find(name);
    return property ? property->get(node) : myStrUtil::BLANK;
}

std::string PropertySet::getPropertyDefault(const std::string& name) const {
    Property* property = find(name);
    return property ? property->getDefault() : myStrUtil::BLANK;
}

bool PropertySet::isPropertyDefault(myCCNode* node, const std::string& name) const {
    Property* property = find(name);
    return property && property->isDefault(node);
}

bool PropertySet::isPropertyWriteXml(const std::string& name) const {
    Property* property = find(name);
    return property && property->isWriteXml();
}

const std::string& PropertySet::getPropertyHelp(const std::string& name) const {
    Property* property = find(name);
    return property ? property->getHelp() : myStrUtil::BLANK;
}

std::vector<std::string> PropertySet::getPropertyNameArray() const {
    std::vector<std::string> names;
    names.reserve(m_properties.size());
    for (const auto& entry : m_properties) names.push_back(entry.first);
    return names;
}

void PropertySet::removeProperty(const std::string& name) {
    const auto found = m_properties.find(name);
    if (found == m_properties.end()) return;
    delete found->second;
    m_properties.erase(found);
}

void PropertySet::clearProperties() {
    for (auto& entry : m_properties) delete entry.second;
    m_properties.clear();
}

}  // namespace quellix
