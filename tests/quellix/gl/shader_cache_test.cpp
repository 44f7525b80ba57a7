/*
 * Builds the engine's shader programs through the shared cache in a real GL context and checks
 * them by link status, uniform values and drawn pixels. A pixel test binds one-pixel textures to
 * their units, sets any extra uniforms, then calls fill, which covers the buffer and reads the
 * centre back. Since each texture has one value everywhere, the expected pixel can be worked out
 * by hand. Every test has its own context, so cached GL state and programs are dropped between
 * tests.
 */
#include "quellix/gl/shader_cache.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/gl/terrain_program.h"
#include "support/gl_context.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

constexpr int kSide = 8;

/// Each channel of two 0xRRGGBBAA pixels within 2 of the other's, for what GL rounds.
MATCHER_P(NearPixel, expected, "") {
    for (int shift = 0; shift < 32; shift += 8) {
        // Channels are compared one by one as signed numbers, so a difference can be negative and
        // rounding in one channel does not disturb its neighbour.
        const int a = static_cast<int>(arg >> shift & 0xFF), b = static_cast<int>(expected >> shift & 0xFF);
        if (a - b > 2 || b - a > 2) return false;
    }
    return true;
}

class ShaderCache : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl);
        // The state cache remembers what was last set in GL. The context is new for this test, so
        // anything remembered from an earlier one would make it skip calls that are needed.
        GLStateCache::invalidate();
        glViewport(0, 0, kSide, kSide);
    }
    void TearDown() override {
        for (GLuint texture : textures) glDeleteTextures(1, &texture);
        // This runs while `gl` still exists, because fixture members are destroyed after TearDown;
        // deleting GL objects needs their context.
        CCShaderCache::purgeSharedShaderCache();
    }

    /// A texture of one RGBA pixel, bound on the unit.
    GLuint onePixelTexture(int unit, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint8_t pixel[4] = {r, g, b, a};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Later code can then count on unit 0 being active. The texture stays bound on its own
        // unit, where the shader samples it.
        glActiveTexture(GL_TEXTURE0);
        textures.push_back(texture);
        return texture;
    }

    /// Covers the whole buffer with the program, every vertex of the colour, under identity matrices; returns the
    /// centre pixel as 0xRRGGBBAA.
    uint32_t fill(CCGLProgram* program, const uint8_t (&color)[4]) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // With blending off and a transparent black background, the pixel read back is the
        // shader's own output, alpha included.
        glDisable(GL_BLEND);
        program->use();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (const char* matrix : {"CC_MVPMatrix", "CC_PMatrix"}) {
            // The program must be in use before its uniforms are set. One that lacks a matrix
            // gives location -1, which glUniform calls ignore, so the same loop serves the shaders
            // without a matrix.
            glUniformMatrix4fv(program->getUniformLocationForName(matrix), 1, GL_FALSE, identity);
        }
        // The four corners of clip space in strip order; under identity matrices they cover the
        // whole viewport.
        const float positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        const float coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
        const uint8_t colors[] = {color[0], color[1], color[2], color[3], color[0], color[1], color[2], color[3],
                                  color[0], color[1], color[2], color[3], color[0], color[1], color[2], color[3]};
        GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, 0, positions);
        // GL_TRUE maps bytes to 0..1, so 128 reaches the shader as about 0.502.
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return gl.pixel(kSide / 2, kSide / 2);
    }

    GlContext gl{kSide, kSide};
    std::vector<GLuint> textures;
};

TEST_F(ShaderCache, EveryKeyLinksUnderItsOwnType) {
    LogCapture log;
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    // Counts along the source table, which ties each key's type number to its position there:
    // moving an entry without its type makes the test fail.
    int type = 0;
    for (const ShaderSource& source : engineShaderSources()) {
        SCOPED_TRACE(source.key);
        EXPECT_EQ(CCShaderCache::ShareKeyToType(source.key), type);
        CCGLProgram* program = cache->programForKey(source.key, true);
        ASSERT_NE(program, nullptr);
        GLint linked = 0;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        const bool terrain = type >= CCShaderCache::kFirstTerrainType && type <= CCShaderCache::kLastTerrainType;
        EXPECT_EQ(dynamic_cast<CCTerrainProgram*>(program) != nullptr, terrain);
        ++type;
    }
    EXPECT_EQ(type, CCShaderCache::kProgramTypes);
    // The log is searched for the program class's name, so a program that links but logs a message
    // under that name still fails the test.
    EXPECT_THAT(log.take(), testing::Not(testing::HasSubstr("CCGLProgram")));
}

TEST_F(ShaderCache, BuildsEachKeyOnceAndOnlyWhenAsked) {
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    // With false the call only looks the key up, so it gives null until a call with true has built
    // the program. After that both forms return the same one.
    EXPECT_EQ(cache->programForKey("ShaderPositionGrayNoMVP", false), nullptr);
    CCGLProgram* gray = cache->programForKey("ShaderPositionGrayNoMVP", true);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(cache->programForKey("ShaderPositionGrayNoMVP", true), gray);
    EXPECT_EQ(cache->programForKey("ShaderPositionGrayNoMVP", false), gray);

    // An unknown text is a program of type 0 of its own, apart from the real key's.
    CCGLProgram* unknown = cache->programForKey("NoSuchShader", true);
    ASSERT_NE(unknown, nullptr);
    CCGLProgram* textureColor = cache->programForKey(kCCShader_PositionTextureColor, true);
    EXPECT_NE(unknown, textureColor);
    EXPECT_EQ(CCShaderCache::ShareKeyToType("NoSuchShader"), 0);
    // Keys are matched with their case, so this spelling counts as unknown and falls back to type
    // 0.
    EXPECT_EQ(CCShaderCache::ShareKeyToType("shaderpositiongray"), 0);
    // A type number out of range gives null, unlike an unknown key, which falls back to type 0.
    EXPECT_EQ(CCShaderCache::loadDefaultShader(36), nullptr);
    EXPECT_EQ(CCShaderCache::loadDefaultShader(-1), nullptr);

    onePixelTexture(0, 200, 100, 50, 255);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Equal pixels show that the unknown key's program draws like type 0, although it is a
    // separate object.
    EXPECT_EQ(fill(unknown, white), fill(textureColor, white));
}

TEST_F(ShaderCache, TerrainSamplersReadUnitsZeroToFive) {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey("ShaderTerrainLayer4_s", true);
    ASSERT_NE(program, nullptr);
    for (GLint unit = 0; unit < 6; ++unit) {
        const char* sampler = CCTerrainProgram::kSamplers[unit];
        SCOPED_TRACE(sampler);
        const GLint location = program->getUniformLocationForName(sampler);
        ASSERT_GE(location, 0);
        // Starts at -1 so that a query that writes nothing cannot pass for unit 0.
        GLint value = -1;
        glGetUniformiv(program->getProgram(), location, &value);
        EXPECT_EQ(value, unit);
    }
    EXPECT_EQ(CCShaderCache::sharedShaderCache()
                  ->programForKey("ShaderTerrainLayer1", true)
                  ->getUniformLocationForName("layer1"),
              -1);
}

TEST_F(ShaderCache, TerrainMixesItsLayersOverTransparentBlack) {
    // Blend map: all of layer 0 by red, half of layer 1 by green; no blue or alpha for layers 2 and 3.
    onePixelTexture(0, 255, 128, 0, 0);
    onePixelTexture(1, 200, 0, 0, 255);
    onePixelTexture(2, 255, 0, 0, 255);  // bright map
    onePixelTexture(3, 0, 200, 0, 255);
    onePixelTexture(4, 0, 0, 255, 255);
    onePixelTexture(5, 255, 255, 255, 255);
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    const uint8_t white[4] = {255, 255, 255, 255};
    EXPECT_THAT(fill(cache->programForKey("ShaderTerrainLayer1", true), white), NearPixel(0xC80000FFu));
    // Half of layer 1 over layer 0: red is 200 * (1 - 0.502) and green 200 * 0.502, both near 100,
    // or 0x64. The four-layer program gives the same because blue and alpha of the blend map are
    // zero.
    EXPECT_THAT(fill(cache->programForKey("ShaderTerrainLayer2", true), white), NearPixel(0x646400FFu));
    EXPECT_THAT(fill(cache->programForKey("ShaderTerrainLayer4", true), white), NearPixel(0x646400FFu));

    // The bright map's red adds the specular colour and keeps the layers' alpha.
    CCGLProgram* specular = cache->programForKey("ShaderTerrainLayer2_s", true);
    specular->use();
    // Uniform values belong to the program, so this one survives the second use() inside fill.
    glUniform4f(specular->getUniformLocationForName("spec_color"), 0.2f, 0.2f, 0.2f, 1.0f);
    // The bright map's red is 1, so 0.2 * 255 = 51 is added to each colour channel: 100 + 51 =
    // 151, or 0x97, and 0 + 51 = 0x33 for blue.
    EXPECT_THAT(fill(specular, white), NearPixel(0x979733FFu));
}

TEST_F(ShaderCache, LooksAndChannelsByPixels) {
    onePixelTexture(0, 200, 100, 50, 128);
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    const uint8_t halfRed[4] = {255, 0, 0, 128};
    struct Case {
        const char* key;
        uint32_t pixel;
    };
    // Gray: 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2; the vertex colour does not apply.
    const Case cases[] = {
        {"ShaderPositionGray", 0x7C7C7C80},       {"ShaderPositionGrayNoMVP", 0x7C7C7C80},
        {"ShaderPositionRed", 0xFB643280},        {kCCShader_PositionTextureColor, 0xC8000040},
        {"ShaderPositionColorAlpha", 0xFF000040}, {"ShaderChannelWriteAlpha1", 0x00000080},
        {"ShaderChannelWriteAlpha2", 0x80000000}, {"ShaderChannelWriteAlpha3", 0x00800000},
        {"ShaderChannelWriteAlpha4", 0x00008000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        // Where the texture is multiplied by the vertex colour, alpha is 128 * 128 / 255, about
        // 64, or 0x40. The four write programs put 0x80 into alpha, red, green and blue in turn
        // and leave the other channels zero.
        EXPECT_THAT(fill(cache->programForKey(test.key, true), halfRed), NearPixel(test.pixel));
    }

    // A glyph in the red channel: the vertex colour picks red, "u_color" colours it.
    CCGLProgram* channel = cache->programForKey("ShaderChannelRenderAlpha", true);
    channel->use();
    glUniform4f(channel->getUniformLocationForName("u_color"), 0, 1, 0, 1);
    // The texture's red of 200 becomes the alpha, 0xC8, and the colour is the uniform's green. The
    // vertex alpha of 128 takes no part in the pick.
    EXPECT_THAT(fill(channel, halfRed), NearPixel(0x00FF00C8u));
    const uint8_t blue[4] = {0, 0, 255, 255};
    // Blue picks the texture's 50, which is 0x32.
    EXPECT_THAT(fill(channel, blue), NearPixel(0x00FF0032u));
}

}  // namespace
}  // namespace quellix
