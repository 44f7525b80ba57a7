// The readers that follow nesting, given files nested far deeper than any real one, on a stack as small as the GL
// thread's may be on a device. A reader that follows the nesting on its stack ends the process here.

#include <gmock/gmock.h>

#include <string>

#include "foundation/system/thread.h"
#include "reader_rows.h"

namespace quellix {
namespace {

/// The smallest stack a device gives the thread that reads files.
constexpr size_t kDeviceStack = 1 << 20;
/// Twenty times the depth at which an unbounded parse overflows that stack.
constexpr int kDepth = 100'000;

std::string repeated(std::string_view part, int times) {
    std::string text;
    text.reserve(part.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

std::string nested(std::string_view before, std::string_view open, std::string_view close, std::string_view after) {
    return std::string(before) + repeated(open, kDepth) + repeated(close, kDepth) + std::string(after);
}

struct DeepFile {
    const char* reader;
    std::string text;
    /// Whether the reader takes it: a value it does not use may be as deep as it likes.
    bool taken = false;
};

const ReaderRow& rowNamed(std::string_view name) {
    for (const ReaderRow& row : readerRows()) {
        if (row.name == name) return row;
    }
    ADD_FAILURE() << "no reader " << name;
    return readerRows().front();
}

class DeeplyNested : public Readers {
protected:
    /// Whether the reader took the text, read on a thread with the device's stack.
    bool readOnSmallStack(const ReaderRow& row, const std::string& text) {
        bool taken = true;
        Thread thread;
        EXPECT_TRUE(thread.Run([&] { taken = row.read(*this, asBytes(text)); }, kDeviceStack));
        EXPECT_TRUE(thread.Join());
        return taken;
    }
};

TEST_F(DeeplyNested, IsReadWithinTheDeviceStack) {
    const std::string cyclic = R"(<ParticleSystem is_cycle="true">)";
    const DeepFile files[] = {
        {"XmlDocument", nested("<config>", "<a>", "</a>", "</config>")},
        // Quoted brackets and self-closed elements between the levels count as the parser reads them.
        {"XmlDocument", nested("", R"(<a b="/>" c='<x>'><!-- <y/> --><e/><![CDATA[<z>]]>)", "</a>", "")},
        {"ParticleScript", nested(cyclic, "<Technique>", "</Technique>", "</ParticleSystem>")},
        {"PropertyList",
         nested(R"(<plist version="1.0"><dict><key>k</key>)", "<array>", "</array>", "</dict></plist>")},
        {"ImageSet", nested(R"(<Imageset Name="ui">)", "<Image>", "</Image>", "</Imageset>")},
        {"TmxMap", nested(R"(<map orientation="orthogonal" width="2" height="2" tilewidth="4" tileheight="4">)",
                          "<properties>", "</properties>", "</map>")},
        {"LanguageFile", nested("<root>", R"(<words key="a">)", "</words>", "</root>")},
        {"RichTextMarkup", nested("", "<b>", "</b>", "")},
        {"LoginTicketAnswer", nested(R"({"status": 1, "ticket": )", "[", "]", "}"), true},
        {"MobileConfig", nested("MobileTable = ", "{", "}", "")},
    };
    for (const DeepFile& file : files) {
        EXPECT_EQ(readOnSmallStack(rowNamed(file.reader), file.text), file.taken) << file.reader;
    }
}

}  // namespace
}  // namespace quellix
