#pragma once

#include <string>
#include <vector>

#include "foundation/math/simple_spline.h"
#include "foundation/math/vector.h"

class TiXmlElement;

namespace quellix {

/// A particle parameter that depends on a position on a timeline: a fixed number, a random one between two bounds,
/// or a curve through control points.
class myDynamicAttribute {
public:
    enum DynamicAttributeType { DAT_FIXED = 1, DAT_RANDOM = 2, DAT_CURVED = 3 };

    explicit myDynamicAttribute(DynamicAttributeType type) : m_type(type) {}
    virtual ~myDynamicAttribute() = default;
    myDynamicAttribute(const myDynamicAttribute&) = delete;
    myDynamicAttribute& operator=(const myDynamicAttribute&) = delete;

    DynamicAttributeType GetType() const { return m_type; }

    virtual float GetValue(float x) = 0;
    /// Copies into a target of the same kind only.
    virtual void CopyAttributesTo(myDynamicAttribute* target) const = 0;
    /// Hands each child element with text to SetAttribute.
    virtual void ParseScript(const TiXmlElement* element);
    /// Adds "dyn_type" and the children to the given "dyn" element.
    virtual void SaveScript(TiXmlElement* element) const = 0;
    virtual bool SetAttribute(const std::string& name, const std::string& text) = 0;
    /// The text, cut to fit and terminated. False for names the kind does not take.
    virtual bool GetAttribute(const std::string& name, char* buffer, size_t size) const = 0;

protected:
    static bool AnswerText(const std::string& text, char* buffer, size_t size);

private:
    DynamicAttributeType m_type;
};

class myDynamicAttributeFixed final : public myDynamicAttribute {
public:
    myDynamicAttributeFixed() : myDynamicAttribute(DAT_FIXED) {}
    explicit myDynamicAttributeFixed(float value) : myDynamicAttribute(DAT_FIXED), m_value(value) {}

    float GetValue(float) override { return m_value; }
    void CopyAttributesTo(myDynamicAttribute* target) const override;
    void SaveScript(TiXmlElement* element) const override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) const override;
    virtual void SetValue(float value) { m_value = value; }

private:
    float m_value = 0;
};

class DynamicAttributeRandom : public myDynamicAttribute {
public:
    DynamicAttributeRandom() : myDynamicAttribute(DAT_RANDOM) {}
    DynamicAttributeRandom(float minimum, float maximum)
        : myDynamicAttribute(DAT_RANDOM), m_minimum(minimum), m_maximum(maximum) {}

    /// A new draw on every call.
    float GetValue(float) override;
    void CopyAttributesTo(myDynamicAttribute* target) const override;
    void SaveScript(TiXmlElement* element) const override;
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) const override;

private:
    float m_minimum = 0;
    float m_maximum = 0;
};

/// Curves extrapolate the first segment to the left and hold the last point's y to the right; effects were tuned
/// so. Spline curves are evaluated linearly too, but keep their type.
class DynamicAttributeCurved : public myDynamicAttribute {
public:
    enum InterpolationType { IT_LINEAR = 0, IT_SPLINE = 1 };

    /// While set, spline curves are evaluated linearly and build no spline. The system never clears it.
    static inline bool m_force_linear = true;

    DynamicAttributeCurved() : myDynamicAttribute(DAT_CURVED) {}
    explicit DynamicAttributeCurved(InterpolationType type) : myDynamicAttribute(DAT_CURVED), m_interpolation(type) {}
    DynamicAttributeCurved(const DynamicAttributeCurved& other);

    float GetValue(float x) override;
    void CopyAttributesTo(myDynamicAttribute* target) const override;
    void SaveScript(TiXmlElement* element) const override;
    /// "points" appends one point unsorted; "point_list" replaces them all.
    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) const override;

    virtual void AddControlPoint(float x, float y) { m_points.push_back({x, y}); }
    virtual void AddControlPoint(const kmVec2& point) { m_points.push_back(point); }

    InterpolationType GetInterpolationType() const { return m_interpolation; }
    /// A change of type removes every point.
    void SetInterpolationType(InterpolationType type);
    const std::vector<kmVec2>& GetControlPoints() const { return m_points; }
    size_t GetNumControlPoints() const { return m_points.size(); }
    void RemoveAllControlPoints();
    /// Sorts the points by x and measures their range.
    void ProcessControlPoints();
    float GetRange() const { return m_range; }
    /// Every point followed by "|".
    std::string PointListText() const;

private:
    float evaluate(size_t start, size_t end, float x) const;

    /// The index of the first point beyond the last x evaluated.
    size_t m_cursor = 0;
    float m_lastX = 0;
    float m_range = 0;
    myCCSimpleSpline m_spline;
    InterpolationType m_interpolation = IT_LINEAR;
    std::vector<kmVec2> m_points;
};

/// Orders control points by ascending x.
struct ControlPointSorter {
    bool operator()(const kmVec2& a, const kmVec2& b) const { return a.x < b.x; }
};

/// Whether it gives one value wherever and however often it is read.
inline bool IsFixedAttribute(const myDynamicAttribute* attribute) {
    return attribute && attribute->GetType() == myDynamicAttribute::DAT_FIXED;
}
/// The attribute's value at x, or `fallback` without one.
float AttributeCalculate(myDynamicAttribute* attribute, float x, float fallback);
/// A copy of the same kind, or null.
myDynamicAttribute* CloneDynamicAttribute(const myDynamicAttribute* attribute);
/// An empty attribute for "fixed", "random" or "curved" (linear), else null.
myDynamicAttribute* CreateDynamicAttribute(const std::string& name);

}  // namespace quellix
