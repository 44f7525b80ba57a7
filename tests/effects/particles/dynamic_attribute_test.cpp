/*
 * Checks the values that drive particles over time: fixed numbers, random ranges and curves. Most
 * tests build an attribute from its text form, then compare its values or the text it writes back.
 * A curve remembers where its last search ended, so the order of the GetValue calls in a test is
 * part of what is tested. The last tests go through XML, where a script's dyn elements are turned
 * into attributes and handed to a receiver by name.
 */
#include "effects/particles/dynamic_attribute.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "effects/particles/particle_attribute.h"

namespace quellix {
namespace {

using Curve = DynamicAttributeCurved;

// Takes ownership of the attribute the parser returns. Malformed text still gives an object, a
// fixed 0, so callers here use the result without a null check.
std::unique_ptr<myDynamicAttribute> fromText(const std::string& text) {
    return std::unique_ptr<myDynamicAttribute>(CCParticleAttribute::ParseDynamicAttribute(text));
}

std::string textOf(const myDynamicAttribute* attribute) {
    std::string text;
    CCParticleAttribute::GetDynamicAttribute(attribute, text);
    return text;
}

TEST(DynamicAttribute, LinearCurveInterpolatesExtrapolatesLeftAndClampsRight) {
    Curve curve;
    curve.AddControlPoint(0, 0);
    curve.AddControlPoint(1, 10);
    curve.ProcessControlPoints();
    EXPECT_FLOAT_EQ(curve.GetValue(0.5f), 5);
    // The right end holds the last value, while the left side goes on along the first segment's
    // slope of 10, so -1 gives -10.
    EXPECT_FLOAT_EQ(curve.GetValue(1), 10);
    EXPECT_FLOAT_EQ(curve.GetValue(2), 10);
    // Going back restarts the search from the first point.
    EXPECT_FLOAT_EQ(curve.GetValue(-1), -10);
    EXPECT_FLOAT_EQ(curve.GetValue(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(curve.GetRange(), 1);
}

TEST(DynamicAttribute, CurveWalksItsSegmentsInEitherDirection) {
    auto curve = fromText("curve_linear: 0 0 | 1 10 | 3 30 | 4 0 |");
    // 2 lies halfway from (1, 10) to (3, 30) and gives 20, 3.5 lies halfway from 30 down to 0 and
    // gives 15, and 5 is past the end and holds 0.
    for (auto [x, y] : std::map<float, float>{{0.5f, 5}, {2, 20}, {3.5f, 15}, {5, 0}}) {
        EXPECT_FLOAT_EQ(curve->GetValue(x), y) << x;
    }
    for (auto [x, y] : std::map<float, float>{{3.5f, 15}, {2, 20}, {0.5f, 5}, {-0.5f, -5}}) {
        EXPECT_FLOAT_EQ(curve->GetValue(x), y) << x;
    }
}

TEST(DynamicAttribute, CurveEdgesGiveNoDivisionByZero) {
    Curve none;
    EXPECT_EQ(none.GetValue(1), 0);

    Curve single;
    // One point has no slope to follow, so its value holds on both sides.
    single.AddControlPoint(2, 7);
    single.ProcessControlPoints();
    EXPECT_EQ(single.GetValue(-5), 7);
    EXPECT_EQ(single.GetValue(5), 7);

    // A first segment of no width, left of the curve.
    auto steep = fromText("curve_linear:1 3|1 9|2 9|");
    // The first segment rises by 6 over a width of 0, so the value left of it is the first point's
    // and no slope is computed. Between 1 and 2 both ends are 9.
    EXPECT_EQ(steep->GetValue(0), 3);
    EXPECT_EQ(steep->GetValue(1.5f), 9);

    // Left of a first segment far narrower than the way to it, the line would pass the floats' range.
    struct Case {
        const char* text;
        float right;
    };
    // A rise of 6 over 1e-38 is a slope of 6e38, beyond the largest float of about 3.4e38. The
    // first point's value is expected in place of an infinity.
    for (const Case c : {Case{"curve_linear:0 3|1e-38 9|", 9}, Case{"curve_linear:0 3|1e-38 3|", 3},
                         Case{"curve_spline:0 3|1e-38 9|", 9}}) {
        auto narrow = fromText(c.text);
        EXPECT_EQ(narrow->GetValue(-1), 3) << c.text;
        EXPECT_EQ(narrow->GetValue(1), c.right) << c.text;
    }
}

TEST(DynamicAttribute, ReplacingThePointsRestartsTheSearch) {
    Curve curve;
    curve.SetAttribute("point_list", "0 0|1 1|2 2|");
    // Leaves the search in the second segment, which the next list of points does not have.
    EXPECT_FLOAT_EQ(curve.GetValue(1.5f), 1.5f);
    curve.SetAttribute("point_list", "0 0|10 100|");
    // 1.6 is larger than the last x asked for, so a restart caused by going back cannot hide a
    // stale position. The 1.7 below is chosen the same way.
    EXPECT_FLOAT_EQ(curve.GetValue(1.6f), 16);
    curve.RemoveAllControlPoints();
    curve.AddControlPoint(0, 0);
    curve.AddControlPoint(10, 10);
    EXPECT_FLOAT_EQ(curve.GetValue(1.7f), 1.7f);
}

TEST(DynamicAttribute, SeparatePointsKeepTheirOrderAndTypeChangesClearThem) {
    Curve curve;
    curve.SetAttribute("points", "2 20");
    curve.SetAttribute("points", "1 10");
    // Each "points" adds one point to the end without sorting. With the y left out, the previous
    // point's y is taken, giving (3, 10).
    curve.SetAttribute("points", "3");
    ASSERT_EQ(curve.GetNumControlPoints(), 3u);
    EXPECT_EQ(curve.GetControlPoints()[0], (kmVec2{2, 20}));
    EXPECT_EQ(curve.GetControlPoints()[2], (kmVec2{3, 10}));

    // Setting the type the curve already has keeps the points; a real change drops them. A type
    // must therefore be set before the points are added.
    curve.SetInterpolationType(Curve::IT_LINEAR);
    EXPECT_EQ(curve.GetNumControlPoints(), 3u);
    curve.SetInterpolationType(Curve::IT_SPLINE);
    EXPECT_EQ(curve.GetNumControlPoints(), 0u);
}

TEST(DynamicAttribute, ReadsItsTextFormsBackAndTakesAMalformedOneAsFixedZero) {
    struct Case {
        const char* text;
        myDynamicAttribute::DynamicAttributeType type;
        const char* readBack;
    };
    // A missing or extra part, or an unknown kind, gives a fixed 0, while "random:4" keeps its
    // kind with both bounds at 0. A point list is sorted by x when read, so "1 5|0 2|" comes back
    // with 0 first. Written numbers have four decimals, and each point is closed by a bar.
    for (const Case& c : {
             Case{"fixed:2.5", myDynamicAttribute::DAT_FIXED, "fixed:2.5000"},
             Case{"fixed", myDynamicAttribute::DAT_FIXED, "fixed:0.0000"},
             Case{"fixed:", myDynamicAttribute::DAT_FIXED, "fixed:0.0000"},
             Case{"linear:1", myDynamicAttribute::DAT_FIXED, "fixed:0.0000"},
             Case{"fixed:1:2", myDynamicAttribute::DAT_FIXED, "fixed:0.0000"},
             Case{"random:1,3", myDynamicAttribute::DAT_RANDOM, "random:1.0000,3.0000"},
             Case{"random:4", myDynamicAttribute::DAT_RANDOM, "random:0.0000,0.0000"},
             Case{"curve_spline:0 0|1 1", myDynamicAttribute::DAT_CURVED, "curve_spline:0.0000 0.0000|1.0000 1.0000|"},
             Case{"curve_linear:1 5|0 2|", myDynamicAttribute::DAT_CURVED, "curve_linear:0.0000 2.0000|1.0000 5.0000|"},
         }) {
        auto attribute = fromText(c.text);
        EXPECT_EQ(attribute->GetType(), c.type) << c.text;
        EXPECT_EQ(textOf(attribute.get()), c.readBack) << c.text;
    }
    EXPECT_EQ(textOf(nullptr), "");
}

TEST(DynamicAttribute, SplineCurvesEvaluateLinearly) {
    auto spline = fromText("curve_spline:0 0|1 1|2 4|");
    EXPECT_FLOAT_EQ(spline->GetValue(0.5f), 0.5f);
    // Halfway along the straight line from (1, 1) to (2, 4). A smooth curve such as x squared
    // would give 2.25.
    EXPECT_FLOAT_EQ(spline->GetValue(1.5f), 2.5f);
}

TEST(DynamicAttribute, RandomDrawsFromTheSeededGenerator) {
    // The first two lrand48 draws after srand48(7), worked out from its published recurrence.
    const double draws[] = {572184555 / 2147483648.0, 1464659504 / 2147483648.0};
    DynamicAttributeRandom random(10, 20);
    // The generator is shared by the whole process, so it is seeded right before the two draws
    // with nothing drawing in between. The first draw is about 0.2664 and gives about 12.66.
    srand48(7);
    EXPECT_NEAR(random.GetValue(0), 10 + 10 * draws[0], 1e-5);
    EXPECT_NEAR(random.GetValue(0), 10 + 10 * draws[1], 1e-5);
    // Without an attribute the last argument is the answer; with one, that default is ignored.
    EXPECT_NEAR(AttributeCalculate(nullptr, 1, 42), 42, 0);
    myDynamicAttributeFixed fixed(3);
    EXPECT_EQ(AttributeCalculate(&fixed, 100, 42), 3);
}

TEST(DynamicAttribute, ClonesAreIndependentAndOfTheirKind) {
    auto source = fromText("curve_spline:0 0|2 4|");
    std::unique_ptr<myDynamicAttribute> copy(CloneDynamicAttribute(source.get()));
    // Must stop the test on a wrong kind, because the casts below are unchecked.
    ASSERT_EQ(copy->GetType(), myDynamicAttribute::DAT_CURVED);
    static_cast<Curve*>(copy.get())->AddControlPoint(3, 3);
    EXPECT_EQ(static_cast<Curve*>(source.get())->GetNumControlPoints(), 2u);
    EXPECT_EQ(static_cast<Curve*>(copy.get())->GetInterpolationType(), Curve::IT_SPLINE);

    for (const char* text : {"fixed:1.5", "random:-1,2"}) {
        auto attribute = fromText(text);
        std::unique_ptr<myDynamicAttribute> clone(CloneDynamicAttribute(attribute.get()));
        EXPECT_EQ(textOf(clone.get()), textOf(attribute.get()));
    }
    EXPECT_EQ(CloneDynamicAttribute(nullptr), nullptr);

    // Copies go only into a target of the same kind.
    myDynamicAttributeFixed fixed(7);
    // The source is a curve and the target fixed, so nothing is copied and the 7 stays.
    source->CopyAttributesTo(&fixed);
    EXPECT_EQ(fixed.GetValue(0), 7);
}

TEST(DynamicAttribute, CreatesByKindName) {
    for (auto [name, type] :
         std::map<std::string, myDynamicAttribute::DynamicAttributeType>{{"fixed", myDynamicAttribute::DAT_FIXED},
                                                                         {"random", myDynamicAttribute::DAT_RANDOM},
                                                                         {"curved", myDynamicAttribute::DAT_CURVED}}) {
        std::unique_ptr<myDynamicAttribute> attribute(CreateDynamicAttribute(name));
        EXPECT_EQ(attribute->GetType(), type);
    }
    // This function takes the name of the kind, "curved", and not the prefix of the text form, and
    // answers an unknown name with null.
    EXPECT_EQ(CreateDynamicAttribute("curve_linear"), nullptr);
}

TEST(DynamicAttribute, AnswersByName) {
    // Room for seven characters and the terminator: "0.0000 0.0000|" is cut after its first space,
    // while "2.0000" fits whole.
    char buffer[8];
    auto curve = fromText("curve_linear:0 0|1 1|");
    ASSERT_TRUE(curve->GetAttribute("point_list", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "0.0000 ");  // cut to fit, and terminated
    EXPECT_FALSE(curve->GetAttribute("value", buffer, sizeof buffer));
    auto random = fromText("random:1,2");
    ASSERT_TRUE(random->GetAttribute("max", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "2.0000");
    EXPECT_FALSE(random->SetAttribute("value", "3"));
}

/// Takes the dynamic attributes named "speed" and the text attribute "label".
class Receiver : public CCParticleAttribute {
public:
    // Returning false tells the caller that the name is not taken here.
    bool SetAttribute(const std::string& name, const std::string& text) override {
        if (name != "label") return false;
        label = text;
        return true;
    }
    bool GetAttribute(const std::string&, char*, size_t) override { return false; }
    // Ownership passes with the return of true; for any other name the pointer has not been kept.
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override {
        if (name != "speed") return false;
        speed.reset(attribute);
        return true;
    }

    std::string label;
    DynamicAttributePtr speed;
};

TEST(ParticleAttribute, ParsesDynChildrenAndTexts) {
    TiXmlDocument document;
    document.Parse(R"(<Emitter>
        <label>first</label>
        <dyn type="speed" dyn_type="curve_linear"><points>0 1</points><points>1 3</points></dyn>
        <dyn type="speed" dyn_type="bezier"><value>5</value></dyn>
        <dyn dyn_type="fixed"><value>5</value></dyn>
        <dyn type="other" dyn_type="fixed"><value>5</value></dyn>
        <label/>
        <unknown>1</unknown>
    </Emitter>)");
    Receiver receiver;
    // The two points give 1 at 0 and 3 at 1, hence 2 at 0.5. The dyn with an unknown kind must not
    // displace that curve, those without a type or with a foreign one are passed over, and the
    // empty label leaves "first" in place.
    receiver.ParseScript(document.RootElement());
    EXPECT_EQ(receiver.label, "first");
    ASSERT_TRUE(receiver.speed);
    EXPECT_FLOAT_EQ(receiver.speed->GetValue(0.5f), 2);
}

TEST(ParticleAttribute, DynElementsSurviveWritingAndReading) {
    // Each text is already in the form the writer produces, with four decimals and closing bars,
    // so the result can be compared as a string.
    for (const char* text : {"fixed:2.5000", "random:1.0000,3.0000", "curve_linear:0.0000 1.0000|2.0000 5.0000|",
                             "curve_spline:0.0000 0.0000|1.0000 1.0000|"}) {
        TiXmlElement written("Emitter");
        auto attribute = fromText(text);
        AddDynamicElement(written, "speed", attribute.get());
        // Goes through printed XML and parses it again, so the reader sees text and not the
        // element tree the writer built.
        TiXmlPrinter printer;
        written.Accept(&printer);

        TiXmlDocument document;
        document.Parse(printer.CStr());
        Receiver receiver;
        receiver.ParseScript(document.RootElement());
        ASSERT_TRUE(receiver.speed) << printer.CStr();
        EXPECT_EQ(textOf(receiver.speed.get()), text);
    }
}

}  // namespace
}  // namespace quellix
