#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory/pooled.h"

namespace quellix {

class myCCNode;

/// How an editor shows a property's value.
enum PropertyShowType : int32_t {
    kShowText = 0,
    kShowBool = 1,
    kShowOption = 2,
    kShowImage = 3,
};

/// Which level of sets registered a property.
enum PropertyClassType : int32_t {
    kClassNode = 0,
    kClassControl = 1,
    kClassOwn = 2,
};

/// One named, string-valued attribute of a control type: it applies a value text to a node and reads it back.
class Property {
public:
    Property(std::string name, std::string help, std::string defaultText, bool writeXml)
        : m_name(std::move(name)), m_help(std::move(help)), m_default(std::move(defaultText)), m_writeXml(writeXml) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    virtual ~Property() = default;

    virtual int32_t getShowType() { return m_showType; }
    virtual int32_t getClassType() { return m_classType; }
    /// The option names in value order; empty for a property without options.
    virtual std::vector<std::string> getOptionSelect() { return {}; }
    virtual std::string get(myCCNode* node) = 0;
    virtual void set(myCCNode* node, const std::string& text) = 0;
    /// Whether `get` writes exactly the default text.
    virtual bool isDefault(myCCNode* node) { return get(node) == m_default; }
    virtual bool isWriteXml() { return m_writeXml; }
    virtual std::string getDefault() { return m_default; }

    const std::string& getName() const { return m_name; }
    const std::string& getHelp() const { return m_help; }
    void setShowType(int32_t type) { m_showType = type; }
    void setClassType(int32_t type) { m_classType = type; }

private:
    std::string m_name;
    std::string m_help;
    std::string m_default;
    bool m_writeXml;
    int32_t m_showType = kShowText;
    int32_t m_classType = kClassNode;
};

/// How one property reaches its node: the value text written from the node, the text applied to it, and the
/// option names of an option property. Built by the kinds of property_kinds.h.
struct PropertyAccess {
    std::function<std::string(myCCNode*)> get;
    std::function<void(myCCNode*, const std::string&)> set;
    std::vector<std::string> options;
};

/// What one line of a set declares: name, default text, how it is shown and how it reaches the node.
struct PropertyDeclaration {
    std::string name;
    std::string defaultText;
    int32_t showType;
    PropertyAccess access;
    /// Empty for the usual "Property to get/set control " and the name.
    std::string help = {};
    bool writeXml = true;
};

/// Every registered property: a declaration over the shared mechanism.
class DeclaredProperty final : public Property {
    QX_POOLED(DeclaredProperty)
public:
    DeclaredProperty(PropertyDeclaration declaration, int32_t classType);

    std::vector<std::string> getOptionSelect() override { return m_access.options; }
    std::string get(myCCNode* node) override { return node ? m_access.get(node) : std::string(); }
    void set(myCCNode* node, const std::string& text) override {
        if (node) m_access.set(node, text);
    }

private:
    PropertyAccess m_access;
};

/// The properties of one control type by name. Sets form a tree: each `Init` registers its base's properties
/// first, as objects of its own.
class PropertySet {
public:
    PropertySet() = default;
    PropertySet(const PropertySet&) = delete;
    PropertySet& operator=(const PropertySet&) = delete;
    virtual ~PropertySet();
    virtual void Init() = 0;

    /// Takes the property; a null one or a name already filed is logged and refused (the caller keeps it).
    void addProperty(Property* property);
    bool isPropertyPresent(const std::string& name) const { return m_properties.count(name) != 0; }
    void setProperty(myCCNode* node, const std::string& name, const std::string& text);
    Property* getPropertyByName(const std::string& name) const;
    std::string getProperty(myCCNode* node, const std::string& name) const;
    std::string getPropertyDefault(const std::string& name) const;
    bool isPropertyDefault(myCCNode* node, const std::string& name) const;
    bool isPropertyWriteXml(const std::string& name) const;
    const std::string& getPropertyHelp(const std::string& name) const;
    /// Byte-wise ascending, not in registration order.
    std::vector<std::string> getPropertyNameArray() const;
    void removeProperty(const std::string& name);
    void clearProperties();

protected:
    /// Files one declared property for each line, in order.
    void declare(std::vector<PropertyDeclaration> declarations, int32_t classType);

private:
    /// Null after logging the missing name.
    Property* find(const std::string& name) const;

    std::map<std::string, Property*> m_properties;  // owned
};

}  // namespace quellix
