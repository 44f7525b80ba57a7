#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace quellix {

/// The attributes of the 24-byte vertex that every engine program binds at these locations; the second texture
/// coordinate belongs to the mask blender's own vertex.
enum VertexAttrib : GLuint {
    kVertexAttribPosition = 0,
    kVertexAttribColor = 1,
    kVertexAttribTexCoords = 2,
    kVertexAttribTexCoords1 = 3
};

/// Remembers what the engine last gave GL, so that unchanged program, texture, blend and attribute state is not sent
/// again, and counts the draw calls for the statistics. GL thread only; after anything else touched GL state,
/// `invalidate`.
class GLStateCache {
public:
    static void useProgram(GLuint program);
    /// Binds on texture unit 0.
    static void bindTexture2D(GLuint texture);
    /// (GL_ONE, GL_ZERO) switches blending off; any other pair switches it on.
    static void blendFunc(GLenum source, GLenum destination);
    /// Bit i enables attribute i and its absence disables it, for the three attributes above.
    static void enableVertexAttribs(uint32_t mask);
    /// Forgets everything, so that the next call of each kind reaches GL.
    static void invalidate();
    /// Called when a GL object goes, so that a later object with its reused name is bound again.
    static void forgetProgram(GLuint program);
    static void forgetTexture(GLuint texture);

    /// Draw calls since the last reset: the director shows them and resets them.
    static void addDraws(uint32_t count) { s_draws += count; }
    static uint32_t draws() { return s_draws; }
    static void resetDraws() { s_draws = 0; }

    static constexpr uint32_t kAttribMaskPosColorTex =
        1u << kVertexAttribPosition | 1u << kVertexAttribColor | 1u << kVertexAttribTexCoords;

private:
    static inline uint32_t s_draws = 0;
};

}  // namespace quellix
