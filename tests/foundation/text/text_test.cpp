/*
 * Pins down the text helpers: writing and reading numbers, trimming, matching, splitting, paths,
 * UTF-8, hex and Base64. Many tests run a table of inputs against expected results, edge cases
 * included. Numbers are checked first under a locale with a decimal comma, because the C library's
 * own conversions follow the process locale; that suite sets the locale and puts "C" back when it
 * is done. The myStrConv readers answer unreadable text with a fallback from the caller, while
 * takeNumber, leadingNumber and wholeNumber return an empty optional.
 */
#include <gmock/gmock.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/text/base64.h"
#include "foundation/text/conversion.h"
#include "foundation/text/hex.h"
#include "foundation/text/number_text.h"
#include "foundation/text/strings.h"
#include "foundation/text/utf8.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using Pieces = std::vector<std::string>;

/// Runs the process under a German locale, which writes 1,5 for one and a half, as a Java VM may set it.
class CommaLocale : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // setlocale() returns null and changes nothing when the locale is missing; only then is
        // one compiled below.
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return;
        // Not installed: compiled into a directory of our own, which the C library is pointed at.
        static TempDirectory locales;
        const std::string command = "localedef -i de_DE -f UTF-8 " + locales / "de_DE.UTF-8" + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // Must be set before the next setlocale() call, which looks for the locale in this
            // directory.
            setenv("LOCPATH", locales.path().c_str(), 1);
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    static void TearDownTestSuite() { std::setlocale(LC_ALL, "C"); }

    void SetUp() override {
        char decimal[8];
        // Judges the locale by its effect. Had the set-up failed, snprintf() would write 1.5, and
        // the test would pass without proving anything, so it is skipped.
        std::snprintf(decimal, sizeof decimal, "%.1f", 1.5);
        if (std::string_view(decimal) != "1,5") GTEST_SKIP() << "no locale with a decimal comma can be made here";
    }
};

TEST_F(CommaLocale, NumbersIgnoreTheProcessLocale) {
    EXPECT_EQ(myStrConv::toString(1.5f), "1.500000");
    EXPECT_EQ(myStrConv::toString(-0.25f, 2, 8, ' ', 0), "-0.250000") << "precision, width and fill are ignored";
    EXPECT_FLOAT_EQ(myStrConv::parseReal("2.75"), 2.75f);
    EXPECT_FLOAT_EQ(myStrConv::parseReal("2,75"), 2.f) << "a comma ends the number";
    EXPECT_TRUE(myStrConv::isNumber("0.5"));
    EXPECT_EQ(leadingNumber<double>("2.75"), 2.75);
    EXPECT_EQ(myTypeTransform(2.5f).ToString(), "2.500000");
    // A float keeps six decimals here, but a double is written with none and rounded: 2.6 becomes
    // 3.
    EXPECT_EQ(myTypeTransform(2.6).ToString(), "3");
    EXPECT_EQ(myStrConv::toString(int32_t{1234567}), "1234567") << "no grouping either";
}

TEST(Conversion, WritesBooleansNumbersAndTextsInTheirPlainForms) {
    EXPECT_EQ(myStrConv::toString(true), "true");
    EXPECT_EQ(myStrConv::toString(false), "false");
    // The second argument chooses yes and no instead of true and false.
    EXPECT_EQ(myStrConv::toString(true, true), "yes");
    EXPECT_EQ(myStrConv::toString(false, true), "no");
    EXPECT_EQ(myStrConv::toString(int32_t{-7}), "-7");
    EXPECT_EQ(myStrConv::toString(uint32_t{4'000'000'000}), "4000000000");
    EXPECT_EQ(myStrConv::toString(int64_t{-9'000'000'000}), "-9000000000");
    // This value is above the largest int64_t, about 9.2e18, so passing through a signed type
    // would show up as a negative number.
    EXPECT_EQ(myStrConv::toString(uint64_t{18'000'000'000'000'000'000u}), "18000000000000000000");
    // The cast selects the text overload, which writes a null pointer as an empty text.
    EXPECT_EQ(myStrConv::toString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(myStrConv::toString("text"), "text");

    EXPECT_EQ(myTypeTransform(short{-3}).ToString(), "-3");
    EXPECT_EQ(myTypeTransform(true).ToString(), "true");
    EXPECT_EQ(myTypeTransform(-5'000'000'000LL).ToString(), "-5000000000");
    // 1e300 without decimals is a 1 followed by 300 more digits, far more than a buffer sized for
    // integers would hold.
    EXPECT_EQ(myTypeTransform(1e300).ToString().size(), 301u) << "a double has room for all its digits";
}

TEST(Conversion, ReadsTheLeadingNumber) {
    EXPECT_EQ(myStrConv::parseInt(" 42"), 42);
    EXPECT_EQ(myStrConv::parseInt("12abc"), 12);
    EXPECT_EQ(myStrConv::parseInt("abc", -1), -1);
    EXPECT_EQ(myStrConv::parseInt("", 9), 9);
    EXPECT_EQ(myStrConv::parseUnsignedInt("17", 0), 17u);
    EXPECT_EQ(myStrConv::parseLong("-9000000000"), -9'000'000'000);
    // 4294967297 is 2^32 + 1, so 1 is left. The fallback in the next check is cut the same way:
    // 0x1'0000'0005 gives 5.
    EXPECT_EQ(myStrConv::parseUnsignedLong("4294967297"), 1u) << "the low 32 bits";
    EXPECT_EQ(myStrConv::parseUnsignedLong("x", 0x1'0000'0005), 5u);
    EXPECT_FLOAT_EQ(myStrConv::parseReal("x", 0.5f), 0.5f);
}

/// What each reader makes of a text; empty where it must give its fallback.
struct NumberRow {
    const char* text;
    std::optional<int32_t> asInt;
    std::optional<uint32_t> asUnsigned;
    std::optional<int64_t> asLong;
    std::optional<float> asReal;
};

TEST(Conversion, ANumberPastItsTypeOrNotFiniteIsNoNumber) {
    constexpr auto none = std::nullopt;
    // The integer readers stop at the first character that is no digit, so "1e39" gives them 1 and
    // "0x1A" gives 0. As a float, 1e39 passes the largest value, about 3.4e38, and is refused,
    // while 1e-50 is merely too small and becomes 0. A minus sign makes an unsigned reader refuse,
    // except for "-0".
    const NumberRow rows[] = {
        {"3000000000", none, 3'000'000'000u, 3'000'000'000, 3e9f},
        {"-3000000000", none, none, -3'000'000'000, -3e9f},
        {"2147483647", INT32_MAX, 2'147'483'647u, INT32_MAX, 2147483647.f},
        {"-2147483648", INT32_MIN, none, INT32_MIN, -2147483648.f},
        {"4294967296", none, none, 4'294'967'296, 4294967296.f},
        {"9223372036854775808", none, none, none, 9.223372e18f},
        {"-9223372036854775808", none, none, INT64_MIN, -9.223372e18f},
        {"99999999999999999999999", none, none, none, 1e23f},
        {"1e39", 1, 1u, 1, none},
        {"-1e39", -1, none, -1, none},
        {"1e-50", 1, 1u, 1, 0.f},
        {"nan", none, none, none, none},
        {"-nan", none, none, none, none},
        {"inf", none, none, none, none},
        {"-infinity", none, none, none, none},
        {"-1", -1, none, -1, -1.f},
        {"-0", 0, 0u, 0, 0.f},
        {"+7", 7, 7u, 7, 7.f},
        {"0x1A", 0, 0u, 0, 0.f},
        {"", none, none, none, none},
        {" \t", none, none, none, none},
        {"-", none, none, none, none},
        {".", none, none, none, none},
        {"+-1", none, none, none, none},
        {" 12px", 12, 12u, 12, 12.f},
        {"2.5e3x", 2, 2u, 2, 2500.f},
    };
    for (const NumberRow& row : rows) {
        SCOPED_TRACE(row.text);
        // No row holds 77 or -77, so a fallback cannot be mistaken for a number that was read.
        EXPECT_EQ(myStrConv::parseInt(row.text, -77), row.asInt.value_or(-77));
        EXPECT_EQ(myStrConv::parseUnsignedInt(row.text, 77), row.asUnsigned.value_or(77));
        EXPECT_EQ(myStrConv::parseLong(row.text, -77), row.asLong.value_or(-77));
        EXPECT_FLOAT_EQ(myStrConv::parseReal(row.text, -77), row.asReal.value_or(-77));
        // isNumber() agrees with parseReal() except for texts of nothing but blanks, which count
        // as numbers too: strspn() skips spaces and tabs, and a zero byte there means that nothing
        // else follows.
        EXPECT_EQ(myStrConv::isNumber(row.text), row.asReal.has_value() || row.text[strspn(row.text, " \t")] == 0);
    }
    EXPECT_EQ(myStrConv::parseUnsignedLong("-1", 5), 5u) << "no wrap into the low 32 bits";
    // This is 2^64, one more than 64 bits can hold, so the fallback is returned and not the low
    // bits.
    EXPECT_EQ(myStrConv::parseUnsignedLong("18446744073709551616", 5), 5u);
    // An ordinary comparison would not notice a negative zero, since -0.f == 0.f.
    EXPECT_FALSE(std::signbit(myStrConv::parseReal("0")));
}

TEST(Conversion, TakesOnlyTheNumberItReads) {
    std::string_view text = " 1.5 -2 x";
    // takeNumber() moves the start of the view past the number and the blanks before it; the blank
    // after it stays for the next read.
    EXPECT_EQ(takeNumber<float>(text), 1.5f);
    EXPECT_EQ(text, " -2 x");
    EXPECT_EQ(takeNumber<uint32_t>(text), std::nullopt) << "a negative number is no unsigned one";
    EXPECT_EQ(text, " -2 x") << "a refused number stays";
    // The same " -2" that was refused as unsigned can still be read as a signed type, because the
    // refusal left the view alone.
    EXPECT_EQ(takeNumber<int8_t>(text), -2);
    EXPECT_EQ(takeNumber<double>(text), std::nullopt);
    EXPECT_EQ(text, " x");

    EXPECT_EQ(leadingNumber<uint8_t>("256"), std::nullopt);
    EXPECT_EQ(leadingNumber<int16_t>("-32768"), INT16_MIN);
    EXPECT_EQ(leadingNumber<double>("1e308"), 1e308);
    EXPECT_EQ(leadingNumber<double>("1e309"), std::nullopt);
    // Blanks may stand on both sides, but anything else after the number refuses the whole text,
    // as "12x" and "1 2" show.
    EXPECT_EQ(wholeNumber<int32_t>(" 12 "), 12);
    for (const char* text : {"12x", "", "x", "1 2", "99999999999"}) EXPECT_EQ(wholeNumber<int32_t>(text), std::nullopt);
}

TEST(Conversion, ReadsTruthByTheTextsBeginning) {
    // 1 stands for a yes, 0 for a no and -1 for neither. Letter case is ignored and only the
    // beginning counts, so "10" and "1.5" are a yes through their 1, and "false!" is a no.
    const std::pair<const char*, int> cases[] = {
        {"Yes", 1}, {"TRUE", 1},   {"10", 1}, {"1.5", 1}, {"No", 0},
        {"0.5", 0}, {"false!", 0}, {"2", -1}, {"on", -1}, {"", -1},
    };
    for (const auto& [text, expected] : cases) {
        // Each text is read with both fallbacks: a clear yes or no gives the same answer twice,
        // while a -1 row follows the fallback.
        EXPECT_EQ(myStrConv::parseBool(text, true), expected != 0) << text;
        EXPECT_EQ(myStrConv::parseBool(text, false), expected == 1) << text;
    }
}

TEST(Conversion, CountsTextAsANumberUnlessItStartsWithSomethingElse) {
    EXPECT_TRUE(myStrConv::isNumber("12abc"));
    EXPECT_TRUE(myStrConv::isNumber(" -3.5"));
    EXPECT_TRUE(myStrConv::isNumber("")) << "nothing to contradict it";
    EXPECT_TRUE(myStrConv::isNumber(" \t"));
    EXPECT_FALSE(myStrConv::isNumber("abc"));
    EXPECT_FALSE(myStrConv::isNumber(" x1"));
}

TEST(Strings, TrimsAndChangesCase) {
    std::string text = " \t\r";
    myStrUtil::trim(text);
    EXPECT_EQ(text, "");
    text = "\t a b \n";
    myStrUtil::trim(text);
    EXPECT_EQ(text, "a b \n") << "line feeds stay";
    text = "  x  ";
    // The flags choose the left and the right end, so this call trims only the right.
    myStrUtil::trim(text, false, true);
    EXPECT_EQ(text, "  x");
    myStrUtil::trim(text, true, false);
    EXPECT_EQ(text, "x");

    // 0xC4 lies outside ASCII and must come through both changes as it is, or the bytes of UTF-8
    // characters would be damaged.
    text = "MiXed 1\xC4";
    myStrUtil::toLowerCase(text);
    EXPECT_EQ(text, "mixed 1\xC4");
    myStrUtil::toUpperCase(text);
    EXPECT_EQ(text, "MIXED 1\xC4");
}

TEST(Strings, ComparesBeginningsAndEnds) {
    EXPECT_TRUE(myStrUtil::startsWith("Hello", "he", true));
    // The text becomes "hello", which does not begin with "He", so with this flag the caller must
    // pass a lower-case beginning.
    EXPECT_FALSE(myStrUtil::startsWith("Hello", "He", true)) << "only the text is lower-cased";
    EXPECT_TRUE(myStrUtil::startsWith("Hello", "He", false));
    // An empty beginning matches nothing, so it cannot serve as a wildcard.
    EXPECT_FALSE(myStrUtil::startsWith("Hello", "", false));
    EXPECT_FALSE(myStrUtil::startsWith("He", "Hello", false));
    EXPECT_TRUE(myStrUtil::endsWith("File.PNG", ".png", true));
    EXPECT_FALSE(myStrUtil::endsWith("File.PNG", ".png", false));
    EXPECT_FALSE(myStrUtil::endsWith("png", "a.png", true));
}

TEST(Strings, MatchesWildcards) {
    // The last flag means case-sensitive, the reverse of the one in startsWith() and endsWith().
    EXPECT_TRUE(myStrUtil::match("File.TXT", "*.txt", false));
    EXPECT_FALSE(myStrUtil::match("File.TXT", "*.txt", true));
    EXPECT_TRUE(myStrUtil::match("anything", "*", true));
    // With the star empty, the first a matches but the second a is not b. The star then takes the
    // first a, and "ab" matches the rest.
    EXPECT_TRUE(myStrUtil::match("aab", "*ab", true)) << "a false start after the star is tried again";
    EXPECT_TRUE(myStrUtil::match("a1b2", "a*b*", true));
    EXPECT_FALSE(myStrUtil::match("abc", "abd", true));
    // The pattern has to cover the whole text, so a matching beginning is not enough.
    EXPECT_FALSE(myStrUtil::match("abc", "ab", true));
    EXPECT_FALSE(myStrUtil::match("ab", "abc", true));
}

TEST(Strings, ReplacesAndJoins) {
    EXPECT_EQ(myStrUtil::replaceAll("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(myStrUtil::replaceAll("aaa", "a", "aa"), "aaaaaa") << "replacements are not searched again";
    const std::string items[] = {"a", "", "b"};
    EXPECT_EQ(myStrUtil::join(items, ","), "a,,b");
    const std::string leadingEmpty[] = {"", "a"};
    // An empty first item leaves no separator behind, unlike an empty one in the middle, so the
    // joined text does not show that it was there.
    EXPECT_EQ(myStrUtil::join(leadingEmpty, ","), "a");
}

TEST(Strings, SplitsAtAWholeSeparator) {
    Pieces pieces{"kept"};
    // Split() appends and leaves earlier pieces in place, so callers clear the vector themselves.
    // Two separators in a row give an empty piece, but one at the very end adds none.
    myStrUtil::Split("a;;b;", ";", pieces);
    EXPECT_THAT(pieces, ElementsAre("kept", "a", "", "b"));
    pieces.clear();
    myStrUtil::Split("x--y", "--", pieces);
    EXPECT_THAT(pieces, ElementsAre("x", "y"));
    pieces.clear();
    myStrUtil::Split("", ";", pieces);
    EXPECT_THAT(pieces, ElementsAre());
}

TEST(Strings, SplitsAtRunsOfDelimiters) {
    // Here each character of the second argument is a delimiter of its own, and a run of them
    // counts as one cut, so no empty pieces arise.
    EXPECT_THAT(myStrUtil::split("a,,b", ","), ElementsAre("a", "b"));
    // The last argument keeps each run of delimiters as a piece in its own right.
    EXPECT_THAT(myStrUtil::split("a,,b", ",", 0, true), ElementsAre("a", ",,", "b"));
    EXPECT_THAT(myStrUtil::split(" a b ", " "), ElementsAre("a", "b"));
    // The limit counts cuts, not pieces: after 2 cuts the rest, "c d", stays whole as the third
    // piece.
    EXPECT_THAT(myStrUtil::split("a b\tc d", " \t", 2), ElementsAre("a", "b", "c d"));
    EXPECT_THAT(myStrUtil::split("", ","), ElementsAre("")) << "the scripts expect one piece";
    EXPECT_THAT(myStrUtil::split(",,", ","), ElementsAre());
}

TEST(Strings, TokenisesWithQuotes) {
    EXPECT_THAT(myStrUtil::tokenise("say \"hello world\" now", " ", "\""), ElementsAre("say", "hello world", "now"));
    EXPECT_THAT(myStrUtil::tokenise("a 'b c", " ", "'"), ElementsAre("a", "b c")) << "an open quote takes the rest";
    // A quote ends the token before it even without a delimiter in between, and the quotes
    // themselves are dropped.
    EXPECT_THAT(myStrUtil::tokenise("x\"y\"", " ", "\""), ElementsAre("x", "y"));
    EXPECT_THAT(myStrUtil::tokenise("a b c", " ", "\"", 1), ElementsAre("a", "b c"));
    EXPECT_THAT(myStrUtil::tokenise("   ", " ", "\""), ElementsAre());
}

TEST(Strings, HandlesPaths) {
    // Backslashes become slashes and a final slash is added if there is none. An empty path stays
    // empty, since a lone slash would name the root.
    EXPECT_EQ(myStrUtil::standardisePath("a\\b"), "a/b/");
    EXPECT_EQ(myStrUtil::standardisePath("a/"), "a/");
    EXPECT_EQ(myStrUtil::standardisePath(""), "");
    // Blanks around both parts are trimmed and a single slash is left between them. A directory
    // ending in a backslash, as in the next check, gets no slash added.
    EXPECT_EQ(myStrUtil::combinePath("res/ ", "/a.png"), "res/a.png");
    EXPECT_EQ(myStrUtil::combinePath("res\\", "a.png"), "res\\a.png");
    EXPECT_EQ(myStrUtil::combinePath(" ", " a.png "), "a.png");

    // Empty and "." parts vanish, as does a leading slash, and ".." removes the named part before
    // it. In "../x/../../y" the first ".." after x removes x, and the next finds nothing to remove
    // and stays, which gives "../../y". A ".." at the very end is kept, and ".hidden" is an
    // ordinary name.
    const std::pair<const char*, const char*> normalised[] = {
        {"a/./b//c", "a/b/c"}, {"/a\\B\\..\\c", "a/c"},      {"../x/../../y", "../../y"},
        {"a/b/", "a/b/"},      {"./.hidden/f", ".hidden/f"}, {"a/..", "a/.."},
    };
    for (const auto& [path, expected] : normalised) EXPECT_EQ(myStrUtil::normalizeFilePath(path, false), expected);
    EXPECT_EQ(myStrUtil::normalizeFilePath("Dir/File.PNG", true), "dir/file.png");

    std::string base, extension, directory;
    myStrUtil::splitFilename("a\\b/c.tar.gz", base, directory);
    EXPECT_EQ(base, "c.tar.gz");
    EXPECT_EQ(directory, "a/b/");
    // The strings still hold the last results, so this also shows that a name without a directory
    // clears the old one.
    myStrUtil::splitFilename("name", base, directory);
    EXPECT_EQ(base, "name");
    EXPECT_EQ(directory, "");
    // The cut is made at the last dot, so "c.tar" stays together.
    myStrUtil::splitBaseFilename("c.tar.gz", base, extension);
    EXPECT_EQ(base, "c.tar");
    EXPECT_EQ(extension, "gz");
    myStrUtil::splitBaseFilename("README", base, extension);
    EXPECT_EQ(base, "README");
    EXPECT_EQ(extension, "");
    std::string path = "dir/file.txt";
    // The same string is input and directory output, so writing the results must not disturb what
    // is still to be read from the input.
    myStrUtil::splitFullFilename(path, base, extension, path);
    EXPECT_EQ(base, "file");
    EXPECT_EQ(extension, "txt");
    EXPECT_EQ(path, "dir/");
}

TEST(Utf8, TakesWholeCharactersWithinTheLength) {
    struct Case {
        std::string_view text;
        // Taking stops at whichever limit is met first. A character counts if it starts within
        // byteLength, even when its last bytes lie beyond it.
        int byteLength, count;
        std::string_view expected;
    };
    // Some literals are written in two parts because a hex escape swallows all hex digits after
    // it: in "\xA9bc" the b and c would belong to the escape. With a byteLength of 1, the two
    // bytes of \xC3\xA9 are still taken together.
    const Case cases[] = {
        {"\xC3\xA9"
         "bc",
         4, 2,
         "\xC3\xA9"
         "b"},
        {"\xC3\xA9"
         "bc",
         1, 5, "\xC3\xA9"},  // the last character is taken whole
        {"abc", 3, -1, ""},
        {"abc", -1, 3, ""},
        {"abc", 0, 3, ""},
        {"abc", 3, 0, ""},
        {"ab", 1'000, 9, "ab"},                     // a length beyond the text
        {"a\xE4\xB8", 9, 9, "a\xE4\xB8"},           // a character cut off by the end of the text
        {std::string_view("a\0bc", 4), 4, 3, "a"},  // the text ends at its zero
        {"\x80\xFF"
         "ab",
         9, 3,
         "\x80\xFF"
         "a"},  // bytes that start no character count as one each
        {"\xF0\x9F\x98\x80x", 2, 2, "\xF0\x9F\x98\x80"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(get_sub_utf_str(each.text, each.byteLength, each.count), each.expected)
            << testing::PrintToString(each.text) << " " << each.byteLength << " " << each.count;
    }
}

TEST(Utf8, WritesOneCodeUnitAndReadsItBack) {
    // The values cover one, two and three bytes. For 0xE9, the upper bits 0xE9 >> 6 = 3 go into
    // 0xC0 and give C3, and the low six bits 0x29 go into 0x80 and give A9.
    const std::pair<char16_t, std::string_view> cases[] = {
        {u'A', "A"},
        {u'\u00E9', "\xC3\xA9"},
        {u'\u4E2D', "\xE4\xB8\xAD"},
        {u'\uFFFF', "\xEF\xBF\xBF"},
        {char16_t{0xD800}, "\xED\xA0\x80"},  // a lone surrogate keeps the three-byte form
    };
    for (const auto& [unit, expected] : cases) {
        EXPECT_EQ(utf16UnitToUtf8(unit), expected) << int(unit);
        EXPECT_EQ(utf8ToUtf16(expected), std::u16string(1, unit)) << int(unit);
    }
}

TEST(Hex, WritesUpperCaseAndReadsItBack) {
    // 0x0F shows that a small byte keeps its leading zero; without it, the pairs of digits would
    // shift on reading back.
    const std::byte bytes[] = {std::byte{0x0F}, std::byte{0xA0}};
    EXPECT_EQ(BinToHex(bytes), "0FA0");
    EXPECT_EQ(HexToBin("0FA0"), Bytes(std::begin(bytes), std::end(bytes)));
    // A character that is no digit counts as 0: "0f" gives 0 * 16 + 0 = 0x00, and "Z1" gives 0 *
    // 16 + 1 = 0x01.
    EXPECT_EQ(HexToBin("0fZ1"), (Bytes{std::byte{0x00}, std::byte{0x01}})) << "only upper-case digits count";
}

TEST(Base64, EncodesAndDecodes) {
    // Inputs of three, two and one bytes need no, one and two padding signs. "M" is 01001101: its
    // first six bits are 19, a T, and the other two, filled up with zeros, are 16, a Q. The last
    // input has an explicit length because it contains a zero byte.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {"", ""}, {std::string_view("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64_encode(asBytes(plain)), encoded);
        EXPECT_EQ(base64_decode(encoded), plain);
    }
    // T is 19 and W is 22, together 010011 010110. The first eight bits are 0x4D, an M, and the
    // remaining four are dropped.
    EXPECT_EQ(base64_decode("TW"), "M") << "a group without its padding";
    EXPECT_EQ(base64_decode("T"), "") << "one character holds no byte";
    // Text wrapped into lines therefore decodes only up to its first line feed.
    EXPECT_EQ(base64_decode("TWFu\nTWFu"), "Man") << "it stops at a character outside the alphabet";
}

}  // namespace
}  // namespace quellix
