#include "quellix/gl/terrain_program.h"

#include "quellix/gl/gl_state_cache.h"

namespace quellix {

Ref<CCTerrainProgram> CCTerrainProgram::createWithSource(const ShaderSource& source) {
    const GLuint program = link(source);
    if (!program) return nullptr;
    Ref<CCTerrainProgram> made = Ref<CCTerrainProgram>::adopt(new CCTerrainProgram(program));
    made->updateUniforms();
    return made;
}

void CCTerrainProgram::updateUniforms() {
    CCGLProgram::updateUniforms();
    GLStateCache::useProgram(getProgram());
    for (GLint unit = 0; unit < static_cast<GLint>(std::size(kSamplers)); ++unit) {
        // A stage with fewer layers has no location for the others, and GL ignores -1.
        m_samplerLocations[unit] = glGetUniformLocation(getProgram(), kSamplers[unit]);
        glUniform1i(m_samplerLocations[unit], unit);
    }
}

}  // namespace quellix
