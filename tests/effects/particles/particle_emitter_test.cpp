/*
 * Checks how an emitter turns elapsed time into emission counts, how it fills in new particles,
 * and how its attributes pass through text and XML. GoogleTest builds a new fixture for each test,
 * so a test starts from an emitter with default settings. Within a test the emitter keeps its
 * state: GetEmissionCount moves its clock and its fraction of a particle forward, so the order and
 * number of calls are part of the expected results. Cycle length, play time and speed scale come
 * from the system, and a fallback size comes from the technique, so some tests set those objects
 * rather than the emitter.
 */
#include "effects/particles/particle_emitter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <vector>

#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/object/ref.h"

namespace quellix {
namespace {

/// An emitter of a technique of a system, as the factories make them.
struct EmitterFixture : ::testing::Test {
    // The order of these three members matters. The technique is built from a raw pointer to the
    // system and the emitter from one to the technique, and destruction runs in reverse, so the
    // emitter goes first and the system last.
    Ref<myCCMyParticleSystem> system = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem("fx"));
    Ref<myCCParticleTechnique> technique = Ref<myCCParticleTechnique>::adopt(new myCCParticleTechnique(system.get()));
    myCCParticleEmitter emitter{technique.get()};

    // Steps the emitter itself, so a second call continues from where the first one stopped
    // instead of from time zero.
    std::vector<int> counts(int frames, float dt) {
        std::vector<int> result;
        for (int i = 0; i < frames; ++i) result.push_back(emitter.GetEmissionCount(dt));
        return result;
    }
    // A refused read is recorded as a failure but does not stop the test. The zeroed buffer still
    // gives a terminated string to return then.
    std::string get(const char* name) {
        char buffer[256] = {};
        EXPECT_TRUE(emitter.GetAttribute(name, buffer, sizeof buffer)) << name;
        return buffer;
    }
};

TEST_F(EmitterFixture, RateAccumulatesItsFractions) {
    // The default rate of 10 per second adds 0.16 of a particle per frame: six frames make 0.96,
    // still none, and the seventh makes 1.12, so one is emitted and 0.12 is carried on.
    EXPECT_EQ(counts(7, 0.016f), (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
    int total = 1;
    for (int i = 7; i < 62; ++i) total += emitter.GetEmissionCount(0.016f);
    EXPECT_EQ(total, 9);  // 62 frames are 0.992 s
    // The 63rd frame takes the sum from 9.92 to 10.08, which releases the tenth particle.
    EXPECT_EQ(emitter.GetEmissionCount(0.016f), 1);
}

TEST_F(EmitterFixture, CountsByRateAndFrame) {
    struct Case {
        float rate, dt;
        int count;
    };
    // With a cycle of 3 s, a frame of 4 s leaves 1 s and so 10 particles, not 40. The large rate
    // wraps: 70000 - 65536 = 4464.
    for (const Case& c : {
             Case{10, 0.5f, 5}, Case{10, 4, 10},  // only the remainder modulo the 3 s cycle counts
             Case{70000, 1, 4464},                // kept in 16 bits
             Case{-10, 1, 0},                     // a negative rate emits nothing
         }) {
        // A new emitter for each case, because a used one would bring its cycle position and
        // leftover fraction into the next count.
        myCCParticleEmitter fresh(technique.get());
        fresh.SetEmissionRate(c.rate);
        EXPECT_EQ(fresh.GetEmissionCount(c.dt), c.count) << c.rate << " " << c.dt;
        EXPECT_EQ(fresh.GetLastEmissionCount(), c.count);
    }
}

TEST_F(EmitterFixture, ForceEmitterBurstsOnceAfterItsStart) {
    ASSERT_TRUE(emitter.SetAttribute("force_emit", "true"));
    emitter.SetAttribute("emission_rate", "50");
    emitter.SetAttribute("emitter_start_time", "1");
    // The second frame reaches the start time of 1 s and emits the whole rate of 50 at once, not
    // the 25 that half a second would give. The emitter then disables itself although is_cycle
    // still has its default, true.
    EXPECT_EQ(counts(4, 0.5f), (std::vector<int>{0, 50, 0, 0}));
    EXPECT_FALSE(emitter.IsEnabled());
    // Setting is_cycle to true enables the emitter again even though the value does not change,
    // and the next frame bursts without waiting for the start time again.
    emitter.SetAttribute("is_cycle", "true");
    EXPECT_TRUE(emitter.IsEnabled());
    EXPECT_EQ(emitter.GetEmissionCount(0.5f), 50);
}

TEST_F(EmitterFixture, CycleTooShortToMeasure) {
    system->SetCycleTotalTime(0);
    EXPECT_EQ(counts(2, 0.5f), (std::vector<int>{0, 0}));
    emitter.SetAttribute("force_emit", "true");
    emitter.ResetData();
    // With force_emit the count is the default rate itself, so it does not depend on a cycle
    // length of zero.
    EXPECT_EQ(emitter.GetEmissionCount(0.5f), 10);
}

TEST_F(EmitterFixture, CyclingRestartsAndOtherwiseStops) {
    std::vector<int> cycling = counts(8, 1);
    // The fourth frame passes the end of the 3 s cycle and emits nothing; emission resumes on the
    // frame after it. With frames of 1 s the pattern therefore repeats every four frames.
    EXPECT_EQ(cycling, (std::vector<int>{10, 10, 10, 0, 10, 10, 10, 0}));

    myCCParticleEmitter once(technique.get());
    once.SetAttribute("is_cycle", "false");
    for (int i = 0; i < 4; ++i) once.GetEmissionCount(1);
    EXPECT_FALSE(once.IsEnabled());
    EXPECT_EQ(once.GetEmissionCount(1), 0);
    // Once a single cycle has run out, further frames give 0 until ResetData makes the emitter
    // start over.
    once.ResetData();
    EXPECT_EQ(once.GetEmissionCount(1), 10);
}

TEST_F(EmitterFixture, InitialisesParticlesFromItsAttributesAtTheCyclePosition) {
    // 4.5 s modulo the 3 s cycle is 1.5 s, which is position 0.5. The live_time curve from 2 to 4
    // therefore gives 3.
    system->SetPlayTime(4.5f);  // halfway through the second cycle
    system->SetScaleSpeed(2);
    // No spread, so the direction is exact and needs no seeded random numbers.
    emitter.SetAttribute("angle", "fixed:0");
    emitter.SetAttribute("direction", "0 2");
    emitter.SetAttribute("position", "5 6 7");
    emitter.SetAttribute("live_time", "curve_linear:0 2|1 4|");
    // Missing colour components become 1, so this is read as 0.5 0.25 1 1.
    emitter.SetAttribute("start_color", "0.5 0.25");
    emitter.SetAttribute("end_color", "0 0 0 0");
    emitter.SetAttribute("width", "fixed:10");
    // Without a height value of its own the emitter falls back to the technique's default height.
    emitter.SetDynHeight(nullptr);
    technique->SetDefaultHeight(12);

    myCCParticle particle;
    // Any value other than -1 will do here; it shows that InitParticle resets the index.
    particle.m_visualIndex = 4;
    emitter.InitParticle(&particle);
    EXPECT_EQ(particle.m_emitter, &emitter);
    EXPECT_EQ(particle.m_visualIndex, -1);
    EXPECT_EQ(particle.m_position, (kmVec3{5, 6, 7}));
    EXPECT_FLOAT_EQ(particle.m_direction.y, 60);  // unit direction × velocity 30 × speed scale 2
    EXPECT_FLOAT_EQ(particle.m_timeToLive, 3);
    EXPECT_FLOAT_EQ(particle.m_totalTimeToLive, 3);
    EXPECT_EQ(particle.m_color, (ccColor4F{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(particle.m_width, 10);
    EXPECT_EQ(particle.m_height, 12);
    EXPECT_EQ(particle.m_depth, 64);

    emitter.SetAttribute("use_all_size", "true");
    // Equal bounds make the random draw certain to give 5, and the shared value now replaces the
    // separate width and depth.
    emitter.SetAttribute("all_xyz", "random:5,5");
    emitter.InitParticle(&particle);
    EXPECT_EQ(particle.m_width, 5);
    EXPECT_EQ(particle.m_depth, 5);
}

TEST_F(EmitterFixture, SpreadsDirectionsWithinTheAngle) {
    // The first draw scales the 40 degrees to a = 10.66; the second turns the up vector (0, 1, 0) about x by
    // b = 0.682 of a full turn, and x tilts about it: 60 × (cos a, sin b sin a, -cos b sin a).
    system->SetScaleSpeed(2);
    emitter.SetAttribute("angle", "fixed:40");
    // The expected numbers hold only for this seed and this order of draws. Another draw from the
    // same generator ahead of these two would change all three components.
    srand48(7);
    myCCParticle particle;
    emitter.InitParticle(&particle);
    EXPECT_NEAR(particle.m_direction.x, 58.9650, 1e-3);
    EXPECT_NEAR(particle.m_direction.y, -10.0999, 1e-3);
    EXPECT_NEAR(particle.m_direction.z, 4.5958, 1e-3);
}

TEST_F(EmitterFixture, AttributesReadBackInTheirTextForms) {
    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
    };
    // The cases share one emitter. They cover normalising (0 0 5 becomes 0 0 1), a zero direction
    // that stays zero, a cycle_time put in ascending order, and text that is not a number read as
    // 0.
    for (const Case& c : {
             Case{"name", "sparks", "sparks"},
             Case{"direction", "0 0 5", "0.0000 0.0000 1.0000"},
             Case{"direction", "0", "0.0000 0.0000 0.0000"},
             Case{"position", "2", "2.0000 0.0000 0.0000"},
             Case{"cycle_time", "2 0.5", "0.5000 2.0000"},
             Case{"cycle_time", "0.5", "0.5000 1.0000"},
             Case{"emission_rate", "x", "0.0000"},
             Case{"live_forever", "TRUE", "true"},
             Case{"emitted_name", "child", "child"},
             Case{"is_cycle", "no", "false"},
             Case{"velocity", "random:1,2", "random:1.0000,2.0000"},
         }) {
        ASSERT_TRUE(emitter.SetAttribute(c.name, c.text)) << c.name;
        EXPECT_EQ(get(c.name), c.readBack) << c.name << " " << c.text;
    }
    emitter.SetAttribute("start_color", "0.5 0.5 0.5 0.5");
    // Sets both start and end colour. The missing components become 1 rather than keeping the 0.5
    // set just before.
    emitter.SetAttribute("emitter_color", "0.2");
    EXPECT_EQ(get("start_color"), "0.2000 1.0000 1.0000 1.0000");
    EXPECT_EQ(get("end_color"), "0.2000 1.0000 1.0000 1.0000");
    EXPECT_EQ(get("type"), "");
    EXPECT_FALSE(emitter.SetAttribute("type", "Box"));
    EXPECT_FALSE(emitter.SetAttribute("unknown", "1"));
    // Four bytes cannot hold even the first component, 0.2000, so the read has to report failure.
    char buffer[4];
    EXPECT_FALSE(emitter.GetAttribute("emitter_color", buffer, sizeof buffer));
}

std::string written(myCCParticleEmitter& emitter) {
    TiXmlElement element("Emitter");
    emitter.SaveScript(&element);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the result can be compared as one
    // string.
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.CStr();
}

TEST_F(EmitterFixture, WritesOnlyWhatDiffersFromTheDefaults) {
    EXPECT_EQ(written(emitter), "<Emitter><name></name></Emitter>");
    emitter.SetAttribute("use_all_size", "true");
    emitter.SetAttribute("width", "fixed:1");
    emitter.SetAttribute("all_xyz", "fixed:2");
    emitter.SetAttribute("is_cycle", "false");
    // A difference of 0.000001 from the default end still counts as the default, so cycle_time is
    // left out.
    emitter.SetAttribute("cycle_time", "0 3.000001");
    EXPECT_EQ(written(emitter),
              "<Emitter><name></name><is_cycle>false</is_cycle><use_all_size>true</use_all_size>"
              "<dyn type=\"all_xyz\" dyn_type=\"fixed\"><value>2.0000</value></dyn></Emitter>");
}

TEST_F(EmitterFixture, EveryAttributeKindSurvivesWritingAndReading) {
    TiXmlDocument script;
    script.Parse(R"(<Emitter type="Point">
        <name>sparks</name><direction>0 1 0</direction><position>1 2 3</position><cycle_time>0.5 2</cycle_time>
        <emission_rate>25</emission_rate><force_emit>true</force_emit><live_forever>true</live_forever>
        <emitted_name>child</emitted_name><start_color>1 0 0 1</start_color><end_color>0 0 1 0.5</end_color>
        <is_cycle>false</is_cycle>
        <dyn type="live_time" dyn_type="random"><min>1</min><max>2</max></dyn>
        <dyn type="angle" dyn_type="curve_spline"><points>0 10</points><points>1 30</points></dyn>
        <dyn type="width" dyn_type="fixed"><value>8</value></dyn>
        <dyn type="height" dyn_type="curve_linear"><point_list>0 1|0.5 2|1 1|</point_list></dyn>
        <dyn type="velocity" dyn_type="fixed"><value>100</value></dyn>
    </Emitter>)");
    emitter.ParseScript(script.RootElement());

    TiXmlDocument saved;
    saved.Parse(written(emitter).c_str());
    myCCParticleEmitter reread(technique.get());
    reread.ParseScript(saved.RootElement());

    myCCParticleEmitter copied(technique.get());
    emitter.CopyAttributesTo(&copied);
    // Also includes names the script does not set, such as depth and all_xyz, so defaults must
    // survive both the round trip and the copy.
    for (const char* name : {"name", "direction", "position", "cycle_time", "emission_rate", "force_emit",
                             "live_forever", "emitted_name", "start_color", "end_color", "is_cycle", "live_time",
                             "angle", "width", "height", "depth", "all_xyz", "velocity", "use_all_size"}) {
        char back[256] = {}, copy[256] = {};
        ASSERT_TRUE(reread.GetAttribute(name, back, sizeof back));
        ASSERT_TRUE(copied.GetAttribute(name, copy, sizeof copy));
        EXPECT_EQ(get(name), back) << name;
        EXPECT_EQ(get(name), copy) << name;
    }
    // The loop only compares emitters with each other and would pass if the script had been
    // ignored. These two lines tie the result to the script, one for each way of writing curve
    // points.
    EXPECT_EQ(get("angle"), "curve_spline:0.0000 10.0000|1.0000 30.0000|");
    EXPECT_EQ(get("height"), "curve_linear:0.0000 1.0000|0.5000 2.0000|1.0000 1.0000|");
}

}  // namespace
}  // namespace quellix
