/*
 * Pins what parseCsprite reads from generated samples, what it refuses, and how
 * cspriteFrameGeometry turns a stored frame into texture pixels. Images come back as ranges rather
 * than copies, so the bytes that were parsed must stay alive for as long as a range is looked up
 * in them. The refusal cases damage one thing at a time, which ties each failure to a single
 * bound.
 */
#include "quellix/sprites/csprite/csprite_format.h"

#include <gtest/gtest.h>

#include "support/sample_writer.h"

namespace quellix {
namespace {

Bytes writeCsprite(const std::string& description) { return sampleBytes("csprite", description); }

// Looks for the JPEG start marker FF D8 and end marker FF D9, so a range that is off by one byte
// at either end fails. The size test comes first because the indexing after it would run out of
// bounds on an empty view.
bool isJpeg(ByteView bytes) {
    return bytes.size() > 4 && bytes[0] == std::byte{0xFF} && bytes[1] == std::byte{0xD8} &&
           bytes[bytes.size() - 2] == std::byte{0xFF} && bytes.back() == std::byte{0xD9};
}

// Packs the edge cases into one file: negative sort, offset and width values, a frame of height 0,
// a frame with nearly every field left out, an alias to a missing animation and a group without
// rectangles.
constexpr const char* kFull = R"({"scale": 150,
    "images": [{"width": 64, "height": 32, "colour": [255, 0, 0], "alpha": 128}, {"width": 16, "height": 16}],
    "animations": [
        {"name": "run", "twin": "run_mirror", "loop": 2, "delay": 125, "sort": [-7, 9],
         "frames": [{"left": 0.5, "top": 0.25, "offset": [-2.7, -2.7], "size": [-40, 30], "image": 0},
                    {"left": 0, "top": 0, "offset": [1, 2], "size": [16, 0], "image": 1},
                    {"image": 0}]},
        {"name": "stand", "frames": [{"image": 1}]}],
    "aliases": [{"name": "walk", "target": "run"}, {"name": "ghost", "target": "nobody"}],
    "groups": [{"animation": "stand", "value": 77, "flag": 1, "rects": [[1, 2, 3, 4], [5, 6, 7, 8]]},
               {"animation": "run", "rects": []}]})";

TEST(CspriteFormat, ReadsEveryTableOfAWrittenFile) {
    const Bytes bytes = writeCsprite(kFull);
    const auto file = parseCsprite(bytes);
    ASSERT_TRUE(file);
    // The scale is stored in hundredths: 150 reads as 1.5.
    EXPECT_DOUBLE_EQ(file->scale, 1.5);

    ASSERT_EQ(file->images.size(), 2u);
    EXPECT_TRUE(isJpeg(file->images[0].colour.in(bytes)));
    ASSERT_TRUE(file->images[0].alpha);
    EXPECT_TRUE(isJpeg(file->images[0].alpha->in(bytes)));
    EXPECT_TRUE(isJpeg(file->images[1].colour.in(bytes)));
    EXPECT_FALSE(file->images[1].alpha);

    ASSERT_EQ(file->animations.size(), 2u);
    const CspriteFile::FileEmbedSpriteInfo& run = file->animations[0];
    EXPECT_EQ(run.name, "run");
    EXPECT_EQ(run.twin, "run_mirror");
    EXPECT_EQ(run.loopType, CspriteFile::kHoldLast);
    EXPECT_EQ(run.delayMs, 125u);
    EXPECT_EQ(run.sortX, -7);
    EXPECT_EQ(run.sortY, 9);
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_FLOAT_EQ(run.frames[0].left, 0.5f);
    EXPECT_EQ(run.frames[0].width, -40);
    EXPECT_EQ(run.frames[1].image, 1);
    // The three frames use images 0, 1 and 0; the repeated index is reported once.
    EXPECT_EQ(cspriteImageIndices(run), (std::vector<uint32_t>{0, 1}));
    EXPECT_FALSE(file->animations[1].twin);
    EXPECT_EQ(file->animations[1].frames.size(), 1u);

    // Both aliases are kept, although "ghost" names a target that no animation has. Parsing alone
    // does not drop it.
    ASSERT_EQ(file->aliases.size(), 2u);
    EXPECT_EQ(file->aliases[0].name, "walk");
    EXPECT_EQ(file->aliases[0].target, "run");

    ASSERT_EQ(file->groups.size(), 2u);
    EXPECT_EQ(file->groups[0].animation, "stand");
    EXPECT_EQ(file->groups[0].value, 77u);
    EXPECT_TRUE(file->groups[0].flag);
    ASSERT_EQ(file->groups[0].rects.size(), 2u);
    EXPECT_EQ(file->groups[0].rects[1].x, 5u);
    EXPECT_EQ(file->groups[0].rects[1].height, 8u);
    EXPECT_TRUE(file->groups[1].rects.empty());
}

TEST(CspriteFormat, PlacesFramesOnTheirTexture) {
    const Bytes bytes = writeCsprite(kFull);
    const auto file = parseCsprite(bytes);
    ASSERT_TRUE(file);
    // Left and top are fractions of the texture: 0.5 * 64 = 32 and 0.25 * 32 = 8. The width keeps
    // its sign while the original width is 40. The x offset stays -2.7, but the y offset loses its
    // fraction towards zero and becomes -2. Nothing is clamped: 8 + 30 reaches past the texture
    // height of 32.
    const CspriteFrameGeometry cut = cspriteFrameGeometry(file->animations[0].frames[0], 64, 32);
    EXPECT_FLOAT_EQ(cut.x, 32);
    EXPECT_FLOAT_EQ(cut.y, 8);
    EXPECT_FLOAT_EQ(cut.width, -40);
    EXPECT_FLOAT_EQ(cut.height, 30);
    EXPECT_FLOAT_EQ(cut.offsetX, -2.7f);
    EXPECT_FLOAT_EQ(cut.offsetY, -2);
    EXPECT_FLOAT_EQ(cut.originalWidth, 40);
    EXPECT_FLOAT_EQ(cut.originalHeight, 30);
    EXPECT_FALSE(cut.degenerate);
    // This frame is 16 wide but 0 high, and one zero side is enough to make it degenerate.
    EXPECT_TRUE(cspriteFrameGeometry(file->animations[0].frames[1], 16, 16).degenerate);
}

// Compared with EXPECT_EQ because zero has to give 1.0 itself, not a value near it. The sample
// also shows that a file without images or animations is valid.
TEST(CspriteFormat, AStoredScaleOfZeroIsExactlyOne) {
    const auto file = parseCsprite(writeCsprite(R"({"scale": 0})"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale, 1.0);
    EXPECT_TRUE(file->animations.empty());
}

// The name fills all kNameSize bytes and leaves no room for a terminator. A reader that searched
// for a zero byte would run on into the bytes after the field.
TEST(CspriteFormat, ANameEndsAfterItsFieldWithoutAZeroByte) {
    const std::string longest(CspriteFile::kNameSize, 'n');
    const auto file = parseCsprite(writeCsprite(R"({"images": [{}], "animations": [{"name": ")" + longest +
                                                R"(", "twin": "t", "frames": [{}]}]})"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->animations[0].name, longest);
    EXPECT_EQ(file->animations[0].twin, "t");
}

TEST(CspriteFormat, RefusesWhatLiesOutsideTheFile) {
    const Bytes whole = writeCsprite(kFull);
    // Kept without its outer braces so that a case can extend it: cutting the last two characters,
    // "}]", reopens the animation record for one more field.
    const std::string one = R"("images": [{"alpha": 9}], "animations": [{"name": "a", "frames": [{}]}])";
    // The extreme numbers guard the bounds arithmetic as well as the bounds. An offset of
    // 4294967295 is the largest 32-bit value, so adding a length to it in 32 bits would wrap round
    // to a small, seemingly valid end.
    const struct {
        const char* what;
        std::string description;
    } cases[] = {
        {"a wrong magic", R"({"magic": "SENT"})"},
        {"version 1", R"({"version": 1})"},
        {"fewer than four bytes", R"({"cut": 3})"},
        {"a header cut short", R"({"cut": 140})"},
        {"a colour JPEG past the end", R"({"images": [{"length": 100000}]})"},
        {"a colour JPEG far past the end", R"({"images": [{"offset": 4294967295}]})"},
        {"an alpha JPEG past the end", R"({"images": [{"alpha": 9, "alpha_length": 100000}]})"},
        {"an image index outside the table",
         R"({"images": [{}], "animations": [{"name": "a", "frames": [{"image": 1}]}]})"},
        {"frames past the end", "{" + one.substr(0, one.size() - 2) + R"(, "first_frame": 4000000000}]})"},
        {"more frames than the file holds", R"({"animations": [{"name": "a", "frame_count": 200}]})"},
        {"animation records past the end", R"({"animation_count": 65535})"},
        {"an image table past the end", R"({"image_count": 65535})"},
        {"rectangles past the end",
         R"({"animations": [{"name": "a"}], "groups": [{"animation": "a", "rects": [[1, 1, 1, 1]]}], "cut": 390})"},
    };
    for (const auto& [what, description] : cases) {
        EXPECT_FALSE(parseCsprite(writeCsprite(description))) << what;
    }
    // The uncut file parses in the tests above, so this fixes the bound exactly: the full size
    // passes and one byte less fails.
    EXPECT_FALSE(parseCsprite(ByteView(whole).first(whole.size() - 1))) << "the last JPEG cut by one byte";
}

}  // namespace
}  // namespace quellix
