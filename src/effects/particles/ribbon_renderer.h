#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/particles/particle_factories.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/render_buffer.h"
#include "foundation/geometry/color.h"
#include "foundation/memory/pooled.h"

namespace quellix {

/// Draws a trail behind each visual particle: a chain of elements laid along its past path at fixed distances,
/// whose colour and width decay with time, each segment a textured quad across the z axis.
class myCCRibbonParticleRenderer : public myCCParticleRenderer {
    QX_POOLED_AS(myCCRibbonParticleRenderer, CCRibbonParticleRenderer)
public:
    static constexpr uint32_t SEGMENT_EMPTY = 0xFFFFFFFF;
    static constexpr int DEFAULT_UV_DIR = 0;
    static constexpr ccColor4F DEFAULT_COLOR{1, 1, 1, 1};
    static constexpr ccColor4F DEFAULT_CHANGE_COLOR{0, 0, 0, 1};
    static constexpr uint32_t DEFAULT_MAX_ELEMENT = 50;
    static constexpr uint32_t kMinElements = 5;
    static constexpr uint32_t kMaxElements = 200;
    /// No more particles get a trail.
    static constexpr uint32_t kMaxChains = 50;
    static constexpr float DEFAULT_TRAIL_LEN = 128;
    static constexpr float kMinTrailLength = 32;
    static constexpr float DEFAULT_WIDTH = 16;
    static constexpr float DEFAULT_CHANGE_WIDTH = 0;
    /// How long a dead particle's trail is still drawn, in seconds.
    static constexpr float kFadeTime = 0.3f;

    /// Slots in the element pool: head is the newest element, tail the oldest, both relative to start.
    struct ChainSegment {
        uint32_t start = 0;
        uint32_t head = SEGMENT_EMPTY;
        uint32_t tail = SEGMENT_EMPTY;
    };
    struct RibbonElement {
        ccColor4F colour;
        kmVec3 position;
        kmVec2 firstEdgeTexCoord;
        kmVec2 secondEdgeTexCoord;
        float width = 0;
    };

    explicit myCCRibbonParticleRenderer(myCCParticleTechnique* technique);
    ~myCCRibbonParticleRenderer() override;

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void CopyAttributesTo(myCCParticleRenderer* target) const override;
    void Draw(std::list<myCCParticle*>& particles) override;
    /// At most 50 chains.
    void NotifyParticleQuota(uint32_t quota) override;
    void SetMaterialTexture(const std::string& name) override;
    void SaveScript(TiXmlElement* element) override;
    void ParticleExpired(myCCParticle* particle) override;
    void SetMaterialType(MaterialType type) override;
    /// Frees and empties every chain.
    void ResetData() override;
    /// Keeps a dead particle for its trail's fade.
    bool FadeOutParticle(myCCParticle* particle, float dt) override;

    void AddChainElement(uint32_t chain, const kmVec3& position);
    bool RemoveChainElement(uint32_t chain);
    void RemoveCountChian(uint32_t chain, uint32_t count);
    uint32_t GetNumChainElements(uint32_t chain) const;
    void ClearChain(uint32_t chain);
    /// The lowest chain without a particle, or -1.
    int FindFirstNoneVisible() const;
    /// Newest first.
    std::vector<RibbonElement> GetChainElements(uint32_t chain) const;

    uint32_t GetChainCount() const { return m_chainCount; }
    uint32_t GetMaxElements() const { return m_maxElements; }
    float GetTrailLength() const { return m_trailLength; }
    float GetElementLength() const { return m_elementLength; }
    myCCParticleRenderBuffer* GetRenderBuffer() const { return m_buffer.get(); }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    /// Also called by Draw with the technique's last frame time; true when there is something to queue.
    bool UpdateData(float dt);

private:
    friend struct RibbonAttributes;

    bool IsChainInUse(uint32_t chain) const { return chain < m_chainInUse.size() && m_chainInUse[chain]; }
    /// The slot after `slot` on the way from head to tail.
    uint32_t NextSlot(uint32_t slot) const { return slot + 1 == m_maxElements ? 0 : slot + 1; }
    void SetMaxElements(uint32_t count);
    void SetTrailLength(float length);
    void UpdateElementCount();
    void UpdateAllTrail();
    void UpdateTrail(uint32_t chain);
    void UpdateUV();
    void UpdateColour(float dt);
    bool UpdateBuffer();
    void ClearAllNodeVisible();

    std::vector<ChainSegment> m_segments;
    /// Trail elements a fading particle's chain loses per 0.3 seconds; nothing sets it.
    uint32_t m_fadeCount = 0;
    /// 0: v runs along the ribbon; 1: u does; any other value leaves the texture coordinates alone.
    int m_uvDirection = DEFAULT_UV_DIR;
    ccColor4F m_colour = DEFAULT_COLOR;
    /// Taken off every element's colour each second.
    ccColor4F m_changeColour = DEFAULT_CHANGE_COLOR;
    /// Chain k owns the slots k x maximum to (k + 1) x maximum - 1.
    std::vector<RibbonElement> m_elements;
    uint32_t m_maxElements = DEFAULT_MAX_ELEMENT;
    uint32_t m_chainCount = 1;
    float m_trailLength = DEFAULT_TRAIL_LEN;
    float m_width = DEFAULT_WIDTH;
    float m_changeWidth = DEFAULT_CHANGE_WIDTH;
    float m_elementLength = DEFAULT_TRAIL_LEN / DEFAULT_MAX_ELEMENT;
    bool m_rebuildPending = true;
    /// A chain in use has the position of the particle that owns it.
    std::vector<kmVec3> m_chainPositions;
    std::vector<uint8_t> m_chainInUse;
    std::vector<myCCParticleRenderBuffer::Strip> m_strips;
    uint32_t m_vertexCapacity = 0;
    uint32_t m_indexCapacity = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_vertexCount = 0;
    std::unique_ptr<myCCParticleRenderBuffer> m_buffer;
};

using CCRibbonParticleRendererFactory = RendererFactoryOf<myCCRibbonParticleRenderer>;

}  // namespace quellix
