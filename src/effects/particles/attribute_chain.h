#pragma once

#include <string>

#include "effects/particles/particle_attribute.h"

namespace quellix {

/// How a concrete emitter, affector or renderer answers its script attributes: its own table first, then its
/// base's. `Attributes::table()` gives the rows of `Object`, whose base `Base` answers the rest.
template <class Object, class Base, class Attributes>
struct AttributeChain {
    static bool Set(Object& o, const std::string& name, const std::string& text) {
        return Attributes::table().Set(o, name, text) || o.Base::SetAttribute(name, text);
    }
    /// The class's own texts are cut to leave room for a terminating zero.
    static bool Get(Object& o, const std::string& name, char* buffer, size_t size) {
        return Attributes::table().GetTerminated(o, name, buffer, size) || o.Base::GetAttribute(name, buffer, size);
    }
    static bool SetDynamic(Object& o, const std::string& name, myDynamicAttribute* attribute) {
        return Attributes::table().SetDynamic(o, name, attribute) || o.Base::SetDynAttrib(name, attribute);
    }
    /// The base's elements first.
    static void Save(Object& o, TiXmlElement* element) {
        o.Base::SaveScript(element);
        if (element) Attributes::table().Save(o, *element);
    }
    /// The base's copy first; the class's own only into one of its kind.
    static void Copy(const Object& o, Base* target) {
        o.Base::CopyAttributesTo(target);
        if (auto* same = dynamic_cast<Object*>(target); same && same != &o) Attributes::table().Copy(o, *same);
    }
};

}  // namespace quellix
