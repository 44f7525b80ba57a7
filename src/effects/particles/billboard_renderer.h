#pragma once

#include <memory>
#include <string>

#include "effects/particles/particle_factories.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/render_buffer.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/pooled.h"

namespace quellix {

/// Draws each visual particle as one textured, coloured quad, facing the camera or oriented by a direction,
/// built on the CPU and queued as one quad command a frame.
class myCCBillboardParticleRenderer : public myCCParticleRenderer {
    QX_POOLED_AS(myCCBillboardParticleRenderer, CCBillboardParticleRenderer)
public:
    enum BillboardKind : int32_t {
        BBT_POINT = 0,
        BBT_ORIENTED_COMMON = 1,
        BBT_ORIENTED_SELF = 2,
        BBT_PERPENDICULAR_COMMON = 3,
        BBT_PERPENDICULAR_SELF = 4,
    };
    static constexpr const char* DEFAULT_TYPE = "point";
    static constexpr const char* DEFAULT_ORIGIN = "center";
    static constexpr const char* DEFAULT_ROT = "vertex";
    static constexpr kmVec3 DEFAULT_COMMON_DIR{0, 0, 1};
    static constexpr kmVec3 DEFAULT_COMMON_UP_DIR{0, -1, 0};

    explicit myCCBillboardParticleRenderer(myCCParticleTechnique* technique);
    ~myCCBillboardParticleRenderer() override;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void CopyAttributesTo(myCCParticleRenderer* target) const override;
    void Draw(std::list<myCCParticle*>& particles) override;
    void NotifyParticleQuota(uint32_t quota) override;
    void SetMaterialTexture(const std::string& name) override;
    void SaveScript(TiXmlElement* element) override;
    void SetMaterialType(MaterialType type) override;

    /// A text that names no kind selects "point".
    void SetBillboardType(const std::string& text);
    /// A text that names no origin is kept, and places quads as "top_left".
    void SetOrigionType(const std::string& text);
    /// Kept and copied; every rotation turns the corners whatever it says.
    void SetRotationType(const std::string& text);
    void SetCommonDirection(const kmVec3& direction) { m_commonDirection = direction; }
    const kmVec3& GetCommonDirection() const { return m_commonDirection; }
    void SetCommonUpDirection(const kmVec3& direction) { m_commonUpDirection = direction; }
    const kmVec3& GetCommonUpDirection() const { return m_commonUpDirection; }
    BillboardKind GetBillboardKind() const { return m_kind; }
    int GetOriginIndex() const { return m_origin; }

    bool IsOrientPerBillboard() const;
    bool IsOrientToCamera() const;
    bool IsAxisAssociateParticleData() const;
    myCCParticleRenderBuffer* GetRenderBuffer() const { return m_buffer.get(); }
    const kmMat4& GetCameraMatrix() const { return m_cameraMatrix; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }

    /// The quad's extent for a particle of that size, by the origin.
    void CalculateCurOffsets(float width, float height);
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }

private:
    friend struct BillboardAttributes;

    void PreDraw();
    void CalculateCurAxes(const myCCParticle* particle);
    /// The billboard's axes turned by its rotation about their normal, in the particles' space.
    void RotateAxes(float rotation, kmVec3& x, kmVec3& y) const;

    BillboardKind m_kind = BBT_POINT;
    std::string m_typeText = DEFAULT_TYPE;
    std::string m_originText = DEFAULT_ORIGIN;
    std::string m_rotationText = DEFAULT_ROT;
    kmVec3 m_commonDirection = DEFAULT_COMMON_DIR;
    kmVec3 m_commonUpDirection = DEFAULT_COMMON_UP_DIR;
    kmVec3 m_currentCommonDirection = DEFAULT_COMMON_DIR;
    kmVec3 m_currentCommonUpDirection = DEFAULT_COMMON_UP_DIR;
    int m_origin = 4;
    int m_rotationKind = 0;
    std::unique_ptr<myCCParticleRenderBuffer> m_buffer;
    kmMat4 m_cameraMatrix;
    kmMat4 m_modelView;  // of the draw under way: each corner is moved by it as it is written
    kmVec3 m_cameraDirection;
    kmVec3 m_cameraPosition;
    kmVec3 m_xAxis, m_yAxis;
    // The axes moved by the model-view, once for the draw, where every billboard shares them unturned.
    kmVec3 m_viewXAxis, m_viewYAxis;
    bool m_viewAxesShared = false;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    float m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
};

using CCBillboardParticleRendererFactory = RendererFactoryOf<myCCBillboardParticleRenderer>;

}  // namespace quellix
