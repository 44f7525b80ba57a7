// System-font and glyph-cache labels and the text field, drawn by the host's Java text renderer and read back
// from GL.
#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/input/ime_dispatcher.h"
#include "quellix/label/font_cache.h"
#include "quellix/label/label_ftc.h"
#include "quellix/label/label_ttf.h"
#include "quellix/label/text_field_ttf.h"
#include "quellix/sprites/bitmap_dc.h"
#include "quellix/sprites/image.h"
#include "support/draw_fixture.h"
#include "support/engine_host.h"
#include "support/jvm.h"

namespace quellix {
namespace {

// The tests count from the middle of this surface: x runs from -240 to 240 and y from -160 to 160.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

// The counter belongs to the shared BitmapDC and is not reset here, so a test reads it first and
// compares against that reading.
uint64_t bitmapsDrawn() { return BitmapDC::shared().drawCount(); }

// Red is in the top byte and blue in the third: 0xFF7800FF gives red 255, green 120 and blue 0.
int red(uint32_t pixel) { return int(pixel >> 24); }
int green(uint32_t pixel) { return int(pixel >> 16 & 0xFF); }
int blue(uint32_t pixel) { return int(pixel >> 8 & 0xFF); }

// Each test gets a fixture of its own, but the font caches, the autorelease pool and the shader
// cache are shared by the process, so whatever a test leaves in them has to be cleared in
// TearDown.
class LabelTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a Java VM,
    // the registered bitmap natives and a GL context.
    void SetUp() override {
        ASSERT_NE(testJvm(), nullptr);
        ASSERT_TRUE(registerBitmapNatives(testJvm()));
        ASSERT_TRUE(draw.gl);
        draw.clear();
        glEnable(GL_BLEND);
        // glEnable goes straight to GL, past the state cache. Without this call the cache could
        // still hold values that no longer match the real state.
        GLStateCache::invalidate();
    }
    void TearDown() override {
        // All three steps run before the draw member is destroyed, so textures and programs are
        // still deleted in a live GL context.
        CCFontCacheManager::PurgeFontCacheManager();
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }

    /// Visits the node as the scene would and renders the frame.
    void drawFrame(myCCNode* node) {
        draw.clear();
        // Visiting is also where a dirty label rebuilds itself, so a content size read after this
        // call is that of the current text and looks.
        node->visit();
        draw.endFrame();
    }

    // One bright component is enough, so pure red, green or blue text counts as well as white.
    // Faint edge pixels, with no component above 100, are left out.
    int litPixels(float x, float y, float width, float height) const {
        return draw.countPixels(x, y, width, height,
                                [](uint32_t p) { return red(p) > 100 || green(p) > 100 || blue(p) > 100; });
    }

    DrawFixture draw{kWidth, kHeight};
};

TEST_F(LabelTest, LatinVietnameseAndChineseLabelsAreDrawnInTheirColours) {
    struct Line {
        const char* text;
        ccColor3B colour;
        float y;
    };
    const Line lines[] = {
        {"Quellix labels: the quick brown fox", {255, 255, 255}, 100},
        {"Tiếng Việt: Xin chào thế giới", {255, 220, 0}, 40},
        {"中文：你好，世界", {0, 255, 255}, -20},
    };
    const Ref<myCCNode> scene = myCCNode::create();
    // These are plain pointers: the labels stay alive through the scene that they are added to
    // below.
    std::vector<CCLabelTTF*> labels;
    for (const Line& line : lines) {
        CCLabelTTF* label = CCLabelTTF::create(line.text, "黑体", 26, 0);
        ASSERT_NE(label, nullptr);
        // With the anchor in the lower left corner, the position and the content size together
        // give exactly the rectangle whose pixels are counted later.
        label->setAnchorPoint(CCPoint(0, 0));
        label->setPosition(CCPoint(-220, line.y));
        label->setColor(line.colour);
        scene->addChild(label);
        labels.push_back(label);
    }
    // The glyph-cache label draws the same kind of text from the shared cache.
    CCLabelFTC* cached = CCLabelFTC::create("缓存 cached Việt", "黑体", 26, 0);
    ASSERT_NE(cached, nullptr);
    // No anchor is set here, and the pixels are still counted from the position, so this label has
    // to extend right and up from it by itself.
    cached->setPosition(CCPoint(-220, -90));
    cached->setFontFillColor(ccColor3B{255, 120, 255}, true);
    scene->addChild(cached);
    drawFrame(scene);

    for (size_t i = 0; i < std::size(lines); ++i) {
        const CCSize size = labels[i]->getContentSize();
        EXPECT_GT(size.width, 150) << lines[i].text;
        EXPECT_GT(litPixels(-220, lines[i].y, size.width, size.height), 150) << lines[i].text;
    }
    EXPECT_GT(cached->getContentSize().width, 150);
    // Without a fallback the text is made of cached glyphs, so the pixels counted next come from
    // the glyph sprites and not from a system-font bitmap.
    EXPECT_EQ(cached->getFallbackLabel(), nullptr);
    // A fully covered pixel is (255, 120, 255) and passes. White text would fail on its green of
    // 255, so the count also shows that the fill colour reached the glyphs.
    EXPECT_GT(draw.countPixels(-220, -90, cached->getContentSize().width, cached->getContentSize().height,
                               [](uint32_t p) { return red(p) > 150 && green(p) < 150 && blue(p) > 150; }),
              100);
    // Yellow has no blue, cyan no red; nothing is drawn beside the labels.
    EXPECT_GT(draw.countPixels(-220, 40, 400, 30, [](uint32_t p) { return red(p) > 200 && blue(p) < 60; }), 50);
    EXPECT_GT(draw.countPixels(-220, -20, 400, 30, [](uint32_t p) { return red(p) < 60 && green(p) > 200; }), 50);
    // This strip runs from y = -160 to -110 and so ends below the lowest label, which starts at
    // -90.
    EXPECT_EQ(litPixels(-240, -160, 480, 50), 0);
    EXPECT_TRUE(draw.saveFrame("labels.png"));
}

TEST_F(LabelTest, ManySettersCauseOneBitmapAndUnchangedTextNone) {
    const Ref<CCLabelTTF> label(CCLabelTTF::create("first", "黑体", 20, 0));
    ASSERT_NE(label, nullptr);
    // A label without a texture draws its first text at once.
    const uint64_t before = bitmapsDrawn();
    // From here to the check of the counter each setter only records its change. If one of them
    // rebuilt by itself, the count would rise before the frame is drawn.
    label->setString("second");
    label->setFontSize(24, true);
    label->setFontFillColor(ccColor3B{255, 0, 0}, true);
    label->setFontWeight(700, true);
    label->setDimensions(CCSize(200, 40), true);
    label->setVerticalAlignment(1, true);
    EXPECT_TRUE(label->isTextureDirty());
    EXPECT_EQ(bitmapsDrawn(), before);
    drawFrame(label);
    EXPECT_EQ(bitmapsDrawn(), before + 1);
    // The width comes from setDimensions, not from the measured text.
    EXPECT_EQ(label->getContentSize().width, 200);

    // Both values are the ones already set, so the label must not become dirty and the next frame
    // must reuse its texture.
    label->setString("second");
    label->setFontSize(24, true);
    drawFrame(label);
    EXPECT_EQ(bitmapsDrawn(), before + 1);
    // The horizontal alignment rebuilds at once.
    label->setHorizontalAlignment(2, true);
    // No frame is drawn between the change and this reading, so the extra bitmap can only come
    // from the setter itself.
    EXPECT_EQ(bitmapsDrawn(), before + 2);
    EXPECT_FALSE(label->isTextureDirty());
}

TEST_F(LabelTest, CreationDefaultsAndBlankTexts) {
    const Ref<CCLabelTTF> empty(CCLabelTTF::create());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getFontName(), "黑体");
    EXPECT_EQ(empty->getFontSize(), 12);
    EXPECT_EQ(empty->getFontWeight(), 0);
    EXPECT_EQ(empty->getHorizontalAlignment(), 0);
    EXPECT_TRUE(empty->isStringEmpty());
    EXPECT_STREQ(empty->getTypeName(), "CCLabelTTF");
    EXPECT_EQ(empty->description(), "<CCLabelTTF | FontName = 黑体, FontSize = 12.0>");

    const Ref<CCLabelTTF> centred(CCLabelTTF::create("OK", "黑体", 20, 400));
    // The two ways of making a label differ: create centres the text (1), while initWithString on
    // a bare object leaves the alignment at 0.
    EXPECT_EQ(centred->getHorizontalAlignment(), 1);
    const Ref<CCLabelTTF> left = makeRef<CCLabelTTF>();
    ASSERT_TRUE(left->initWithString("OK", "黑体", 20, 400));
    EXPECT_EQ(left->getHorizontalAlignment(), 0);

    // Blanks draw nothing and take no shadow; a size change on them is not worth a bitmap, a weight change is.
    const Ref<CCLabelTTF> blanks(CCLabelTTF::create("   ", "黑体", 20, 0));
    EXPECT_TRUE(blanks->isStringEmpty());
    blanks->enableShadow(ccColor3B{1, 2, 3}, 2, 0.5f, true);
    // The refusal is silent: enableShadow reports nothing, and only this getter tells that the
    // shadow was not taken.
    EXPECT_FALSE(blanks->getShadowEnable());
    blanks->setFontSize(30, true);
    EXPECT_FALSE(blanks->isTextureDirty());
    blanks->setFontWeight(700, true);
    EXPECT_TRUE(blanks->isTextureDirty());
    drawFrame(blanks);
    EXPECT_EQ(litPixels(-240, -160, 480, 320), 0);

    // The size reaches the renderer as a whole number.
    const Ref<CCLabelTTF> fractional(CCLabelTTF::create("12", "黑体", 12.7f, 0));
    // The definition is a new object that the caller has to delete, hence the unique_ptr. The
    // fraction is cut off, not rounded: 12.7 becomes 12 and not 13.
    std::unique_ptr<ccFontDefinition> definition(fractional->getTextDefinition());
    EXPECT_EQ(definition->m_fontSize, 12);
    EXPECT_FALSE(definition->m_shadowEnabled);
    // A size that a layout file gives past int's range, or not a number, is held to the range.
    for (const auto& [size, whole] : {std::pair{1e30f, INT32_MAX}, std::pair{-1e30f, INT32_MIN}, std::pair{NAN, 0}}) {
        const Ref<CCLabelTTF> label(CCLabelTTF::create("", "黑体", size, 0));
        // Converting such a float to int directly is undefined behaviour in C++, so the value has
        // to be held to the range first: 1e30 gives INT32_MAX, -1e30 gives INT32_MIN and NaN gives
        // 0.
        EXPECT_EQ(std::unique_ptr<ccFontDefinition>(label->getTextDefinition())->m_fontSize, whole) << size;
    }
}

TEST_F(LabelTest, ADefinitionsShadowAndStrokeTakeEffectOnItsText) {
    ccFontDefinition definition;
    definition.m_fontName = "黑体";
    definition.m_fontSize = 22;
    definition.m_alignment = 2;
    definition.m_fontFillColor = ccColor3B{0, 255, 0};
    definition.m_shadowEnabled = true;
    definition.m_shadowOpacity = 0.25f;
    definition.m_strokeEnabled = true;
    definition.m_strokeColor = ccColor3B{9, 8, 7};
    definition.m_strokeSize = 3;
    // A blank label refuses a shadow, as the test of blank texts shows, so this also checks that a
    // shadow handed over together with its text is not lost.
    const Ref<CCLabelTTF> label(CCLabelTTF::createWithFontDefinition("shadowed", definition));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getShadowEnable());
    // 0.25 is exact in binary, so the float can be compared for equality.
    EXPECT_EQ(label->getShadowOpacity(), 0.25f);
    EXPECT_TRUE(label->getStrokeEnable());
    EXPECT_EQ(label->getStrokeColor(), (ccColor3B{9, 8, 7}));
    EXPECT_EQ(label->getStrokeSize(), 3);
    EXPECT_EQ(label->getHorizontalAlignment(), 2);
    EXPECT_EQ(label->getFontSize(), 22);
    // The bitmap is in the definition's fill colour.
    label->setAnchorPoint(CCPoint(0, 0));
    drawFrame(label);
    // Text left in white would have a red of 255 and fail the test, and the stroke colour (9, 8,
    // 7) is too dark to pass it, so only the green fill is counted.
    EXPECT_GT(draw.countPixels(0, 0, label->getContentSize().width, label->getContentSize().height,
                               [](uint32_t p) { return green(p) > 150 && red(p) < 60; }),
              30);
}

TEST_F(LabelTest, ACloneTakesFontSizeWeightColourAndTextButNoStroke) {
    const Ref<CCLabelTTF> label(CCLabelTTF::create("copy me", "黑体", 18, 700));
    label->setColor(ccColor3B{10, 20, 30});
    label->enableStroke(ccColor3B{1, 1, 1}, 2, false);
    ASSERT_TRUE(label->getStrokeEnable());
    auto* copy = dynamic_cast<CCLabelTTF*>(label->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    // The stroke is not carried over: whoever needs it on the copy has to enable it again.
    EXPECT_FALSE(copy->getStrokeEnable());
    EXPECT_STREQ(copy->getString(), "copy me");
    EXPECT_STREQ(copy->getFontName(), "黑体");
    EXPECT_EQ(copy->getFontSize(), 18);
    EXPECT_EQ(copy->getFontWeight(), 700);
    EXPECT_EQ(copy->getColor(), (ccColor3B{10, 20, 30}));
    // The alignment of the source was never changed, so this is the centring that create gives it,
    // found on the copy too.
    EXPECT_EQ(copy->getHorizontalAlignment(), 1);
}

TEST_F(LabelTest, ThePlaceholderIsDrawnInItsOwnColourAndTypedTextInTheLabels) {
    const Ref<myCCTextFieldTTF> field(myCCTextFieldTTF::textFieldWithPlaceHolder("type here", "黑体", 24));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->getPlaceHolder(), "type here");
    // The placeholder is on show but is not the field's text: getString stays empty until
    // something is typed or set.
    EXPECT_STREQ(field->getString(), "");
    field->setAnchorPoint(CCPoint(0, 0));
    field->setColorSpaceHolder(ccColor3B{255, 0, 0});
    drawFrame(field);
    // No pixel can be both: reddish needs a green below 60 and whitish one above 150. A zero count
    // of one therefore shows that the other colour alone is in use.
    const auto reddish = [](uint32_t p) { return red(p) > 150 && green(p) < 60; };
    const auto whitish = [](uint32_t p) { return red(p) > 150 && green(p) > 150 && blue(p) > 150; };
    CCSize size = field->getContentSize();
    EXPECT_GT(draw.countPixels(0, 0, size.width, size.height, reddish), 50);
    EXPECT_EQ(draw.countPixels(0, 0, size.width, size.height, whitish), 0);
    // The placeholder's colour is kept apart from the label's own, which stays white for the typed
    // text.
    EXPECT_EQ(field->getColor(), ccWHITE);

    field->insertText("typed", 5);
    drawFrame(field);
    // The size follows the text on show, so it has to be read again once the placeholder has given
    // way to the typed word.
    size = field->getContentSize();
    EXPECT_GT(draw.countPixels(0, 0, size.width, size.height, whitish), 50);
    EXPECT_EQ(draw.countPixels(0, 0, size.width, size.height, reddish), 0);
}

TEST_F(LabelTest, FieldsTakeTypingAndDeletingOneCharacterAtATime) {
    const Ref<myCCTextFieldTTF> field(myCCTextFieldTTF::textFieldWithPlaceHolder("name", "黑体", 20));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->attachWithIME());
    // The length decides how much is taken: three bytes of the four, so the "c" is left out.
    field->insertText("a\nbc", 3);  // a line feed is a character and does not detach
    EXPECT_STREQ(field->getString(), "a\nb");
    EXPECT_EQ(field->getCharCount(), 3);
    EXPECT_EQ(myCCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), field);
    // A length of 0 inserts nothing, whatever the pointer holds.
    field->insertText("x", 0);
    EXPECT_EQ(field->getCharCount(), 3);

    // "aé" is three bytes but two characters, since "é" takes two bytes in UTF-8. The delete that
    // follows has to remove both of them, or half a character would stay behind.
    field->setString("aé");
    EXPECT_EQ(field->getCharCount(), 2);
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "a");
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    // The qualified call goes past the field's own getString to the text that the label draws,
    // which is the placeholder again once the field is empty.
    EXPECT_STREQ(field->CCLabelTTF::getString(), "name");
    field->deleteBackward();  // nothing left
    field->setPlaceHolder("other");
    // Because the field is empty, the new placeholder is on show at once.
    EXPECT_STREQ(field->CCLabelTTF::getString(), "other");

    // A second field takes the keyboard from the first; a destroyed field leaves nothing attached.
    {
        const Ref<myCCTextFieldTTF> second(myCCTextFieldTTF::textFieldWithPlaceHolder("", "黑体", 20));
        ASSERT_TRUE(second->attachWithIME());
        EXPECT_EQ(myCCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), second.get());
        // The pool still holds a reference to the second field. Popping it leaves the Ref as the
        // last owner, so the closing brace destroys the field while it is attached.
        CCPoolManager::sharedPoolManager()->pop();
    }
    EXPECT_EQ(myCCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    // With no delegate attached the content is an empty string.
    EXPECT_EQ(myCCIMEDispatcher::sharedDispatcher()->getContentText(), "");
}

/// Packs blank squares, from 1024 down to 8 pixels a side, into every channel until none takes another: no
/// glyph of 8 x 8 pixels or more fits anywhere afterwards.
void fillUp(CCFontCache& cache) {
    // 0xE000 begins Unicode's private use area, so the codes used up here do not clash with the
    // letters in the labels. The code moves on only after a square was accepted.
    char16_t unit = 0xE000;
    for (unsigned side = 1024; side >= 8; side /= 2) {
        // Four bytes for each pixel; the cast to size_t comes first, so the product is not
        // computed in unsigned int. A side of 1024 needs 4,194,304 bytes.
        const std::vector<uint8_t> pixels(size_t{side} * side * 4, 0);
        const Ref<CCTexture2D> square = makeRef<CCTexture2D>();
        square->initWithData(pixels.data(), kPixelFormatRGBA8888, side, side, CCSize(float(side), float(side)));
        CCRect rect;
        while (cache.FillToTexture(unit, square, rect)) ++unit;
    }
}

/// A blank bitmap of the size, to take room in a cache.
Ref<CCTexture2D> blank(unsigned width, unsigned height) {
    // Zero pixels take up room in the cache without leaving anything visible in its texture.
    const std::vector<uint8_t> pixels(size_t{width} * height * 4, 0);
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(pixels.data(), kPixelFormatRGBA8888, width, height, CCSize(float(width), float(height)));
    return texture;
}

TEST_F(LabelTest, GlyphsPlacedBeforeACacheFillsUpAreDrawnForLaterLabels) {
    // Three channels full, and in the last a column as wide as "i": "i" still fits there, "W" fits nowhere.
    const Ref<CCLabelTTF> narrow(CCLabelTTF::create("i", "黑体", 30, ccFontDefinition::kBoldWeight));
    const Ref<CCLabelTTF> wide(CCLabelTTF::create("W", "黑体", 30, ccFontDefinition::kBoldWeight));
    // The measured width decides how much of the last channel stays free. If "i" were 9 pixels
    // wide, the blank below would be 1015 wide and leave a column of 9.
    const auto width = static_cast<unsigned>(narrow->getContentSize().width);
    // The test rests on this: a "W" no wider than "i" would fit into the free column, and no
    // fallback would appear.
    ASSERT_GT(wide->getContentSize().width, float(width));
    CCFontCache* cache = CCFontCacheManager::SharedFontCacheManager()->GetFontCache("黑体", 30);
    ASSERT_NE(cache, nullptr);
    CCRect rect;
    for (char16_t c = 0xE000; c < 0xE003; ++c) ASSERT_TRUE(cache->FillToTexture(c, blank(1024, 1024), rect));
    ASSERT_TRUE(cache->FillToTexture(0xE003, blank(1024 - width, 1024), rect));

    const Ref<CCLabelFTC> label(CCLabelFTC::create("iW", "黑体", 30, 0));
    // "i" takes the last column and "W" then finds no room, so the whole label turns to its
    // fallback. The "i" stays in the cache all the same, as the next checks show.
    ASSERT_NE(label->getFallbackLabel(), nullptr);
    const CCFontCache::FontInfo info = cache->GetSingleFontInfo(u'i');
    ASSERT_TRUE(cache->IsCache(u'i'));
    EXPECT_EQ(info.channel, 3);

    // The glyph is in the blue component already: a label of it alone draws it without a bitmap.
    const uint64_t before = bitmapsDrawn();
    const Ref<CCLabelFTC> alone(CCLabelFTC::create("i", "黑体", 30, 0));
    EXPECT_EQ(alone->getFallbackLabel(), nullptr);
    EXPECT_EQ(bitmapsDrawn(), before);
    alone->setPosition(CCPoint(-50, -20));
    drawFrame(alone);
    // Lit pixels show that the glyph is really in the texture, although the label that placed it
    // ended up on its fallback.
    EXPECT_GT(litPixels(-50, -20, alone->getContentSize().width, alone->getContentSize().height), 20);
}

TEST_F(LabelTest, GlyphCacheLabelsShareGlyphsAndRenderNoneTwice) {
    const Ref<CCLabelFTC> first(CCLabelFTC::create("AB", "黑体", 20, 0));
    ASSERT_NE(first, nullptr);
    CCFontCache* cache = CCFontCacheManager::SharedFontCacheManager()->GetFontCache("黑体", 20);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->IsCache(u'A'));
    EXPECT_TRUE(cache->IsCache(u'B'));
    const CCFontCache::FontInfo a = cache->GetSingleFontInfo(u'A'), b = cache->GetSingleFontInfo(u'B');
    // The glyphs stand side by side without a gap, so the widths add up, while the height is that
    // of the tallest.
    EXPECT_EQ(first->getContentSize().width, float(a.width + b.width));
    EXPECT_EQ(first->getContentSize().height, float(std::max(a.height, b.height)));
    EXPECT_EQ(first->getChildrenCount(), 2u);
    // The sprites are tagged by their place in the text, counted from 0.
    EXPECT_EQ(first->getChildByTag(0)->getPosition().x, 0);

    const uint64_t before = bitmapsDrawn();
    const Ref<CCLabelFTC> second(CCLabelFTC::create("BA", "黑体", 20, 0));
    EXPECT_EQ(bitmapsDrawn(), before);
    EXPECT_EQ(second->getChildByTag(0)->getPosition().x, 0);
    // "B" comes first in "BA", so "A" starts where it ends, at the width of "B".
    EXPECT_EQ(second->getChildByTag(1)->getPosition().x, float(b.width));
    second->setString("BA");
    EXPECT_EQ(bitmapsDrawn(), before);

    // The label was created with a weight of 0 but reports 400.
    EXPECT_EQ(second->getFontWeight(), 400);
    // A glyph-cache label cannot be cloned, unlike CCLabelTTF; callers get null and have to expect
    // it.
    EXPECT_EQ(second->clone(nullptr), nullptr);
    EXPECT_TRUE(second->getDimensions().equals(CCSizeZero));

    // A new size is built from its own cache at the next visit.
    second->setFontSize(22, true);
    EXPECT_TRUE(second->isDirty());
    second->setPosition(CCPoint(-100, 0));
    drawFrame(second);
    EXPECT_FALSE(second->isDirty());
    // Caches are kept by font name and size, so the glyphs of size 20 are of no use at 22 and "A"
    // is drawn again here.
    CCFontCache* larger = CCFontCacheManager::SharedFontCacheManager()->GetFontCache("黑体", 22);
    EXPECT_TRUE(larger->IsCache(u'A'));
    EXPECT_GT(litPixels(-100, 0, second->getContentSize().width, second->getContentSize().height), 20);
}

TEST_F(LabelTest, AFullCacheShowsTheFallbackInTheLabelsPlaceAndLooks) {
    CCFontCache* cache = CCFontCacheManager::SharedFontCacheManager()->GetFontCache("黑体", 24);
    ASSERT_NE(cache, nullptr);
    // Created before the cache is filled, so that "a" and "b" are in it and only "c" finds no room
    // later.
    const Ref<CCLabelFTC> label(CCLabelFTC::create("ab", "黑体", 24, 0));
    ASSERT_NE(label, nullptr);
    fillUp(*cache);
    label->setString("abc");
    ASSERT_NE(label->getFallbackLabel(), nullptr);
    // Held in a Ref because the label drops its fallback further down, while this test still uses
    // the pointer.
    const Ref<CCLabelTTF> fallback(label->getFallbackLabel());
    EXPECT_EQ(fallback->getParent(), label);
    EXPECT_EQ(fallback->getFontWeight(), 0);
    EXPECT_EQ(fallback->getHorizontalAlignment(), 1);
    EXPECT_STREQ(label->getString(), "abc");

    // The fallback exists already, so the label has to pass the new looks on to it.
    label->setFontFillColor(ccColor3B{0, 255, 0}, true);
    label->enableShadow(ccColor3B{1, 2, 3}, 2, 0.5f, true);
    EXPECT_TRUE(fallback->getShadowEnable());
    label->setPosition(CCPoint(50, -60));
    drawFrame(label);
    EXPECT_TRUE(label->getContentSize().equals(fallback->getContentSize()));
    const CCSize size = label->getContentSize();
    const auto greenish = [](uint32_t p) { return green(p) > 150 && red(p) < 60; };
    EXPECT_GT(draw.countPixels(50, -60, size.width, size.height, greenish), 30);
    // The area ends at x = 40, left of the label at 50. A fallback that ignored the label's
    // position would light pixels here.
    EXPECT_EQ(litPixels(-240, -160, 280, 320), 0);
    label->setVisible(false);
    drawFrame(label);
    EXPECT_EQ(litPixels(-240, -160, 480, 320), 0);

    // Text whose glyphs are all cached goes back to the glyph sprites.
    label->setVisible(true);
    label->setString("ba");
    EXPECT_EQ(label->getFallbackLabel(), nullptr);
    // Two glyph sprites and nothing else: the fallback is no longer among the children.
    EXPECT_EQ(label->getChildrenCount(), 2u);
    drawFrame(label);
    // The green was set while the fallback was on show, and the sprites made since then have to
    // use it too.
    EXPECT_GT(draw.countPixels(50, -60, label->getContentSize().width, label->getContentSize().height, greenish), 10);
}

}  // namespace
}  // namespace quellix
