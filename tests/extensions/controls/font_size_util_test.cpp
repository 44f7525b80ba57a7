/*
 * Tests how many bytes of a text fit into a width and how wide a text is. Expected widths come
 * from measuring single characters with the same font, so the tests don't depend on the font's
 * actual metrics. Lengths are in bytes of UTF-8, not characters.
 */
#include "extensions/controls/font_size_util.h"

#include <gmock/gmock.h>

#include <cmath>

#include "quellix/sprites/font_util.h"
#include "support/jvm.h"

namespace quellix {
namespace {

constexpr int kSize = 30;

/// The width of one character as the Java side measures it.
float widthOf(const char* character) {
    return CCFontUtil::sharedCCFontUtil()->stringSizeWithFont(character, "Arial", kSize, 0).width;
}

/// `broke`, when given, goes in as the caller's setting and comes back as the function left it.
int fitting(const std::string& text, int width, bool* broke = nullptr) {
    bool brokeAtSpace = broke && *broke;
    const int length = FontSizeUtil::stringLenInWidthWithFontAndSize(brokeAtSpace, width, text.data(),
                                                                     static_cast<int>(text.size()), "Arial", kSize, 0);
    if (broke) *broke = brokeAtSpace;
    return length;
}

class FontSizes : public testing::Test {
protected:
    // Measuring goes through Java, so the virtual machine must be up before the first width is
    // asked for.
    FontSizes() { EXPECT_NE(testJvm(), nullptr); }
};

TEST_F(FontSizes, LatinWordsMoveWholeAndOtherScriptsBreakAnywhere) {
    const float a = widthOf("a");
    const float space = widthOf(" ");
    const float b = widthOf("b");
    const float chinese = widthOf("中");
    const float vietnamese = widthOf("ế");
    ASSERT_GT(b, 6);
    ASSERT_GT(chinese, 6);

    // Room for "aaa ", one and a half b's, and what the cuts to whole points may lose.
    bool broke = false;
    EXPECT_EQ(fitting("aaa bbbbb", static_cast<int>(3 * a + space + 1.5f * b) + 4, &broke), 4);
    EXPECT_TRUE(broke) << "the word goes to the next line whole";

    EXPECT_EQ(fitting("aaa ếếế", static_cast<int>(3 * a + space + 1.5f * vietnamese) + 4, &broke), 4)
        << "Vietnamese letters are Latin script";

    broke = false;
    // The 7 bytes are "aaa " with 4 and one Chinese character with 3.
    EXPECT_EQ(fitting("aaa 中文字", static_cast<int>(3 * a + space + 1.5f * chinese) + 4, &broke), 7);
    EXPECT_FALSE(broke) << "Chinese breaks between characters";
    EXPECT_EQ(fitting("中文字", static_cast<int>(2.5f * chinese)), 6);

    // A width of 16.5 gets 17 points of room and fits; a width of exactly 17 gets 17 too and does
    // not.
    EXPECT_EQ(fitting("bb", static_cast<int>(std::ceil(b))), static_cast<int>(b) == b ? 0 : 1)
        << "a character must leave room, strictly";
    EXPECT_EQ(fitting("b", 0), 0);
}

TEST_F(FontSizes, StrayAndCutBytesAreSkippedUnmeasured) {
    bool broke = true;
    // The literal is split because `a` and `b` are hex digits and would otherwise join the escape.
    // Both stray bytes count towards the length of 4 but add no width.
    EXPECT_EQ(fitting("\x80\xbf"
                      "ab",
                      1000, &broke),
              4);
    EXPECT_TRUE(broke) << "left as the caller set it";
    EXPECT_EQ(fitting("ab\xe4\xb8", 1000), 4) << "a sequence cut by the length is stray bytes";
    const std::string cut = "ab\xe4\xb8";
    // The sum is cut to whole points after each character: 16.7 and 16.6 give 16, then 32.6 cut to
    // 32, not 33.
    EXPECT_EQ(FontSizeUtil::stringSizeWithFontAndSize(cut.data(), 4, "Arial", kSize, 0).width,
              std::trunc(std::trunc(widthOf("a")) + widthOf("b")));
    EXPECT_EQ(FontSizeUtil::stringSizeWithFontAndSize("", 0, "Arial", kSize, 0).width, 0);
}

}  // namespace
}  // namespace quellix
