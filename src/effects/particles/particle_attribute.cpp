/*
 * Turns script elements into attributes, and dynamic attributes back into text. ParseScript walks
 * the children of an element and hands each value to the virtual setters of the class that reads
 * it. GetDynamicAttribute and ParseDynamicAttribute convert between an attribute and a one-line
 * form such as "random:1,3", while AddScriptElement and AddDynamicElement build the XML children
 * that ParseScript reads. Dynamic attributes are made here as raw pointers whose ownership passes
 * to whoever receives them.
 */
#include "effects/particles/particle_attribute.h"

#include <tinyxml.h>

#include <cstring>

#include "effects/particles/particle_values.h"

namespace quellix {
namespace {

// Null for an unknown type, which ParseScript skips; otherwise the caller owns the result.
myDynamicAttribute* dynamicOfScriptType(const std::string& type) {
    if (type == "fixed") return new myDynamicAttributeFixed;
    if (type == "random") return new DynamicAttributeRandom;
    if (type == "curve_linear") return new DynamicAttributeCurved(DynamicAttributeCurved::IT_LINEAR);
    if (type == "curve_spline") return new DynamicAttributeCurved(DynamicAttributeCurved::IT_SPLINE);
    return nullptr;
}

}  // namespace

void CCParticleAttribute::ParseScript(const TiXmlElement* element) {
    if (!element) return;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "dyn") == 0) {
            const char* dynType = child->Attribute("dyn_type");
            const char* target = child->Attribute("type");
            if (!dynType || !target) continue;
            myDynamicAttribute* attribute = dynamicOfScriptType(dynType);
            if (!attribute) continue;
            // Filled before the hand-over, so that a setter acting on the attribute finds its
            // values in place.
            attribute->ParseScript(child);
            // An attribute no one takes would otherwise be lost.
            if (!SetDynAttrib(target, attribute)) delete attribute;
        } else if (const char* text = child->GetText()) {
            SetAttribute(child->Value(), text);
        }
    }
}

void CCParticleAttribute::GetDynamicAttribute(const myDynamicAttribute* attribute, std::string& out) {
    out.clear();
    if (!attribute) return;
    char value[64];
    switch (attribute->GetType()) {
    case myDynamicAttribute::DAT_FIXED:
        attribute->GetAttribute("value", value, sizeof value);
        out = std::string("fixed:") + value;
        break;
    case myDynamicAttribute::DAT_RANDOM: {
        char maximum[64];
        attribute->GetAttribute("min", value, sizeof value);
        attribute->GetAttribute("max", maximum, sizeof maximum);
        out = std::string("random:") + value + "," + maximum;
        break;
    }
    case myDynamicAttribute::DAT_CURVED: {
        const auto* curve = static_cast<const DynamicAttributeCurved*>(attribute);
        out = curve->GetInterpolationType() == DynamicAttributeCurved::IT_SPLINE ? "curve_spline:" : "curve_linear:";
        out += curve->PointListText().substr(0, kMaxCurveText);
        break;
    }
    }
}

// The text must split into exactly two parts at ":". "random:1,3" gives "random" and "1,3", and
// the second split gives min 1 and max 3. "random:1" has a single bound, so the new attribute
// keeps its own defaults. The caller owns the result.
myDynamicAttribute* CCParticleAttribute::ParseDynamicAttribute(const std::string& text) {
    std::vector<std::string> parts;
    myCCParticleHelper::Split(parts, text, ":");
    if (parts.size() != 2) return new myDynamicAttributeFixed;

    const std::string& kind = parts[0];
    if (kind == "fixed") {
        auto* fixed = new myDynamicAttributeFixed;
        fixed->SetAttribute("value", parts[1]);
        return fixed;
    }
    if (kind == "random") {
        auto* random = new DynamicAttributeRandom;
        std::vector<std::string> bounds;
        myCCParticleHelper::Split(bounds, parts[1], ",");
        if (bounds.size() == 2) {
            random->SetAttribute("min", bounds[0]);
            random->SetAttribute("max", bounds[1]);
        }
        return random;
    }
    if (kind == "curve_linear" || kind == "curve_spline") {
        auto* curve = new DynamicAttributeCurved(kind == "curve_spline" ? DynamicAttributeCurved::IT_SPLINE
                                                                        : DynamicAttributeCurved::IT_LINEAR);
        curve->SetAttribute("point_list", parts[1]);
        return curve;
    }
    return new myDynamicAttributeFixed;
}

bool CCParticleAttribute::CopyText(const std::string& text, char* buffer, size_t size) {
    if (buffer && size > 0) {
        // The extra one counts the terminating zero: "abc" into 8 bytes copies 4, into 3 bytes
        // just the letters.
        const size_t length = std::min(size, text.size() + 1);
        std::memcpy(buffer, text.c_str(), length);
    }
    return true;
}

void AddScriptElement(TiXmlElement& parent, const char* name, const std::string& text) {
    // LinkEndChild passes ownership to the parent, so nothing is deleted here.
    auto* child = new TiXmlElement(name);
    child->LinkEndChild(new TiXmlText(text.c_str()));
    parent.LinkEndChild(child);
}

void AddDynamicElement(TiXmlElement& parent, const char* name, const myDynamicAttribute* attribute) {
    if (!attribute) return;
    auto* child = new TiXmlElement("dyn");
    // ParseScript reads this back as the target name of the attribute.
    child->SetAttribute("type", name);
    attribute->SaveScript(child);
    parent.LinkEndChild(child);
}

bool IsFixedValue(const myDynamicAttribute* attribute, float value) {
    // The type is checked before the value, so a curve that happens to match at 0 is still
    // written. Null gives false, and AddDynamicElement then writes nothing for it.
    if (!attribute || attribute->GetType() != myDynamicAttribute::DAT_FIXED) return false;
    return myCCParticleHelper::IsEqual(const_cast<myDynamicAttribute*>(attribute)->GetValue(0), value);
}

}  // namespace quellix
