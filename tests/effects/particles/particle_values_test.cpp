/*
 * Checks the static helpers that turn particle script text into numbers, vectors, colours and
 * rectangles, print them back, and do the small vector, colour and random arithmetic. Most parsers
 * write through a caller's pointer, so what the target holds beforehand matters as much as the
 * text. The random cases share the process-wide lrand48 state: they seed it first and depend on
 * how many draws each helper takes, and in which order.
 */
#include "effects/particles/particle_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace quellix {
namespace {

using H = myCCParticleHelper;
using ::testing::ElementsAre;

TEST(ParticleValues, EqualityHasATolerance) {
    // The tolerance lies between these two differences: 0.000009 still counts as equal, 0.00002
    // does not. Vectors and colours are held to a similar closeness in a single component.
    EXPECT_TRUE(H::IsEqual(1.0f, 1.000009f));
    EXPECT_FALSE(H::IsEqual(1.0f, 1.00002f));
    EXPECT_TRUE(H::IsEqual(kmVec3{1, 2, 3}, kmVec3{1, 2, 3.000005f}));
    EXPECT_FALSE(H::IsEqual(ccColor4F{1, 1, 1, 1}, ccColor4F{1, 1, 1, 0.9999f}));
}

TEST(ParticleValues, BoolsAreTrueOnlyWhenTheyStartWithTrue) {
    for (const char* text : {"true", "TRUE", "trueish", "True."}) EXPECT_TRUE(H::ParseBool(text)) << text;
    // Leading blanks are not skipped, so " true" is false.
    for (const char* text : {"1", "yes", "", "false", " true"}) EXPECT_FALSE(H::ParseBool(text)) << text;
}

TEST(ParticleValues, MissingComponentsKeepThePresetValues) {
    kmVec3 v{1, 0, 0};
    // The argument is both the source of defaults and the result: "5" replaces x and leaves y and
    // z at 0.
    EXPECT_EQ(*H::ParseVec3("5", &v), (kmVec3{5, 0, 0}));
    v = {1, 0, 0};
    EXPECT_EQ(*H::ParseVec3("", &v), (kmVec3{1, 0, 0}));
    ccColor4F c{1, 1, 1, 1};
    H::ParseColor("0.5 0.25", &c);
    EXPECT_EQ(c, (ccColor4F{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(H::ParseVec2("1 2", nullptr), nullptr);

    EXPECT_FLOAT_EQ(H::ParseFloat("2.5x"), 2.5f);
    EXPECT_EQ(H::ParseFloat("abc"), 0);
    EXPECT_EQ(H::ParseInt("-7"), -7);
}

TEST(ParticleValues, ANumberPastItsTypeOrNotFiniteReadsAsNone) {
    for (const char* text : {"nan", "-inf", "infinity", "1e39", "-1e39", "0x10", ""}) {
        EXPECT_EQ(H::ParseFloat(text), 0) << text;
    }
    // 4294967346 is 2^32 + 50, so a plain cut to 32 bits would give 50 instead of 0.
    for (const char* text : {"2147483648", "-2147483649", "4294967346", "99999999999999999999", "nan", "0x10"}) {
        EXPECT_EQ(H::ParseInt(text), 0) << text;
    }
    EXPECT_EQ(H::ParseInt("-2147483648"), INT32_MIN);
    // An integer ends at the first character that is no digit, so the exponent is ignored here,
    // while the float reader above takes it and overflows.
    EXPECT_EQ(H::ParseInt("1e39"), 1);

    // The first component that is no number ends the reading; it and those after keep the preset.
    struct Row {
        const char* text;
        ccColor4F color;
    };
    for (const Row& row : {Row{"0.5 nan 0.25 0", {0.5f, 9, 9, 9}}, Row{"inf 1 1 1", {9, 9, 9, 9}},
                           Row{"1 1 1e39 1", {1, 1, 9, 9}}, Row{"0.1 0.2 0.3 -0", {0.1f, 0.2f, 0.3f, 0}}}) {
        ccColor4F color{9, 9, 9, 9};
        EXPECT_EQ(*H::ParseColor(row.text, &color), row.color) << row.text;
    }
    kmVec3 v{1, 0, 0};
    EXPECT_EQ(*H::ParseVec3("2 -nan 3", &v), (kmVec3{2, 0, 0}));
    kmVec2 point{7, 7};
    // The leading 0 is read as x; the "x1" left over is no number, so y keeps 7 and the 5 is never
    // reached.
    EXPECT_EQ(*H::ParseVec2("0x1 5", &point), (kmVec2{0, 7}));
    CCRect rect;
    H::ParseRect("-10 nan 10 10", &rect);
    EXPECT_EQ(H::ToString(rect), "-10.0000 -32.0000 32.0000 32.0000");
}

TEST(ParticleValues, RectanglesReadAsCornersWithDefaults) {
    CCRect rect;
    H::ParseRect("0 0", &rect);
    EXPECT_EQ(rect.origin.x, 0);
    EXPECT_EQ(rect.origin.y, 0);
    EXPECT_EQ(rect.size.width, 32);
    EXPECT_EQ(rect.size.height, 32);
    EXPECT_EQ(H::ToString(rect), "0.0000 0.0000 32.0000 32.0000");
    // Unlike vectors and colours, a rectangle does not keep what it held: the 0 0 from the earlier
    // parse gives way to the defaults -32 -32 32 32.
    H::ParseRect("", &rect);
    EXPECT_EQ(H::ToString(rect), "-32.0000 -32.0000 32.0000 32.0000");
}

TEST(ParticleValues, PrintNumbersVectorsAndColoursWithFourDecimals) {
    EXPECT_EQ(H::ToString(0.5f), "0.5000");
    EXPECT_EQ(H::ToString(kmVec3{1, -2.5f, 3}), "1.0000 -2.5000 3.0000");
    EXPECT_EQ(H::ToString(ccColor4F{1, 0.5f, 0, 1}), "1.0000 0.5000 0.0000 1.0000");
    EXPECT_FLOAT_EQ(H::ParseFloat("1.25"), 1.25f);
    EXPECT_EQ(H::ToString(true), "true");
    EXPECT_EQ(H::ToString(-3), "-3");
}

TEST(ParticleValues, SplitDropsEmptyPiecesAndStopsAtTheLimit) {
    std::vector<std::string> out;
    H::Split(out, "a|b|c|", "|");
    EXPECT_THAT(out, ElementsAre("a", "b", "c"));
    H::Split(out, "fixed:2.5", ":");
    EXPECT_THAT(out, ElementsAre("fixed", "2.5"));
    H::Split(out, "||a||b", "|");
    EXPECT_THAT(out, ElementsAre("a", "b"));
    H::Split(out, "", "|");
    // Empty text yields one empty piece, whereas text of separators alone yields none. Each call
    // replaces the earlier contents of the vector.
    EXPECT_THAT(out, ElementsAre(""));
    H::Split(out, "|||", "|");
    EXPECT_TRUE(out.empty());
    // The limit counts cuts, not pieces: one cut leaves "b|c" whole.
    H::Split(out, "a|b|c", "|", 1);
    EXPECT_THAT(out, ElementsAre("a", "b|c"));

    std::string text = " \t name \r\n";
    H::Trim(text);
    // Only leading white space goes; the trailing blank and line end stay.
    EXPECT_EQ(text, "name \r\n");
    text = " \t\r ";
    H::Trim(text);
    EXPECT_EQ(text, "");
}

TEST(ParticleValues, PrefixesAndSuffixes) {
    EXPECT_TRUE(H::StartsWith("TRUEish", "true", true));
    EXPECT_FALSE(H::StartsWith("TRUEish", "true", false));
    // An empty prefix matches nothing.
    EXPECT_FALSE(H::StartsWith("abc", "", true));
    EXPECT_FALSE(H::EndsWith("c", "abc", true));
    EXPECT_TRUE(H::EndsWith("name.XML", ".xml", true));
}

TEST(ParticleValues, PerpendicularFallsBackToTheSecondAxis) {
    kmVec3 out;
    const kmVec3 x{1, 0, 0}, y{0, 2, 0};
    H::Perpendicular(&out, &x);
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, 0, 1e-6);
    EXPECT_NEAR(out.z, 1, 1e-6);
    // The results fit a normalised cross product with the x axis: (0, 2, 0) gives (0, 0, -2),
    // scaled to -1. For x itself that product is zero, so y is used and z comes out as +1.
    H::Perpendicular(&out, &y);
    EXPECT_NEAR(out.z, -1, 1e-6);
    EXPECT_EQ(H::Perpendicular(nullptr, &x), nullptr);
}

// The draws of lrand48 after srand48(7), worked out from its published recurrence.
constexpr double kFirstDraw = 572184555 / 2147483648.0;
constexpr double kSecondDraw = 1464659504 / 2147483648.0;

TEST(ParticleValues, RandomNumbersComeFromTheSeededGenerator) {
    srand48(7);
    EXPECT_NEAR(H::UnitRandom(), kFirstDraw, 1e-7);
    // Continues the sequence without reseeding: the second draw is about 0.682, giving about
    // 16.82.
    EXPECT_NEAR(H::RangeRandom(10, 20), 10 + 10 * kSecondDraw, 1e-5);
}

TEST(ParticleValues, RandomDeviantTurnsTheDirectionAboutARandomPerpendicular) {
    // The up vector turns about x by the first draw of a full turn to (0, cos a, sin a); x then turns 90 degrees
    // about it, to (cos 90, sin a sin 90, -cos a sin 90).
    srand48(7);
    const kmVec3 up{0, 1, 0}, direction{1, 0, 0};
    kmVec3 out;
    // The first draw, about 0.2664 of a turn, makes a about 95.9 degrees, hence y = sin a = 0.9947
    // and z = -cos a = 0.1031.
    ASSERT_EQ(H::RandomDeviant(90, &up, &out, &direction), &out);
    EXPECT_NEAR(out.x, 2.6327e-05, 1e-4);
    EXPECT_NEAR(out.y, 0.994667, 1e-4);
    EXPECT_NEAR(out.z, 0.103138, 1e-4);

    // A turn of 0 degrees returns the direction whichever axis is drawn, so no new seed is needed.
    H::RandomDeviant(0, &up, &out, &direction);
    EXPECT_NEAR(out.x, 1, 1e-6);
    EXPECT_EQ(H::RandomDeviant(10, nullptr, &out, &direction), nullptr);
}

TEST(ParticleValues, ColourArithmetic) {
    ccColor4F a{0.5f, 1, 2, -1}, b{0.25f, 0.5f, 1, 1}, out;
    EXPECT_EQ(*H::SubColour(&out, &a, &b), (ccColor4F{0.25f, 0.5f, 1, -2}));
    EXPECT_EQ(*H::AddColour(&out, &a, &b), (ccColor4F{0.75f, 1.5f, 3, 0}));
    // Scaling works in place, so it must follow the sum and difference, which read the original a.
    // Only the saturation below clamps, taking (1, 2, 4, -2) to (1, 1, 1, 0).
    EXPECT_EQ(*H::ScaleColour(&a, 2), (ccColor4F{1, 2, 4, -2}));
    H::SaturateColor(&a);
    EXPECT_EQ(a, (ccColor4F{1, 1, 1, 0}));
}

}  // namespace
}  // namespace quellix
