/*
 * Checks how points, sizes, rectangles and colours turn into text and back. The geometry cases
 * write fixed six-decimal text and then parse both well-formed and broken text, where a malformed
 * string gives zeros instead of an error. The colour cases do the same for eight hex digits, alpha
 * first, and for the packed 32-bit integers in that order. The tables pair each input with one
 * expected value and print the input when a row fails.
 */
#include "foundation/geometry/text_forms.h"

#include <gmock/gmock.h>

namespace quellix {
namespace {

TEST(TextForms, WriteSixDecimalsBetweenBraces) {
    EXPECT_EQ(CCPointToString({1, -2.5f}), "{1.000000, -2.500000}");
    EXPECT_EQ(CCSizeToString({3, 4}), "{3.000000, 4.000000}");
    EXPECT_EQ(CCRectToString({1, 2, 3, 4}), "{{1.000000, 2.000000},{3.000000, 4.000000}}");
}

// With six decimals and no exponent, -3e30 alone takes 39 characters, so the four numbers need far
// more than 100. A fixed buffer sized for everyday coordinates would cut the text, and the parse
// back would then fail.
TEST(TextForms, AHugeRectangleIsWrittenWholeAndReadsBack) {
    const CCRect huge(-3e30f, 1e30f, 2e30f, 3.4e38f);
    const std::string text = CCRectToString(huge);
    EXPECT_GT(text.size(), 100u);
    EXPECT_TRUE(CCRectFromString(text).equals(huge));
}

TEST(TextForms, PointsAndSizesReadBackFromTheFirstBraces) {
    struct Case {
        const char* text;
        float x, y;
    };
    // A part that is no number, as in "{a, 2}", reads as 0 and leaves the other part alone. An
    // empty part, a third part, a nested brace or a missing closing brace makes both values 0.
    for (const Case each :
         {Case{"{1.5, -2}", 1.5f, -2}, Case{"x{ 3 ,4e1}{9,9}", 3, 40}, Case{"{a, 2}", 0, 2}, Case{"{1,2,3}", 0, 0},
          Case{"{,2}", 0, 0}, Case{"}{1,2}", 0, 0}, Case{"{1,2", 0, 0}, Case{"{{1,2}}", 0, 0}, Case{"", 0, 0}}) {
        EXPECT_TRUE(CCPointFromString(each.text).equals({each.x, each.y})) << each.text;
        EXPECT_TRUE(CCSizeFromString(each.text).equals({each.x, each.y})) << each.text;
    }
}

TEST(TextForms, RectanglesReadBackAndAnythingElseIsEmpty) {
    EXPECT_TRUE(CCRectFromString("{{1, 2},{3, 4}}").equals({1, 2, 3, 4}));
    // A negative width becomes 0, while the position and the height keep their values.
    EXPECT_TRUE(CCRectFromString("{{1, 2},{-3, 4}}").equals({1, 2, 0, 4}));
    for (const char* bad : {"{{1, 2},{3, 4}", "{{1, 2}}", "{1, 2},{3, 4}}", "{{1, 2, 3},{3, 4}}"}) {
        EXPECT_TRUE(CCRectFromString(bad).equals(CCRectZero)) << bad;
    }
}

TEST(TextForms, ColoursAreEightHexDigitsAlphaFirst) {
    EXPECT_EQ(CCColor3BToString({18, 52, 86}), "FF123456");
    EXPECT_EQ(CCColor3BToString(ccWHITE), "FFFFFFFF");
    EXPECT_EQ(CCColor4BToString({18, 52, 86, 10}), "0A123456");
    EXPECT_EQ(GetIntFromColor3B({1, 2, 3}), 0xFF010203u);
    EXPECT_EQ(GetColor4BFromInt(0x80FF0001u), (ccColor4B{255, 0, 1, 128}));
    EXPECT_EQ(GetColor3BFromInt(0x80FF0001u), (ccColor3B{255, 0, 1}));
}

TEST(TextForms, ColoursReadBackWithTheirOddities) {
    struct Case {
        const char* text;
        ccColor4B color;
    };
    // The digits are read as one hex number, so "123456" is 0x00123456 and its alpha is 0. Text
    // with no leading digit gives opaque black, but "0x123456" does start with a digit: the 0 is
    // read, the x ends it, and the alpha is 0 too. Of nine digits the first eight count.
    for (const Case each : {
             Case{"  FF123456", {18, 52, 86, 255}},
             Case{"0a123456", {18, 52, 86, 10}},
             Case{"123456", {18, 52, 86, 0}},  // six digits leave no alpha
             Case{"#FF123456", {0, 0, 0, 255}},
             Case{"", {0, 0, 0, 255}},
             Case{"zz", {0, 0, 0, 255}},
             Case{"FF1234567", {0x12, 0x34, 0x56, 0xFF}},
             // A sign or "0x" is no digit.
             Case{"-1", {0, 0, 0, 255}},
             Case{"+FF", {0, 0, 0, 255}},
             Case{"0x123456", {0, 0, 0, 0}},
         }) {
        EXPECT_EQ(CCColor4BFromString(each.text), each.color) << each.text;
        const ccColor3B rgb = CCColor3BFromString(each.text);
        EXPECT_EQ(rgb, (ccColor3B{each.color.r, each.color.g, each.color.b})) << each.text;
    }
}

}  // namespace
}  // namespace quellix
