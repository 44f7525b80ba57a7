#include "effects/particles/billboard_renderer.h"

#include <tinyxml.h>

#include <array>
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

constexpr float kDegreesToRadians = 0.017453f;

struct KindName {
    const char* text;
    myCCBillboardParticleRenderer::BillboardKind kind;
};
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
uint8_t colourByte(float component) { return static_cast<uint8_t>(saturate<uint32_t>(component * 255) & 0xFF); }

}  // namespace

struct BillboardAttributes {
    using B = myCCBillboardParticleRenderer;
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
    return IsOrientPerBillboard() && IsOrientToCamera();
}

void myCCBillboardParticleRenderer::SetMaterialType(MaterialType type) {
    myCCParticleRenderer::SetMaterialType(type);
    if (m_buffer) m_buffer->SetMaterialType(type);
}

void myCCBillboardParticleRenderer::SetMaterialTexture(const std::string& name) {
    myCCParticleRenderer::SetMaterialTexture(name);
    if (m_buffer && !name.empty()) m_buffer->SetTexturePath(m_fullTextureName);
}

void myCCBillboardParticleRenderer::NotifyParticleQuota(uint32_t quota) {
    if (quota == m_particleQuota) return;
    m_particleQuota = quota;
    if (!m_buffer) return;
    const uint64_t vertices = uint64_t{quota} * 4;
    const uint64_t indices = uint64_t{quota} * 6;
    if (quota > myCCParticleTechnique::kMaxParticleQuota || indices > std::numeric_limits<uint32_t>::max()) {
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
    PreDraw();
    // The newest particles are drawn when there are more than the quota.
    size_t passed = 0;
    for (auto it = particles.rbegin(); it != particles.rend() && passed < n; ++it) {
        if ((*it)->m_type != myCCParticle::PT_VISUAL) continue;
        InjectBillboard(*it);
        ++passed;
    }
    if (m_indexCount != 0) m_buffer->DrawBillboardBuffer(m_vertexCount, m_indexCount, m_addPowerRatio, true);
}

void myCCBillboardParticleRenderer::PreDraw() {
    if (!m_technique) return;
    // Without a camera, as on the loading screen, each frame starts from the identity.
    myCCMyParticleSystem* system = m_technique->GetParentSystem();
    const kmMat4* camera = system ? system->GetCurCameraTransorm() : nullptr;
    m_cameraMatrix = camera ? *camera : kmMat4{};

    const kmMat4& world = m_technique->GetWorldMatrix();
    if (m_technique->IsLocalSpace()) {
        if (const std::optional<kmMat4> inverse = kmMat4Inverse(world)) m_cameraMatrix = *inverse * m_cameraMatrix;
        m_currentCommonDirection = m_commonDirection;
        m_currentCommonUpDirection = m_commonUpDirection;
    } else {
        m_currentCommonDirection = kmVec3TransformNormal(m_commonDirection, world);
        m_currentCommonUpDirection = kmVec3TransformNormal(m_commonUpDirection, world);
    }
    const float* m = m_cameraMatrix.mat;
    m_cameraPosition = {m[12], m[13], m[14]};
    m_cameraDirection = kmVec3TransformNormal(kmVec3{0, 0, 1}, m_cameraMatrix);
    m_vertexCount = m_indexCount = 0;
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    m_viewAxesShared = !IsAxisAssociateParticleData();
    if (m_viewAxesShared) {
        CalculateCurAxes(nullptr);
        m_viewXAxis = kmVec3TransformNormal(m_xAxis, m_modelView);
        m_viewYAxis = kmVec3TransformNormal(m_yAxis, m_modelView);
    }
}

void myCCBillboardParticleRenderer::CalculateCurAxes(const myCCParticle* particle) {
    const float* m = m_cameraMatrix.mat;
    switch (m_kind) {
    case BBT_POINT:
        m_xAxis = -kmVec3{m[0], m[1], m[2]};
        m_yAxis = -kmVec3{m[4], m[5], m[6]};
        break;
    case BBT_ORIENTED_COMMON:
        m_yAxis = m_currentCommonDirection;
        m_xAxis = kmVec3Normalize(kmVec3Cross(m_cameraDirection, m_yAxis));
        break;
    case BBT_ORIENTED_SELF:
        if (!particle) return;
        m_yAxis = kmVec3Normalize(particle->m_direction);
        m_xAxis = kmVec3Normalize(kmVec3Cross(m_cameraDirection, m_yAxis));
        break;
    case BBT_PERPENDICULAR_COMMON:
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
    // Columns left, centre, right and rows top, centre, bottom of the origin table.
    const int column = m_origin % 3;
    const int row = m_origin / 3;
    m_left = column == 0 ? 0 : column == 1 ? -w / 2 : -w;
    m_right = column == 0 ? w : column == 1 ? w / 2 : 0;
    m_top = row == 0 ? 0 : row == 1 ? -h / 2 : -h;
    m_bottom = row == 0 ? h : row == 1 ? h / 2 : 0;
}

void myCCBillboardParticleRenderer::InjectBillboard(myCCParticle* particle) {
    if (IsAxisAssociateParticleData()) CalculateCurAxes(particle);
    CalculateCurOffsets(particle->m_width, particle->m_height);
    const float* rect = particle->m_texRect;
    GenerateVertex(particle->m_position, kmVec2{rect[2], rect[1]}, kmVec2{rect[0], rect[3]}, particle->m_color,
                   particle->m_rotation);
}

void myCCBillboardParticleRenderer::RotateAxes(float rotation, kmVec3& x, kmVec3& y) const {
    x = m_xAxis;
    y = m_yAxis;
    if (rotation == 0) return;
    const kmVec3 axis = kmVec3Normalize(kmVec3Cross(m_yAxis, m_xAxis));
    const kmQuaternion turn = kmQuaternionRotationAxis(axis, rotation * kDegreesToRadians);
    x = kmQuaternionMultiplyVec3(turn, x);
    y = kmQuaternionMultiplyVec3(turn, y);
}

void myCCBillboardParticleRenderer::GenerateVertex(const kmVec3& position, const kmVec2& uv0, const kmVec2& uv1,
                                                   const ccColor4F& colour, float rotation) {
    // The corners in view space: the centre moved by the model-view, plus the moved axes times the offsets.
    kmVec3 x = m_viewXAxis, y = m_viewYAxis;
    if (rotation != 0 || !m_viewAxesShared) {
        RotateAxes(rotation, x, y);
        x = kmVec3TransformNormal(x, m_modelView);
        y = kmVec3TransformNormal(y, m_modelView);
    }
    const kmVec3 centre = kmVec3Transform(position, m_modelView);
    const kmVec3 corners[4] = {centre + x * m_left + y * m_top, centre + x * m_right + y * m_top,
                               centre + x * m_left + y * m_bottom, centre + x * m_right + y * m_bottom};

    std::array<kmVec2, 4> tc;
    const CCRect& frame = m_buffer->getRect();
    if (frame.size.width == 0 && frame.size.height == 0) {
        tc = {kmVec2{uv0.x, uv0.y}, kmVec2{uv1.x, uv0.y}, kmVec2{uv0.x, uv1.y}, kmVec2{uv1.x, uv1.y}};
    } else {
        CCTexture2D* texture = m_buffer->getTexture();
        const auto width = static_cast<float>(texture->getPixelsWide());
        const auto height = static_cast<float>(texture->getPixelsHigh());
        const bool rotated = m_buffer->IsFrameRotated();
        const float sw = rotated ? frame.size.height : frame.size.width;
        const float sh = rotated ? frame.size.width : frame.size.height;
        float ua = (frame.origin.x + sw * uv0.x) / width;
        float ub = (frame.origin.x + sw * uv1.x) / width;
        const float va = (frame.origin.y + sh * uv0.y) / height;
        const float vb = (frame.origin.y + sh * uv1.y) / height;
        if (m_buffer->IsFrameFlippedX()) std::swap(ua, ub);
        tc = {kmVec2{ua, va}, kmVec2{ub, va}, kmVec2{ua, vb}, kmVec2{ub, vb}};
    }

    ccV3F_C4B_T2F* vertices = m_buffer->GetVertices();
    if (!vertices || m_vertexCount + 4 > m_buffer->GetVertexCapacity()) return;
    const ccColor4B bytes{colourByte(colour.r), colourByte(colour.g), colourByte(colour.b), colourByte(colour.a)};
    for (int i = 0; i < 4; ++i) {
        ccV3F_C4B_T2F& vertex = vertices[m_vertexCount++];
        vertex.vertices = corners[i];
        vertex.colors = bytes;
        vertex.texCoords = {tc[i].x, tc[i].y};
    }
    m_indexCount += 6;
}

bool myCCBillboardParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return BillboardChain::Set(*this, name, text);
}
bool myCCBillboardParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return BillboardChain::Get(*this, name, buffer, size);
}
void myCCBillboardParticleRenderer::SaveScript(TiXmlElement* element) { BillboardChain::Save(*this, element); }

}  // namespace quellix
