#pragma once

#include "quellix/gl/gl_program.h"

namespace quellix {

/// The terrain's layer programs: besides the built-ins they point their six samplers at fixed texture units, where
/// the terrain's draw chunk binds its maps.
class CCTerrainProgram : public CCGLProgram {
public:
    /// The units of "blendTex", "layer0", "brightTex", "layer1", "layer2" and "layer3" are 0 to 5 in this order.
    static constexpr const char* kSamplers[] = {"blendTex", "layer0", "brightTex", "layer1", "layer2", "layer3"};

    /// Null, after logging, when the sources do not build.
    static Ref<CCTerrainProgram> createWithSource(const ShaderSource& source);

    void updateUniforms() override;

private:
    using CCGLProgram::CCGLProgram;

    GLint m_samplerLocations[std::size(kSamplers)] = {};
};

}  // namespace quellix
