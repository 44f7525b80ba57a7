// The glyph cache, filled with bitmaps that the host's Java text renderer draws, read back from its texture.
#include "quellix/label/font_cache.h"

#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/text/utf8.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/texture_2d.h"
#include "support/draw_fixture.h"
#include "support/engine_host.h"
#include "support/jvm.h"

namespace quellix {
namespace {

/// A bold glyph bitmap, as the labels have it drawn.
Ref<CCTexture2D> glyphBitmap(char16_t c, float size = 20) {
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    return texture->initWithString(utf16UnitToUtf8(c).c_str(), "黑体", size, 700) ? texture : nullptr;
}

class FontCacheTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testJvm(), nullptr);
        ASSERT_TRUE(registerBitmapNatives(testJvm()));
        ASSERT_TRUE(draw.gl);
    }
    void TearDown() override {
        CCFontCacheManager::PurgeFontCacheManager();
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }

    /// The cache texture's pixels, RGBA, bottom row first.
    static std::vector<uint8_t> pixelsOf(const CCFontCache& cache) {
        const int width = static_cast<int>(cache.getRectSize().width);
        const int height = static_cast<int>(cache.getRectSize().height);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache.getTexture()->getName(), 0);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    /// One component of the glyph's rectangle, rows from its top; the texture's rows run bottom up.
    static std::vector<uint8_t> channelOf(const std::vector<uint8_t>& pixels, int textureHeight, int textureWidth,
                                          const CCFontCache::FontInfo& info) {
        static constexpr int kComponent[] = {3, 0, 1, 2};
        std::vector<uint8_t> values;
        for (int row = info.y; row < info.y + info.height; ++row) {
            const int glRow = textureHeight - 1 - row;
            for (int x = info.x; x < info.x + info.width; ++x) {
                values.push_back(pixels[(size_t(glRow) * textureWidth + x) * 4 + kComponent[info.channel]]);
            }
        }
        return values;
    }

    static int coverage(const std::vector<uint8_t>& values) {
        int sum = 0;
        for (uint8_t v : values) sum += v > 128;
        return sum;
    }

    DrawFixture draw{320, 240};
};

TEST_F(FontCacheTest, CachesAreKeptByFontAndWholeSizeAndChannelsHaveTheirPrograms) {
    CCFontCacheManager* manager = CCFontCacheManager::SharedFontCacheManager();
    CCFontCache* cache = manager->GetFontCache("黑体", 20);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(manager->GetFontCache("黑体", 20), cache);
    EXPECT_NE(manager->GetFontCache("黑体", 21), cache);
    EXPECT_NE(manager->GetFontCache("宋体", 20), cache);
    EXPECT_EQ(cache->getTexture()->getPixelsWide(), 1024u);
    EXPECT_EQ(cache->getTexture()->getPixelsHigh(), 1024u);

    const char* programs[] = {"ShaderChannelWriteAlpha1", "ShaderChannelWriteAlpha2", "ShaderChannelWriteAlpha3",
                              "ShaderChannelWriteAlpha4"};
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_STREQ(CCFontCache::GetAlphaShaderName(channel), programs[channel]);
    }
    EXPECT_STREQ(CCFontCache::GetAlphaShaderName(4), programs[0]);
    EXPECT_STREQ(CCFontCache::GetAlphaShaderName(-1), programs[0]);
    EXPECT_EQ(CCFontCache::channelColour(2), (ccColor3B{0, 255, 0}));
    EXPECT_EQ(cache->GetSingleFontInfo(u'A').id, UINT64_MAX);
}

TEST_F(FontCacheTest, AGlyphThatAScriptsContentScaleMakesTooLargeIsNotPlaced) {
    // A glyph's size in points is its pixels over the content scale, which a script sets: at the smallest factor the
    // director takes, a glyph is ten thousand times its pixels, far past the cache's size.
    Ref<CCFontCache> cache(CCFontCache::create(64, 64, 20));
    ASSERT_NE(cache, nullptr);
    const Ref<CCTexture2D> bitmap = glyphBitmap(u'一');
    ASSERT_NE(bitmap, nullptr);
    myCCDirector* director = myCCDirector::sharedDirector();
    director->setContentScaleFactor(0.0001f);
    for (const float refused : {1e-30f, -1e-30f, 0.0f}) {
        director->setContentScaleFactor(refused);
        CCRect rect;
        EXPECT_FALSE(cache->FillToTexture(u'一', bitmap, rect)) << refused;
        EXPECT_FALSE(cache->IsCache(u'一')) << refused;
    }
    director->setContentScaleFactor(1);
    CCRect rect;
    EXPECT_TRUE(cache->FillToTexture(u'一', bitmap, rect));
}

TEST_F(FontCacheTest, FourChannelsFillInTurnAndEarlierGlyphsNeverChange) {
    // A small cache, so that a few glyphs fill a channel.
    Ref<CCFontCache> cache(CCFontCache::create(64, 64, 20));
    ASSERT_NE(cache, nullptr);
    GLint viewportBefore[4];
    glGetIntegerv(GL_VIEWPORT, viewportBefore);

    const std::u16string glyphs = u"一二三四五六七八九十百千万亿甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥";
    std::vector<char16_t> placed;
    std::vector<int> channels;
    std::vector<uint8_t> firstGlyph;
    bool full = false;
    for (char16_t c : glyphs) {
        const Ref<CCTexture2D> bitmap = glyphBitmap(c);
        ASSERT_NE(bitmap, nullptr);
        CCRect rect;
        if (!cache->FillToTexture(c, bitmap, rect)) {
            full = true;
            EXPECT_FALSE(cache->IsCache(c));
            break;
        }
        cache->RefreshTexture();
        placed.push_back(c);
        channels.push_back(cache->GetSingleFontInfo(c).channel);
        if (placed.size() == 1) {
            firstGlyph = channelOf(pixelsOf(*cache), 64, 64, cache->GetSingleFontInfo(c));
            EXPECT_GT(coverage(firstGlyph), 10);
        }
    }
    ASSERT_TRUE(full) << "the cache never filled";
    EXPECT_TRUE(std::is_sorted(channels.begin(), channels.end()));
    EXPECT_EQ(channels.front(), 0);
    EXPECT_EQ(channels.back(), 3);

    // The first glyph's coverage is as it was drawn, though every channel has glyphs over the same pixels.
    const std::vector<uint8_t> pixels = pixelsOf(*cache);
    EXPECT_EQ(channelOf(pixels, 64, 64, cache->GetSingleFontInfo(placed.front())), firstGlyph);
    for (char16_t c : placed) {
        EXPECT_GT(coverage(channelOf(pixels, 64, 64, cache->GetSingleFontInfo(c))), 10) << int(c);
    }

    // A cached glyph is answered from its info and packed nowhere again.
    const CCFontCache::FontInfo info = cache->GetSingleFontInfo(placed.back());
    CCRect again;
    EXPECT_TRUE(cache->FillToTexture(placed.back(), nullptr, again));
    EXPECT_EQ(again.origin.x, info.x);
    EXPECT_EQ(again.origin.y, info.y);
    EXPECT_EQ(cache->GetSingleFontInfo(placed.back()).id, info.id);

    // The refresh left the screen's framebuffer and viewport as they were.
    GLint framebuffer = -1, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_THAT(viewport, testing::ElementsAreArray(viewportBefore));
}

}  // namespace
}  // namespace quellix
