#pragma once

#include <GLES2/gl2.h>

#include "foundation/math/matrix.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

struct ShaderSource;

/// A linked GL program with the engine's built-in uniforms: "u_mvpMatrix" (projection times model-view), "u_pMatrix"
/// (the projection alone) and the sampler "u_texture" on unit 0; its attributes are bound at the locations of
/// `VertexAttrib`. GL thread only.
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
    /// Sets the built-in matrices from the current projection and this model-view. The program must be in use.
    void setUniformsForBuiltins(const kmMat4& modelView);
    /// Finds the built-in uniforms and points the samplers at their texture units; run once after linking.
    virtual void updateUniforms();
    /// Builds the program again in place, for a lost context; false (and the program unchanged) when it fails.
    bool reload(const ShaderSource& source);

protected:
    explicit CCGLProgram(GLuint program) : m_program(program) {}
    /// The linked program, or 0 after logging the compiler's or linker's complaint.
    static GLuint link(const ShaderSource& source);

private:
    GLuint m_program;
    GLint m_mvpLocation = -1;
    GLint m_projectionLocation = -1;
    // The last matrix given to GL, so that the same one is not sent again.
    kmMat4 m_lastMvp;
    bool m_mvpKnown = false;
};

}  // namespace quellix
