/*
 * Turns a list of particles into textured quads in a render buffer, one draw at a time. Draw first
 * calls PreDraw, which settles the camera matrix, the common directions, the model-view and, for
 * some kinds, axes shared by the whole draw. It then walks the list from its end, builds four
 * corners for each visual particle from axes, origin and size, and passes the vertex and index
 * counts to the buffer. The setters derive the kind and origin index that this work reads from the
 * script texts.
 */
#include "effects/particles/billboard_renderer.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

// Particle rotations are taken in degrees: 90 becomes 1.57077 radians.
constexpr float kDegreesToRadians = 0.017453f;

struct KindName {
    const char* text;
    myCCBillboardParticleRenderer::BillboardKind kind;
};
// Texts are matched whole and by case. A new kind needs a row here, a case in CalculateCurAxes and
// a place in the tests that decide whether axes are shared.
constexpr KindName kKinds[] = {
    {"point", myCCBillboardParticleRenderer::BBT_POINT},
    {"oriented_common", myCCBillboardParticleRenderer::BBT_ORIENTED_COMMON},
    {"oriented_self", myCCBillboardParticleRenderer::BBT_ORIENTED_SELF},
    {"perpendicular_common", myCCBillboardParticleRenderer::BBT_PERPENDICULAR_COMMON},
    {"perpendicular_self", myCCBillboardParticleRenderer::BBT_PERPENDICULAR_SELF},
};

/// By index: where the quad lies around its particle.
constexpr const char* kOrigins[] = {"top_left",     "top_center",  "top_right",     "center_left", "center",
                                    "center_right", "bottom_left", "bottom_center", "bottom_right"};

/// A component outside 0 to 1 keeps the low 8 bits of its truncated product; a negative or NaN one gives 0.
ccColor4B colourBytes(const ccColor4F& colour) {
    const float products[4] = {colour.r * 255, colour.g * 255, colour.b * 255, colour.a * 255};
    // The usual case, every product from +0 up to 256, where the held conversion is the truncation itself. Such
    // floats order as their bits do, and any other (negative, -0, NaN or larger) has greater bits than 256.
    const auto bits = [&products](int i) { return std::bit_cast<uint32_t>(products[i]); };
    // A component of 0.5 gives 127.5 and so 127. One component out of bounds sends all four down
    // the slower path, where 2.0 gives 510 and keeps 254.
    if (std::max(std::max(bits(0), bits(1)), std::max(bits(2), bits(3))) < std::bit_cast<uint32_t>(256.f)) {
        const auto byte = [&products](int i) { return static_cast<uint8_t>(static_cast<int32_t>(products[i])); };
        return {byte(0), byte(1), byte(2), byte(3)};
    }
    const auto held = [&products](int i) { return static_cast<uint8_t>(saturate<uint32_t>(products[i]) & 0xFF); };
    return {held(0), held(1), held(2), held(3)};
}

/// A quad's extent around its particle, by the origin's column (left, centre, right) and row (top, centre, bottom).
struct QuadExtent {
    float left, right, top, bottom;

    // The initial values already suit column 0 and row 0, so along changes nothing for place 0. A
    // 10 by 4 quad runs from -5 to 5 and -2 to 2 with column 1 and row 1, and from -10 to 0 and -4
    // to 0 with column 2 and row 2.
    static QuadExtent Of(int column, int row, float w, float h) {
        QuadExtent e{0, w, 0, h};
        along(column, w, e.left, e.right);
        along(row, h, e.top, e.bottom);
        return e;
    }

private:
    /// From the start (0), the centre (1) or the end (2) of a side of `size`.
    static void along(int place, float size, float& low, float& high) {
        if (place == 1) {
            low = -size / 2;
            high = size / 2;
        } else if (place == 2) {
            low = -size;
            high = 0;
        }
    }
};

/// Where a particle's texture rectangle lies in the buffer's texture: the whole texture, or an atlas frame, turned
/// or flipped.
class TexFrame {
public:
    /// Left and right, top and bottom.
    struct Coords {
        float ua, ub, va, vb;
    };

    explicit TexFrame(const myCCParticleRenderBuffer& buffer) {
        const CCRect& frame = buffer.getRect();
        // Both sides must be zero for the rectangle to mean the whole texture. The texture is then
        // not read, and Map passes the coordinates through.
        m_whole = frame.size.width == 0 && frame.size.height == 0;
        if (m_whole) return;
        const CCTexture2D* texture = buffer.getTexture();
        m_width = static_cast<float>(texture->getPixelsWide());
        m_height = static_cast<float>(texture->getPixelsHigh());
        const bool rotated = buffer.IsFrameRotated();
        m_x = frame.origin.x;
        m_y = frame.origin.y;
        // For a turned frame the sides trade places: a rectangle given as 30 by 50 covers 50
        // across and 30 down.
        m_w = rotated ? frame.size.height : frame.size.width;
        m_h = rotated ? frame.size.width : frame.size.height;
        m_flippedX = buffer.IsFrameFlippedX();
    }

    // Fractions of the frame become pixels and then fractions of the texture. A frame at x 64, 32
    // wide, in a texture 256 wide, turns u from 0 to 1 into 0.25 to 0.375; a flip in x exchanges
    // the two.
    Coords Map(kmVec2 uv0, kmVec2 uv1) const {
        if (m_whole) return {uv0.x, uv1.x, uv0.y, uv1.y};
        Coords c{(m_x + m_w * uv0.x) / m_width, (m_x + m_w * uv1.x) / m_width, (m_y + m_h * uv0.y) / m_height,
                 (m_y + m_h * uv1.y) / m_height};
        if (m_flippedX) std::swap(c.ua, c.ub);
        return c;
    }

private:
    bool m_whole = true;
    bool m_flippedX = false;
    float m_x = 0, m_y = 0, m_w = 0, m_h = 0, m_width = 1, m_height = 1;
};

}  // namespace

struct BillboardAttributes {
    using B = myCCBillboardParticleRenderer;
    // The rows are built once, on first use. They write through the setters rather than the
    // fields, so that m_kind and m_origin follow their texts.
    static const ScriptAttributeTable<B>& table() {
        static const ScriptAttributeTable<B> rows{
            ScriptAccessor<B>(
                "billboard_type", [](B& b) { return b.m_typeText; },
                [](B& b, const std::string& v) { b.SetBillboardType(v); }, std::string(), std::string(B::DEFAULT_TYPE)),
            ScriptAccessor<B>(
                "billboard_origin", [](B& b) { return b.m_originText; },
                [](B& b, const std::string& v) { b.SetOrigionType(v); }, std::string(), std::string(B::DEFAULT_ORIGIN)),
            ScriptAccessor<B>(
                "billboard_rot_type", [](B& b) { return b.m_rotationText; },
                [](B& b, const std::string& v) { b.SetRotationType(v); }, std::string(), std::string(B::DEFAULT_ROT)),
            ScriptAccessor<B>(
                "billboard_common_dir", [](B& b) { return b.m_commonDirection; },
                [](B& b, const kmVec3& v) { b.SetCommonDirection(v); }, kmVec3{}, B::DEFAULT_COMMON_DIR),
            ScriptAccessor<B>(
                "billboard_common_up_dir", [](B& b) { return b.m_commonUpDirection; },
                [](B& b, const kmVec3& v) { b.SetCommonUpDirection(v); }, kmVec3{}, B::DEFAULT_COMMON_UP_DIR),
        };
        return rows;
    }
};

using BillboardChain = AttributeChain<myCCBillboardParticleRenderer, myCCParticleRenderer, BillboardAttributes>;

myCCBillboardParticleRenderer::myCCBillboardParticleRenderer(myCCParticleTechnique* technique)
    : myCCParticleRenderer(technique) {
    m_typeName = "Billboard";
    // A template gets no buffer, which is why the methods that use m_buffer test it first and
    // GetRenderBuffer can return null.
    if (!IsTemplate()) m_buffer = std::make_unique<myCCParticleRenderBuffer>();
}

myCCBillboardParticleRenderer::~myCCBillboardParticleRenderer() = default;

void myCCBillboardParticleRenderer::SetBillboardType(const std::string& text) {
    for (const KindName& kind : kKinds) {
        if (text == kind.text) {
            m_typeText = text;
            m_kind = kind.kind;
            return;
        }
    }
    // The text is reset together with the kind, so an unknown text is not kept, unlike in
    // SetOrigionType.
    m_typeText = DEFAULT_TYPE;
    m_kind = BBT_POINT;
}

void myCCBillboardParticleRenderer::SetOrigionType(const std::string& text) {
    m_originText = text;
    m_origin = 0;
    for (int i = 0; i < static_cast<int>(std::size(kOrigins)); ++i) {
        if (text == kOrigins[i]) m_origin = i;
    }
}

void myCCBillboardParticleRenderer::SetRotationType(const std::string& text) {
    m_rotationText = text;
    m_rotationKind = text == "texcoord" ? 1 : 0;
}

bool myCCBillboardParticleRenderer::IsOrientPerBillboard() const {
    return m_kind == BBT_ORIENTED_COMMON || m_kind == BBT_ORIENTED_SELF || m_kind == BBT_PERPENDICULAR_SELF;
}

bool myCCBillboardParticleRenderer::IsOrientToCamera() const {
    return m_kind == BBT_POINT || m_kind == BBT_ORIENTED_COMMON || m_kind == BBT_ORIENTED_SELF;
}

bool myCCBillboardParticleRenderer::IsAxisAssociateParticleData() const {
    if (m_kind == BBT_ORIENTED_SELF || m_kind == BBT_PERPENDICULAR_SELF) return true;
    // BBT_ORIENTED_COMMON passes both tests and so counts as well. That leaves BBT_POINT and
    // BBT_PERPENDICULAR_COMMON as the kinds that share their axes across a draw.
    return IsOrientPerBillboard() && IsOrientToCamera();
}

void myCCBillboardParticleRenderer::SetMaterialType(MaterialType type) {
    myCCParticleRenderer::SetMaterialType(type);
    if (m_buffer) m_buffer->SetMaterialType(type);
}

void myCCBillboardParticleRenderer::SetMaterialTexture(const std::string& name) {
    myCCParticleRenderer::SetMaterialTexture(name);
    // The buffer gets m_fullTextureName, read after the base call, and not the name passed in. An
    // empty name leaves the buffer's path as it was.
    if (m_buffer && !name.empty()) m_buffer->SetTexturePath(m_fullTextureName);
}

void myCCBillboardParticleRenderer::NotifyParticleQuota(uint32_t quota) {
    if (quota == m_particleQuota) return;
    m_particleQuota = quota;
    if (!m_buffer) return;
    // Each quad has four vertices and two triangles' worth of indices: a quota of 100 needs 400
    // and 600. The products are 64 bits wide because six times a quota above 715827882 no longer
    // fits in 32.
    const uint64_t vertices = uint64_t{quota} * 4;
    const uint64_t indices = uint64_t{quota} * 6;
    if (quota > myCCParticleTechnique::kMaxParticleQuota || indices > std::numeric_limits<uint32_t>::max()) {
        // A quota too large to serve asks for an empty buffer, though m_particleQuota keeps the
        // number. Draw checks the buffer's capacity separately before it writes a quad.
        m_buffer->NotitySizeChange(0, 0);
    } else {
        m_buffer->NotitySizeChange(static_cast<uint32_t>(vertices), static_cast<uint32_t>(indices));
    }
}

void myCCBillboardParticleRenderer::CopyAttributesTo(myCCParticleRenderer* target) const {
    BillboardChain::Copy(*this, target);
}

void myCCBillboardParticleRenderer::Draw(std::list<myCCParticle*>& particles) {
    if (!m_buffer || !m_buffer->getTexture()) return;
    const size_t n = std::min<size_t>(particles.size(), m_particleQuota);
    if (n == 0) return;
    // This must come before the locals below, since it sets the m_modelView, m_viewAxesShared and
    // view axes that they copy.
    PreDraw();
    // What every quad of the draw shares is read once, into locals: the vertices written below could otherwise
    // alias the renderer's own floats, which would then be read again for each corner.
    const kmMat4 modelView = m_modelView;
    // The origin index is row times 3 plus column: "bottom_center" is 7, which gives column 1 and
    // row 2.
    const int column = m_origin % 3;
    const int row = m_origin / 3;
    const TexFrame frame(*m_buffer);
    const bool additive = m_buffer->GetMaterialType() == MT_ADD;
    const float push = m_addPowerRatio;
    ccV3F_C4B_T2F* const vertices = m_buffer->GetVertices();
    const uint32_t capacity = vertices ? m_buffer->GetVertexCapacity() : 0;
    const bool ownAxes = !m_viewAxesShared;
    const kmVec3 sharedX = m_viewXAxis, sharedY = m_viewYAxis;
    uint32_t count = 0;
    // The extent starts from the members and is stored back after the loop. They therefore end up
    // holding the extent of the last visual particle visited, or stay as they were if there was
    // none.
    QuadExtent extent{m_left, m_right, m_top, m_bottom};
    // The newest particles are drawn when there are more than the quota.
    size_t passed = 0;
    for (auto it = particles.rbegin(); it != particles.rend() && passed < n; ++it) {
        const myCCParticle& particle = **it;
        // Other particles do not use up the quota: with a quota of 2 and a list ending in visual,
        // other, visual, both visual ones are taken.
        if (particle.m_type != myCCParticle::PT_VISUAL) continue;
        ++passed;
        extent = QuadExtent::Of(column, row, particle.m_width, particle.m_height);
        // The corners in view space: the centre moved by the model-view, plus the moved axes times the offsets.
        kmVec3 x = sharedX, y = sharedY;
        // Shared axes without rotation are already in view space and are used as they are.
        // Otherwise RotateAxes overwrites x and y from the unmoved m_xAxis and m_yAxis, so the
        // model-view has to be applied again here.
        if (ownAxes || particle.m_rotation != 0) {
            if (ownAxes) CalculateCurAxes(&particle);
            RotateAxes(particle.m_rotation, x, y);
            x = kmVec3TransformNormal(x, modelView);
            y = kmVec3TransformNormal(y, modelView);
        }
        // Only whole quads are written: a capacity of 10 takes two, as a third would need 12
        // vertices. A particle dropped here has already counted as passed and set the extent.
        if (count + 4 > capacity) continue;
        const kmVec3 centre = kmVec3Transform(particle.m_position, modelView);
        // The corners go left then right along the top, then left then right along the bottom, the
        // order in which the texture coordinates are paired with them below.
        kmVec3 corners[4] = {centre + x * extent.left + y * extent.top, centre + x * extent.right + y * extent.top,
                             centre + x * extent.left + y * extent.bottom,
                             centre + x * extent.right + y * extent.bottom};
        // Additive vertices carry the push in their depth, away from 0.
        if (additive) {
            // Each by name, so that the corners stay in registers.
            const auto pushed = [push](float z) { return z + (z < 0 ? -push : push); };
            corners[0].z = pushed(corners[0].z);
            corners[1].z = pushed(corners[1].z);
            corners[2].z = pushed(corners[2].z);
            corners[3].z = pushed(corners[3].z);
        }
        const float* rect = particle.m_texRect;
        // The left corners take rect[2] and the right ones rect[0]. This fits BBT_POINT, whose x
        // axis is the camera's negated: the left corners of a centred quad stand on the camera's
        // positive x side. A rectangle of 0, 0, 1, 1 gives them u 1.
        const TexFrame::Coords tc = frame.Map(kmVec2{rect[2], rect[1]}, kmVec2{rect[0], rect[3]});
        const ccColor4B bytes = colourBytes(particle.m_color);
        ccV3F_C4B_T2F* quad = vertices + count;
        quad[0] = {corners[0], bytes, {tc.ua, tc.va}};
        quad[1] = {corners[1], bytes, {tc.ub, tc.va}};
        quad[2] = {corners[2], bytes, {tc.ua, tc.vb}};
        quad[3] = {corners[3], bytes, {tc.ub, tc.vb}};
        count += 4;
    }
    m_left = extent.left;
    m_right = extent.right;
    m_top = extent.top;
    m_bottom = extent.bottom;
    m_vertexCount = count;
    // Three quads make 12 vertices and 18 indices. No index values are written here; the buffer is
    // told only how many to use.
    m_indexCount = count / 4 * 6;
    if (m_indexCount != 0) m_buffer->DrawBillboardBuffer(m_vertexCount, m_indexCount, push, true);
}

void myCCBillboardParticleRenderer::PreDraw() {
    if (!m_technique) return;
    // Without a camera, as on the loading screen, each frame starts from the identity.
    myCCMyParticleSystem* system = m_technique->GetParentSystem();
    const kmMat4* camera = system ? system->GetCurCameraTransorm() : nullptr;
    m_cameraMatrix = camera ? *camera : kmMat4{};

    const kmMat4& world = m_technique->GetWorldMatrix();
    if (m_technique->IsLocalSpace()) {
        // In local space the particle positions are relative to the technique, so the camera is
        // brought into that space too. A world matrix without an inverse leaves the camera matrix
        // as it was.
        if (const std::optional<kmMat4> inverse = kmMat4Inverse(world)) m_cameraMatrix = *inverse * m_cameraMatrix;
        m_currentCommonDirection = m_commonDirection;
        m_currentCommonUpDirection = m_commonUpDirection;
    } else {
        // Outside local space the directions set by the script are turned by the technique's world
        // matrix, so that they follow the technique. The members holding the script's values stay
        // untouched for the next draw.
        m_currentCommonDirection = kmVec3TransformNormal(m_commonDirection, world);
        m_currentCommonUpDirection = kmVec3TransformNormal(m_commonUpDirection, world);
    }
    const float* m = m_cameraMatrix.mat;
    // The matrix is stored by columns: elements 12 to 14 are its translation, and 0 to 2, 4 to 6
    // and 8 to 10 its axes.
    m_cameraPosition = {m[12], m[13], m[14]};
    m_cameraDirection = kmVec3TransformNormal(kmVec3{0, 0, 1}, m_cameraMatrix);
    m_vertexCount = m_indexCount = 0;
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_viewAxesShared = !IsAxisAssociateParticleData();
    if (m_viewAxesShared) {
        // The camera matrix and the current common directions must be set by now. Passing no
        // particle is fine because the two kinds that share axes never read it.
        CalculateCurAxes(nullptr);
        m_viewXAxis = kmVec3TransformNormal(m_xAxis, m_modelView);
        m_viewYAxis = kmVec3TransformNormal(m_yAxis, m_modelView);
    }
}

void myCCBillboardParticleRenderer::CalculateCurAxes(const myCCParticle* particle) {
    const float* m = m_cameraMatrix.mat;
    switch (m_kind) {
    case BBT_POINT:
        // Both axes are negated, so the negative offsets of left and top lead towards the camera's
        // positive x and y.
        m_xAxis = -kmVec3{m[0], m[1], m[2]};
        m_yAxis = -kmVec3{m[4], m[5], m[6]};
        break;
    case BBT_ORIENTED_COMMON:
        // The y axis keeps the length of the common direction, so a direction of length 2 doubles
        // the quad's height. The x axis is normalised and lies across both the view direction and
        // y.
        m_yAxis = m_currentCommonDirection;
        m_xAxis = kmVec3Normalize(kmVec3Cross(m_cameraDirection, m_yAxis));
        break;
    case BBT_ORIENTED_SELF:
        // Without a particle the axes keep their values from the last call.
        if (!particle) return;
        m_yAxis = kmVec3Normalize(particle->m_direction);
        m_xAxis = kmVec3Normalize(kmVec3Cross(m_cameraDirection, m_yAxis));
        break;
    case BBT_PERPENDICULAR_COMMON:
        // The defaults, up (0, -1, 0) and direction (0, 0, 1), give x (-1, 0, 0) and y (0, -1, 0).
        // Nothing is normalised here, so the lengths of the two directions carry into the quad's
        // size.
        m_xAxis = kmVec3Cross(m_currentCommonUpDirection, m_currentCommonDirection);
        m_yAxis = kmVec3Cross(m_currentCommonDirection, m_xAxis);
        break;
    case BBT_PERPENDICULAR_SELF:
        if (!particle) return;
        m_xAxis = kmVec3Normalize(kmVec3Cross(m_currentCommonUpDirection, particle->m_direction));
        m_yAxis = kmVec3Normalize(kmVec3Cross(particle->m_direction, m_xAxis));
        break;
    }
}

void myCCBillboardParticleRenderer::CalculateCurOffsets(float w, float h) {
    // Draw makes the same calculation into a local and stores it to these members only at its end.
    const QuadExtent extent = QuadExtent::Of(m_origin % 3, m_origin / 3, w, h);
    m_left = extent.left;
    m_right = extent.right;
    m_top = extent.top;
    m_bottom = extent.bottom;
}

void myCCBillboardParticleRenderer::RotateAxes(float rotation, kmVec3& x, kmVec3& y) const {
    x = m_xAxis;
    y = m_yAxis;
    if (rotation == 0) return;
    // The normal is y cross x, and reversing the operands would reverse the sense of every
    // rotation. Both axes get the same turn, so the angle between them is kept.
    const kmVec3 axis = kmVec3Normalize(kmVec3Cross(m_yAxis, m_xAxis));
    const kmQuaternion turn = kmQuaternionRotationAxis(axis, rotation * kDegreesToRadians);
    x = kmQuaternionMultiplyVec3(turn, x);
    y = kmQuaternionMultiplyVec3(turn, y);
}

bool myCCBillboardParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return BillboardChain::Set(*this, name, text);
}
bool myCCBillboardParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return BillboardChain::Get(*this, name, buffer, size);
}
void myCCBillboardParticleRenderer::SaveScript(TiXmlElement* element) { BillboardChain::Save(*this, element); }

}  // namespace quellix
