#include "extensions/controls/richtext/mini_html_parser.h"

#include <gmock/gmock.h>

#include <string>

#include "support/heap_peak.h"

namespace quellix {
namespace {

/// Each segment as its text in brackets after its elements, such as "b(c='1')>i>[C]"; a line break as "|".
std::string describe(const std::vector<myCCMiniHtmlParser::Data>& segments) {
    std::string text;
    for (const myCCMiniHtmlParser::Data& segment : segments) {
        if (!text.empty()) text += ' ';
        if (segment.isBreak) {
            text += "|" + segment.text;
            continue;
        }
        for (const myCCMiniHtmlParser::Atom& atom : segment.atoms) {
            text += atom.name;
            if (!atom.attrs.empty()) {
                text += '(';
                for (size_t i = 0; i < atom.attrs.size(); ++i) {
                    text += (i ? " " : "") + atom.attrs[i].name + "='" + atom.attrs[i].value + "'";
                }
                text += ')';
            }
            text += '>';
        }
        text += "[" + segment.text + "]";
    }
    return text;
}

std::string parse(const std::string& markup) {
    myCCMiniHtmlParser parser;
    return describe(parser.Parse(markup.c_str()));
}

TEST(MiniHtmlParser, SegmentsCarryTheirEnclosingElements) {
    struct Case {
        const char* markup;
        const char* segments;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "[plain text]"},
        {"A<b>B<i>C</i>D</b>E", "[A] b>[B] b>i>[C] b>[D] [E]"},
        {"one<br>two<br/>three", "[one] |<br> [two] |<br/> [three]"},
        {"<br />", "br>[]"},
        {R"(<font face='x\'y' size="12">T</font>)", R"(font(face='x\'y' size='12')>[T])"},
        {"<img src='a.png'/>", "img(src='a.png')>[]"},
        {"<b>x</i>", "b>[x]"},
        {"<f a=1>x</f>", "[<f a=1>x</f>]"},
        {"< b>x</b>", "[< b>x</b>]"},
        {"<h1>x</h1>", "[<h1>x</h1>]"},
        {R"(<b>a\</b>c</b>)", R"(b>[a\</b>c])"},
        {"a<b>bc", "[a<b>bc]"},
        {"<a><b>x</b>", "[<a>] b>[x]"},
        {"<b>x</b  >y", "b>[x] [y]"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.markup), c.segments) << c.markup;
}

TEST(MiniHtmlParser, HostileMarkupEndsQuicklyAndWhole) {
    // Unclosed elements once cost twice as much each; now their text comes back once and whole, and the parser looks
    // at each byte a bounded number of times: the passes it may make, and one to end those it began.
    std::string unclosed;
    for (int i = 0; i < 1000; ++i) unclosed += "<a x='1'>t";
    EXPECT_EQ(parse(unclosed), "[" + unclosed + "]");
    EXPECT_EQ(parse(unclosed + "</a>"), "[" + unclosed.substr(0, unclosed.size() - 10) + "] a(x='1')>[t]");
    const std::string kinds[] = {"<a>t", "<a x='1'>t<br>", "<a><b>t</b>", "<a>t</"};
    for (const std::string& kind : kinds) {
        std::string hostile;
        while (hostile.size() < 64 * 1024) hostile += kind;
        hostile += "</a>";
        myCCMiniHtmlParser parser;
        parser.Parse(hostile.c_str());
        EXPECT_LE(parser.Steps(), (myCCMiniHtmlParser::kMaxDepth + 3) * hostile.size()) << kind;
    }

    std::string deep;
    for (size_t i = 0; i < 100; ++i) deep += "<b>";
    deep += "x";
    for (size_t i = 0; i < 100; ++i) deep += "</b>";
    myCCMiniHtmlParser parser;
    const auto& segments = parser.Parse(deep.c_str());
    ASSERT_FALSE(segments.empty());
    size_t deepest = 0;
    for (const auto& segment : segments) deepest = std::max(deepest, segment.atoms.size());
    EXPECT_EQ(deepest, myCCMiniHtmlParser::kMaxDepth) << "deeper elements stay text";

    const std::string longToken(100'000, 'w');
    EXPECT_EQ(parse("<b>" + longToken + "</b>"), "b>[" + longToken + "]") << "nothing is cut";
}

TEST(MiniHtmlParser, SegmentsShareTheirElements) {
    // Links nested as deep as elements go, each with a long address, around many line breaks: every break's segment
    // once copied the whole stack with its attributes, 13 KB each.
    std::string markup;
    for (size_t i = 0; i < myCCMiniHtmlParser::kMaxDepth; ++i) markup += "<a href='" + std::string(200, 'h') + "'>";
    for (int i = 0; i < 20'000; ++i) markup += "t<br>";
    for (size_t i = 0; i < myCCMiniHtmlParser::kMaxDepth; ++i) markup += "</a>";
    myCCMiniHtmlParser parser;
    HeapPeak peak;
    const auto& segments = parser.Parse(markup.c_str());
    ASSERT_EQ(segments.size(), 40'000u);
    EXPECT_EQ(segments.back().atoms.size(), myCCMiniHtmlParser::kMaxDepth);
    EXPECT_EQ(segments.back().atoms[0].attrs.at(0).value, std::string(200, 'h'));
    EXPECT_LT(peak.bytes(), 64 * markup.size());
}

TEST(MiniHtmlParser, Helpers) {
    EXPECT_TRUE(IsSpace(' '));
    EXPECT_TRUE(IsSpace('\t'));
    EXPECT_FALSE(IsSpace('\n'));
    EXPECT_STREQ(Eat(" \t x"), "x");
    EXPECT_TRUE(BeginWith("abc", ""));
    EXPECT_TRUE(BeginWith("abc", "ab"));
    EXPECT_FALSE(BeginWith("ab", "abc"));
}

}  // namespace
}  // namespace quellix
