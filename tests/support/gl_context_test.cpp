/*
 * Clears an off-screen surface in two colours and checks the context's version, its buffer sizes
 * and both ways of reading pixels.
 */
#include "support/gl_context.h"

#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include <cstring>

namespace quellix {
namespace {

TEST(GlContext, IsEs2WithDepthAndStencilAndReadsBackWhatWasCleared) {
    GlContext gl(16, 8);
    ASSERT_TRUE(gl);
    EXPECT_THAT(reinterpret_cast<const char*>(glGetString(GL_VERSION)), testing::StartsWith("OpenGL ES 2.0"));
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(stencilBits, 8);

    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the second clear to the bottom left pixel; the others keep the first
    // colour.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});

    EXPECT_EQ(gl.pixel(0, 0), 0x0000FFFFu);
    EXPECT_EQ(gl.pixel(15, 7), 0xFF8000FFu);
    const std::vector<uint8_t> pixels = gl.readPixels();
    ASSERT_EQ(pixels.size(), 16u * 8u * 4u);
    // Byte 4 starts the bottom row's second pixel. Green 0.5 is 127.5 of 255, read back as 0x80.
    EXPECT_EQ(std::memcmp(&pixels[4], "\xFF\x80\x00\xFF", 4), 0);
}

}  // namespace
}  // namespace quellix
