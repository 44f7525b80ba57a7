/*
 * Changes the colour, size and rotation of particles over their life, from values set by script
 * attributes. For each affector a table of rows ties a script name to the code that sets, reads,
 * saves or copies it, and the attribute methods go through a chain built on that table. In an
 * active frame PreAffector comes first, then AffectParticle tests a particle and applies the
 * effect; EffectParticle applies it without the test. State kept between calls lies partly in the
 * affector, as the scale's frame values and the rotation's cached speed, and partly in the
 * particle, as the colour search hint.
 */
#include "effects/particles/look_affectors.h"

#include <tinyxml.h>

#include <algorithm>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_values.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

// Writes an entry in the form AddColour splits again: the key, a blank, then the colour. Both
// colour rows use it, so the two must change together.
std::string colourEntryText(float key, const ccColor4F& colour) { return H::ToString(key) + " " + H::ToString(colour); }

// False for null as well, so a caller may dereference the attribute once this has answered true.
bool isCurve(const myDynamicAttribute* attribute) {
    return attribute && attribute->GetType() == myDynamicAttribute::DAT_CURVED;
}

}  // namespace

// Colour

struct ColourAttributes {
    using C = myCCParticleColourAffector;
    // The struct stays outside the unnamed namespace because the header befriends
    // `quellix::ColourAttributes`; inside, it would be a different type without access to
    // m_colours. Both rows work on the same keys, so just the first saves and copies them, which
    // keeps a key from being written twice.
    static const ScriptAttributeTable<C>& table() {
        static const ScriptAttributeTable<C> rows{
            {"time_colour",
             [](C& c, const std::string& text) { c.AddColour(text); },
             {},
             [](C& c, TiXmlElement& element) {
                 for (const auto& [key, colour] : c.m_colours)
                     AddScriptElement(element, "time_colour", colourEntryText(key, colour));
             },
             [](const C& source, C& target) { target.m_colours = source.m_colours; },
             {}},
            {"time_colour_list",
             [](C& c, const std::string& text) {
                 // A list replaces the keys set before it, while a single time_colour adds to
                 // them.
                 c.m_colours.clear();
                 std::vector<std::string> entries;
                 H::Split(entries, text, "|");
                 for (std::string& entry : entries) {
                     H::Trim(entry);
                     // The text read back ends in a bar, so a blank piece after the last bar must
                     // not count as an entry.
                     if (!entry.empty()) c.AddColour(entry);
                 }
             },
             [](C& c) {
                 std::string text;
                 for (const auto& [key, colour] : c.m_colours) text += colourEntryText(key, colour) + "|";
                 return text;
             },
             {},
             {},
             {}},
        };
        return rows;
    }
};

using ColourChain = AttributeChain<myCCParticleColourAffector, myCCParticleAffector, ColourAttributes>;

myCCParticleColourAffector::myCCParticleColourAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique) {
    m_typeName = "Colour";
}

// Keeps m_colours sorted with no key twice, which the binary searches and the division in Tint
// rely on. With keys 0 and 1, adding 0.5 puts it between them; adding 0.5 again changes just its
// colour.
void myCCParticleColourAffector::AddColour(const std::string& text) {
    std::vector<std::string> pieces;
    H::Split(pieces, text, " \t", 1);
    if (pieces.size() != 2) return;
    ccColor4F colour{1, 1, 1, 1};
    H::ParseColor(pieces[1], &colour);
    // As a map's insertion: a key that orders with an existing one replaces its colour.
    const float key = H::ParseFloat(pieces[0]);
    const auto at = std::ranges::lower_bound(m_colours, key, {}, &ColourMap::value_type::first);
    if (at != m_colours.end() && !(key < at->first)) {
        at->second = colour;
    } else {
        m_colours.insert(at, {key, colour});
    }
}

myCCParticleColourAffector::ColourMap::const_iterator myCCParticleColourAffector::SearchColourMap(
    float f, uint32_t& hint) const {
    const size_t size = m_colours.size();
    size_t at = hint;
    // A hint whose key is still at or below f is walked forward, which is cheap because a particle
    // moves few keys in a frame. The size test comes first, as the hint may date from a longer
    // list of keys.
    if (at < size && m_colours[at].first <= f) {
        while (at + 1 < size && m_colours[at + 1].first <= f) ++at;
    } else {
        // The hint is out of range or its key lies above f, as when a reused particle starts a new
        // life. upper_bound finds the first key above f and the one before it is wanted: with keys
        // 0, 0.5 and 1, f = 0.6 finds index 2 and gives 1. When f is below every key, the result
        // is index 0.
        const auto next = std::ranges::upper_bound(m_colours, f, {}, &ColourMap::value_type::first);
        at = next == m_colours.begin() ? 0 : static_cast<size_t>(next - m_colours.begin()) - 1;
    }
    hint = static_cast<uint32_t>(at);
    return m_colours.begin() + static_cast<ptrdiff_t>(at);
}

bool myCCParticleColourAffector::IsFitParticle(myCCParticle* particle) {
    return myCCParticleAffector::IsFitParticle(particle) && !m_colours.empty();
}

// Defined inline in this source file alone, which works because the method is private and its
// callers are here too.
inline void myCCParticleColourAffector::Tint(myCCParticle& particle) const {
    // EffectParticle comes here without the fit test, so an empty map has to be caught before the
    // iterator is dereferenced.
    if (m_colours.empty()) return;
    const float f = particle.GetLifeFraction();
    const auto e = FindNearestColourMapIterator(f, particle.m_colourKey);
    const auto n = std::next(e);
    // From the last key on the colour holds. A single key therefore gives one colour for the whole
    // life, even before that key.
    if (n == m_colours.end()) {
        particle.m_color = e->second;
        return;
    }
    // Keys ascend strictly, so the divisor is above zero. Between keys 0.2 and 0.6, f = 0.3 gives
    // t = 0.25. At f = 0 it gives t = -0.5, so a red falling from 1 to 0 between those keys starts
    // at 1.5.
    const float t = (f - e->first) / (n->first - e->first);
    const ccColor4F& a = e->second;
    const ccColor4F& b = n->second;
    particle.m_color = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void myCCParticleColourAffector::EffectParticle(myCCParticle* particle, float) { Tint(*particle); }

void myCCParticleColourAffector::AffectParticle(myCCParticle* particle, float) {
    if (IsFitParticle(particle)) Tint(*particle);
}

bool myCCParticleColourAffector::SetAttribute(const std::string& name, const std::string& text) {
    return ColourChain::Set(*this, name, text);
}
bool myCCParticleColourAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return ColourChain::Get(*this, name, buffer, size);
}
void myCCParticleColourAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    ColourChain::Copy(*this, target);
}
void myCCParticleColourAffector::SaveScript(TiXmlElement* element) { ColourChain::Save(*this, element); }

// Scale

struct ScaleAttributes {
    using S = myCCParticleScaleAffector;
    using Table = ScriptAttributeTable<S>;

    /// One axis: setting it also marks the axis as scaled; written only while the axes are scaled one by one.
    static Table::Row axis(const char* name, DynamicAttributePtr S::*member, bool S::*flag, float fallback) {
        // The row's functions are copied out before they are replaced, so that the new ones can
        // call them. They are captured by value because the lambdas outlive this call.
        Table::Row row = ScriptDynamic<S>(name, member, fallback);
        auto set = row.set;
        auto setDynamic = row.setDynamic;
        auto save = row.save;
        row.set = [set, flag](S& s, const std::string& text) {
            set(s, text);
            s.*flag = true;
        };
        row.setDynamic = [setDynamic, flag](S& s, myDynamicAttribute* attribute) {
            setDynamic(s, attribute);
            s.*flag = true;
        };
        row.save = [save, flag](S& s, TiXmlElement& element) {
            if (!s.m_allScale && s.*flag) save(s, element);
        };
        row.copy = [member, flag](const S& source, S& target) {
            // An axis that was not set on the source leaves the target's attribute and flag alone.
            // One that was set is cloned, so that each affector owns its attribute.
            if (!(source.*flag)) return;
            (target.*member).reset(CloneDynamicAttribute((source.*member).get()));
            target.*flag = true;
        };
        return row;
    }

    static const Table& table() {
        static const Table rows{
            ScriptValue("is_all_scale", &S::m_allScale, true),
            ScriptValue("scale_fixed", &S::m_fixed, S::DEFAULT_FIXED),
            [] {
                // The counterpart of the axis rows: written and copied only while one attribute
                // scales all three dimensions, so a saved script holds just the attributes of the
                // mode in use.
                Table::Row row = ScriptDynamic<S>("scale_xyz", &S::m_scaleXYZ, S::DEFAULT_XYZ_SCALE);
                auto save = row.save;
                row.save = [save](S& s, TiXmlElement& element) {
                    if (s.m_allScale) save(s, element);
                };
                row.copy = [](const S& source, S& target) {
                    if (source.m_allScale) target.m_scaleXYZ.reset(CloneDynamicAttribute(source.m_scaleXYZ.get()));
                };
                return row;
            }(),
            axis("scale_x", &S::m_scaleX, &S::m_xSet, S::DEFAULT_X_SCALE),
            axis("scale_y", &S::m_scaleY, &S::m_ySet, S::DEFAULT_Y_SCALE),
            axis("scale_z", &S::m_scaleZ, &S::m_zSet, S::DEFAULT_Z_SCALE),
        };
        return rows;
    }
};

using ScaleChain = AttributeChain<myCCParticleScaleAffector, myCCParticleAffector, ScaleAttributes>;

// The three axis attributes have no effect until their flags are set. With m_allScale true and
// m_fixed false at first, a new affector grows width, height and depth by 64 a second.
myCCParticleScaleAffector::myCCParticleScaleAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique),
      m_scaleX(new myDynamicAttributeFixed(DEFAULT_X_SCALE)),
      m_scaleY(new myDynamicAttributeFixed(DEFAULT_Y_SCALE)),
      m_scaleZ(new myDynamicAttributeFixed(DEFAULT_Z_SCALE)),
      m_scaleXYZ(new myDynamicAttributeFixed(DEFAULT_XYZ_SCALE)) {
    m_typeName = "Scale";
}

bool myCCParticleScaleAffector::IsFitParticle(myCCParticle* particle) {
    return myCCParticleAffector::IsFitParticle(particle) && particle->m_type == myCCParticle::PT_VISUAL;
}

void myCCParticleScaleAffector::PreAffector(float) {
    // A fixed attribute gives one value to every particle: read once, it is the same float. A random one draws anew
    // for each particle, in their order, and a curve reads the particle's life.
    m_frameValuesRead = false;
    // The flag is already lowered, so each early return below makes Grow read the attributes
    // particle by particle.
    if (m_allScale) {
        if (!IsFixedAttribute(m_scaleXYZ.get())) return;
        const float v = AttributeCalculate(m_scaleXYZ.get(), 0, 0);
        m_frameValues[0] = m_frameValues[1] = m_frameValues[2] = v;
    } else {
        const myDynamicAttribute* const axes[] = {m_scaleX.get(), m_scaleY.get(), m_scaleZ.get()};
        const bool set[] = {m_xSet, m_ySet, m_zSet};
        for (int i = 0; i < 3; ++i) {
            // One axis that is set but not fixed rules out stored values for all three. An unset
            // axis does not count.
            if (set[i] && !IsFixedAttribute(axes[i])) return;
        }
        // The 0 of an unset axis is only a filler: Grow tests the same flags and does not read it.
        m_frameValues[0] = m_xSet ? AttributeCalculate(m_scaleX.get(), 0, 0) : 0;
        m_frameValues[1] = m_ySet ? AttributeCalculate(m_scaleY.get(), 0, 0) : 0;
        m_frameValues[2] = m_zSet ? AttributeCalculate(m_scaleZ.get(), 0, 0) : 0;
    }
    m_frameValuesRead = true;
}

inline void myCCParticleScaleAffector::Grow(myCCParticle& particle, float dt, const float* values) {
    // Growth stops with the particle's life: with 0.04 s left in a frame of 0.1 s, a rate of 64
    // adds 2.56, not 6.4. With m_fixed the time plays no part.
    const float t = std::min(dt, particle.m_timeToLive);
    const auto apply = [this, t](float& dimension, float value) {
        dimension = m_fixed ? value : dimension + t * value;
    };
    const auto value = [&particle, values](int axis, myDynamicAttribute* attribute) {
        return values ? values[axis] : AttributeCalculate(attribute, particle.GetLifeFraction(), 0);
    };
    if (m_allScale) {
        // Read once for the three dimensions, so a random attribute gives them all the same draw.
        const float v = value(0, m_scaleXYZ.get());
        apply(particle.m_width, v);
        apply(particle.m_height, v);
        apply(particle.m_depth, v);
    } else {
        // Each set axis is read by itself, so random attributes draw separately, in the order
        // width, height, depth.
        if (m_xSet) apply(particle.m_width, value(0, m_scaleX.get()));
        if (m_ySet) apply(particle.m_height, value(1, m_scaleY.get()));
        if (m_zSet) apply(particle.m_depth, value(2, m_scaleZ.get()));
    }
    // A negative rate shrinks a dimension to 0 and no further: a width of 2 at -64 for 0.1 s would
    // come to -4.4.
    particle.m_width = std::max(particle.m_width, 0.f);
    particle.m_height = std::max(particle.m_height, 0.f);
    particle.m_depth = std::max(particle.m_depth, 0.f);
}

// Passes no stored values, so it does not depend on an earlier PreAffector. ProcessParticles takes
// this way.
void myCCParticleScaleAffector::EffectParticle(myCCParticle* particle, float dt) { Grow(*particle, dt, nullptr); }

void myCCParticleScaleAffector::AffectParticle(myCCParticle* particle, float dt) {
    // The stored values are those of the last PreAffector, so an attribute changed after it shows
    // only from the next active frame on.
    if (IsFitParticle(particle)) Grow(*particle, dt, m_frameValuesRead ? m_frameValues : nullptr);
}

bool myCCParticleScaleAffector::SetAttribute(const std::string& name, const std::string& text) {
    return ScaleChain::Set(*this, name, text);
}
bool myCCParticleScaleAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return ScaleChain::Get(*this, name, buffer, size);
}
bool myCCParticleScaleAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return ScaleChain::SetDynamic(*this, name, attribute);
}
void myCCParticleScaleAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    ScaleChain::Copy(*this, target);
}
void myCCParticleScaleAffector::SaveScript(TiXmlElement* element) { ScaleChain::Save(*this, element); }

// Rotation

struct RotationAttributes {
    using R = myCCParticleRotationAffector;
    // Both rows go through the setters instead of the pointers: SetRotationSpeed also refreshes
    // m_cachedSpeed, and without that the particles would keep turning at the old speed.
    static const ScriptAttributeTable<R>& table() {
        static const ScriptAttributeTable<R> rows{
            ScriptDynamicAccessor<R>(
                "rot_speed", [](R& r) { return r.m_speed.get(); },
                [](R& r, myDynamicAttribute* a) { r.SetRotationSpeed(a); }, R::DEFAULT_SPEED),
            ScriptDynamicAccessor<R>(
                "rot_start_angle", [](R& r) { return r.m_startAngle.get(); },
                [](R& r, myDynamicAttribute* a) { r.SetRotationAngle(a); }, 0),
        };
        return rows;
    }
};

using RotationChain = AttributeChain<myCCParticleRotationAffector, myCCParticleAffector, RotationAttributes>;

// Fills m_speed without the setter, which holds as long as DEFAULT_SPEED equals the initial 0 of
// m_cachedSpeed. Changing one means changing the other.
myCCParticleRotationAffector::myCCParticleRotationAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique),
      m_speed(new myDynamicAttributeFixed(DEFAULT_SPEED)),
      m_startAngle(new myDynamicAttributeFixed(0)) {
    m_typeName = "Rotation";
}

// Takes ownership of the attribute. A curve is not cached, since its value depends on each
// particle's life.
void myCCParticleRotationAffector::SetRotationSpeed(myDynamicAttribute* attribute) {
    m_speed.reset(attribute);
    if (attribute && !isCurve(attribute)) m_cachedSpeed = attribute->GetValue(0);
}

void myCCParticleRotationAffector::SetRotationAngle(myDynamicAttribute* attribute) { m_startAngle.reset(attribute); }

// Sets the angle instead of adding to it, so a reused particle does not carry the angle of its
// previous life into the new one.
void myCCParticleRotationAffector::InitParticle(myCCParticle* particle) {
    particle->m_rotation = AttributeCalculate(m_startAngle.get(), particle->GetLifeFraction(), 0);
}

void myCCParticleRotationAffector::EffectParticle(myCCParticle* particle, float dt) {
    // A curve is read anew at the particle's current life fraction; any other kind uses the speed
    // stored by the setter.
    const float speed = isCurve(m_speed.get()) ? m_speed->GetValue(particle->GetLifeFraction()) : m_cachedSpeed;
    // At 350 degrees, a speed of 90 over 0.2 s gives 368, which becomes 8.
    particle->m_rotation += speed * dt;
    // Negative angles are not wrapped.
    if (particle->m_rotation > TWOPIRAD) particle->m_rotation -= TWOPIRAD;
}

void myCCParticleRotationAffector::AffectParticle(myCCParticle* particle, float dt) {
    if (IsFitParticle(particle)) EffectParticle(particle, dt);
}

bool myCCParticleRotationAffector::SetAttribute(const std::string& name, const std::string& text) {
    return RotationChain::Set(*this, name, text);
}
bool myCCParticleRotationAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return RotationChain::Get(*this, name, buffer, size);
}
bool myCCParticleRotationAffector::SetDynAttrib(const std::string& name, myDynamicAttribute* attribute) {
    return RotationChain::SetDynamic(*this, name, attribute);
}
void myCCParticleRotationAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    RotationChain::Copy(*this, target);
}
void myCCParticleRotationAffector::SaveScript(TiXmlElement* element) { RotationChain::Save(*this, element); }

}  // namespace quellix
