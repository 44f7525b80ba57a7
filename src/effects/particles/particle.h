#pragma once

#include <cstdint>

#include "foundation/geometry/color.h"
#include "foundation/math/vector.h"

namespace quellix {

class myCCParticleEmitter;

/// One particle: what the emitters fill, the affectors change and the renderers draw. An emitter is one too, so
/// that a technique can emit emitters.
class myCCParticle {
public:
    enum ParticleType : uint32_t { PT_VISUAL = 0, PT_EMITTER = 1 };
    static constexpr uint32_t kNoAnimationFrame = 0xFFFFFFFF;

    myCCParticle() = default;
    virtual ~myCCParticle() = default;

    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    /// Kind, position, direction, both lives, colour, emitter and rotation.
    virtual void CopyAttributesTo(myCCParticle* target) const;

    /// Seconds lived.
    float GetAge() const { return m_totalTimeToLive - m_timeToLive; }
    /// 0 at birth, 1 at death; a particle born without a life (0 or less) is at its end.
    float GetLifeFraction() const { return m_totalTimeToLive > 0 ? GetAge() / m_totalTimeToLive : 1; }

    uint32_t m_type = PT_VISUAL;
    kmVec3 m_position;
    /// The velocity, in units per second.
    kmVec3 m_direction;
    float m_timeToLive = 10;
    float m_totalTimeToLive = 10;
    /// Such a particle restarts its life instead of expiring.
    bool m_liveForever = false;
    /// Degrees. A pooled particle keeps it when emitted again; effects were tuned so.
    float m_rotation = 0;
    ccColor4F m_color;
    float m_width = 0, m_height = 0, m_depth = 0;
    myCCParticleEmitter* m_emitter = nullptr;
    /// Left, top, right, bottom, from 0 to 1.
    float m_texRect[4] = {0, 0, 1, 1};
    /// The renderer's object for this particle, -1 for none.
    int32_t m_visualIndex = 0;
    uint32_t m_animationStartFrame = kNoAnimationFrame;
    /// Where the colour affector last found this particle on its curve: only where its next search starts.
    uint32_t m_colourKey = 0;

protected:
    bool m_enabled = true;
};

}  // namespace quellix
