#pragma once

#include <GLES2/gl2.h>

#include "foundation/math/matrix.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

struct ShaderSource;

/// A linked GL program with the engine's built-in uniforms: "u_mvpMatrix" (projection times model-view) and the
/// sampler "u_texture" on unit 0; its attributes are bound at the locations of `VertexAttrib`. GL thread only.
class CCGLProgram : public CCObject {
public:
    /// Null, after logging the compiler's or linker's complaint, when the sources do not build.
    static Ref<CCGLProgram> createWithSource(const ShaderSource& source);

    CCGLProgram(const CCGLProgram&) = delete;
    CCGLProgram& operator=(const CCGLProgram&) = delete;
    ~CCGLProgram() override;

    GLuint getProgram() const { return m_program; }
    /// -1 when the program has no such uniform.
    GLint getUniformLocationForName(const char* name) const;

    void use();
    /// Sets the built-in matrix from the current projection and this model-view. The program must be in use.
    void setUniformsForBuiltins(const kmMat4& modelView);

private:
    explicit CCGLProgram(GLuint program);

    GLuint m_program;
    GLint m_mvpLocation;
    // The last matrix given to GL, so that the same one is not sent again.
    kmMat4 m_lastMvp;
    bool m_mvpKnown = false;
};

}  // namespace quellix
