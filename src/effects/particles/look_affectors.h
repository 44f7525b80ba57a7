#pragma once

#include <utility>
#include <vector>

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_factories.h"
#include "foundation/geometry/color.h"

namespace quellix {

// The affectors that change how a particle looks over its life.

/// Sets a particle's colour from colours keyed by life fraction. Below the first key it extrapolates, unclamped:
/// stored effects were tuned so.
class myCCParticleColourAffector final : public myCCParticleAffector {
public:
    /// The keys by time, each time once.
    using ColourMap = std::vector<std::pair<float, ccColor4F>>;

    explicit myCCParticleColourAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void AffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    /// Only with at least one key.
    bool IsFitParticle(myCCParticle* particle) override;
    void SaveScript(TiXmlElement* element) override;

    /// A key, blanks, then up to four numbers over white; a text without a blank is ignored.
    void AddColour(const std::string& text);
    /// The greatest key not above f, or the first. `hint` is where a search for this particle ended last time, which
    /// is tried first and then left where this one ends: a particle's life fraction only grows.
    ColourMap::const_iterator FindNearestColourMapIterator(float f, uint32_t& hint) const {
        // Most often the particle is still between the keys it was between last time.
        const size_t at = hint;
        const size_t size = m_colours.size();
        if (at < size && m_colours[at].first <= f && !(at + 1 < size && m_colours[at + 1].first <= f)) {
            return m_colours.begin() + static_cast<ptrdiff_t>(at);
        }
        return SearchColourMap(f, hint);
    }
    const ColourMap& GetColourMap() const { return m_colours; }

private:
    friend struct ColourAttributes;

    /// `FindNearestColourMapIterator` past the hint's own segment.
    ColourMap::const_iterator SearchColourMap(float f, uint32_t& hint) const;
    /// The colour at the particle's life.
    void Tint(myCCParticle& particle) const;

    ColourMap m_colours;
};

/// Grows a particle's width, height and depth, or sets them.
class myCCParticleScaleAffector final : public myCCParticleAffector {
public:
    static constexpr float DEFAULT_X_SCALE = 64;
    static constexpr float DEFAULT_Y_SCALE = 64;
    static constexpr float DEFAULT_Z_SCALE = 64;
    static constexpr float DEFAULT_XYZ_SCALE = 64;
    static constexpr bool DEFAULT_FIXED = false;

    explicit myCCParticleScaleAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    /// With the frame's values where its attributes are fixed.
    void AffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    /// Visual particles only.
    bool IsFitParticle(myCCParticle* particle) override;
    /// Reads the frame's values where every attribute it uses is fixed.
    void PreAffector(float dt) override;
    void SaveScript(TiXmlElement* element) override;

private:
    friend struct ScaleAttributes;

    /// Width, height and depth changed by `values`, by axis, or by the attributes read at the particle's life.
    void Grow(myCCParticle& particle, float dt, const float* values);

    DynamicAttributePtr m_scaleX, m_scaleY, m_scaleZ, m_scaleXYZ;
    bool m_xSet = false, m_ySet = false, m_zSet = false;
    bool m_allScale = true;
    /// The attributes give the size itself rather than its rate of change.
    bool m_fixed = DEFAULT_FIXED;
    /// The values of this frame's pass, by axis, where `m_frameValuesRead`.
    float m_frameValues[3] = {};
    bool m_frameValuesRead = false;
};

/// Gives a particle a start angle and turns it.
class myCCParticleRotationAffector final : public myCCParticleAffector {
public:
    static constexpr float DEFAULT_SPEED = 0;
    static constexpr float TWOPIRAD = 360;

    explicit myCCParticleRotationAffector(myCCParticleTechnique* technique);

    bool SetAttribute(const std::string& name, const std::string& text) override;
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override;
    bool SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) override;
    void EffectParticle(myCCParticle* particle, float dt) override;
    void AffectParticle(myCCParticle* particle, float dt) override;
    void CopyAttributesTo(myCCParticleAffector* target) const override;
    void InitParticle(myCCParticle* particle) override;
    void SaveScript(TiXmlElement* element) override;

    /// A speed that is no curve is read once, here: a random one turns every particle of this affector alike.
    void SetRotationSpeed(myDynamicAttribute* attribute);
    void SetRotationAngle(myDynamicAttribute* attribute);

private:
    friend struct RotationAttributes;

    /// Degrees per second.
    DynamicAttributePtr m_speed;
    /// Degrees.
    DynamicAttributePtr m_startAngle;
    float m_cachedSpeed = 0;
};

using CCParticleColourAffectorFactory = AffectorFactoryOf<myCCParticleColourAffector>;
using CCParticleScaleAffectorFactory = AffectorFactoryOf<myCCParticleScaleAffector>;
using CCParticleRotationAffectorFactory = AffectorFactoryOf<myCCParticleRotationAffector>;

}  // namespace quellix
