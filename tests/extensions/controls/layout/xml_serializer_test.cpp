/*
 * Writes small documents through XMLSerializer into a string stream and compares the text to the
 * last space and line break. Calls follow the document's order: openTag, attribute, text or child
 * tags, closeTag. An element with no content ends in " />", so its opening tag can be finished
 * only by a later call.
 */
#include "extensions/controls/layout/xml_serializer.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quellix {
namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(XMLSerializer, WritesTheLanguageFileLayout) {
    std::ostringstream out;
    {
        // The inner scope destroys the serializer before the comparison, so whatever it writes on
        // the way out counts.
        XMLSerializer xml(out, 4);
        xml.openTag("root");
        xml.openTag("words");
        xml.attribute("key", "a\"b\nc");
        xml.text("<&\"'>");
        xml.closeTag();
        xml.openTag("empty");
        xml.closeTag();
        xml.closeTag();
        // Counts the tags opened, root, words and empty; closing them takes nothing off.
        EXPECT_EQ(xml.getTagCount(), 3u);
    }
    EXPECT_EQ(out.str(), std::string(kDeclaration) +
                             "\n<root >"
                             "\n    <words key=\"a&quot;b\\nc\" >&lt;&amp;&quot;&apos;&gt;</words>"
                             "\n    <empty />"
                             "\n</root>\n");
}

TEST(XMLSerializer, EmptyRootsMarginsAndFailures) {
    struct Case {
        const char* why;
        unsigned indent;
        void (*write)(XMLSerializer&);
        const char* written;
    };
    const Case cases[] = {
        {"an empty root", 4,
         [](XMLSerializer& xml) {
             xml.openTag("root");
             xml.closeTag();
         },
         "\n<root />\n"},
        {"no indentation", 0,
         [](XMLSerializer& xml) {
             xml.openTag("root");
             xml.openTag("a");
             xml.closeTag();
             xml.closeTag();
         },
         "\n<root >\n<a />\n</root>\n"},
        {"an attribute after text stops the writing", 4,
         [](XMLSerializer& xml) {
             xml.openTag("root");
             xml.text("t");
             // text() has already ended the opening tag with " >", leaving no place for an
             // attribute. From here on closeTag() writes nothing either, so "</root>" is missing.
             xml.attribute("late", "x");
             xml.closeTag();
         },
         "\n<root >t\n"},
        {"a close with nothing open", 4, [](XMLSerializer& xml) { xml.closeTag(); }, "\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        {
            XMLSerializer xml(out, c.indent);
            c.write(xml);
        }
        EXPECT_EQ(out.str(), kDeclaration + std::string(c.written)) << c.why;
    }
}

TEST(XMLSerializer, AFailedStreamGetsNothingMore) {
    std::ostringstream out;
    XMLSerializer xml(out, 4);
    out.setstate(std::ios::badbit);
    xml.openTag("root");
    // The stream would take text again, so the serializer itself has to remember the failure.
    out.clear();
    xml.text("after");
    xml.closeTag();
    EXPECT_EQ(out.str(), kDeclaration) << "the failure sticks";
}

}  // namespace
}  // namespace quellix
