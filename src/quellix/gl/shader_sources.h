#pragma once

#include <span>

namespace quellix {

/// The engine's program for vertices with a position, a colour and a texture coordinate.
inline constexpr const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
/// A texture alone, as textures draw themselves.
inline constexpr const char* kCCShader_PositionTexture = "ShaderPositionTexture";

/// One of the engine's own programs: its key and its GLSL ES 1.00 sources.
///
/// Every stage reads its inputs under the names that `CCGLProgram` binds ("a_position", "a_color", "a_texCoord",
/// "a_texCoord1") and its built-ins under the names that it sets ("u_mvpMatrix", "u_pMatrix", "u_texture"); the
/// other uniforms are set by the node that draws.
struct ShaderSource {
    const char* key;
    const char* vertex;
    const char* fragment;
};

/// Every program the engine builds, one row each; a row's index is its program type.
std::span<const ShaderSource> engineShaderSources();
/// The row of the key, or null.
const ShaderSource* findShaderSource(const char* key);

}  // namespace quellix
