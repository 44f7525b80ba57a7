#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/dynamic_attribute.h"
#include "effects/particles/particle_values.h"

class TiXmlElement;

namespace quellix {

/// What a script element reaches in an emitter, an affector or a renderer: its named attributes, as text or as
/// dynamic attributes from "dyn" children.
class CCParticleAttribute {
public:
    /// The longest curve text of the string form.
    static constexpr size_t kMaxCurveText = 4095;

    virtual ~CCParticleAttribute() = default;

    /// Each "dyn" child becomes a dynamic attribute for SetDynAttrib; each other child with text goes to
    /// SetAttribute.
    virtual void ParseScript(const TiXmlElement* element);
    virtual bool SetAttribute(const std::string& name, const std::string& text) = 0;
    virtual bool GetAttribute(const std::string& name, char* buffer, size_t size) = 0;
    /// Takes the attribute when it returns true, and deletes the one it held under that name.
    virtual bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) = 0;

    /// "fixed:", "random:" or "curve_linear:"/"curve_spline:" and the values; empty for null.
    static void GetDynamicAttribute(const myDynamicAttribute* attribute, std::string& out);
    /// The attribute a string form names; a fixed 0 for a text it cannot read.
    static myDynamicAttribute* ParseDynamicAttribute(const std::string& text);

    /// Copies at most `size` bytes, unterminated when the text fills them.
    static bool CopyText(const std::string& text, char* buffer, size_t size);
};

/// Owns one dynamic attribute; null means the owner's fallback applies.
using DynamicAttributePtr = std::unique_ptr<myDynamicAttribute>;

/// The script attributes of one class, each declared once with its name, text form and default: reading, answering,
/// writing and copying all follow from the rows. Rows are written in their order.
template <class Owner>
class ScriptAttributeTable {
public:
    struct Row {
        const char* name;
        /// Empty when scripts cannot set it.
        std::function<void(Owner&, const std::string&)> set;
        /// Empty when it is not answered.
        std::function<std::string(Owner&)> get;
        /// Empty when it is not written; otherwise writes the owner's value when it differs from the default.
        std::function<void(Owner&, TiXmlElement&)> save;
        /// Empty when it is not copied.
        std::function<void(const Owner&, Owner&)> copy;
        /// For dynamic attributes: takes the attribute, deleting the one held.
        std::function<void(Owner&, myDynamicAttribute*)> setDynamic;
    };

    ScriptAttributeTable(std::initializer_list<Row> rows) : m_rows(rows) {}

    bool Set(Owner& owner, const std::string& name, const std::string& text) const {
        const Row* row = find(name);
        if (!row || !row->set) return false;
        row->set(owner, text);
        return true;
    }
    bool Get(Owner& owner, const std::string& name, char* buffer, size_t size) const {
        const Row* row = find(name);
        return row && row->get && CCParticleAttribute::CopyText(row->get(owner), buffer, size);
    }
    /// As Get, but the text is cut to leave room for a terminating zero.
    bool GetTerminated(Owner& owner, const std::string& name, char* buffer, size_t size) const {
        if (!Get(owner, name, buffer, size)) return false;
        if (buffer && size > 0) buffer[size - 1] = '\0';
        return true;
    }
    bool Has(const std::string& name) const { return find(name) != nullptr; }
    bool SetDynamic(Owner& owner, const std::string& name, myDynamicAttribute* attribute) const {
        const Row* row = find(name);
        if (!row || !row->setDynamic) return false;
        row->setDynamic(owner, attribute);
        return true;
    }
    void Save(Owner& owner, TiXmlElement& element) const {
        for (const Row& row : m_rows) {
            if (row.save) row.save(owner, element);
        }
    }
    void Copy(const Owner& source, Owner& target) const {
        for (const Row& row : m_rows) {
            if (row.copy) row.copy(source, target);
        }
    }

private:
    const Row* find(const std::string& name) const {
        for (const Row& row : m_rows) {
            if (name == row.name) return &row;
        }
        return nullptr;
    }

    std::vector<Row> m_rows;
};

/// Writes `text` as the text of a new child element.
void AddScriptElement(TiXmlElement& parent, const char* name, const std::string& text);
/// Writes the attribute as a "dyn" child named `name`; nothing for null.
void AddDynamicElement(TiXmlElement& parent, const char* name, const myDynamicAttribute* attribute);
/// Whether the attribute is a fixed one of that value, which the writer leaves out.
bool IsFixedValue(const myDynamicAttribute* attribute, float value);

}  // namespace quellix

namespace quellix {

/// The text form of a plain script value.
inline void ParseScriptValue(const std::string& text, float& value) { value = myCCParticleHelper::ParseFloat(text); }
inline void ParseScriptValue(const std::string& text, int& value) { value = myCCParticleHelper::ParseInt(text); }
inline void ParseScriptValue(const std::string& text, bool& value) { value = myCCParticleHelper::ParseBool(text); }
inline void ParseScriptValue(const std::string& text, std::string& value) { value = text; }
inline void ParseScriptValue(const std::string& text, uint32_t& value) {
    value = static_cast<uint32_t>(myCCParticleHelper::ParseInt(text));
}
// Components the text does not give keep the value's.
inline void ParseScriptValue(const std::string& text, kmVec2& value) { myCCParticleHelper::ParseVec2(text, &value); }
inline void ParseScriptValue(const std::string& text, kmVec3& value) { myCCParticleHelper::ParseVec3(text, &value); }
inline void ParseScriptValue(const std::string& text, ccColor4F& value) {
    myCCParticleHelper::ParseColor(text, &value);
}
inline std::string ScriptText(uint32_t value) { return myCCParticleHelper::ToString(static_cast<int>(value)); }
inline std::string ScriptText(const std::string& value) { return value; }
template <class Value>
std::string ScriptText(const Value& value) {
    return myCCParticleHelper::ToString(value);
}
inline bool IsScriptDefault(const std::string& value, const std::string& fallback) { return value == fallback; }
inline bool IsScriptDefault(uint32_t value, uint32_t fallback) { return value == fallback; }
template <class Value>
bool IsScriptDefault(const Value& value, const Value& fallback) {
    return myCCParticleHelper::IsEqual(value, fallback);
}

/// A plain value: read, answered, written when it differs from its default, and copied.
template <class Owner, class Value>
typename ScriptAttributeTable<Owner>::Row ScriptValue(const char* name, Value Owner::*member, Value fallback) {
    return {name,
            [member](Owner& owner, const std::string& text) { ParseScriptValue(text, owner.*member); },
            [member](Owner& owner) { return ScriptText(owner.*member); },
            [name, member, fallback](Owner& owner, TiXmlElement& element) {
                if (!IsScriptDefault(owner.*member, fallback))
                    AddScriptElement(element, name, ScriptText(owner.*member));
            },
            [member](const Owner& source, Owner& target) { target.*member = source.*member; },
            {}};
}

/// A value reached through the owner's accessors, which may do more than store it: read over `preset` (what
/// components missing from the text become), answered, written when it differs from `fallback`, and copied
/// through the setter.
template <class Owner, class Value, class Get, class Set>
typename ScriptAttributeTable<Owner>::Row ScriptAccessor(const char* name, Get get, Set set, Value preset,
                                                         Value fallback) {
    return {name,
            [set, preset](Owner& owner, const std::string& text) {
                Value value = preset;
                ParseScriptValue(text, value);
                set(owner, value);
            },
            [get](Owner& owner) { return ScriptText(Value(get(owner))); },
            [name, get, fallback](Owner& owner, TiXmlElement& element) {
                const Value value = get(owner);
                if (!IsScriptDefault(value, fallback)) AddScriptElement(element, name, ScriptText(value));
            },
            [get, set](const Owner& source, Owner& target) { set(target, get(const_cast<Owner&>(source))); },
            {}};
}

/// The name of what the owner loads, a mesh or an effect: a template keeps the name only, since its copies do the
/// loading; anything else loads through `load`. Written when set; copies load it.
template <class Owner, class Load>
typename ScriptAttributeTable<Owner>::Row ScriptLoadedName(const char* name, std::string Owner::*member, Load load) {
    return {name,
            [member, load](Owner& owner, const std::string& text) {
                if (owner.IsTemplate()) {
                    owner.*member = text;
                } else {
                    load(owner, text);
                }
            },
            [member](Owner& owner) { return owner.*member; },
            [name, member](Owner& owner, TiXmlElement& element) {
                if (!(owner.*member).empty()) AddScriptElement(element, name, owner.*member);
            },
            [member, load](const Owner& source, Owner& target) { load(target, source.*member); },
            {}};
}

/// A value that scripts may only set, such as one component of another.
template <class Owner>
typename ScriptAttributeTable<Owner>::Row ScriptSetter(const char* name,
                                                       std::function<void(Owner&, const std::string&)> set) {
    return {name, std::move(set), {}, {}, {}, {}};
}

/// A dynamic attribute behind a setter that takes ownership (and may do more than store it): read from its
/// string form or a "dyn" element, answered in its string form, written unless a fixed `fallback`, and cloned by
/// copies.
template <class Owner, class Get, class Set>
typename ScriptAttributeTable<Owner>::Row ScriptDynamicAccessor(const char* name, Get get, Set set, float fallback) {
    return {
        name,
        [set](Owner& owner, const std::string& text) { set(owner, CCParticleAttribute::ParseDynamicAttribute(text)); },
        [get](Owner& owner) {
            std::string text;
            CCParticleAttribute::GetDynamicAttribute(get(owner), text);
            return text;
        },
        [name, get, fallback](Owner& owner, TiXmlElement& element) {
            if (!IsFixedValue(get(owner), fallback)) AddDynamicElement(element, name, get(owner));
        },
        [get, set](const Owner& source, Owner& target) {
            set(target, CloneDynamicAttribute(get(const_cast<Owner&>(source))));
        },
        [set](Owner& owner, myDynamicAttribute* attribute) { set(owner, attribute); }};
}

/// A dynamic attribute: read from its string form or a "dyn" element, answered in its string form, written as a
/// "dyn" element unless it is a fixed `fallback`, and cloned by copies.
template <class Owner>
typename ScriptAttributeTable<Owner>::Row ScriptDynamic(const char* name, DynamicAttributePtr Owner::*member,
                                                        float fallback) {
    return {name,
            [member](Owner& owner, const std::string& text) {
                (owner.*member).reset(CCParticleAttribute::ParseDynamicAttribute(text));
            },
            [member](Owner& owner) {
                std::string text;
                CCParticleAttribute::GetDynamicAttribute((owner.*member).get(), text);
                return text;
            },
            [name, member, fallback](Owner& owner, TiXmlElement& element) {
                if (!IsFixedValue((owner.*member).get(), fallback))
                    AddDynamicElement(element, name, (owner.*member).get());
            },
            [member](const Owner& source, Owner& target) {
                (target.*member).reset(CloneDynamicAttribute((source.*member).get()));
            },
            [member](Owner& owner, myDynamicAttribute* attribute) { (owner.*member).reset(attribute); }};
}

}  // namespace quellix
