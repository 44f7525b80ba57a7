/*
 * Exercises four ways of holding data: a resizable byte buffer, a tagged binary format, an XML
 * settings tree and a bit set. The binary format and the XML tree are written and read back, with
 * exact bytes compared where the layout matters. Much of the rest concerns refusal: a call that
 * fails must leave the output, the read position or the loaded document as it was. The bit set
 * tests separate the size in bits from the whole 32-bit words behind it.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "foundation/data/bitset.h"
#include "foundation/data/buffer.h"
#include "foundation/data/tlv.h"
#include "foundation/data/xml_config.h"
#include "foundation/data/xml_document.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Copies just the bytes pushed so far, not the whole block, so the comparison covers the size as
// well as the content.
std::vector<uint8_t> written(const myTLVSerializer& out) { return {out.GetData(), out.GetData() + out.GetSize()}; }

TEST(Buffer, CopiesItsBytesAndKeepsThemWhenResized) {
    myBuffer buffer;
    EXPECT_EQ(buffer.size(), 0u);
    buffer.resize(4);
    std::memcpy(buffer.ptr(), "abcd", 4);

    myBuffer copy = buffer;
    copy.ptr()[0] = std::byte{'X'};
    EXPECT_EQ(std::memcmp(buffer.ptr(), "abcd", 4), 0) << "the copy has bytes of its own";

    // Shrinking drops "cd" for good; after growing back to 8, only the first two bytes have a
    // known value.
    buffer.resize(2);
    buffer.grow_to(1);
    EXPECT_EQ(buffer.size(), 2u) << "grow_to never shrinks";
    buffer.grow_to(8);
    EXPECT_EQ(buffer.size(), 8u);
    EXPECT_EQ(std::memcmp(buffer.ptr(), "ab", 2), 0);

    // Self-assignment must not give up the old bytes before they have been copied.
    copy = copy;
    EXPECT_EQ(std::memcmp(copy.ptr(), "Xbcd", 4), 0);
    copy = buffer;
    EXPECT_EQ(copy.size(), 8u);
    copy.release();
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(copy.ptr(), nullptr);
}

TEST(TLV, WritesItemsThatFit) {
    uint8_t block[16];
    myTLVSerializer out(block, 16);
    ASSERT_TRUE(out.Pushf("is", 7, "ab"));
    // The number is tag 3 and four bytes, low byte first. The text is tag 7, a four-byte length of
    // 3 that counts the closing zero, then the characters: 5 + 8 = 13 bytes.
    EXPECT_THAT(written(out), ElementsAre(3, 7, 0, 0, 0, 7, 3, 0, 0, 0, 'a', 'b', 0));

    // One byte less than the 13 needed. The number alone would fit, but it is taken back when the
    // text does not.
    myTLVSerializer small(block, 12);
    EXPECT_FALSE(small.Pushf("is", 7, "ab"));
    EXPECT_EQ(small.GetSize(), 0) << "a failed call writes nothing";
    EXPECT_TRUE(small.Pushf("i", 7));
    EXPECT_FALSE(small.Pushf("x", 1)) << "an unknown letter";
    EXPECT_FALSE(small.Pushf("[b", 1)) << "a list that is not closed";
    // Still the five bytes of the one successful push, so the refused calls after it left nothing
    // behind.
    EXPECT_EQ(small.GetSize(), 5);
}

TEST(TLV, NestsListsAndReadsThemBack) {
    uint8_t block[64];
    myTLVSerializer out(block, sizeof block);
    ASSERT_TRUE(out.Pushf("[bb]", 1, 2));
    // A list is tag 8 and the length of its content, here two items of tag and value, 2 + 2 = 4
    // bytes.
    EXPECT_THAT(written(out), ElementsAre(8, 4, 0, 0, 0, 1, 1, 1, 2));

    int8_t first = 0, second = 0;
    TLVUnserializer in(out.GetData(), out.GetSize());
    ASSERT_TRUE(in.Popf("[bb]", &first, &second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(in.AtEnd());
}

TEST(TLV, CarriesEveryKindOfValue) {
    uint8_t innerBlock[16];
    myTLVSerializer inner(innerBlock, sizeof innerBlock);
    ASSERT_TRUE(inner.Pushf("h", -2));

    uint8_t block[128];
    myTLVSerializer out(block, sizeof block);
    // The values need the width of their letters: 300 overflows one byte, -70000 two, and 1 << 40
    // four. Both fractions are exact in binary, so they can be compared for equality.
    ASSERT_TRUE(out.Pushf("bhikfdsl[i[s]]", -1, 300, -70000, int64_t{1} << 40, 1.5, 2.25, "text", &inner, 9, "deep"));

    int8_t b = 0;
    int16_t h = 0;
    int32_t i = 0, nestedInt = 0;
    int64_t k = 0;
    float f = 0;
    double d = 0;
    const char *text = nullptr, *deep = nullptr;
    // Filled by the l item with a reader for the inner list, which has a position of its own: it
    // is read below, after the outer reader has reached its end.
    TLVUnserializer list;
    TLVUnserializer in(out.GetData(), out.GetSize());
    ASSERT_TRUE(in.Popf("bhikfdsl[i[s]]", &b, &h, &i, &k, &f, &d, &text, &list, &nestedInt, &deep));
    EXPECT_EQ(b, -1);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(i, -70000);
    EXPECT_EQ(k, int64_t{1} << 40);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(nestedInt, 9);
    EXPECT_STREQ(deep, "deep");
    // The pointer leads into the block, so the text lives only as long as the block does and
    // changes with it.
    EXPECT_GE(text, reinterpret_cast<const char*>(block)) << "the text is read in place";
    EXPECT_TRUE(in.AtEnd());

    int16_t fromList = 0;
    ASSERT_TRUE(list.Popf("h", &fromList));
    EXPECT_EQ(fromList, -2);
}

TEST(TLV, RefusesItemsOfAnotherTypeOrCutShort) {
    uint8_t block[32];
    myTLVSerializer out(block, sizeof block);
    ASSERT_TRUE(out.Pushf("bs", 5, "abc"));

    int32_t wrong = 0;
    TLVUnserializer in(out.GetData(), out.GetSize());
    EXPECT_FALSE(in.Popf("i", &wrong)) << "a b item is no i item";
    int8_t b = 0;
    ASSERT_TRUE(in.Popf("b", &b)) << "a failed read keeps the position";
    EXPECT_EQ(b, 5);

    // Texts whose length runs past the block, or whose head is cut, and one without its zero.
    for (int cut : {1, 2, 5}) {
        const char* text = nullptr;
        // Starts behind the 2-byte b item. The text item has 9 bytes: cutting 1 removes its zero,
        // cutting 2 a letter as well, and cutting 5 leaves only three of the four length bytes.
        TLVUnserializer shortened(out.GetData() + 2, out.GetSize() - 2 - cut);
        EXPECT_FALSE(shortened.Popf("s", &text)) << cut;
        EXPECT_EQ(text, nullptr);
    }
    // The length matches the bytes present, but the last one is not zero, so the item can't be
    // handed out as a C string.
    const uint8_t unterminated[] = {7, 2, 0, 0, 0, 'a', 'b'};
    const char* text = nullptr;
    EXPECT_FALSE(TLVUnserializer(unterminated, sizeof unterminated).Popf("s", &text));
    // The claimed length is 0x7FFFFFFF with two bytes behind it. Adding it to a position in signed
    // 32-bit arithmetic would overflow.
    const uint8_t overlong[] = {8, 0xFF, 0xFF, 0xFF, 0x7F, 1, 1};
    TLVUnserializer list(overlong, sizeof overlong);
    EXPECT_FALSE(list.Popf("[b]", &b));
}

// The framework builds a new fixture for each test, so each one starts with an empty
// configuration.
class XmlSettings : public testing::Test {
protected:
    // Turns a failed lookup into a marker text, so a missing item can't be mistaken for an empty
    // one.
    std::string get(const char* path) {
        std::string value;
        return config.get_item(path, &value) ? value : "<none>";
    }

    XMLConfig config;
};

TEST_F(XmlSettings, SetsAndGetsElementsAndAttributes) {
    // Creates the missing elements on the way; the part after "@" names an attribute. A null list,
    // as in the call below, means that kind of name is not wanted.
    ASSERT_TRUE(config.set_item("/cfg/a@b", "1"));
    EXPECT_EQ(get("/cfg/a@b"), "1");
    std::vector<std::string> children;
    ASSERT_TRUE(config.list_item("/cfg", &children, nullptr));
    EXPECT_THAT(children, ElementsAre("a"));

    ASSERT_TRUE(config.set_item("/cfg/name", "first"));
    ASSERT_TRUE(config.set_item("/cfg/name", "second"));
    EXPECT_EQ(get("/cfg/name"), "second") << "the text is replaced, not added to";
    ASSERT_TRUE(config.set_item("/cfg/a@c", "2"));
    // The path contains a backslash before the slash, which makes the slash part of the name. The
    // listing further down shows the element as "we/ird".
    ASSERT_TRUE(config.set_item("/cfg/we\\/ird", "escaped"));
    EXPECT_EQ(get("/cfg/we\\/ird"), "escaped");

    std::vector<std::string> attributes;
    children.clear();
    ASSERT_TRUE(config.list_item("/cfg/a", &children, &attributes));
    EXPECT_THAT(children, ElementsAre());
    EXPECT_THAT(attributes, ElementsAre("b", "c"));
    children.clear();
    ASSERT_TRUE(config.list_item("/cfg", &children, nullptr));
    // Names come in the order of creation, and "name" appears once although it was set twice.
    EXPECT_THAT(children, ElementsAre("a", "name", "we/ird"));
    EXPECT_EQ(get("/cfg/name/../a@c"), "2") << "\"..\" climbs back to the parent";

    // A walk goes on from where the previous one ended.
    config.clean();
    // The document survives clean, since the "1" set at the start is found again. The second path
    // has no leading slash, so it continues from cfg, where this call ended.
    ASSERT_TRUE(config.find_item("/cfg", true));
    ASSERT_TRUE(config.find_item("a@b", true));
    std::string value;
    ASSERT_TRUE(config.get(&value));
    EXPECT_EQ(value, "1");
}

TEST_F(XmlSettings, LooksUpWithoutCreating) {
    EXPECT_EQ(get("/missing"), "<none>");
    EXPECT_EQ(get("/cfg/a@b"), "<none>");
    ASSERT_TRUE(config.set_item("/cfg/a", "text"));
    EXPECT_EQ(get("/cfg/a@none"), "<none>");
    EXPECT_EQ(get("/cfg"), "<none>") << "an element without text has no value";
    EXPECT_FALSE(config.list_item("/cfg/b", nullptr, nullptr));
    EXPECT_FALSE(config.set_item("cfg/a", "x")) << "a path enters the document with \"/\"";
    EXPECT_EQ(get("/cfg/a"), "text");
}

TEST_F(XmlSettings, ReadsAndWritesFiles) {
    const TempDirectory directory;
    EXPECT_FALSE(config.read(directory / "missing.xml"));
    const std::string path =
        directory.write("settings.xml", "<settings><window width=\"640\">main</window></settings>");
    ASSERT_TRUE(config.read(path));
    EXPECT_EQ(get("/settings/window@width"), "640");
    EXPECT_EQ(get("/settings/window"), "main");

    ASSERT_TRUE(config.set_item("/settings/window@height", "480"));
    ASSERT_TRUE(config.write(directory / "saved.xml"));
    // A second object reads the file, so the value must come from the disk and not from memory.
    XMLConfig reread;
    ASSERT_TRUE(reread.read(directory / "saved.xml"));
    std::string value;
    ASSERT_TRUE(reread.get_item("/settings/window@height", &value));
    EXPECT_EQ(value, "480");

    directory.write("broken.xml", "<settings><window>");
    EXPECT_FALSE(config.read(directory / "broken.xml"));
    // The height was set after the first read and exists only in the document in memory, so
    // finding it shows that this document was not replaced.
    EXPECT_EQ(get("/settings/window@height"), "480") << "a failed read keeps the document";
}

// Nesting is bounded before the parser follows it on the stack; up to the bound, a file reads as ever.
TEST_F(XmlSettings, ReadsFilesNestedUpToTheBoundAndNoDeeper) {
    const TempDirectory directory;
    // The root is the first level, so depth - 1 elements follow inside it. The "<a>" in the
    // comment, the "/>" in the attribute and the self-closing <e/> must not count: the innermost
    // <e/> lies one level below the bound and the file still reads.
    const auto nested = [&](size_t depth) {
        std::string text = "<?xml version=\"1.0\"?><!-- <a> --><settings>";
        for (size_t i = 1; i < depth; ++i) text += "<a at=\"/>\"><e/>";
        for (size_t i = 1; i < depth; ++i) text += "</a>";
        return directory.write("nested.xml", text + "</settings>");
    };
    ASSERT_TRUE(config.read(nested(kDeepestXmlNesting)));
    std::vector<std::string> children;
    ASSERT_TRUE(config.list_item("/settings/a/a/a", &children, nullptr));
    EXPECT_THAT(children, ElementsAre("e", "a"));
    EXPECT_FALSE(config.read(nested(kDeepestXmlNesting + 1)));
}

TEST(Bitset, SetsAndTestsBitsWithinItsSize) {
    const Bitset standard;
    EXPECT_EQ(standard.GetDataLen(), 32u);
    EXPECT_EQ(standard.GetSize(), 1'024u);

    Bitset bits(40);
    // 40 bits need two 32-bit words, with 24 spare bits in the second. Bit 40 would fit there, but
    // the size decides what may be set.
    EXPECT_EQ(bits.GetDataLen(), 2u);
    EXPECT_FALSE(bits.Test(40));
    bits.Set(40, true);
    EXPECT_EQ(bits.GetDataPtr()[1], 0u) << "beyond the size nothing changes";
    bits.Set(33, true);
    EXPECT_TRUE(bits.Test(33));
    // Bit 33 is bit 1 of the second word, hence the value 2.
    EXPECT_EQ(bits.GetDataPtr()[1], 2u);
    bits.Set(33, false);
    EXPECT_FALSE(bits.Test(33));

    bits.SetFrom(30, 100, true);
    // Bits 30 to 39 are set: the top two of the first word and the low eight of the second.
    EXPECT_EQ(bits.GetDataPtr()[0], 0xC000'0000u);
    EXPECT_EQ(bits.GetDataPtr()[1], 0xFFu) << "clipped to the size";
    uint32_t found = 0;
    // The search may return a position past the size, one that Test and Set don't accept, so
    // compare the result with the size before using it.
    ASSERT_TRUE(bits.GetFirstZero(found, 30));
    EXPECT_EQ(found, 40u) << "whole words are searched";
    ASSERT_TRUE(bits.GetFirstTrue(found, 0));
    EXPECT_EQ(found, 30u);

    bits.Inverse();
    EXPECT_EQ(bits.GetDataPtr()[0], 0x3FFF'FFFFu);
    bits.Reset();
    EXPECT_FALSE(bits.GetFirstTrue(found, 0));
    bits.Reserve(70);
    EXPECT_EQ(bits.GetDataLen(), 3u);
    // Even a size of zero keeps one word.
    EXPECT_EQ(Bitset(0).GetDataLen(), 1u);

    uint32_t word = 0, offset = 0;
    // 69 = 2 * 32 + 5, so the bit is number 5 of word 2.
    Bitset::CalcIndexSavePosAndOffset(69, word, offset);
    EXPECT_EQ(word, 2u);
    EXPECT_EQ(offset, 5u);
}

TEST(Bitset, FindsTheFirstRunOfClearBits) {
    Bitset bits(8);
    for (uint32_t bit : {0, 1, 4}) bits.Set(bit, true);  // 1 1 0 0 1 0 0 0
    uint32_t start = 0;
    ASSERT_TRUE(bits.FindMultiZero(3, start));
    EXPECT_EQ(start, 5u);
    ASSERT_TRUE(bits.FindMultiZero(2, start));
    EXPECT_EQ(start, 2u);
    // The longest run is bits 5 to 7. The word has clear bits after them, but they lie past the
    // size of 8 and don't lengthen the run.
    EXPECT_FALSE(bits.FindMultiZero(4, start)) << "a run must end within the size";

    Bitset wide(100);
    wide.SetFrom(0, 31, true);
    wide.Set(60, true);
    // The gap before bit 60 is shorter than 35, so the run is 61 to 95: the last three bits of one
    // word and all 32 of the next.
    ASSERT_TRUE(wide.FindMultiZero(35, start));
    EXPECT_EQ(start, 61u);
}

}  // namespace
}  // namespace quellix
