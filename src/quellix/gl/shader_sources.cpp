#include "quellix/gl/shader_sources.h"

#include <cstring>

namespace quellix {
namespace {

// Vertex stages. "u_mvpMatrix" is projection times model-view; "u_pMatrix" alone serves vertices that the CPU has
// already put in world space.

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

constexpr const char* kPositionTextureColorNoMvpVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_pMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_pMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;

uniform mat4 u_mvpMatrix;

varying lowp vec4 v_color;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
}
)";

constexpr const char* kPositionColorNoMvpVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;

uniform mat4 u_pMatrix;

varying lowp vec4 v_color;

void main() {
    gl_Position = u_pMatrix * a_position;
    v_color = a_color;
}
)";

constexpr const char* kPositionTextureVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionTextureNoMvpVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_pMatrix;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_pMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionUniformColorVertex = R"(
attribute vec4 a_position;

uniform mat4 u_mvpMatrix;
uniform lowp vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_color;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_color = u_color;
}
)";

constexpr const char* kPositionColorLengthTextureVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kSpriteMaskBlenderVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec2 a_texCoord1;

uniform mat4 u_mvpMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_texCoord1;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_texCoord1 = a_texCoord1;
}
)";

// The particle renderer carries a per-vertex alpha factor in z: k = trunc(z / 10000), the factor is |k| / 10 and
// the depth left is z - k * 10000.
constexpr const char* kParticleAddBlendVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_pMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying lowp float v_manualAlpha;

void main() {
    float k = float(int(a_position.z / 10000.0));
    v_manualAlpha = abs(k) / 10.0;
    gl_Position = u_pMatrix * vec4(a_position.xy, a_position.z - k * 10000.0, a_position.w);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Nothing encodes a factor for this variant, so it draws at full strength.
constexpr const char* kParticleAddBlendNoMvpVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying lowp float v_manualAlpha;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_manualAlpha = 1.0;
}
)";

constexpr const char* kModelBlendVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;
uniform vec2 uv_offset;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord + uv_offset;
}
)";

constexpr const char* kModelBlendNoColorVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_mvpMatrix;
uniform vec2 uv_offset;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_texCoord = a_texCoord + uv_offset;
}
)";

// Colour in the texture's upper half, its alpha read from the red of the left edge below.
constexpr const char* kPositionTextureColorEctNoMvpVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_pMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_alphaCoord;

void main() {
    gl_Position = u_pMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord * vec2(1.0, 0.5);
    v_alphaCoord = a_texCoord * vec2(0.0, 0.5);
}
)";

// Fragment stages. "u_texture" is the sampler on unit 0.

constexpr const char* kPositionTextureColorFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

constexpr const char* kPositionTextureColorRyFragment = R"(
precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    gl_FragColor = v_color * texture2D(u_texture, vec2(v_texCoord.x, 1.0 - v_texCoord.y));
}
)";

constexpr const char* kPositionTextureColorAlphaTestFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform float CC_alpha_value;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (texel.a <= CC_alpha_value) discard;
    gl_FragColor = texel * v_color;
}
)";

constexpr const char* kPositionColorFragment = R"(
precision lowp float;

varying vec4 v_color;

void main() {
    gl_FragColor = v_color;
}
)";

constexpr const char* kPositionTextureFragment = R"(
precision lowp float;

varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

constexpr const char* kPositionTextureUniformColorFragment = R"(
precision lowp float;

varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 u_color;

void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

constexpr const char* kPositionTextureA8ColorFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    float alpha = v_color.a * texture2D(u_texture, v_texCoord).a;
    if (alpha <= 0.04) discard;
    gl_FragColor = vec4(v_color.rgb, alpha);
}
)";

// A hard circle of radius 1 in texture coordinates.
constexpr const char* kPositionColorLengthTextureFragment = R"(
precision mediump float;

varying lowp vec4 v_color;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = length(v_texCoord) <= 1.0 ? v_color : vec4(0.0);
}
)";

constexpr const char* kSpriteMaskBlenderFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_texCoord1;

uniform sampler2D u_texture;
uniform sampler2D CC_Texture1;

void main() {
    vec4 color = v_color * texture2D(u_texture, v_texCoord);
    color.a *= texture2D(CC_Texture1, v_texCoord1).a;
    gl_FragColor = color;
}
)";

constexpr const char* kParticleAddBlendFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;
varying float v_manualAlpha;

uniform sampler2D u_texture;

void main() {
    vec4 t = v_color * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(t.a * t.rgb, t.a * v_manualAlpha);
}
)";

constexpr const char* kModelBlendFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 CC_blend_color;

void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * CC_blend_color;
}
)";

constexpr const char* kModelBlendNoColorFragment = R"(
precision lowp float;

varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 CC_blend_color;

void main() {
    gl_FragColor = CC_blend_color * texture2D(u_texture, v_texCoord);
}
)";

// The terrain's layers, mixed by the blend map's channels in turn (red the first layer, green the second, ...) over
// transparent black. LAYERS counts them; with SPECULAR the bright map's red adds "spec_color", keeping the alpha.
constexpr char kTerrainFragmentBody[] = R"(
precision mediump float;

varying vec2 v_texCoord;

uniform sampler2D blendTex;
uniform sampler2D layer0;
#if LAYERS >= 2
uniform sampler2D layer1;
#endif
#if LAYERS >= 3
uniform sampler2D layer2;
#endif
#if LAYERS >= 4
uniform sampler2D layer3;
#endif
#ifdef SPECULAR
uniform sampler2D brightTex;
uniform vec4 spec_color;
#endif

void main() {
    vec4 blend = texture2D(blendTex, v_texCoord);
    vec4 color = mix(vec4(0.0), texture2D(layer0, v_texCoord), blend.r);
#if LAYERS >= 2
    color = mix(color, texture2D(layer1, v_texCoord), blend.g);
#endif
#if LAYERS >= 3
    color = mix(color, texture2D(layer2, v_texCoord), blend.b);
#endif
#if LAYERS >= 4
    color = mix(color, texture2D(layer3, v_texCoord), blend.a);
#endif
#ifdef SPECULAR
    gl_FragColor = vec4((color + spec_color * texture2D(brightTex, v_texCoord).r).rgb, color.a);
#else
    gl_FragColor = color;
#endif
}
)";

/// Two texts joined at compile time.
template <size_t N1, size_t N2>
struct JoinedText {
    char text[N1 + N2 - 1] = {};
    constexpr JoinedText(const char (&first)[N1], const char (&second)[N2]) {
        for (size_t i = 0; i + 1 < N1; ++i) text[i] = first[i];
        for (size_t i = 0; i < N2; ++i) text[N1 - 1 + i] = second[i];
    }
};

constexpr JoinedText kTerrain1("#define LAYERS 1\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain1Specular("#define LAYERS 1\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain2("#define LAYERS 2\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain2Specular("#define LAYERS 2\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain3("#define LAYERS 3\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain3Specular("#define LAYERS 3\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain4("#define LAYERS 4\n", kTerrainFragmentBody);
constexpr JoinedText kTerrain4Specular("#define LAYERS 4\n#define SPECULAR\n", kTerrainFragmentBody);


// The gray and red looks show the texture alone: the vertex colour is not applied.
constexpr const char* kPositionGrayFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float gray = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(gray, gray, gray, texel.a);
}
)";

constexpr const char* kPositionRedFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(min(texel.r + 0.2, 1.0), texel.g, texel.b, texel.a);
}
)";

// A glyph kept in one channel of the glyph cache: the vertex colour names the channel, "u_color" is the colour.
constexpr const char* kChannelRenderAlphaFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 u_color;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float coverage = v_color.r > 0.1 ? texel.r : v_color.g > 0.1 ? texel.g : v_color.b > 0.1 ? texel.b : texel.a;
    gl_FragColor = vec4(u_color.rgb, coverage);
}
)";

#define QX_CHANNEL_WRITE_FRAGMENT(output) \
    "precision lowp float;\n"             \
    "varying vec2 v_texCoord;\n"          \
    "uniform sampler2D u_texture;\n"      \
    "void main() {\n"                     \
    "    float a = texture2D(u_texture, v_texCoord).a;\n"   \
    "    gl_FragColor = " output ";\n"    \
    "}\n"

constexpr const char* kChannelWriteAlpha1Fragment = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, 0.0, 0.0, a)");
constexpr const char* kChannelWriteAlpha2Fragment = QX_CHANNEL_WRITE_FRAGMENT("vec4(a, 0.0, 0.0, 0.0)");
constexpr const char* kChannelWriteAlpha3Fragment = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, a, 0.0, 0.0)");
constexpr const char* kChannelWriteAlpha4Fragment = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, 0.0, a, 0.0)");
#undef QX_CHANNEL_WRITE_FRAGMENT

constexpr const char* kPositionTextureColorEctFragment = R"(
precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_alphaCoord;

uniform sampler2D u_texture;

void main() {
    vec4 color = texture2D(u_texture, v_texCoord);
    color.a = texture2D(u_texture, v_alphaCoord).r;
    gl_FragColor = v_color * color;
}
)";

constexpr const char* kPositionColorAlphaFragment = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a);
}
)";

// Stored program types are these indices: rows are only ever added at the end.
constexpr ShaderSource kEngineShaders[] = {
    {kCCShader_PositionTextureColor, kPositionTextureColorVertex, kPositionTextureColorFragment},
    {"ShaderPositionTextureColorRY", kPositionTextureColorVertex, kPositionTextureColorRyFragment},
    {"ShaderPositionTextureColorAlphaTest", kPositionTextureColorVertex, kPositionTextureColorAlphaTestFragment},
    {"ShaderPositionColor", kPositionColorVertex, kPositionColorFragment},
    {kCCShader_PositionTexture, kPositionTextureVertex, kPositionTextureFragment},
    {"ShaderPositionTexture_uColor", kPositionTextureVertex, kPositionTextureUniformColorFragment},
    {"ShaderPositionTextureA8Color", kPositionTextureColorVertex, kPositionTextureA8ColorFragment},
    {"ShaderPosition_uColor", kPositionUniformColorVertex, kPositionColorFragment},
    {"ShaderPositionLengthTextureColor", kPositionColorLengthTextureVertex, kPositionColorLengthTextureFragment},
    {"ShaderSpriteMaskBlender", kSpriteMaskBlenderVertex, kSpriteMaskBlenderFragment},
    {"ShaderParticleAddBlend", kParticleAddBlendVertex, kParticleAddBlendFragment},
    {"ShaderModelBlend", kModelBlendVertex, kModelBlendFragment},
    {"ShaderModelBlendNC", kModelBlendNoColorVertex, kModelBlendNoColorFragment},
    {"ShaderTerrainLayer1", kPositionTextureVertex, kTerrain1.text},
    {"ShaderTerrainLayer1_s", kPositionTextureVertex, kTerrain1Specular.text},
    {"ShaderTerrainLayer2", kPositionTextureVertex, kTerrain2.text},
    {"ShaderTerrainLayer2_s", kPositionTextureVertex, kTerrain2Specular.text},
    {"ShaderTerrainLayer3", kPositionTextureVertex, kTerrain3.text},
    {"ShaderTerrainLayer3_s", kPositionTextureVertex, kTerrain3Specular.text},
    {"ShaderTerrainLayer4", kPositionTextureVertex, kTerrain4.text},
    {"ShaderTerrainLayer4_s", kPositionTextureVertex, kTerrain4Specular.text},
    {"ShaderPositionGray", kPositionTextureColorVertex, kPositionGrayFragment},
    {"ShaderPositionRed", kPositionTextureColorVertex, kPositionRedFragment},
    {"ShaderChannelRenderAlpha", kPositionTextureColorVertex, kChannelRenderAlphaFragment},
    {"ShaderChannelWriteAlpha1", kPositionTextureVertex, kChannelWriteAlpha1Fragment},
    {"ShaderChannelWriteAlpha2", kPositionTextureVertex, kChannelWriteAlpha2Fragment},
    {"ShaderChannelWriteAlpha3", kPositionTextureVertex, kChannelWriteAlpha3Fragment},
    {"ShaderChannelWriteAlpha4", kPositionTextureVertex, kChannelWriteAlpha4Fragment},
    {"ShaderPositionTextureColorNoMVP", kPositionTextureColorNoMvpVertex, kPositionTextureColorFragment},
    {"ShaderPositionGrayNoMVP", kPositionTextureColorNoMvpVertex, kPositionGrayFragment},
    {"ShaderPositionRedNoMVP", kPositionTextureColorNoMvpVertex, kPositionRedFragment},
    {"ShaderPositionTextureNoMVP", kPositionTextureNoMvpVertex, kPositionTextureFragment},
    {"ShaderPositionColorNoMVP", kPositionColorNoMvpVertex, kPositionColorFragment},
    {"ShaderParticleAddBlendNoMVP", kParticleAddBlendNoMvpVertex, kParticleAddBlendFragment},
    {"ShaderPositionTextureColorECTNoMVP", kPositionTextureColorEctNoMvpVertex, kPositionTextureColorEctFragment},
    {"ShaderPositionColorAlpha", kPositionTextureColorVertex, kPositionColorAlphaFragment},
};
static_assert(std::size(kEngineShaders) == 36);

}  // namespace

std::span<const ShaderSource> engineShaderSources() { return kEngineShaders; }

const ShaderSource* findShaderSource(const char* key) {
    for (const ShaderSource& source : kEngineShaders) {
        if (std::strcmp(source.key, key) == 0) return &source;
    }
    return nullptr;
}

}  // namespace quellix
