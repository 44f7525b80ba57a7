// Bitmap-font descriptions, and the label that draws from one, read back from GL.
#include <gmock/gmock.h>

#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/bmfont_format.h"
#include "quellix/label/label_bmfont.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite_textures.h"
#include "quellix/sprites/texture_cache.h"
#include "support/draw_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// "A" is the red top left of a 16 x 16 page, "B" the green top right; the pair kerns by -2.
constexpr const char* kFont =
    "info face=\"test\" size=8\n"
    "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=2\n"
    "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=2 xadvance=8 page=0\n"
    "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=2 xadvance=8 page=0\n"
    "kerning first=65 second=66 amount=-2\n";

TEST(BMFontFormat, ReadsCharactersKerningsAndThePage) {
    const std::optional<BMFontFile> font = parseBMFont(kFont);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineHeight, 10);
    EXPECT_EQ(font->pageFile, "page.png");
    ASSERT_EQ(font->chars.size(), 2u);
    // The ids are character codes, so 66 is "B". A missing entry makes at throw, which fails the
    // test.
    EXPECT_EQ(font->chars.at(66).x, 8);
    EXPECT_EQ(font->chars.at(66).yOffset, 2);
    // The key is the pair in reading order, first character then second.
    EXPECT_EQ(font->kernings.at({65, 66}), -2);
    EXPECT_FALSE(parseBMFont("common lineHeight=10\nchar id=65 width=8\n"));  // no page
    EXPECT_FALSE(parseBMFont("page id=0 file=\"page.png\"\n"));               // no character
}

TEST(BMFontLabel, DrawsItsCharactersFromThePageAndKeepsItsFontFile) {
    DrawFixture draw{64, 64};
    ASSERT_TRUE(draw.gl);
    TempDirectory files;
    files.write("font.fnt", kFont);
    std::vector<uint8_t> rgba;
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const uint32_t pixel = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
            // Writes red, green, blue and alpha in that order, starting from the highest byte of
            // the colour value. Rows run from the top, so red and green end up in the upper half.
            rgba.insert(rgba.end(), {uint8_t(pixel >> 24), uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
        }
    }
    const Ref<CCImage> image = makeRef<CCImage>();
    ASSERT_TRUE(image->myinitWithImageData(rgba.data(), int(rgba.size()), kImageFormatRawData, 16, 16));
    // Saved beside the font file, under the name that its page line gives.
    ASSERT_TRUE(image->saveToFile((files / "page.png").c_str(), false));

    const std::string fnt = files / "font.fnt";
    const Ref<CCLabelBMFont> label(CCLabelBMFont::create("AB?", fnt.c_str()));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getFntFile(), fnt.c_str());
    EXPECT_STREQ(label->getString(), "AB?");
    // The unknown character is left out; B stands 2 closer for the kerning.
    EXPECT_EQ(label->getChildrenCount(), 2u);
    // A advances 8 and B another 8 - 2 = 6, which makes 14; the height is one line of 10.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(14, 10)));
    // Puts the lower left corner on the origin, so the probes below read in the label's own
    // coordinates.
    label->setAnchorPoint(CCPoint(0, 0));
    draw.clear();
    label->visit();
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(3, 4), kRed);
    // B starts at 6 because of the kerning and covers x 6 to 14.
    EXPECT_EQ(draw.pixelAt(10, 4), kGreen);
    // The yoffset of 2 leaves the top two rows of the line empty, y 8 to 10.
    EXPECT_EQ(draw.pixelAt(3, 9), kBlack);

    label->setString("B\nA");
    // As wide as the widest line, 8, and two lines of 10 high.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 20)));
    EXPECT_EQ(CCLabelBMFont::create("A", (files / "none.fnt").c_str()), nullptr);

    // Advances and line heights near int's limit add up past it, as the file gives them.
    std::string wide = kFont;
    wide.replace(wide.find("lineHeight=10"), 13, "lineHeight=2147483647");
    // Searching from the end finds the entry of "B", and "A" keeps its advance of 8. That is why
    // the text below is made of B alone.
    wide.replace(wide.rfind("xadvance=8"), 10, "xadvance=2147483647");
    files.write("wide.fnt", wide);
    const Ref<CCLabelBMFont> far(CCLabelBMFont::create("BB\nB", (files / "wide.fnt").c_str()));
    ASSERT_NE(far, nullptr);
    // Two advances in the first line and two line heights give twice int's largest value each way,
    // more than an int sum could hold.
    EXPECT_TRUE(far->getContentSize().equals(CCSize(2 * 2147483647.0f, 2 * 2147483647.0f)));
    // The caches are shared and would outlast this test. They are emptied while draw still holds
    // the GL context that their textures and shaders belong to.
    CCLabelBMFont::purgeCachedData();
    CCTextureCache::purgeSharedTextureCache();
    CCPoolManager::sharedPoolManager()->pop();
    CCShaderCache::purgeSharedShaderCache();
}

}  // namespace
}  // namespace quellix
