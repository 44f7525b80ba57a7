// Text textures drawn by the host's Java text renderer, read back from GL.
#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/font_definition.h"
#include "quellix/sprites/bitmap_dc.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/texture_2d.h"
#include "support/draw_fixture.h"
#include "support/engine_host.h"
#include "support/jvm.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

class TextTextureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testJvm(), nullptr);
        ASSERT_TRUE(registerBitmapNatives(testJvm()));
        ASSERT_TRUE(draw.gl);
        draw.clear();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLStateCache::invalidate();
    }
    // Each test has a context of its own; programs built in another are no use in it.
    void TearDown() override { CCShaderCache::purgeSharedShaderCache(); }

    /// A text texture made through the definition, or null.
    static Ref<CCTexture2D> textTexture(const char* text, const ccFontDefinition& definition) {
        Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
        return texture->initWithString(text, definition) ? texture : nullptr;
    }

    static ccFontDefinition definition(int size, ccColor3B colour = ccWHITE, int weight = 400) {
        ccFontDefinition font;
        font.m_fontName = "黑体";
        font.m_fontSize = size;
        font.m_fontFillColor = colour;
        font.m_fontWeight = weight;
        return font;
    }

    /// The pixels of the world rectangle whose red, green or blue is above the threshold.
    int litPixels(float x, float y, float width, float height, int threshold = 100) const {
        return draw.countPixels(x, y, width, height, [threshold](uint32_t pixel) {
            return int(pixel >> 24) > threshold || int(pixel >> 16 & 0xFF) > threshold ||
                   int(pixel >> 8 & 0xFF) > threshold;
        });
    }

    DrawFixture draw{kWidth, kHeight};
};

TEST_F(TextTextureTest, LatinVietnameseAndChineseAreDrawnInTheirColours) {
    struct Line {
        const char* text;
        ccColor3B colour;
        float y;
    };
    const Line lines[] = {
        {"Quellix: the quick brown fox", {255, 255, 255}, 80},
        {"Tiếng Việt: Xin chào thế giới", {255, 220, 0}, 20},
        {"中文：你好，世界", {0, 255, 255}, -40},
        {"粗体 Bold", {255, 80, 80}, -100},
    };
    const uint64_t drawnBefore = BitmapDC::shared().drawCount();
    std::vector<Ref<CCTexture2D>> textures;
    for (const Line& line : lines) {
        const int weight = &line == &lines[3] ? 700 : 400;
        Ref<CCTexture2D> texture = textTexture(line.text, definition(28, line.colour, weight));
        ASSERT_NE(texture, nullptr) << line.text;
        EXPECT_EQ(texture->GetTextureName(), line.text);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_GT(texture->getContentSizeInPixels().width, 100);
        EXPECT_GE(texture->getContentSizeInPixels().height, 28);
        texture->drawAt(CCPoint(-220, line.y));
        textures.push_back(texture);
    }
    // One bitmap from the Java side for each texture.
    EXPECT_EQ(BitmapDC::shared().drawCount(), drawnBefore + std::size(lines));

    // Each line is lit in its own colour inside its box, and nowhere else.
    for (size_t i = 0; i < std::size(lines); ++i) {
        const CCSize size = textures[i]->getContentSizeInPixels();
        EXPECT_GT(litPixels(-220, lines[i].y, size.width, size.height), 100) << lines[i].text;
    }
    EXPECT_EQ(litPixels(-220, 140, 400, 20) + litPixels(200, -160, 40, 300), 0);
    // Yellow text has strong red and green and no blue; cyan no red.
    int yellow = 0, cyan = 0;
    for (float x = -220; x < 200; ++x) {
        for (float y = 20; y < 50; ++y) {
            const uint32_t pixel = draw.pixelAt(x, y);
            yellow += (pixel >> 24) > 200 && (pixel >> 16 & 0xFF) > 150 && (pixel >> 8 & 0xFF) < 60;
        }
        for (float y = -40; y < -10; ++y) {
            const uint32_t pixel = draw.pixelAt(x, y);
            cyan += (pixel >> 24) < 60 && (pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200;
        }
    }
    EXPECT_GT(yellow, 50);
    EXPECT_GT(cyan, 50);

    EXPECT_TRUE(draw.saveFrame("text_textures.png"));  // for a reader, beside the test program
}

TEST_F(TextTextureTest, BoldIsWiderAndTheSizeIsTruncated) {
    const Ref<CCTexture2D> regular = textTexture("Width", definition(20));
    const Ref<CCTexture2D> bold = textTexture("Width", definition(20, ccWHITE, 700));
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_GT(bold->getContentSizeInPixels().width, regular->getContentSizeInPixels().width);

    const Ref<CCTexture2D> small = makeRef<CCTexture2D>();
    const Ref<CCTexture2D> truncated = makeRef<CCTexture2D>();
    ASSERT_TRUE(small->initWithString("Size", "黑体", 12.0f));
    ASSERT_TRUE(truncated->initWithString("Size", "黑体", 12.7f));
    EXPECT_EQ(truncated->getContentSizeInPixels().width, small->getContentSizeInPixels().width);
    EXPECT_EQ(truncated->getContentSizeInPixels().height, small->getContentSizeInPixels().height);
}

TEST_F(TextTextureTest, DimensionsAndAlignmentPlaceTheText) {
    // Right-aligned at the bottom of a 200 x 100 box: the lit pixels are all in its lower right part.
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    ASSERT_TRUE(texture->initWithString("ab", "黑体", 20, CCSize(200, 100), 2, 2));
    EXPECT_EQ(texture->getContentSizeInPixels().width, 200);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 100);
    texture->drawAt(CCPoint(-100, -50));
    EXPECT_GT(litPixels(50, -50, 50, 40), 20);
    EXPECT_EQ(litPixels(-100, -50, 140, 100), 0);
    EXPECT_EQ(litPixels(-100, 0, 200, 50), 0);

    // Line breaks, written or made by a width, stack the lines.
    const auto heightOf = [](const char* text, float width) {
        const Ref<CCTexture2D> lines = makeRef<CCTexture2D>();
        EXPECT_TRUE(lines->initWithString(text, "黑体", 20, CCSize(width, 0), 0, 0)) << text;
        return lines->getContentSizeInPixels().height;
    };
    const float line = heightOf("ab", 0);
    EXPECT_EQ(heightOf("ab\ncd", 0), 2 * line);
    EXPECT_EQ(heightOf("ab\n\ncd", 0), 3 * line);
    EXPECT_EQ(heightOf("word word word", 60), 3 * line);
    EXPECT_EQ(heightOf("中文中文中文", 45), 3 * line);

    EXPECT_EQ(CCTexture2D::textAlignmentCode(0, 0), 0x11);
    EXPECT_EQ(CCTexture2D::textAlignmentCode(2, 0), 0x12);
    EXPECT_EQ(CCTexture2D::textAlignmentCode(1, 0), 0x13);
    EXPECT_EQ(CCTexture2D::textAlignmentCode(1, 1), 0x33);
    EXPECT_EQ(CCTexture2D::textAlignmentCode(0, 2), 0x21);
    LogCapture log;
    EXPECT_EQ(CCTexture2D::textAlignmentCode(0, 3), -1);
    EXPECT_THAT(log.take(), testing::HasSubstr("Not supported alignment format!"));
}

TEST_F(TextTextureTest, TextThatCannotBeDrawnMakesNoTextureAndAsksNothingWhenNotUtf8) {
    const uint64_t drawnBefore = BitmapDC::shared().drawCount();
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    EXPECT_FALSE(texture->initWithString("\xC3\x28", definition(20)));
    EXPECT_FALSE(texture->initWithString(nullptr, definition(20)));
    EXPECT_EQ(BitmapDC::shared().drawCount(), drawnBefore);
    // The Java side draws nothing for an empty text.
    EXPECT_FALSE(texture->initWithString("", definition(20)));
    EXPECT_EQ(texture->getName(), 0u);
}

TEST_F(TextTextureTest, OurNativesDrawWithoutJniWarnings) {
    const std::string printed = jvmOutputOf([&] {
        const Ref<CCTexture2D> texture = textTexture("检查 check", definition(18));
        EXPECT_NE(texture, nullptr);
    });
    // The JDK's own font code warns under -Xcheck:jni; a warning counts only when its innermost frame, the
    // native method that made the call, is one of ours.
    const std::string_view marker = "WARNING in native method";
    for (size_t at = printed.find(marker); at != std::string::npos; at = printed.find(marker, at + 1)) {
        const size_t frame = printed.find("\tat ", at);
        const std::string_view innermost = std::string_view(printed).substr(frame, printed.find('\n', frame) - frame);
        EXPECT_THAT(std::string(innermost), testing::Not(testing::HasSubstr("org.quellix"))) << innermost;
        EXPECT_THAT(printed.substr(at, frame - at), testing::Not(testing::HasSubstr("nativeInitBitmapDC")));
    }
}

}  // namespace
}  // namespace quellix
