/*
 * Uploads small images into textures, draws them into a 16 by 16 target and reads the pixels back,
 * so that a wrong format, row layout or orientation shows as a wrong colour. Source images come
 * from imageOf, and the fixture's drawn names, fills and draws a texture in one step. The later
 * tests leave drawing aside and check the refusal of bad images, the size arithmetic, the hit mask
 * and the pixel boxes. World y grows upwards while image rows run from the top, so an image's
 * first row is read at the highest y.
 */
#include "quellix/sprites/texture_2d.h"

#include <gmock/gmock.h>

#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/pixel_box.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// An image of the given pixels, RGBA when there are four bytes a pixel.
Ref<CCImage> imageOf(unsigned width, unsigned height, std::vector<uint8_t> pixels) {
    auto image = Ref<CCImage>::adopt(new CCImage);
    // The byte count alone picks the branch: 4 by 4 pixels in 64 bytes are RGBA, in 48 bytes they
    // take the TGA path. That path writes each side into one byte with a zero high byte, so its
    // sides must stay at 255 or less.
    if (pixels.size() == size_t{width} * height * 4) {
        image->myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData,
                                   static_cast<int>(width), static_cast<int>(height));
        return image;
    }
    // Three bytes a pixel: a TGA, stored bottom row first as B, G, R.
    std::vector<uint8_t> file = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(width), 0, static_cast<uint8_t>(height), 0, 24, 0};
    // The test compares before it decrements, so an unsigned y runs 3, 2, 1, 0 for a height of 4
    // and the loop ends after row 0.
    for (unsigned y = height; y-- > 0;) {
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t* pixel = pixels.data() + (size_t{y} * width + x) * 3;
            file.insert(file.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    image->myinitWithImageData(file.data(), static_cast<int>(file.size()), kImageFormatTga);
    return image;
}

std::vector<uint8_t> repeated(std::vector<uint8_t> pixel, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

class Texture2D : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        draw.clear();
        // With these factors the source replaces the target, so a pixel with alpha 200 reads back
        // as the texture holds it and not mixed with the cleared background.
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    }
    // Runs before the draw member is destroyed, so the shared shaders go while the fixture still
    // exists, and the next test starts with an empty cache.
    void TearDown() override { CCShaderCache::purgeSharedShaderCache(); }

    /// A texture of the image under the name, drawn with its lower-left corner at the world's origin.
    Ref<CCTexture2D> drawn(const std::string& name, CCImage* image) {
        auto texture = Ref<CCTexture2D>::adopt(new CCTexture2D);
        // The name has to be set before the image, because initWithImage chooses the pixel format
        // by it.
        texture->SetTextureName(name);
        // An ASSERT would not compile here, since it returns without a value; a failed upload is
        // recorded and the helper goes on.
        EXPECT_TRUE(texture->initWithImage(image));
        texture->setSharpFiltering();
        texture->drawAt(CCPoint(0, 0));
        return texture;
    }

    DrawFixture draw{16, 16};
};

TEST_F(Texture2D, PixelFormatGoesByTheTexturesName) {
    // Sixteen pixels of four bytes give a raw RGBA image; sixteen of three bytes give a 24-bit TGA
    // without alpha, which ends as RGB565 under either name.
    const Ref<CCImage> alpha = imageOf(4, 4, repeated({255, 128, 64, 200}, 16));
    const Ref<CCImage> opaque = imageOf(4, 4, repeated({255, 128, 64}, 16));
    struct Case {
        const char* name;
        CCImage* image;
        CCTexture2DPixelFormat format;
        uint32_t pixel;
    };
    // RGBA4444 keeps each channel's high four bits: 0xF84C, read back as 0xFF, 0x88, 0x44, 0xCC.
    const Case cases[] = {
        {"/assets/ui/main.csprite0", alpha.get(), kPixelFormatRGBA8888, 0xFF8040C8},
        {"/assets/media/bg_town.csprite3", alpha.get(), kPixelFormatRGBA8888, 0xFF8040C8},
        {"/sd/hero_hd.csprite1", alpha.get(), kPixelFormatRGBA8888, 0xFF8040C8},
        {"/assets/media/monster.csprite0", alpha.get(), kPixelFormatRGBA4444, 0xFF8844CC},
        {"", alpha.get(), kPixelFormatRGBA4444, 0xFF8844CC},
        {"/assets/ui/main.csprite0", opaque.get(), kPixelFormatRGB565, 0xFF8242FF},
        {"/assets/media/monster.csprite0", opaque.get(), kPixelFormatRGB565, 0xFF8242FF},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Wipes the previous case's drawing, which could otherwise satisfy the check if this case
        // drew nothing.
        draw.clear();
        const Ref<CCTexture2D> texture = drawn(test.name, test.image);
        EXPECT_EQ(texture->getPixelFormat(), test.format);
        // For RGB565, green 128 becomes 32 of 63 and reads back as 130 (0x82), while blue 64
        // becomes 8 of 31 and reads back as 66 (0x42).
        EXPECT_EQ(draw.pixelAt(1, 1), test.pixel);
        EXPECT_EQ(texture->getContentSizeInPixels().width, 4);
        EXPECT_FLOAT_EQ(texture->getMaxS(), 1);
    }
}

// OpenGL by default takes each row to start at a multiple of four bytes. A 6-byte row would then
// be read as 8, and the second row would start 2 bytes too late.
TEST_F(Texture2D, RowsWhoseBytesAreNoMultipleOfFourUploadWhole) {
    // Three pixels of RGB565 make rows of 6 bytes; one of RGBA4444 rows of 2.
    const Ref<CCImage> wide = imageOf(3, 2, {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255});
    drawn("", wide);
    // x 2.5 is the centre of the row's last pixel. The image's first row covers y from 1 to 2, so
    // red is expected above blue.
    EXPECT_EQ(draw.pixelAt(2.5f, 1.5f), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(2.5f, 0.5f), 0x0000FFFFu);

    draw.clear();
    const Ref<CCImage> narrow = imageOf(1, 2, {255, 0, 0, 255, 0, 255, 0, 255});
    drawn("", narrow);
    EXPECT_EQ(draw.pixelAt(0.5f, 1.5f), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(0.5f, 0.5f), 0x00FF00FFu);
}

TEST_F(Texture2D, RefusedImagesLeaveTheTextureToItsCaller) {
    LogCapture log;
    auto texture = Ref<CCTexture2D>::adopt(new CCTexture2D);
    EXPECT_FALSE(texture->initWithImage(nullptr));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Keeps the width one above the limit at 65535 or less.
    ASSERT_LT(maxSize, 65535);
    const auto width = static_cast<unsigned>(maxSize + 1);
    const Ref<CCImage> tooWide = imageOf(width, 1, std::vector<uint8_t>(size_t{width} * 4, 255));
    // Shows that the image itself took the width, so the refusal that follows comes from the
    // texture.
    ASSERT_EQ(tooWide->getWidth(), width);
    EXPECT_FALSE(texture->initWithImage(tooWide));
    // A failed init must not release the texture: the caller's reference is still the one that
    // owns it. The zero name below shows that no GL texture is left behind either.
    EXPECT_EQ(texture->retainCount(), 1u);
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_THAT(log.take(), testing::HasSubstr("larger than the device"));
}

TEST_F(Texture2D, KnowsEachFormatsBitsAndTheShareOfAPaddedTextureTheContentCovers) {
    LogCapture log;
    // Indexed by the numeric value of the format, so the order must follow the enum; 10 is the
    // first value past its end.
    const int bits[] = {32, 32, 16, 8, 8, 16, 16, 16, 4, 2};
    for (int format = 0; format < 10; ++format) {
        EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(static_cast<CCTexture2DPixelFormat>(format)), bits[format]);
    }
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(static_cast<CCTexture2DPixelFormat>(10)), -1);
    EXPECT_THAT(log.take(), testing::HasSubstr("unrecognized pixel format"));

    auto texture = Ref<CCTexture2D>::adopt(new CCTexture2D);
    const std::vector<uint8_t> pixels(8 * 4 * 2);
    // The buffer is 8 by 4 pixels of 2 bytes, 64 in all, but the content fills only 6 by 3 of it:
    // 6/8 and 3/4 both give 0.75.
    ASSERT_TRUE(texture->initWithData(pixels.data(), kPixelFormatRGBA4444, 8, 4, CCSize(6, 3)));
    EXPECT_EQ(texture->getTextureSize(), 64u);
    EXPECT_STREQ(texture->formatName(), "RGBA4444");
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.75f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.75f);
    EXPECT_EQ(texture->getContentSize().width, 6);
    EXPECT_EQ(texture->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture, true));
}

TEST_F(Texture2D, HitMaskSamplesCellsOfTwentyPixels) {
    CCTexture2D texture;
    // Without a mask each of these points counts as hit, even one far outside.
    EXPECT_TRUE(texture.hitTest(0, 0));
    EXPECT_TRUE(texture.hitTest(100000, 100000));

    // Opaque only in the first cell, which the walk meets at pixel 0.
    std::vector<uint8_t> pixels(40 * 40 * 4, 0);
    for (unsigned y = 0; y < 20; ++y) {
        for (unsigned x = 0; x < 20; ++x) pixels[(y * 40 + x) * 4 + 3] = 255;
    }
    // 40 by 40 pixels make two by two cells. Point (3, 19) divides down to cell (0, 0), (25, 5) to
    // (1, 0) and (5, 25) to (0, 1), while x 40 lies past the last column and misses.
    texture.initHitSampling(pixels.data(), 40, 40);
    EXPECT_EQ(texture.getHitMaskBytes(), 2u);
    EXPECT_TRUE(texture.hitTest(3, 19));
    EXPECT_FALSE(texture.hitTest(25, 5));
    EXPECT_FALSE(texture.hitTest(5, 25));
    EXPECT_FALSE(texture.hitTest(40, 0));

    const std::vector<std::string> keys = {"/assets/media/role"};
    texture.SetTextureName("/assets/media/role/hero.csprite0");
    // Mode 0 turns sampling off even for a matching name, mode 1 needs no keys, and mode 2 asks
    // that the name match one of them.
    EXPECT_FALSE(texture.IsNeedHitSampling(0, keys));
    EXPECT_TRUE(texture.IsNeedHitSampling(1, {}));
    EXPECT_TRUE(texture.IsNeedHitSampling(2, keys));
    texture.SetTextureName("/assets/ui/main.csprite0");
    EXPECT_FALSE(texture.IsNeedHitSampling(2, keys));

    // Without arguments the director's mode and keys decide.
    myCCDirector* director = myCCDirector::sharedDirector();
    const int mode = director->GetPixelPickMode();
    // This has to be a copy, because the keys are overwritten through the getter below. The
    // director is shared, so both settings are put back at the end.
    const std::vector<std::string> saved = director->GetPixelPickMatchKeys();
    director->SetPixelPickMode(2);
    director->GetPixelPickMatchKeys() = keys;
    EXPECT_FALSE(texture.IsNeedHitSampling());
    texture.SetTextureName("/assets/media/role/hero.csprite0");
    EXPECT_TRUE(texture.IsNeedHitSampling());
    director->SetPixelPickMode(0);
    EXPECT_FALSE(texture.IsNeedHitSampling());
    director->SetPixelPickMode(mode);
    director->GetPixelPickMatchKeys() = saved;
}

TEST_F(Texture2D, PixelBoxesShareTheTexturesBuffer) {
    auto texture = Ref<CCTexture2D>::adopt(new CCTexture2D);
    const std::vector<uint8_t> pixels(8 * 6 * 2);
    ASSERT_TRUE(texture->initWithData(pixels.data(), kPixelFormatRGB565, 8, 6, CCSize(8, 6)));
    const PixelBox box = texture->allocateBuffer();
    EXPECT_EQ(box.getWidth(), 8);
    EXPECT_EQ(box.getHeight(), 6);
    EXPECT_EQ(box.getPixelSize(), 2u);
    EXPECT_EQ(box.getPitch(), 16);
    EXPECT_EQ(box.getConsecutiveSize(), 96u);
    EXPECT_EQ(box.getColourAt(3, 2), box.data + 2 * (3 + 2 * 8));

    // The corners (2, 1) and (5, 4) enclose 3 by 3 pixels, hence 18 bytes. The row pitch stays at
    // the parent's 8 pixels, so (1, 1) in the part is (3, 2) in the whole.
    const PixelBox part = box.getSubVolume(Box{2, 1, 5, 4});
    EXPECT_EQ(part.data, box.getColourAt(2, 1));
    EXPECT_EQ(part.rowPitch, 8);
    EXPECT_EQ(part.getConsecutiveSize(), 18u);
    EXPECT_EQ(part.getColourAt(1, 1), box.getColourAt(3, 2));

    // Starting from no bound texture makes the binding a witness: it stays 0 when the partial box
    // is refused and becomes the texture's name once the whole box is uploaded.
    GLStateCache::bindTexture2D(0);
    EXPECT_FALSE(texture->download(part));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(texture->download(box));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture->getName());
}

}  // namespace
}  // namespace quellix
