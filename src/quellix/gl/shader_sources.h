#pragma once

#include <span>

namespace quellix {

/// The engine's program for vertices with a position, a colour and a texture coordinate.
inline constexpr const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";

/// One of the engine's own programs: its key and its GLSL ES 1.00 sources.
struct ShaderSource {
    const char* key;
    const char* vertex;
    const char* fragment;
};

/// Every program the engine builds, one row each. The built-in uniforms and attributes are those of `CCGLProgram`.
std::span<const ShaderSource> engineShaderSources();
/// The row of the key, or null.
const ShaderSource* findShaderSource(const char* key);

}  // namespace quellix
