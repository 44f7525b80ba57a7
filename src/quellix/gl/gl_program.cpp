/*
 * Compiles and links a pair of shader sources into a GL program and feeds it the built-in
 * matrices. Creation and reload share link(), and both then call updateUniforms(), because uniform
 * locations and values belong to one linked program. setUniformsForBuiltins() writes to whichever
 * program is current, so use() has to come before it.
 */
#include "quellix/gl/gl_program.h"

#include <string>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_sources.h"

namespace quellix {
namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    // Holds at least one character, so an empty log still has a buffer and is trimmed to an empty
    // string below.
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(object, length, nullptr, text.data());
    // GL's length includes the closing NUL: "error" is reported as 6 and cut back to 5 here.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

// The built-ins of every stage. The matrices and times live in the vertex stage alone, so that no uniform is
// declared in both stages at different precisions.
constexpr const char* kVertexHeader =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n";
// Put before every fragment source, which can therefore use CC_Texture0 without declaring it.
constexpr const char* kFragmentHeader = "uniform sampler2D CC_Texture0;\n";

/// 0 when it does not compile.
GLuint compile(GLenum type, const char* source, const char* key) {
    const GLuint shader = glCreateShader(type);
    const char* texts[] = {type == GL_VERTEX_SHADER ? kVertexHeader : kFragmentHeader, source};
    // GL joins the two texts in order, header first; without a length array it reads each up to
    // its NUL.
    glShaderSource(shader, 2, texts, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    CCLog(kLogError, "CCGLProgram: the %s shader of %s does not compile: %s",
          type == GL_VERTEX_SHADER ? "vertex" : "fragment", key, infoLog(shader, false).c_str());
    // The log is read above, while the shader still exists.
    glDeleteShader(shader);
    return 0;
}

}  // namespace

Ref<CCGLProgram> CCGLProgram::createWithSource(const ShaderSource& source) {
    const GLuint program = link(source);
    // The cause has already been logged by compile() or link().
    if (!program) return nullptr;
    Ref<CCGLProgram> made = Ref<CCGLProgram>::adopt(new CCGLProgram(program));
    made->updateUniforms();
    return made;
}

GLuint CCGLProgram::link(const ShaderSource& source) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, source.vertex, source.key);
    // Skipped when the vertex shader failed, so a zero here stands for a failure of either stage.
    const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, source.fragment, source.key) : 0;
    if (!fragment) {
        if (vertex) glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute bindings take effect at the next link, so they have to precede glLinkProgram.
    // Fixed slots let the same vertex setup serve every program made here.
    glBindAttribLocation(program, kVertexAttribPosition, "a_position");
    glBindAttribLocation(program, kVertexAttribColor, "a_color");
    glBindAttribLocation(program, kVertexAttribTexCoords, "a_texCoord");
    glBindAttribLocation(program, kVertexAttribTexCoords1, "a_texCoord1");
    glLinkProgram(program);
    // The program keeps what it needs of the shaders.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        CCLog(kLogError, "CCGLProgram: %s does not link: %s", source.key, infoLog(program, true).c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Links the new program before touching the old one, so a failed reload leaves the current program
// working. After a successful one, locations that callers got from getUniformLocationForName()
// belong to the deleted program and must be queried again.
bool CCGLProgram::reload(const ShaderSource& source) {
    const GLuint program = link(source);
    if (!program) return false;
    // GL may hand out a deleted program's number again, so the state cache must not go on
    // remembering it.
    GLStateCache::forgetProgram(m_program);
    glDeleteProgram(m_program);
    m_program = program;
    updateUniforms();
    return true;
}

void CCGLProgram::updateUniforms() {
    m_mvpLocation = glGetUniformLocation(m_program, "CC_MVPMatrix");
    m_projectionLocation = glGetUniformLocation(m_program, "CC_PMatrix");
    m_modelViewLocation = glGetUniformLocation(m_program, "CC_MVMatrix");
    // A freshly linked program holds none of the matrices sent before, so the next one must be
    // uploaded even if it is equal.
    m_mvpKnown = false;
    const GLint sampler = glGetUniformLocation(m_program, "CC_Texture0");
    // The location is -1 when the linked program does not use the sampler.
    if (sampler >= 0) {
        // glUniform1i acts on the current program, so this one is made current and stays so
        // afterwards.
        GLStateCache::useProgram(m_program);
        glUniform1i(sampler, 0);
    }
}

CCGLProgram::~CCGLProgram() {
    GLStateCache::forgetProgram(m_program);
    glDeleteProgram(m_program);
}

GLint CCGLProgram::getUniformLocationForName(const char* name) const {
    // A null name gives -1, as an unknown one does; GL ignores uniform writes to that location.
    return name ? glGetUniformLocation(m_program, name) : -1;
}

void CCGLProgram::use() { GLStateCache::useProgram(m_program); }

void CCGLProgram::setUniformsForBuiltins(const kmMat4& modelView) {
    if (m_projectionLocation >= 0) {
        glUniformMatrix4fv(m_projectionLocation, 1, GL_FALSE, kmGLGetMatrix(KM_GL_PROJECTION).mat);
    }
    if (m_modelViewLocation >= 0) glUniformMatrix4fv(m_modelViewLocation, 1, GL_FALSE, modelView.mat);
    if (m_mvpLocation < 0) return;
    const kmMat4 mvp = kmGLGetMatrix(KM_GL_PROJECTION) * modelView;
    // Uniform values stay with the program, so an unchanged product needs no upload. The two
    // separate matrices above are sent at each call.
    if (m_mvpKnown && mvp == m_lastMvp) return;
    m_lastMvp = mvp;
    m_mvpKnown = true;
    glUniformMatrix4fv(m_mvpLocation, 1, GL_FALSE, mvp.mat);
}

}  // namespace quellix
