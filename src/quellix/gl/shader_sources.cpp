#include "quellix/gl/shader_sources.h"

#include <cstring>

namespace quellix {
namespace {

constexpr const char* kPositionTextureColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionTextureColorFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

constexpr ShaderSource kEngineShaders[] = {
    {kCCShader_PositionTextureColor, kPositionTextureColorVertex, kPositionTextureColorFragment},
};

}  // namespace

std::span<const ShaderSource> engineShaderSources() { return kEngineShaders; }

const ShaderSource* findShaderSource(const char* key) {
    for (const ShaderSource& source : kEngineShaders) {
        if (std::strcmp(source.key, key) == 0) return &source;
    }
    return nullptr;
}

}  // namespace quellix
