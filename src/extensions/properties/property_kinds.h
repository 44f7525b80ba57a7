#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extensions/properties/property.h"
#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/text_forms.h"
#include "foundation/text/conversion.h"

namespace quellix {

class CCUIResUser;

// The value texts of layout files, one kind to a struct: `read` never fails (a text that does not parse gives the
// kind's fallback, which is still applied), `write` gives the one form that `get` writes.

struct TextKind {
    using Value = std::string;
    static Value read(std::string_view text) { return std::string(text); }
    static std::string write(const char* text) { return text ? text : ""; }
    static std::string write(const std::string& text) { return text; }
};

struct BoolKind {
    using Value = bool;
    static Value read(std::string_view text) { return myStrConv::parseBool(text, false); }
    static std::string write(bool value) { return value ? "true" : "false"; }
};

struct IntKind {
    using Value = int32_t;
    static Value read(std::string_view text) { return myStrConv::parseInt(text, 0); }
    static std::string write(int32_t value) { return std::to_string(value); }
};

/// Read as a signed integer, kept and written unsigned.
struct UnsignedKind {
    using Value = uint32_t;
    static Value read(std::string_view text) { return static_cast<uint32_t>(myStrConv::parseInt(text, 0)); }
    static std::string write(uint32_t value) { return std::to_string(value); }
};

/// Only the low eight bits of the integer count: "256" is 0, "-1" is 255.
struct OpacityKind {
    using Value = uint8_t;
    static Value read(std::string_view text) { return static_cast<uint8_t>(myStrConv::parseInt(text, 0) & 0xFF); }
    static std::string write(uint8_t value) { return std::to_string(value); }
};

struct RealKind {
    using Value = float;
    static Value read(std::string_view text) { return myStrConv::parseReal(text, 0); }
    static std::string write(float value) { return myStrConv::toString(value); }
};

/// Read as an integer, kept as a real: "12.5" is 12.
struct WholeRealKind {
    using Value = float;
    static Value read(std::string_view text) { return static_cast<float>(myStrConv::parseInt(text, 0)); }
    static std::string write(float value) { return myStrConv::toString(value); }
};

struct PointKind {
    using Value = CCPoint;
    static Value read(std::string_view text) { return CCPointFromString(text); }
    static std::string write(const CCPoint& value) { return CCPointToString(value); }
};

struct SizeKind {
    using Value = CCSize;
    static Value read(std::string_view text) { return CCSizeFromString(text); }
    static std::string write(const CCSize& value) { return CCSizeToString(value); }
};

/// After optional blanks, up to eight hexadecimal digits of either case, read from 0xFF000000 when there is none: no
/// sign and no "0x", which stop the reading as '#' does. Alpha is dropped on reading and written as FF.
struct ColorKind {
    using Value = ccColor3B;
    static Value read(std::string_view text) { return CCColor3BFromString(text); }
    static std::string write(const ccColor3B& value) { return CCColor3BToString(value); }
};

/// The node as the property's control class; null for a node of another class.
template <class Control>
Control* controlOf(myCCNode* node) {
    return dynamic_cast<Control*>(node);
}

/// A property of `Kind` over a getter and a setter of `Control`:
///
///     bind<myCCNode, IntKind>([](auto* n) { return n->getZOrder(); }, [](auto* n, int v) { n->setZOrder(v); })
template <class Control, class Kind, class Get, class Set>
PropertyAccess bind(Get get, Set set) {
    return {[get](myCCNode* node) {
                Control* control = controlOf<Control>(node);
                return control ? Kind::write(get(control)) : std::string();
            },
            [set](myCCNode* node, const std::string& text) {
                if (Control* control = controlOf<Control>(node)) set(control, Kind::read(text));
            },
            {}};
}

/// The position of the exact name in the list.
inline std::optional<int> optionIndex(const std::vector<std::string>& names, std::string_view text) {
    for (size_t at = 0; at < names.size(); ++at) {
        if (names[at] == text) return static_cast<int>(at);
    }
    return std::nullopt;
}

/// The name of the value; empty outside the list.
inline std::string optionName(const std::vector<std::string>& names, int value) {
    return value >= 0 && static_cast<size_t>(value) < names.size() ? names[static_cast<size_t>(value)] : "";
}

/// An option set by its exact name; any other text changes nothing.
template <class Control, class Get, class Set>
PropertyAccess bindOption(std::vector<std::string> names, Get get, Set set) {
    return {[names, get](myCCNode* node) {
                Control* control = controlOf<Control>(node);
                return control ? optionName(names, get(control)) : std::string();
            },
            [names, set](myCCNode* node, const std::string& text) {
                Control* control = controlOf<Control>(node);
                const std::optional<int> value = optionIndex(names, text);
                if (control && value) set(control, *value);
            },
            names};
}

/// An option set by its number, unchecked; written as its name.
template <class Control, class Get, class Set>
PropertyAccess bindNumberedOption(std::vector<std::string> names, Get get, Set set) {
    return {[names, get](myCCNode* node) {
                Control* control = controlOf<Control>(node);
                return control ? optionName(names, get(control)) : std::string();
            },
            [set](myCCNode* node, const std::string& text) {
                if (Control* control = controlOf<Control>(node)) set(control, IntKind::read(text));
            },
            names};
}

/// The resource and image names of an image text: exactly two pieces between the colons, empty pieces dropped.
std::optional<std::pair<std::string, std::string>> parseImageText(std::string_view text);
/// "resource:image" of a node that loads its image from a csprite; empty for any other node and for null.
std::string imageTextOf(myCCNode* node);

/// An image property: the setter is called only for a text of two pieces; `get` returns the node that shows it.
template <class Control, class Get, class Set>
PropertyAccess bindImage(Get get, Set set) {
    return {[get](myCCNode* node) {
                Control* control = controlOf<Control>(node);
                return control ? imageTextOf(get(control)) : std::string();
            },
            [set](myCCNode* node, const std::string& text) {
                Control* control = controlOf<Control>(node);
                const auto names = parseImageText(text);
                if (control && names) set(control, names->first, names->second);
            },
            {}};
}

}  // namespace quellix
