/*
 * Implements values that are fixed, drawn at random between two bounds, or read off a curve of
 * control points. ParseScript feeds child elements to SetAttribute by name, and SaveScript writes
 * such children back. A curve is sorted by ProcessControlPoints before GetValue searches it, and
 * GetValue remembers its place between calls, so even reading a curve changes its state. Copies
 * pass through CopyAttributesTo, which does nothing between different kinds.
 */
#include "effects/particles/dynamic_attribute.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/particles/particle_values.h"
#include "foundation/text/format.h"

namespace quellix {
namespace {

void addChild(TiXmlElement* parent, const char* name, const std::string& text) {
    auto* child = new TiXmlElement(name);
    child->LinkEndChild(new TiXmlText(text.c_str()));
    // LinkEndChild hands ownership to the parent, so neither node is deleted here.
    parent->LinkEndChild(child);
}

}  // namespace

void myDynamicAttribute::ParseScript(const TiXmlElement* element) {
    if (!element) return;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // An element without text is skipped. The result of SetAttribute is ignored, so an unknown
        // name does not stop the rest.
        if (const char* text = child->GetText()) SetAttribute(child->Value(), text);
    }
}

// The answer is true even with no buffer, so a caller can ask whether a name is known. A long text
// is cut and still terminated: with a size of 4, "1.25" gives "1.2".
bool myDynamicAttribute::AnswerText(const std::string& text, char* buffer, size_t size) {
    if (buffer && size > 0) std::snprintf(buffer, size, "%s", text.c_str());
    return true;
}

void myDynamicAttributeFixed::CopyAttributesTo(myDynamicAttribute* target) const {
    // The type test is what makes the static_cast valid.
    if (target && target->GetType() == GetType()) static_cast<myDynamicAttributeFixed*>(target)->m_value = m_value;
}

void myDynamicAttributeFixed::SaveScript(TiXmlElement* element) const {
    element->SetAttribute("dyn_type", "fixed");
    addChild(element, "value", myCCParticleHelper::ToString(m_value));
}

bool myDynamicAttributeFixed::SetAttribute(const std::string& name, const std::string& text) {
    if (name != "value") return false;
    SetValue(myCCParticleHelper::ParseFloat(text));
    return true;
}

bool myDynamicAttributeFixed::GetAttribute(const std::string& name, char* buffer, size_t size) const {
    return name == "value" && AnswerText(myCCParticleHelper::ToString(m_value), buffer, size);
}

// Each call draws anew and ignores the position, so two reads at the same x can differ.
float DynamicAttributeRandom::GetValue(float) { return myCCParticleHelper::RangeRandom(m_minimum, m_maximum); }

void DynamicAttributeRandom::CopyAttributesTo(myDynamicAttribute* target) const {
    if (!target || target->GetType() != GetType()) return;
    auto* random = static_cast<DynamicAttributeRandom*>(target);
    random->m_minimum = m_minimum;
    random->m_maximum = m_maximum;
}

void DynamicAttributeRandom::SaveScript(TiXmlElement* element) const {
    element->SetAttribute("dyn_type", "random");
    addChild(element, "min", myCCParticleHelper::ToString(m_minimum));
    addChild(element, "max", myCCParticleHelper::ToString(m_maximum));
}

bool DynamicAttributeRandom::SetAttribute(const std::string& name, const std::string& text) {
    if (name == "min") {
        m_minimum = myCCParticleHelper::ParseFloat(text);
    } else if (name == "max") {
        m_maximum = myCCParticleHelper::ParseFloat(text);
    } else {
        return false;
    }
    return true;
}

bool DynamicAttributeRandom::GetAttribute(const std::string& name, char* buffer, size_t size) const {
    if (name == "min") return AnswerText(myCCParticleHelper::ToString(m_minimum), buffer, size);
    if (name == "max") return AnswerText(myCCParticleHelper::ToString(m_maximum), buffer, size);
    return false;
}

DynamicAttributeCurved::DynamicAttributeCurved(const DynamicAttributeCurved& other) : myDynamicAttribute(DAT_CURVED) {
    // Copying this way also runs ProcessControlPoints on the new curve, which starts its search
    // from the beginning.
    other.CopyAttributesTo(this);
}

void DynamicAttributeCurved::SetInterpolationType(InterpolationType type) {
    if (type == m_interpolation) return;
    // A real change of type drops the points, so the type has to be set before they are added.
    // Setting the same type again keeps them.
    RemoveAllControlPoints();
    m_interpolation = type;
}

void DynamicAttributeCurved::RemoveAllControlPoints() {
    m_points.clear();
    m_cursor = 0;
    m_lastX = 0;
}

void DynamicAttributeCurved::ProcessControlPoints() {
    // Sorting can move points to other indices, so a remembered cursor would no longer be valid.
    m_cursor = 0;
    m_lastX = 0;
    if (m_points.empty()) return;
    // The sort is stable: points that the sorter holds equal stay in the order they were added.
    std::stable_sort(m_points.begin(), m_points.end(), ControlPointSorter());
    m_range = m_points.back().x - m_points.front().x;
    if (!m_force_linear && m_interpolation == IT_SPLINE) m_spline.SetDynamicPoint(m_points);
}

float DynamicAttributeCurved::GetValue(float x) {
    if (m_points.empty()) return 0;
    // For rising x the search goes on from where it stopped, so a pass over the curve visits each
    // point about once. An x that repeats or falls back starts again from the first point.
    if (x <= m_lastX) m_cursor = 0;
    m_lastX = x;

    size_t found = m_cursor;
    while (found < m_points.size() && !(m_points[found].x > x)) ++found;
    m_cursor = found;

    // With points (0, 1) and (10, 5) on a linear curve, x 5 gives 3. Past the last point the value
    // stays at 5, but left of the first the segment is extended: x -5 gives -1. A single point
    // gives its y everywhere.
    if (found == m_points.size()) return m_points.back().y;
    if (found == 0) return m_points.size() == 1 ? m_points.front().y : evaluate(0, 1, x);
    return evaluate(found - 1, found, x);
}

float DynamicAttributeCurved::evaluate(size_t start, size_t end, float x) const {
    const kmVec2 from = m_points[start], to = m_points[end];
    // Two points at one x would divide by zero, and left of a segment far narrower than the way to it the line runs
    // past the floats: such a segment holds its start.
    if (to.x == from.x) return from.y;
    const float t = (x - from.x) / (to.x - from.x);
    float value = 0;
    if (m_force_linear || m_interpolation == IT_LINEAR) {
        value = from.y + (to.y - from.y) * t;
    } else if (m_interpolation != IT_SPLINE || m_spline.GetNumPoints() == 0) {
        return 0;
    } else {
        // The segment index is used for the spline as well, so the spline must hold the same
        // points in the same order as m_points.
        value = m_spline.Interpolate(static_cast<unsigned>(start), t).y;
    }
    return std::isfinite(value) ? value : from.y;
}

void DynamicAttributeCurved::CopyAttributesTo(myDynamicAttribute* target) const {
    if (!target || target->GetType() != GetType() || target == this) return;
    auto* curve = static_cast<DynamicAttributeCurved*>(target);
    curve->m_interpolation = m_interpolation;
    curve->m_spline = m_spline;
    curve->m_range = m_range;
    curve->m_points = m_points;
    // Run on the target, this resets its cursor and sorts its points even if the source was not
    // sorted yet.
    curve->ProcessControlPoints();
}

void DynamicAttributeCurved::SaveScript(TiXmlElement* element) const {
    // The interpolation is saved as part of the type name, whereas CreateDynamicAttribute knows a
    // curve only as "curved".
    element->SetAttribute("dyn_type", m_interpolation == IT_SPLINE ? "curve_spline" : "curve_linear");
    for (const kmVec2& point : m_points) addChild(element, "points", myCCParticleHelper::ToString(point));
}

bool DynamicAttributeCurved::SetAttribute(const std::string& name, const std::string& text) {
    if (name == "points") {
        // "points" adds one point to those already there, with the last one passed to ParseVec2 as
        // its starting value. ProcessControlPoints is not called in this branch.
        kmVec2 point = m_points.empty() ? kmVec2{} : m_points.back();
        AddControlPoint(*myCCParticleHelper::ParseVec2(text, &point));
        return true;
    }
    if (name != "point_list") return false;

    // Unlike "points", a list replaces the whole curve and is processed at once.
    RemoveAllControlPoints();
    std::vector<std::string> parts;
    myCCParticleHelper::Split(parts, text, "|");
    kmVec2 point;
    for (std::string& part : parts) {
        myCCParticleHelper::Trim(part);
        // An empty part, such as the closing bar from PointListText can leave, adds no point.
        if (part.empty()) continue;
        AddControlPoint(*myCCParticleHelper::ParseVec2(part, &point));
    }
    ProcessControlPoints();
    return true;
}

bool DynamicAttributeCurved::GetAttribute(const std::string& name, char* buffer, size_t size) const {
    return name == "point_list" && AnswerText(PointListText(), buffer, size);
}

std::string DynamicAttributeCurved::PointListText() const {
    std::string text;
    for (const kmVec2& point : m_points) text += myCCParticleHelper::ToString(point) + "|";
    return text;
}

float AttributeCalculate(myDynamicAttribute* attribute, float x, float fallback) {
    // A null attribute means that none was set, and the caller's fallback stands in for it.
    return attribute ? attribute->GetValue(x) : fallback;
}

myDynamicAttribute* CloneDynamicAttribute(const myDynamicAttribute* attribute) {
    if (!attribute) return nullptr;
    myDynamicAttribute* copy = nullptr;
    switch (attribute->GetType()) {
    case myDynamicAttribute::DAT_FIXED: copy = new myDynamicAttributeFixed; break;
    case myDynamicAttribute::DAT_RANDOM: copy = new DynamicAttributeRandom; break;
    case myDynamicAttribute::DAT_CURVED: copy = new DynamicAttributeCurved; break;
    default: return nullptr;
    }
    // The new object has the same kind as the source, so the type test in CopyAttributesTo passes.
    // The caller owns the copy.
    attribute->CopyAttributesTo(copy);
    return copy;
}

myDynamicAttribute* CreateDynamicAttribute(const std::string& name) {
    if (name == "fixed") return new myDynamicAttributeFixed;
    if (name == "random") return new DynamicAttributeRandom;
    if (name == "curved") return new DynamicAttributeCurved;
    // An unknown name gives null, and anything else returned belongs to the caller.
    return nullptr;
}

}  // namespace quellix
