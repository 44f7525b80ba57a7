/*
 * Sets a particle's texture rectangle or position from its age, without adding up time steps. Each
 * affector has a table of script rows, which its attribute chain uses to set, get and save values
 * by name. For the texture animation the order of calls matters: changing the rows or columns
 * rebuilds the rectangles and resets the frame count, so a smaller count has to be set afterwards.
 * InitParticle stores a start frame in the particle, and EffectParticle adds the steps passed
 * since. The path follower needs no such preparation, as it looks up its spline by life fraction.
 */
#include "effects/particles/path_affectors.h"

#include <tinyxml.h>

#include <algorithm>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_values.h"
#include "foundation/math/saturate.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

}  // namespace

// TextureAnimator

struct TexAnimAttributes {
    using T = myCCParticleTexAnimAffector;
    using Table = ScriptAttributeTable<T>;

    // Makes a row for an integer that has to go through a setter, so that clamping and the
    // rebuilding of the grid also happen for script values. The default is a function of the
    // object because that of "anim_num" depends on the grid: for 4 x 4 cells a count of 16 is left
    // out and 12 is written. `name` is kept as a pointer, so it must outlive the table, as a
    // literal does.
    static Table::Row integer(const char* name, int (*get)(const T&), void (*set)(T&, int), bool (*isDefault)(T&)) {
        return {name,
                [set](T& t, const std::string& text) { set(t, H::ParseInt(text)); },
                [get](T& t) { return H::ToString(get(t)); },
                [name, get, isDefault](T& t, TiXmlElement& element) {
                    if (!isDefault(t)) AddScriptElement(element, name, H::ToString(get(t)));
                },
                {},
                {}};
    }

    static const Table& table() {
        // Built at the first call and shared by all animators; the functions in it are handed the
        // object to work on.
        static const Table rows{
            ScriptValue("time_step", &T::m_timeStep, T::DEFAULT_TIME_STEP),
            // Both rebuild the grid, and with it overwrite an earlier "anim_num"; stored scripts rely on that.
            integer(
                "row_num", [](const T& t) { return t.m_rows; }, [](T& t, int v) { t.SetRows(v); },
                [](T& t) { return t.m_rows == 1; }),
            integer(
                "col_num", [](const T& t) { return t.m_columns; }, [](T& t, int v) { t.SetColumns(v); },
                [](T& t) { return t.m_columns == 1; }),
            integer(
                "anim_num", [](const T& t) { return static_cast<int>(t.m_frameCount); },
                [](T& t, int v) { t.SetFrameCount(v); },
                [](T& t) { return static_cast<int64_t>(t.m_frameCount) == int64_t{t.m_rows} * t.m_columns; }),
            // Spelt so in stored scripts.
            ScriptValue("amin_type", &T::m_animType, T::DEFAULT_ANIM_TYPE),
            ScriptValue("start_frame", &T::m_startFrame, T::DEFAULT_START_FRAME),
            ScriptValue("random_start", &T::m_randomStart, T::DEFAULT_FRAME_RANDOM),
        };
        return rows;
    }
};

using TexAnimChain = AttributeChain<myCCParticleTexAnimAffector, myCCParticleAffector, TexAnimAttributes>;

myCCParticleTexAnimAffector::myCCParticleTexAnimAffector(myCCParticleTechnique* technique)
    : myCCParticleAffector(technique) {
    m_typeName = "TextureAnimator";
    // Fills the one cell of the 1 x 1 grid. Without it m_frames would be empty while m_frameCount
    // is 1, and EffectParticle would read past its end.
    UpdateTexcoords();
}

void myCCParticleTexAnimAffector::UpdateTexcoords() {
    const auto columns = static_cast<uint32_t>(m_columns);
    const auto rows = static_cast<uint32_t>(m_rows);
    // At least 1, because EffectParticle divides by it to get a remainder.
    m_frameCount = std::max(columns * rows, 1u);
    m_frames.assign(columns * rows, {});
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < columns; ++j) {
            // With 2 rows and 4 columns, frame 5 is row 1, column 1, and gets {0.25, 0.5, 0.5, 1}.
            m_frames[i * columns + j] = {static_cast<float>(j) / columns, static_cast<float>(i) / rows,
                                         static_cast<float>(j + 1) / columns, static_cast<float>(i + 1) / rows};
        }
    }
}

void myCCParticleTexAnimAffector::SetRows(int rows) {
    rows = std::max(rows, 1);
    // Multiplied in 64 bits, as a large number from a script could overflow int. With 256 columns,
    // 256 rows are accepted and 257 refused; a refusal also leaves the rectangles and the frame
    // count alone.
    if (int64_t{rows} * m_columns > kMaxFrames) return;
    m_rows = rows;
    UpdateTexcoords();
}

void myCCParticleTexAnimAffector::SetColumns(int columns) {
    columns = std::max(columns, 1);
    // Checked against the rows now set, so the order matters when both change: with 65536 rows, 2
    // columns are refused until the rows are lowered.
    if (int64_t{columns} * m_rows > kMaxFrames) return;
    m_columns = columns;
    UpdateTexcoords();
}

void myCCParticleTexAnimAffector::SetFrameCount(int count) {
    // The product fits an int because the setters hold it to kMaxFrames. In a 4 x 4 grid 12 leaves
    // the last four cells unused, and 20 becomes 16.
    m_frameCount = static_cast<uint32_t>(std::clamp(count, 1, m_rows * m_columns));
}

bool myCCParticleTexAnimAffector::IsFitParticle(myCCParticle* particle) {
    return myCCParticleAffector::IsFitParticle(particle) && particle->m_type == myCCParticle::PT_VISUAL;
}

void myCCParticleTexAnimAffector::InitParticle(myCCParticle* particle) {
    // The cast drops the fraction, so 4 frames give a start from 0 to 3. A fixed start frame is
    // not checked here; EffectParticle wraps it.
    particle->m_animationStartFrame =
        m_randomStart ? static_cast<uint32_t>(H::RangeRandom(0, static_cast<float>(m_frameCount) - 0.000001f))
                      : m_startFrame;
}

void myCCParticleTexAnimAffector::EffectParticle(myCCParticle* particle, float) {
    // Counts the steps passed: age 0.45 at 0.2 a frame gives 2. A very small time step can push
    // the quotient beyond uint32_t, where a plain cast would be undefined.
    uint32_t n = saturate<uint32_t>(particle->GetAge() / m_timeStep);
    // Holds the step, not the cell. With 4 frames and start frame 2 the cells run 2, 3, 0, 1 and
    // stay at 1, so the animation plays in full from any start.
    if (m_animType == 1 && n >= m_frameCount) n = m_frameCount - 1;
    // Added in 64 bits because the sum of two uint32_t values could wrap and jump to a wrong
    // frame.
    const auto index = static_cast<size_t>((uint64_t{n} + particle->m_animationStartFrame) % m_frameCount);
    const FrameRect& frame = m_frames[index];
    std::copy(frame.begin(), frame.end(), particle->m_texRect);
}

void myCCParticleTexAnimAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    myCCParticleAffector::CopyAttributesTo(target);
    auto* copy = dynamic_cast<myCCParticleTexAnimAffector*>(target);
    // A target of another class has received the base attributes above and gets nothing more.
    if (!copy || copy == this) return;
    copy->m_animType = m_animType;
    copy->m_timeStep = m_timeStep;
    // Goes through the setters so that the copy builds its own rectangles.
    copy->SetRows(m_rows);
    copy->SetColumns(m_columns);
    // A start frame the copy's grid does not have stays 0.
    if (m_startFrame < copy->m_frameCount) copy->m_startFrame = m_startFrame;
    copy->m_randomStart = m_randomStart;
    // Comes last because SetRows and SetColumns reset the count: a 4 x 4 grid cut to 12 frames
    // would otherwise arrive with 16.
    copy->m_frameCount = m_frameCount;
}

bool myCCParticleTexAnimAffector::SetAttribute(const std::string& name, const std::string& text) {
    return TexAnimChain::Set(*this, name, text);
}
bool myCCParticleTexAnimAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return TexAnimChain::Get(*this, name, buffer, size);
}
void myCCParticleTexAnimAffector::SaveScript(TiXmlElement* element) { TexAnimChain::Save(*this, element); }

// PathFollower

struct PathFollowerAttributes {
    using P = myCCPathFollowerAffector;
    // Two rows work on the same path. "pf_pos" appends one point and has the functions for saving
    // and copying; "pf_pos_list" replaces the whole path and can be read back as one text.
    static const ScriptAttributeTable<P>& table() {
        static const ScriptAttributeTable<P> rows{
            {"pf_pos",
             [](P& p, const std::string& text) {
                 kmVec3 v;
                 H::ParseVec3(text, &v);
                 // Appends, so repeated "pf_pos" values build the path in the order they are set.
                 p.m_path.AddPoint(v);
             },
             {},
             [](P& p, TiXmlElement& element) {
                 for (uint16_t i = 0; i < p.m_path.GetNumPoints(); ++i)
                     AddScriptElement(element, "pf_pos", H::ToString(p.m_path.GetPoint(i)));
             },
             [](const P& source, P& target) {
                 // AddPoint appends, so the target's former points would otherwise stay in front
                 // of the copied ones.
                 target.m_path.Clear();
                 for (uint16_t i = 0; i < source.m_path.GetNumPoints(); ++i)
                     target.m_path.AddPoint(source.m_path.GetPoint(i));
             },
             {}},
            {"pf_pos_list",
             [](P& p, const std::string& text) {
                 p.m_path.Clear();
                 std::vector<std::string> pieces;
                 H::Split(pieces, text, "|");
                 for (std::string& piece : pieces) {
                     H::Trim(piece);
                     // An empty text splits into one empty field. Skipping it means that an empty
                     // list clears the path and does not add a point.
                     if (piece.empty()) continue;
                     kmVec3 v;
                     H::ParseVec3(piece, &v);
                     p.m_path.AddPoint(v);
                 }
             },
             [](P& p) {
                 std::string text;
                 // The last point is followed by "|" too.
                 for (uint16_t i = 0; i < p.m_path.GetNumPoints(); ++i) text += H::ToString(p.m_path.GetPoint(i)) + "|";
                 return text;
             },
             {},
             {},
             {}},
        };
        return rows;
    }
};

using PathFollowerChain = AttributeChain<myCCPathFollowerAffector, myCCParticleAffector, PathFollowerAttributes>;

myCCPathFollowerAffector::myCCPathFollowerAffector(myCCParticleTechnique* technique) : myCCParticleAffector(technique) {
    m_typeName = "PathFollower";
    m_weight = 10;
}

void myCCPathFollowerAffector::EffectParticle(myCCParticle* particle, float) {
    // Without points the particle stays where it is.
    if (m_path.GetNumPoints() == 0) return;
    // Overwrites the position, so movement applied before this call is lost. A fraction above 1 is
    // held at the end of the path.
    particle->m_position = m_path.Interpolate(std::min(particle->GetLifeFraction(), 1.f));
}

bool myCCPathFollowerAffector::SetAttribute(const std::string& name, const std::string& text) {
    return PathFollowerChain::Set(*this, name, text);
}
bool myCCPathFollowerAffector::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return PathFollowerChain::Get(*this, name, buffer, size);
}
void myCCPathFollowerAffector::CopyAttributesTo(myCCParticleAffector* target) const {
    PathFollowerChain::Copy(*this, target);
}
void myCCPathFollowerAffector::SaveScript(TiXmlElement* element) { PathFollowerChain::Save(*this, element); }

}  // namespace quellix
