#pragma once

#include <array>
#include <vector>

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_factories.h"
#include "foundation/math/simple_spline.h"

namespace quellix {

// The affectors that drive a particle by its age instead of by forces.

/// Steps a particle's texture rectangle through the cells of a grid over the texture: a flip-book.
class myCCParticleTexAnimAffector : public myCCParticleAffector {
public:
    static constexpr int DEFAULT_ANIM_TYPE = 1;
    static constexpr float DEFAULT_TIME_STEP = 0.2f;
    static constexpr uint32_t DEFAULT_START_FRAME = 0;
    static constexpr bool DEFAULT_FRAME_RANDOM = false;
    /// A grid of more cells is refused, and the rows or columns that would make it stay as they were.
    static constexpr uint32_t kMaxFrames = 65536;

    /// Left, top, right, bottom.
    using FrameRect = std::array<float, 4>;

    explicit myCCParticleTexAnimAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    /// Visual particles only.
    bool IsFitParticle(myCCParticle* particle) override;
    void InitParticle(myCCParticle* particle) override;
    void SaveScript(TiXmlElement* element) override;

    /// One rectangle per cell, left to right, then top to bottom; the frame count becomes the cells'.
    void UpdateTexcoords();
    /// Below 1 becomes 1; a grid too large is refused.
    void SetRows(int rows);
    void SetColumns(int columns);
    /// Held to 1 .. rows x columns.
    void SetFrameCount(int count);
    uint32_t GetFrameCount() const { return m_frameCount; }
    const std::vector<FrameRect>& GetFrames() const { return m_frames; }

private:
    friend struct TexAnimAttributes;

    std::vector<FrameRect> m_frames;
    /// 1 plays once and holds the last frame; any other value loops.
    int m_animType = DEFAULT_ANIM_TYPE;
    /// Seconds a frame.
    float m_timeStep = DEFAULT_TIME_STEP;
    uint32_t m_frameCount = 1;
    uint32_t m_startFrame = DEFAULT_START_FRAME;
    bool m_randomStart = DEFAULT_FRAME_RANDOM;
    int m_rows = 1;
    int m_columns = 1;
};

/// Places a particle on a path at the point that matches its life fraction.
class myCCPathFollowerAffector : public myCCParticleAffector {
public:
    explicit myCCPathFollowerAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void SaveScript(TiXmlElement* element) override;

    const myCCSimpleSpline& GetPath() const { return m_path; }

private:
    friend struct PathFollowerAttributes;

    myCCSimpleSpline m_path;
};

using CCParticleTexAnimAffectorFactory = AffectorFactoryOf<myCCParticleTexAnimAffector>;
using CCPathFollowerAffectorFactory = AffectorFactoryOf<myCCPathFollowerAffector>;

}  // namespace quellix
