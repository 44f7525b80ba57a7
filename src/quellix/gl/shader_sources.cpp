/*
 * Holds the GLSL text of the engine's programs and hands it out as one table, in which the row
 * number is the program type and the key is the name to ask by. A row pairs a vertex with a
 * fragment text, and every varying that the fragment stage reads must be written by its partner.
 * Variants are made at compile time by putting #define lines before a shared body, so the table is
 * constant data and needs neither GL nor set-up. CC_MVPMatrix, CC_PMatrix and CC_Texture0 are used
 * but not declared here, so a text that names them compiles only behind text that supplies them.
 */
#include "quellix/gl/shader_sources.h"

#include <cstring>

namespace quellix {
namespace {

/// Two texts joined at compile time.
template <size_t N1, size_t N2>
struct JoinedText {
    // Both array sizes count a terminating zero and the result keeps one, hence the -1: "ab" (3)
    // and "c" (2) give 4 characters, 'a', 'b', 'c' and the zero.
    char text[N1 + N2 - 1] = {};
    constexpr JoinedText(const char (&first)[N1], const char (&second)[N2]) {
        // Stops before the first text's terminating zero, which would otherwise end the shader
        // source right after its #define lines.
        for (size_t i = 0; i + 1 < N1; ++i) text[i] = first[i];
        // Starts on the slot where the first text's zero would have stood and copies the second
        // text's zero too, so the result is a valid C string.
        for (size_t i = 0; i < N2; ++i) text[N1 - 1 + i] = second[i];
    }
};

// Vertex stages. "CC_MVPMatrix" is projection times model-view; "CC_PMatrix" alone serves vertices that the CPU has
// already put in world space. The stages that come in both kinds are written once over TRANSFORM.
constexpr char kModelViewTransform[] = "#define TRANSFORM CC_MVPMatrix\n";
// The line break at the end is needed: a #define runs to the end of its line and would otherwise
// swallow whatever the body starts with.
constexpr char kProjectionTransform[] = "#define TRANSFORM CC_PMatrix\n";

constexpr char kPositionTextureColorVertexBody[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = TRANSFORM * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
// The template sizes are deduced from the two arrays. The joined object has static storage, which
// is what lets the pointers below be constants and stay valid for the whole run.
constexpr JoinedText kPositionTextureColorModelView(kModelViewTransform, kPositionTextureColorVertexBody);
constexpr JoinedText kPositionTextureColorProjection(kProjectionTransform, kPositionTextureColorVertexBody);
constexpr const char* ccPositionTextureColor_vert = kPositionTextureColorModelView.text;
constexpr const char* ccPositionTextureColor_vert_nomvp = kPositionTextureColorProjection.text;

constexpr char kPositionColorVertexBody[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;


varying lowp vec4 v_color;

void main() {
    gl_Position = TRANSFORM * a_position;
    v_color = a_color;
}
)";
// The same pair without texture coordinates. A fragment stage that reads v_texCoord cannot be
// linked with these stages, since they do not write it.
constexpr JoinedText kPositionColorModelView(kModelViewTransform, kPositionColorVertexBody);
constexpr JoinedText kPositionColorProjection(kProjectionTransform, kPositionColorVertexBody);
constexpr const char* ccPositionColor_vert = kPositionColorModelView.text;
constexpr const char* ccPositionColor_vert_nomvp = kPositionColorProjection.text;

constexpr char kPositionTextureVertexBody[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;


varying mediump vec2 v_texCoord;

void main() {
    gl_Position = TRANSFORM * a_position;
    v_texCoord = a_texCoord;
}
)";
// The pair without vertex colour: a draw through it needs no colour array, and any tint has to
// come from a uniform in the fragment stage.
constexpr JoinedText kPositionTextureModelView(kModelViewTransform, kPositionTextureVertexBody);
constexpr JoinedText kPositionTextureProjection(kProjectionTransform, kPositionTextureVertexBody);
constexpr const char* ccPositionTexture_vert = kPositionTextureModelView.text;
constexpr const char* ccPositionTexture_vert_nomvp = kPositionTextureProjection.text;

// One colour for the whole draw, taken from a uniform and passed on as v_color so that the plain
// colour fragment stage can serve here as well. gl_PointSize matters only when points are drawn,
// but then it must be written, as its value is otherwise undefined.
constexpr const char* ccPosition_uColor_vert = R"(
attribute vec4 a_position;

uniform lowp vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_color;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_color = u_color;
}
)";

// Multiplies the colour by its alpha before interpolation: (1.0, 0.5, 0.0, 0.5) leaves as (0.5,
// 0.25, 0.0, 0.5). The fragment stage passes that on unchanged inside the circle, so the blend
// function must not multiply by source alpha a second time.
constexpr const char* ccPositionColorLengthTexture_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texCoord = a_texCoord;
}
)";

// Takes a second coordinate so that sprite and mask can be placed independently in their textures.
// a_texCoord1 belongs to location 3, outside the 0 to 2 that `GLStateCache::enableVertexAttribs`
// switches, so that array has to be enabled separately.
constexpr const char* ccSpriteMaskBlender_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec2 a_texCoord1;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_texCoord1;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_texCoord1 = a_texCoord1;
}
)";

// The particle renderer carries a per-vertex alpha factor in z: k = trunc(z / 10000), the factor is |k| / 10 and
// the depth left is z - k * 10000.
constexpr const char* cccParticleAddBlend_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying lowp float v_manualAlpha;

void main() {
    float k = float(int(a_position.z / 10000.0));
    v_manualAlpha = abs(k) / 10.0;
    gl_Position = CC_PMatrix * vec4(a_position.xy, a_position.z - k * 10000.0, a_position.w);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Nothing encodes a factor for this variant, so it draws at full strength.
constexpr const char* cccParticleAddBlend_vert_nomvp = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying lowp float v_manualAlpha;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_manualAlpha = 1.0;
}
)";

// The offset is added per draw, which moves the texture over a model without touching its vertex
// data. Results may leave the 0 to 1 range, as 0.9 + 0.25 = 1.15 does; the texture's wrap mode
// then decides whether the image repeats or its edge is stretched.
constexpr const char* ccModelBlend_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform vec2 uv_offset;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord + uv_offset;
}
)";

// The same scrolling for models without a colour array. It writes no v_color, so its fragment
// partner must not read one.
constexpr const char* ccModelBlend_NotColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform vec2 uv_offset;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord + uv_offset;
}
)";

// Colour in the texture's upper half, its alpha read from the red of the left edge below.
constexpr const char* ccPositionTextureColorECT_vert_nomvp = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;


varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_alphaCoord;

void main() {
    gl_Position = CC_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord * vec2(1.0, 0.5);
    v_alphaCoord = a_texCoord * vec2(0.0, 0.5);
}
)";

// Stages that share one text.
constexpr const char* ccPositionTextureColor_RY_vert = ccPositionTextureColor_vert;
// These aliases pass both colour and coordinate, because the fragment stages they are paired with
// read both. Changing the shared text changes all of these programs at once.
constexpr const char* ccPositionTextureA8Color_vert = ccPositionTextureColor_vert;
// Here the vertex colour is a selector and not a tint: the fragment stage tests red, then green,
// then blue against 0.1 and falls back to alpha. (0, 1, 0) reads the green channel, (1, 1, 0) the
// red one and black the alpha one.
constexpr const char* ccChannelRenderAlpha_vert = ccPositionTextureColor_vert;
constexpr const char* ccPositionColorAlpha_vert = ccPositionTextureColor_vert;
// No vertex colour is passed, since the fragment stage takes its colour from the uniform u_color.
constexpr const char* ccPositionTexture_uColor_vert = ccPositionTexture_vert;
constexpr const char* ccChannelWriteAlpha_vert = ccPositionTexture_vert;

// Fragment stages. "CC_Texture0" is the sampler on unit 0.

constexpr const char* ccPositionTextureColor_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;


void main() {
    gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord);
}
)";

// Mirrors the picture top to bottom by reading at 1 - y, so a coordinate of 0.2 samples at 0.8.
// Done here, it leaves the vertex data the same as for the unmirrored program.
constexpr const char* ccPositionTextureColor_RY_frag = R"(
precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texCoord;


void main() {
    gl_FragColor = v_color * texture2D(CC_Texture0, vec2(v_texCoord.x, 1.0 - v_texCoord.y));
}
)";

// The test looks at the texel's alpha before the vertex colour is applied, so fading a sprite
// through its vertex colour does not change which pixels are cut out. The comparison includes
// equality: with a limit of 0, fully transparent texels are still dropped. A discarded fragment
// writes no depth or stencil either, which plain blending would not prevent.
constexpr const char* ccPositionTextureColorAlphaTest_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform float CC_alpha_value;

void main() {
    vec4 texel = texture2D(CC_Texture0, v_texCoord);
    if (texel.a <= CC_alpha_value) discard;
    gl_FragColor = texel * v_color;
}
)";

constexpr const char* ccPositionColor_frag = R"(
precision lowp float;

varying vec4 v_color;

void main() {
    gl_FragColor = v_color;
}
)";
// The vertex stage has already copied the uniform into v_color, so no separate text is needed.
constexpr const char* ccPosition_uColor_frag = ccPositionColor_frag;

constexpr const char* ccPositionTexture_frag = R"(
precision lowp float;

varying vec2 v_texCoord;


void main() {
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// GL sets uniforms to zero when a program is linked, so this draws transparent black until u_color
// is given a value.
constexpr const char* ccPositionTexture_uColor_frag = R"(
precision lowp float;

varying vec2 v_texCoord;

uniform vec4 u_color;

void main() {
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// Only the texture's alpha is used and the colour comes wholly from the vertex, because an
// alpha-only texture samples as black in its colour channels. Unlike the alpha test above, the
// limit applies to the product: a texel of 0.06 under a vertex alpha of 0.5 gives 0.03 and is
// dropped.
constexpr const char* ccPositionTextureA8Color_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;


void main() {
    float alpha = v_color.a * texture2D(CC_Texture0, v_texCoord).a;
    if (alpha <= 0.04) discard;
    gl_FragColor = vec4(v_color.rgb, alpha);
}
)";

// A hard circle of radius 1 in texture coordinates.
constexpr const char* ccPositionColorLengthTexture_frag = R"(
precision mediump float;

varying lowp vec4 v_color;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = length(v_texCoord) <= 1.0 ? v_color : vec4(0.0);
}
)";

// The mask scales alpha alone and leaves the colour unmultiplied, so a blend function that weights
// the source by its alpha is needed for the mask to show. A sampler reads unit 0 until told
// otherwise, so CC_Texture1 must be pointed at another unit or it would sample the sprite itself.
constexpr const char* ccSpriteMaskBlender_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_texCoord1;

uniform sampler2D CC_Texture1;

void main() {
    vec4 color = v_color * texture2D(CC_Texture0, v_texCoord);
    color.a *= texture2D(CC_Texture1, v_texCoord1).a;
    gl_FragColor = color;
}
)";

// Puts out premultiplied colour and scales only the alpha by the factor. For t = (0.8, 0.4, 0.2,
// 0.5) and a factor of 0.5 the result is (0.4, 0.2, 0.1, 0.25). Blended with GL_ONE and
// GL_ONE_MINUS_SRC_ALPHA, a factor of 0 adds the particle to the background and 1 covers it
// normally. The factor from z comes from the vertex stage that applies CC_PMatrix; z = 50025 gives
// k = 5, a factor of 0.5 and a depth of 25.
constexpr const char* ccParticleAddBlend_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;
varying float v_manualAlpha;


void main() {
    vec4 t = v_color * texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = vec4(t.a * t.rgb, t.a * v_manualAlpha);
}
)";

// CC_blend_color tints the whole model on top of its vertex colours. White leaves the picture as
// it is; the zero that a uniform holds after linking makes it vanish, so it has to be set before
// drawing.
constexpr const char* ccModelBlend_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform vec4 CC_blend_color;

void main() {
    gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord) * CC_blend_color;
}
)";

constexpr const char* ccModelBlend_NotColor_frag = R"(
precision lowp float;

varying vec2 v_texCoord;

uniform vec4 CC_blend_color;

void main() {
    gl_FragColor = CC_blend_color * texture2D(CC_Texture0, v_texCoord);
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

// The defines must come first, as the body's #if lines read them. The mixes run in order, so a
// later layer covers the earlier ones: with red 1 and green 0.25, two layers give 0.75 of the
// first plus 0.25 of the second, and green 1 hides the first entirely.
constexpr JoinedText ccTerrain_frag1("#define LAYERS 1\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag1_s("#define LAYERS 1\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag2("#define LAYERS 2\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag2_s("#define LAYERS 2\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag3("#define LAYERS 3\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag3_s("#define LAYERS 3\n#define SPECULAR\n", kTerrainFragmentBody);
constexpr JoinedText ccTerrain_frag4("#define LAYERS 4\n", kTerrainFragmentBody);
// The largest variant reads six textures: the blend map, four layers and the bright map. OpenGL ES
// 2.0 guarantees eight units to a fragment stage, so it fits on every conforming device.
constexpr JoinedText ccTerrain_frag4_s("#define LAYERS 4\n#define SPECULAR\n", kTerrainFragmentBody);

// The gray and red looks show the texture alone: the vertex colour is not applied.
constexpr const char* ccPositionGray_frag = R"(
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

// Adds 0.2 to red and caps it at 1, so 0.5 becomes 0.7 and 0.9 becomes 1.0, while green, blue and
// alpha stay as sampled.
constexpr const char* ccPositionRed_frag = R"(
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
constexpr const char* ccChannelRenderAlpha_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform vec4 u_color;

void main() {
    vec4 texel = texture2D(CC_Texture0, v_texCoord);
    float coverage = v_color.r > 0.1 ? texel.r : v_color.g > 0.1 ? texel.g : v_color.b > 0.1 ? texel.b : texel.a;
    gl_FragColor = vec4(u_color.rgb, coverage);
}
)";

// `output` must be a string literal, because the pieces are joined as neighbouring literals. It
// holds a GLSL expression that may use `a`, the alpha sampled from the source texture.
#define QX_CHANNEL_WRITE_FRAGMENT(output)                   \
    "precision lowp float;\n"                               \
    "varying vec2 v_texCoord;\n"                            \
                                                            \
    "void main() {\n"                                       \
    "    float a = texture2D(CC_Texture0, v_texCoord).a;\n" \
    "    gl_FragColor = " output                            \
    ";\n"                                                   \
    "}\n"

// The target channels run alpha, red, green, blue for variants 1 to 4. The other three channels
// are written as 0, not left alone, so keeping glyphs already stored there takes a colour mask or
// additive blending when drawing.
constexpr const char* ccChannelWriteAlpha1_frag = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, 0.0, 0.0, a)");
constexpr const char* ccChannelWriteAlpha2_frag = QX_CHANNEL_WRITE_FRAGMENT("vec4(a, 0.0, 0.0, 0.0)");
constexpr const char* ccChannelWriteAlpha3_frag = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, a, 0.0, 0.0)");
constexpr const char* ccChannelWriteAlpha4_frag = QX_CHANNEL_WRITE_FRAGMENT("vec4(0.0, 0.0, a, 0.0)");
#undef QX_CHANNEL_WRITE_FRAGMENT

// The second sample's red replaces the texel's alpha before the vertex colour is applied, so the
// vertex alpha still fades the result.
constexpr const char* ccPositionTextureColorECT_frag = R"(
precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_alphaCoord;


void main() {
    vec4 color = texture2D(CC_Texture0, v_texCoord);
    color.a = texture2D(CC_Texture0, v_alphaCoord).r;
    gl_FragColor = v_color * color;
}
)";

// Vertex colour with the texture's alpha as coverage, like the A8 stage but without its discard:
// even the faintest pixels reach blending.
constexpr const char* ccPositionColorAlpha_frag = R"(
precision lowp float;

varying vec4 v_color;
varying vec2 v_texCoord;


void main() {
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// Stored program types are these indices: rows are only ever added at the end.
constexpr ShaderSource kEngineShaders[] = {
    {kCCShader_PositionTextureColor, ccPositionTextureColor_vert, ccPositionTextureColor_frag},
    {"ShaderPositionTextureColorRY", ccPositionTextureColor_RY_vert, ccPositionTextureColor_RY_frag},
    {"ShaderPositionTextureColorAlphaTest", ccPositionTextureColor_vert, ccPositionTextureColorAlphaTest_frag},
    {"ShaderPositionColor", ccPositionColor_vert, ccPositionColor_frag},
    {kCCShader_PositionTexture, ccPositionTexture_vert, ccPositionTexture_frag},
    {"ShaderPositionTexture_uColor", ccPositionTexture_uColor_vert, ccPositionTexture_uColor_frag},
    {"ShaderPositionTextureA8Color", ccPositionTextureA8Color_vert, ccPositionTextureA8Color_frag},
    {"ShaderPosition_uColor", ccPosition_uColor_vert, ccPosition_uColor_frag},
    {"ShaderPositionLengthTextureColor", ccPositionColorLengthTexture_vert, ccPositionColorLengthTexture_frag},
    {"ShaderSpriteMaskBlender", ccSpriteMaskBlender_vert, ccSpriteMaskBlender_frag},
    {"ShaderParticleAddBlend", cccParticleAddBlend_vert, ccParticleAddBlend_frag},
    {"ShaderModelBlend", ccModelBlend_vert, ccModelBlend_frag},
    {"ShaderModelBlendNC", ccModelBlend_NotColor_vert, ccModelBlend_NotColor_frag},
    {"ShaderTerrainLayer1", ccPositionTexture_vert, ccTerrain_frag1.text},
    {"ShaderTerrainLayer1_s", ccPositionTexture_vert, ccTerrain_frag1_s.text},
    {"ShaderTerrainLayer2", ccPositionTexture_vert, ccTerrain_frag2.text},
    {"ShaderTerrainLayer2_s", ccPositionTexture_vert, ccTerrain_frag2_s.text},
    {"ShaderTerrainLayer3", ccPositionTexture_vert, ccTerrain_frag3.text},
    {"ShaderTerrainLayer3_s", ccPositionTexture_vert, ccTerrain_frag3_s.text},
    {"ShaderTerrainLayer4", ccPositionTexture_vert, ccTerrain_frag4.text},
    {"ShaderTerrainLayer4_s", ccPositionTexture_vert, ccTerrain_frag4_s.text},
    {"ShaderPositionGray", ccPositionTextureColor_vert, ccPositionGray_frag},
    {"ShaderPositionRed", ccPositionTextureColor_vert, ccPositionRed_frag},
    {"ShaderChannelRenderAlpha", ccChannelRenderAlpha_vert, ccChannelRenderAlpha_frag},
    {"ShaderChannelWriteAlpha1", ccChannelWriteAlpha_vert, ccChannelWriteAlpha1_frag},
    {"ShaderChannelWriteAlpha2", ccChannelWriteAlpha_vert, ccChannelWriteAlpha2_frag},
    {"ShaderChannelWriteAlpha3", ccChannelWriteAlpha_vert, ccChannelWriteAlpha3_frag},
    {"ShaderChannelWriteAlpha4", ccChannelWriteAlpha_vert, ccChannelWriteAlpha4_frag},
    {"ShaderPositionTextureColorNoMVP", ccPositionTextureColor_vert_nomvp, ccPositionTextureColor_frag},
    {"ShaderPositionGrayNoMVP", ccPositionTextureColor_vert_nomvp, ccPositionGray_frag},
    {"ShaderPositionRedNoMVP", ccPositionTextureColor_vert_nomvp, ccPositionRed_frag},
    {"ShaderPositionTextureNoMVP", ccPositionTexture_vert_nomvp, ccPositionTexture_frag},
    {"ShaderPositionColorNoMVP", ccPositionColor_vert_nomvp, ccPositionColor_frag},
    {"ShaderParticleAddBlendNoMVP", cccParticleAddBlend_vert_nomvp, ccParticleAddBlend_frag},
    {"ShaderPositionTextureColorECTNoMVP", ccPositionTextureColorECT_vert_nomvp, ccPositionTextureColorECT_frag},
    {"ShaderPositionColorAlpha", ccPositionColorAlpha_vert, ccPositionColorAlpha_frag},
};
// Checks the number of rows, not their order: swapping two rows compiles but exchanges their
// types. `CCShaderCache` also relies on position, building rows 13 to 20 as terrain programs.
static_assert(std::size(kEngineShaders) == 36);

}  // namespace

// The view covers static data and stays valid for the whole run; an index into it is the type that
// `CCShaderCache::loadDefaultShader` takes.
std::span<const ShaderSource> engineShaderSources() { return kEngineShaders; }

// Compares the text and not the pointer, so `key` must be a non-null, zero-terminated string. An
// unknown key gives null, whereas `CCShaderCache::ShareKeyToType` falls back to row 0.
const ShaderSource* findShaderSource(const char* key) {
    for (const ShaderSource& source : kEngineShaders) {
        if (std::strcmp(source.key, key) == 0) return &source;
    }
    return nullptr;
}

}  // namespace quellix
