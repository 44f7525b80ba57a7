/*
 * Feeds particle scripts, as text, to the real parser and checks what the resulting effects do,
 * mostly against numbers worked out by hand. A script becomes a template held by the shared data
 * manager, and a test usually plays a copy of it, stepping time itself. Whole-system tests call
 * update() and look at the live particles. Affector tests set the pools up with a frame of length
 * 0, create a particle by hand, overwrite its fields and trigger the affectors alone. Manager,
 * shader cache and random generator are process-wide, so the fixture reseeds and purges around
 * each test.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "effects/particles/billboard_renderer.h"
#include "effects/particles/force_affectors.h"
#include "effects/particles/look_affectors.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_emitters.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_system_reader.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/path_affectors.h"
#include "effects/particles/ribbon_renderer.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/sprites/texture_2d.h"
#include "support/draw_fixture.h"
#include "support/heap_peak.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Ge;
using testing::Le;
using testing::Pointwise;

/// Angles turn by the factor 0.017453, which leaves some thousandths.
MATCHER_P(NearVec, expected, "") {
    // The tolerance is absolute, 0.01 on each axis, so it suits values of ordinary size and a
    // component of 0.005 passes for 0. A NaN component fails, because a comparison with NaN is
    // false.
    return std::abs(arg.x - expected.x) < 1e-2f && std::abs(arg.y - expected.y) < 1e-2f &&
           std::abs(arg.z - expected.z) < 1e-2f;
}

/// A technique of one emitter; `emitter` holds its elements, `rest` the technique's others.
std::string technique(const std::string& type, const std::string& emitter, const std::string& rest = "") {
    // `rest` lands between the renderer and the emitter, so it can carry settings of the
    // technique, affectors, or both. The strings go in as they are, with no escaping, so callers
    // hand over well-formed elements.
    return "<ParticleSystem><Technique><render type=\"Billboard\"/>" + rest + "<Emitter type=\"" + type + "\">" +
           emitter + "</Emitter></Technique></ParticleSystem>";
}

/// Live copies of templates read from script text, updated by hand with a fixed seed.
class ParticleRuntime : public testing::Test {
protected:
    // The seed is set again for each test, because GoogleTest builds a new fixture for each one.
    // Random draws therefore don't depend on which tests ran before.
    ParticleRuntime() : draw(64, 64) { srand48(11); }
    ~ParticleRuntime() override {
        // The order matters: the copies go first, then the templates in the manager, then whatever
        // still waits in the autorelease pool, and the shaders last. All of this happens while
        // `draw` still exists, since members are destroyed after the destructor's body has run.
        systems.clear();
        myCCParticleDataManager::PurgeParticleDataMgr();
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }

    // Hands back the template itself, not a copy. The fixture keeps no reference to it; the purge
    // in the destructor is the one cleanup made here. Tests that parse several scripts give them
    // different names.
    myCCMyParticleSystem* parse(const std::string& script, const std::string& name = "fx") {
        return myCCParticleDataManager::SharedParticleDataMgr()->ParseScriptWithData(script.data(), script.size(),
                                                                                     name);
    }
    // Returns the copy as a plain pointer, or null if the script gave no template. The reference
    // in `systems` keeps the copy alive until the test ends, so the pointer stays good when later
    // calls make the vector grow: that moves the references, not the systems.
    myCCMyParticleSystem* play(const std::string& script, const std::string& name = "fx") {
        myCCMyParticleSystem* source = parse(script, name);
        if (!source) return nullptr;
        systems.emplace_back(myCCMyParticleSystem::CopyData(source, nullptr));
        return systems.back().get();
    }
    // Copies the pointers, not the particles. The result can be indexed and keeps its length when
    // the technique's own list changes, but a later update still shows through in the particles it
    // points to.
    static std::vector<myCCParticle*> particles(myCCMyParticleSystem* system, size_t technique = 0) {
        const auto& list = system->GetTechnique(technique)->GetActiveParticles();
        return {list.begin(), list.end()};
    }

    /// One particle of a technique with the affector, moved by hand and handed to it.
    struct AffectorCase {
        const char* name;
        const char* affector;
        // An empty brace in a row means the zero vector.
        kmVec3 position, direction;
        // `life` is the time left out of a total of 10 that expectMoves() sets for all cases: 5 is
        // half-way through, and 9.7 is a particle 0.3 s old. `dt` is the length of the one frame
        // handed to the affectors.
        float life, dt;
        kmVec3 expectedPosition, expectedDirection;
    };
    // Each case plays in a system of its own, so no affector of one row can touch the particle of
    // another. The name comes from the number of systems so far, which play() raises by one, and
    // so it differs from row to row. A failed ASSERT leaves this function but not the test that
    // called it.
    void expectMoves(std::span<const AffectorCase> cases) {
        for (const AffectorCase& c : cases) {
            SCOPED_TRACE(c.name);
            myCCParticleTechnique* t =
                play(technique("Point", "", c.affector), std::string("a") + std::to_string(systems.size()))
                    ->GetTechnique(0);
            t->Update(0);  // sets up the pools and the transform
            myCCParticle* p = t->CreateParticle();
            ASSERT_NE(p, nullptr);
            // The fields are written after CreateParticle(), so that whatever creation put there
            // does not count.
            p->m_position = c.position;
            p->m_direction = c.direction;
            p->m_timeToLive = c.life;
            p->m_totalTimeToLive = 10;
            // Runs the affectors without the rest of a frame: nothing is emitted and the direction
            // does not carry the particle along. A changed position is therefore the affector's
            // own work, and a particle with a direction of 10 and no affector acting on it stays
            // where it is.
            t->TriggerAffectors(c.dt);
            EXPECT_THAT(p->m_position, NearVec(c.expectedPosition));
            EXPECT_THAT(p->m_direction, NearVec(c.expectedDirection));
        }
    }

    // Declared before `systems`, so it is built first and destroyed last. Anything that needs the
    // drawing context while it is released still finds it.
    DrawFixture draw;
    std::vector<Ref<myCCMyParticleSystem>> systems;
};

/// A billboard technique whose point emitter makes still particles.
std::string stillBillboard() {
    return R"(<ParticleSystem><Technique><render type="Billboard"><mat_type>1</mat_type></render>
        <Emitter type="Point"/></Technique></ParticleSystem>)";
}

// Settings for an emitter whose particles can be counted and located long after their birth.
// Velocity 0 leaves them where they were placed, and a life of 100 s is far longer than the tests
// that use this run, so none expires and the numbers can only grow.
const char* const kStill = R"(<dyn type="angle" dyn_type="fixed"><value>0</value></dyn>
    <dyn type="velocity" dyn_type="fixed"><value>0</value></dyn>
    <dyn type="live_time" dyn_type="fixed"><value>100</value></dyn>)";

// Three ways of asking for too much: a particle quota with a billboard renderer, the same with an
// entity renderer, and an emitter quota with an emitted name, which would fill the pools of
// emitters.
TEST_F(ParticleRuntime, AQuotaPastWhatATechniqueMayHaveFailsItWithoutTakingTheMemory) {
    // The pools, the billboards' vertices and the entities are each made whole for the quota: 2,000,000,000
    // particles took 7 GB before the first frame.
    LogCapture log;
    // Made before the script is read, so that the peak covers parsing and copying as well as the
    // frames.
    HeapPeak peak;
    myCCMyParticleSystem* system = play(R"(<ParticleSystem>
        <Technique><name>sparks</name><particle_quota>2000000000</particle_quota><render type="Billboard"/>
            <Emitter type="Point"><emission_rate>100</emission_rate></Emitter></Technique>
        <Technique><name>rocks</name><particle_quota>2000000000</particle_quota><render type="Entity"/>
            <Emitter type="Point"/></Technique>
        <Technique><name>bursts</name><emitter_quota>2000000000</emitter_quota><render type="Billboard"/>
            <Emitter type="Point"><emitted_name>child</emitted_name></Emitter><Emitter type="Point"><name>child</name></Emitter>
        </Technique></ParticleSystem>)");
    // A refused technique does not fail its system: the script still loads and can be updated.
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 3; ++i) system->update(0.1f);
    // 4 << 20 is 4,194,304 bytes, tiny beside what pools of two billion entries would take, yet
    // with room for the parser and the log.
    EXPECT_LT(peak.bytes(), size_t{4} << 20);
    // Refused means that nothing plays at all. At 100 a second, "sparks" would otherwise have
    // emitted 30 particles in these 0.3 s.
    EXPECT_EQ(system->GetTotalActiveNum(), 0u);
    // Taken after the updates, so a refusal counts whether it is logged while reading or in the
    // first frame. The technique's name is part of the message, which tells the three refusals
    // apart.
    const std::string logged = log.take();
    for (const char* name : {"sparks", "rocks", "bursts"}) {
        EXPECT_THAT(logged, testing::HasSubstr("particle technique \"" + std::string(name) + "\" refused")) << name;
    }
    // Within the bound the technique plays.
    myCCMyParticleSystem* largest = play(technique("Point", std::string(kStill) + "<emission_rate>100</emission_rate>",
                                                   "<particle_quota>16384</particle_quota>"),
                                         "largest");
    largest->update(0.1f);
    // 100 a second for 0.1 s gives 10, so a quota of 16384 is accepted and the pools work.
    EXPECT_EQ(largest->GetTotalActiveNum(), 10u);
}

// Covers three limits on emission: the rate over time, a burst held back by the quota, and a quota
// shared between emitters.
TEST_F(ParticleRuntime, CountsFollowRateBurstAndQuota) {
    // Rate 10: one particle every 0.1 s, the fractions carried.
    myCCMyParticleSystem* steady = play(technique("Point", std::string(kStill) + "<emission_rate>10</emission_rate>"));
    std::vector<size_t> counts;
    // Each frame is worth 10 x 0.05 = 0.5 particle. The first frame emits none and keeps the half,
    // the second makes it a whole one, and so on: 5 after ten frames. If fractions were dropped,
    // the count would stay at 0.
    for (int i = 0; i < 10; ++i) {
        steady->update(0.05f);
        counts.push_back(steady->GetTotalActiveNum());
    }
    EXPECT_THAT(counts, ElementsAre(0, 1, 1, 2, 2, 3, 3, 4, 4, 5));

    // A burst of 30 at 0.5 s, once; the quota of 20 keeps the rest back.
    myCCMyParticleSystem* burst = play(
        technique("Point",
                  std::string(kStill) +
                      "<force_emit>true</force_emit><emission_rate>30</emission_rate><cycle_time>0.5 3</cycle_time>",
                  "<particle_quota>20</particle_quota>"),
        "burst");
    counts.clear();
    // The frames end at 0.2, 0.4, 0.6 and 0.8 s, so the third is the first to pass 0.5. It asks
    // for 30 at once and gets the 20 that fit.
    for (int i = 0; i < 4; ++i) {
        burst->update(0.2f);
        counts.push_back(burst->GetTotalActiveNum());
    }
    EXPECT_THAT(counts, ElementsAre(0, 0, 20, 20));

    // Two emitters asking 5 each against a room of 4 emit 2 each.
    myCCMyParticleSystem* shared = play(R"(<ParticleSystem><Technique><particle_quota>4</particle_quota>
        <render type="Billboard"/>
        <Emitter type="Point"><name>a</name><force_emit>true</force_emit><emission_rate>5</emission_rate></Emitter>
        <Emitter type="Point"><name>b</name><force_emit>true</force_emit><emission_rate>5</emission_rate></Emitter>
        </Technique></ParticleSystem>)",
                                        "shared");
    // The requests add up to 10 for 4 places, so each is cut to 4 x 5 / 10 = 2. Served in turn
    // without that cut, the first emitter would take all four places.
    shared->update(0.1f);
    std::vector<std::string> emitters;
    // A particle keeps a pointer to the emitter that made it, which is how the split can be read
    // back from the list.
    for (myCCParticle* p : particles(shared)) emitters.push_back(p->m_emitter->GetName());
    EXPECT_THAT(emitters, ElementsAre("a", "a", "b", "b"));
}

// Follows a burst of three through its whole life of 0.5 s. Frames of 0.25 s and that life are
// exact in binary, so the comparison with 0 needs no tolerance.
TEST_F(ParticleRuntime, ParticlesExpireAndReturnToTheirPool) {
    myCCMyParticleSystem* system =
        play(technique("Point", R"(<force_emit>true</force_emit><emission_rate>3</emission_rate>
        <dyn type="live_time" dyn_type="fixed"><value>0.5</value></dyn>)"));
    // The frame that emits a particle does not age it. The life is 0.5 after this frame, 0.25
    // after the second and 0 after the third; the fourth ends it.
    system->update(0.25f);
    myCCParticleTechnique* t = system->GetTechnique(0);
    ASSERT_EQ(t->GetNumActiveParticles(), 3u);
    system->update(0.25f);
    system->update(0.25f);  // a life that equals the frame survives it, at 0
    EXPECT_EQ(particles(system)[0]->m_timeToLive, 0);
    system->update(0.25f);
    EXPECT_EQ(t->GetNumActiveParticles(), 0u);
    // Once the list is empty, the free count must equal the pool's size. A particle lost on the
    // way back would make it smaller.
    EXPECT_EQ(t->GetNumFreeParticles(), t->GetPoolSize());
}

// An emitter can emit other emitters, looked up by name. The technique makes a limited number of
// copies beforehand and shares them among the names its emitters ask for, here "spark" and
// "ghost". No emitter is called "ghost".
TEST_F(ParticleRuntime, EmittedEmittersComeFromPoolsSharedByName) {
    myCCMyParticleSystem* system = play(R"(<ParticleSystem><Technique><emitter_quota>5</emitter_quota>
        <render type="Billboard"/>
        <Emitter type="Point"><name>root</name><emitted_name>spark</emitted_name><force_emit>true</force_emit>
            <emission_rate>4</emission_rate></Emitter>
        <Emitter type="Point"><name>spark</name><emission_rate>20</emission_rate></Emitter>
        <Emitter type="Point"><name>other</name><emitted_name>ghost</emitted_name></Emitter>
        </Technique></ParticleSystem>)");
    // "root" fires its burst of 4 in this frame, and each thing it emits is a copy of the emitter
    // "spark".
    system->update(0.1f);
    myCCParticleTechnique* t = system->GetTechnique(0);
    // 5 between two names: 2 each, and none for a name without emitter.
    EXPECT_EQ(t->GetNumEmittedEmitters("spark"), 2u);
    // The missing name still counts when the quota is divided, 5 / 2 = 2 in whole numbers, but its
    // share stays unused: "spark" does not get it.
    EXPECT_EQ(t->GetNumEmittedEmitters("ghost"), 0u);
    // The original "spark" is marked as emitted because "root" names it.
    EXPECT_TRUE(t->GetEmitter("spark")->IsEmitted());
    // The burst of 4 found 2 free sparks, which emit particles of their own from the next frame.
    EXPECT_EQ(t->GetActiveEmittedEmitters().size(), 2u);
    // Both copies are in use, so none is free and the other two of the burst's four are not
    // emitted.
    EXPECT_EQ(t->FindFreeEmittedEmitter("spark")->size(), 0u);
    system->update(0.1f);
    size_t visual = 0;
    // Counting by type keeps anything but visual particles, such as an emitted emitter, out of the
    // number. Two sparks at 20 a second make 2 x 20 x 0.1 = 4.
    for (myCCParticle* p : particles(system)) visual += p->m_type == myCCParticle::PT_VISUAL;
    EXPECT_EQ(visual, 4u);  // 20 a second from each spark
}

// With a random setting switched off, an emitter walks through its places in a fixed order, so
// successive particles can be compared with a list. The box and the sphere draw at random and are
// checked against their bounds or their shape instead.
TEST_F(ParticleRuntime, EmittersPlaceParticlesAsWorkedOutByHand) {
    // Records the newest particle after each frame. This needs a script that emits one particle
    // per frame: at a rate of 10 and frames of 0.1 s the back of the list is then this frame's
    // particle, and the list is not empty. The positions are copied, so later frames can't change
    // them.
    const auto positions = [this](const std::string& script, int frames) {
        myCCMyParticleSystem* system = play(script, "p" + std::to_string(systems.size()));
        std::vector<kmVec3> result;
        for (int i = 0; i < frames; ++i) {
            system->update(0.1f);
            result.push_back(particles(system).back()->m_position);
        }
        return result;
    };
    // Used first for an ellipse with radii 10 and 20 and steps of 90 degrees. The angles 0, 90,
    // 180 and 270 give 10 0, 0 20, -10 0 and 0 -20, and the fifth particle, at 360, lands on the
    // first place again.
    const std::string oneEach = std::string(kStill) + "<emission_rate>10</emission_rate>";
    // The start angle once, then steps; 360 is not folded to 0.
    EXPECT_THAT(positions(technique("Circle", oneEach + R"(<circle_random>false</circle_random>
        <circle_step>90</circle_step><circle_x_radius>10</circle_x_radius><circle_z_radius>20</circle_z_radius>)"),
                          5),
                ElementsAre(NearVec(kmVec3{10, 0, 0}), NearVec(kmVec3{0, 20, 0}), NearVec(kmVec3{-10, 0, 0}),
                            NearVec(kmVec3{0, -20, 0}), NearVec(kmVec3{10, 0, 0})));
    // The step is taken before the particle is placed, so the first one is at 5 and not at the
    // start point. The line is 10 long: after 10 the next step would pass the end, and the walk
    // begins again with 5, not with 0.
    EXPECT_THAT(positions(technique("Line", oneEach + R"(<is_randomized>false</is_randomized>
        <start_point>0 0 0</start_point><line_direction>10 0 0</line_direction><increment>5</increment>)"),
                          4),
                ElementsAre(NearVec(kmVec3{5, 0, 0}), NearVec(kmVec3{10, 0, 0}), NearVec(kmVec3{5, 0, 0}),
                            NearVec(kmVec3{10, 0, 0})));
    // The blank entry between two bars is skipped and does not become a position at the origin.
    // Three places remain, and the fourth particle takes the first again.
    EXPECT_THAT(positions(technique("Position", oneEach + R"(<pos_random>false</pos_random>
        <position_list>1 0 0| 2 0 0 |  |3 0 0|</position_list>)"),
                          4),
                ElementsAre(NearVec(kmVec3{1, 0, 0}), NearVec(kmVec3{2, 0, 0}), NearVec(kmVec3{3, 0, 0}),
                            NearVec(kmVec3{1, 0, 0})));
    // Positions in the box's extent, on the sphere's surface.
    for (const kmVec3& p : positions(technique("Box", oneEach + "<size>10 20 30</size>"), 20)) {
        // The size is the full edge length around the centre, so 10 20 30 allows 5, 10 and 15 to
        // either side.
        EXPECT_LE(std::abs(p.x), 5);
        EXPECT_LE(std::abs(p.y), 10);
        EXPECT_LE(std::abs(p.z), 15);
    }
    // Spells out its settings without kStill because the particles have to move here: the
    // direction under test has a length of 2.
    myCCMyParticleSystem* sphere = play(technique("Sphere", R"(<emission_rate>10</emission_rate>
        <sphere_radius>8</sphere_radius><sphere_aotu_dir>true</sphere_aotu_dir>
        <dyn type="angle" dyn_type="fixed"><value>0</value></dyn>
        <dyn type="velocity" dyn_type="fixed"><value>2</value></dyn>)"),
                                        "sphere");
    for (int i = 0; i < 5; ++i) sphere->update(0.1f);
    // A particle that starts on the sphere and flies straight out stays on its own ray from the
    // centre. The normalized position therefore still gives the direction after several frames,
    // and 2 is the speed.
    for (myCCParticle* p : particles(sphere)) {
        // Straight out from the centre at speed 2, whatever has moved it since.
        EXPECT_THAT(p->m_direction, NearVec(kmVec3Normalize(p->m_position) * 2));
    }
}

// A quarter turn about z carries the x axis onto y. The second axis is 1e30 long, and its square,
// 1e60, lies far beyond the largest float, about 3.4e38. An axis normalized through a float square
// would lose its direction.
TEST_F(ParticleRuntime, ATechniqueTurnsAboutAnAxisTooLongToSquareInFloatAsAboutAUnitOne) {
    const auto turned = [this](const char* axis) {
        myCCMyParticleSystem* system =
            play(technique("Point", "", std::string("<tech_axis>") + axis + "</tech_axis><tech_angle>90</tech_angle>"),
                 std::string("t") + axis);
        // A frame of length 0 works out the transform without letting time pass.
        system->update(0);
        const float* m = system->GetTechnique(0)->GetWorldMatrix().mat;
        return kmVec3{m[0], m[1], m[2]};  // where the technique's x axis points
    };
    EXPECT_THAT(turned("0 0 1"), NearVec(kmVec3{0, 1, 0}));
    EXPECT_THAT(turned("0 0 1e30"), NearVec(kmVec3{0, 1, 0}));
}

// The emitter remembers how far it has got in the list. After two particles the third entry is
// next, which the new list of one entry does not have, so replacing the list has to set the place
// back to the start.
TEST_F(ParticleRuntime, ReplacingThePositionListStartsItAgain) {
    myCCParticleTechnique* t = play(technique("Position", "<pos_random>false</pos_random>"))->GetTechnique(0);
    // The cast holds because the script asks for an emitter of type "Position". The index is
    // written as size_t{0} since a bare 0 is also a null pointer constant, and GetEmitter() can be
    // called with a name as well.
    auto* emitter = static_cast<myCCParticlePositionEmitter*>(t->GetEmitter(size_t{0}));
    emitter->SetAttribute("position_list", "1 0 0|2 0 0|3 0 0|");
    // A particle of the test's own, from no pool: InitParticlePos() is called directly, and the
    // position is all that is read.
    myCCParticle particle;
    emitter->InitParticlePos(&particle);
    emitter->InitParticlePos(&particle);
    emitter->SetAttribute("position_list", "7 0 0|");
    emitter->InitParticlePos(&particle);
    EXPECT_THAT(particle.m_position, NearVec(kmVec3{7, 0, 0}));
}

// The force defaults to 100 downward: adding gives 100 x 0.1 = 10, and averaging gives half the
// sum of old direction and force, 50, whatever the frame. With 0.05 s left to live, only that much
// time counts, which gives 5. The curve from 0 to 200 reads 100 at half the life, so 10 again. The
// path from 0 0 0 to 10 20 0 puts a particle at half its life in the middle, even in a frame of 0.
TEST_F(ParticleRuntime, ForcesMoveParticlesAsWorkedOutByHand) {
    // Deflector: from y = -1 at speed 10, a frame of 0.2 s would lead to 1. The particle meets the
    // plane at 0 after half the way, and the other half is spent going back, which ends at -1 with
    // the direction reversed. With bounce 0 nothing is left for the way back. Suction moves the
    // position and not the direction: 32 in 0.5 s, which is 64 a second.
    const AffectorCase cases[] = {
        {"LinearForce adds", R"(<Affector type="LinearForce"/>)", {}, {}, 10, 0.1f, {}, {0, -10, 0}},
        {"LinearForce averages",
         R"(<Affector type="LinearForce"><froce_app>0</froce_app></Affector>)",
         {},
         {},
         10,
         0.1f,
         {},
         {0, -50, 0}},
        {"LinearForce within the life left", R"(<Affector type="LinearForce"/>)", {}, {}, 0.05f, 0.1f, {}, {0, -5, 0}},
        {"LinearForce read at half the life",
         R"(<Affector type="LinearForce"><dyn type="dyn_force"
            dyn_type="curve_linear"><points>0 0</points><points>1 200</points></dyn></Affector>)",
         {},
         {},
         5,
         0.1f,
         {},
         {0, -10, 0}},
        {"Vortex turns a quarter in a second",
         R"(<Affector type="Vortex"><dyn type="vortex_rot_speed"
            dyn_type="fixed"><value>90</value></dyn></Affector>)",
         {1, 0, 0},
         {1, 0, 0},
         10,
         1,
         {0, 1, 0},
         {0, 1, 0}},
        {"Deflector bounces back along the path",
         R"(<Affector type="Deflector"/>)",
         {0, -1, 0},
         {0, 10, 0},
         10,
         0.2f,
         {0, -1, 0},
         {0, -10, 0}},
        {"Deflector with bounce 0 stops at the plane",
         R"(<Affector type="Deflector"><dyn type="plane_bounce"
            dyn_type="fixed"><value>0</value></dyn></Affector>)",
         {0, -1, 0},
         {0, 10, 0},
         10,
         0.2f,
         {0, 0, 0},
         {0, 0, 0}},
        {"Deflector leaves a particle moving along the plane",
         R"(<Affector type="Deflector"/>)",
         {0, 0, 0},
         {10, 0, 0},
         10,
         0.2f,
         {0, 0, 0},
         {10, 0, 0}},
        {"Suction pulls the position",
         R"(<Affector type="Suction"><suction_pos>100 0 0</suction_pos></Affector>)",
         {},
         {},
         10,
         0.5f,
         {32, 0, 0},
         {}},
        {"Randomiser of no deviation",
         R"(<Affector type="Randomiser"><max_deviation>0 0 0</max_deviation></Affector>)",
         {1, 2, 3},
         {4, 5, 6},
         10,
         0.5f,
         {1, 2, 3},
         {4, 5, 6}},
        // Elasticity in world space: v = centre - position, k = |v|^2 x distance factor, direction += v / |v| x dt x k;
        // a particle faster than the reverse limit that moves away is slowed by the reverse factor first. In a local
        // technique v is the position itself.
        {"Elasticity pulls toward the centre",
         R"(<is_local>false</is_local><Affector type="Elasticity"><offset_radius>0</offset_radius>
            <distance_factor>0.01</distance_factor></Affector>)",
         {10, 0, 0},
         {},
         5,
         0.5f,
         {10, 0, 0},
         {-0.5f, 0, 0}},
        {"Elasticity reverses a fast particle that moves away",
         R"(<is_local>false</is_local><Affector type="Elasticity"><offset_radius>0</offset_radius>
            <distance_factor>0.01</distance_factor><reverse_factor>0.5</reverse_factor></Affector>)",
         {10, 0, 0},
         {50, 0, 0},
         5,
         0.5f,
         {10, 0, 0},
         {24.5f, 0, 0}},
        {"Elasticity leaves a fast particle that comes back",
         R"(<is_local>false</is_local><Affector type="Elasticity"><offset_radius>0</offset_radius>
            <distance_factor>0.01</distance_factor><reverse_factor>0.5</reverse_factor></Affector>)",
         {10, 0, 0},
         {-50, 0, 0},
         5,
         0.5f,
         {10, 0, 0},
         {-50.5f, 0, 0}},
        {"Elasticity of a local technique pushes along the position",
         R"(<Affector type="Elasticity"><offset_radius>0</offset_radius><distance_factor>0.01</distance_factor>
            </Affector>)",
         {10, 0, 0},
         {},
         5,
         0.5f,
         {10, 0, 0},
         {0.5f, 0, 0}},
        {"Elasticity waits for the start time",
         R"(<Affector type="Elasticity"><offset_radius>0</offset_radius></Affector>)",
         {10, 0, 0},
         {1, 2, 3},
         9.7f,
         0.5f,
         {10, 0, 0},
         {1, 2, 3}},
        {"PathFollower at half its life",
         R"(<Affector type="PathFollower"><pf_pos>0 0 0</pf_pos>
            <pf_pos>10 20 0</pf_pos></Affector>)",
         {},
         {},
         5,
         0,
         {5, 10, 0},
         {}},
    };
    // The elasticity rows work out as |v|^2 = 100, k = 100 x 0.01 = 1 and a change of 1 x 0.5 =
    // 0.5. Moving away at 50, the particle is first halved to 25 and then pulled back to 24.5;
    // coming back at -50 it is not halved and reaches -50.5. The row with 9.7 s left is 0.3 s old,
    // too young for the default start time.
    expectMoves(cases);
}

TEST_F(ParticleRuntime, AVectorTooLongToSquareInFloatKeepsItsDirection) {
    // The squared length of 1e30 1e30 0 is past float's range: the direction came out 0, 0, 0, which left the plane,
    // the force and the pull without effect.
    const AffectorCase cases[] = {
        {"Deflector of a long normal",
         R"(<Affector type="Deflector"><plane_normal>1e30 1e30 0</plane_normal></Affector>)",
         {1, 1, 0},
         {-10, -10, 0},
         10,
         0.2f,
         {1, 1, 0},
         {10, 10, 0}},
        {"Deflector of a long normal through a point off the origin",
         R"(<Affector type="Deflector"><plane_point>0 -1 0</plane_point><plane_normal>0 1e30 0</plane_normal>
            </Affector>)",
         {0, 1, 0},
         {0, -20, 0},
         10,
         0.2f,
         {0, 1, 0},
         {0, 20, 0}},
        {"LinearForce along a long vector",
         R"(<Affector type="LinearForce"><force_vector>1e30 1e30 0</force_vector></Affector>)",
         {},
         {},
         10,
         0.1f,
         {},
         {7.0711f, 7.0711f, 0}},
        {"Suction toward a point far off",
         R"(<Affector type="Suction"><suction_pos>1e30 0 0</suction_pos></Affector>)",
         {},
         {},
         10,
         0.5f,
         {32, 0, 0},
         {}},
    };
    // Suction toward 1e30 moves just as far as toward 100 in the earlier table, 32 in half a
    // second: the target gives the direction and not the distance.
    expectMoves(cases);
}

TEST_F(ParticleRuntime, AVortexAxisAndAnElasticRadiusThatSquarePastFloatsRangeLeaveParticlesFinite) {
    // Such an axis turned a particle past float's range in one frame, and such a radius left its direction at NaN;
    // both are warned of where they are read, kept as written, and leave the particle where it was. The bound is the
    // square: an offset radius whose three offsets still square in float pulls as before.
    const struct {
        const char* name;
        const char* affector;
        // The attribute's name, for reading the value back once the frame has run.
        const char* attribute;
        const char* warning;
        float kept;  // the largest number written back
    } cases[] = {
        {"vortex", R"(<Affector type="Vortex"><vortex_vec>0 0 1e20</vortex_vec></Affector>)", "vortex_vec",
         "the rotation axis 0 0 1e+20 is too long to square in float; it turns nothing", 1e20f},
        {"elasticity", R"(<is_local>false</is_local><Affector type="Elasticity"><offset_radius>1e30</offset_radius>
            </Affector>)",
         "offset_radius", "an offset radius of 1e+30 puts its pull past float's range", 1e30f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The log is taken before the first Update(), so the warning has to come from reading the
        // script or copying the template, not from playing it.
        myCCParticleTechnique* t = play(technique("Point", "", c.affector), c.name)->GetTechnique(0);
        EXPECT_THAT(log.take(), testing::HasSubstr(c.warning));
        t->Update(0);
        myCCParticle* p = t->CreateParticle();
        ASSERT_NE(p, nullptr);
        // Position and direction are both away from 0, so any turn, pull or NaN would change one
        // of them. They are then compared exactly, without a tolerance.
        p->m_position = {1, 0, 0};
        p->m_direction = {0, 10, 0};
        p->m_timeToLive = 5;
        p->m_totalTimeToLive = 10;
        t->TriggerAffectors(0.5f);
        EXPECT_EQ(p->m_position, (kmVec3{1, 0, 0}));
        EXPECT_EQ(p->m_direction, (kmVec3{0, 10, 0}));
        // The file's value is kept, and written back.
        char written[128];
        ASSERT_TRUE(t->GetAffector(size_t{0})->GetAttribute(c.attribute, written, sizeof written));
        // Reading the text as a vector serves both rows. The axis has its length in z, and the
        // radius is a single number, so the largest component is the value wanted either way.
        kmVec3 value{};
        myCCParticleHelper::ParseVec3(written, &value);
        EXPECT_EQ(std::max({value.x, value.y, value.z}), c.kept) << written;
    }

    // Within the bound: no warning, and a pull that is finite.
    LogCapture log;
    // 1e19 lies just inside the bound: its square is 1e38, and three of them make 3e38, still
    // below float's maximum of about 3.4e38.
    myCCParticleTechnique* t =
        play(technique("Point", "",
                       R"(<is_local>false</is_local><Affector type="Elasticity"><offset_radius>1e19</offset_radius>
                          </Affector>)"),
             "within")
            ->GetTechnique(0);
    // Looks for the words of this one warning, so other lines in the log don't matter.
    EXPECT_EQ(log.take().find("offset radius"), std::string::npos);
    t->Update(0);
    myCCParticle* p = t->CreateParticle();
    ASSERT_NE(p, nullptr);
    p->m_timeToLive = 5;
    p->m_totalTimeToLive = 10;
    t->TriggerAffectors(0.5f);
    const kmVec3 pulled = p->m_direction;
    EXPECT_TRUE(std::isfinite(pulled.x) && std::isfinite(pulled.y) && std::isfinite(pulled.z));
    // Finite alone would also hold for a pull that had been switched off. The lower limit shows
    // that the affector still acts.
    EXPECT_GT(std::max({std::abs(pulled.x), std::abs(pulled.y), std::abs(pulled.z)}), 1e30f) << "it pulls";
}

// A normal this short is neither replaced by the default nor used. The affector has no plane then,
// and says so when it is read.
TEST_F(ParticleRuntime, ADeflectorNormalTooShortForADirectionDeflectsNothingWithAWarning) {
    // Past the tolerance that makes it the default, but shorter than a direction needs.
    LogCapture log;
    myCCParticleTechnique* t =
        play(technique("Point", "", R"(<Affector type="Deflector"><plane_normal>8e-5 0 0</plane_normal></Affector>)"))
            ->GetTechnique(0);
    EXPECT_THAT(log.take(), testing::HasSubstr("plane normal 8e-05 0 0 has no direction"));
    t->Update(0);
    myCCParticle* p = t->CreateParticle();
    p->m_position = {1, 0, 0};
    p->m_direction = {-10, 0, 0};
    p->m_timeToLive = p->m_totalTimeToLive = 10;
    // From x = 1 at speed -10, 0.2 s lead to -1, across a plane through the origin. A working
    // plane would have turned the particle round, so an unchanged direction shows that none was
    // applied.
    t->TriggerAffectors(0.2f);
    EXPECT_THAT(p->m_position, NearVec(kmVec3{1, 0, 0}));
    EXPECT_THAT(p->m_direction, NearVec(kmVec3{-10, 0, 0}));
    // The file's value is kept, and written back.
    char normal[64];
    ASSERT_TRUE(t->GetAffector(size_t{0})->GetAttribute("plane_normal", normal, sizeof normal));
    // This attribute is written with four decimals, so 8e-5 appears as 0.0001, while the warning
    // above prints the number in its short form.
    EXPECT_STREQ(normal, "0.0001 0.0000 0.0000");
}

// The ordinary vector serves as the reference, so no expected numbers appear here. Two runs from
// the same seed must agree particle by particle.
TEST_F(ParticleRuntime, EmittersKeepTheDirectionOfAVectorTooLongToSquareInFloat) {
    // Each emitter as it plays with a vector of an ordinary length and with one of the same direction 1e30 long.
    const struct {
        const char* name;
        const char* type;
        const char* ordinary;
        const char* longer;
        bool samePlaces;  // false where the vector is the place itself, so that only the directions compare
    } cases[] = {
        {"direction", "Point", "<direction>1 1 0</direction>", "<direction>1e30 1e30 0</direction>", true},
        {"box direction", "Box", "<size>0 0 10</size><box_dir>0 1 1</box_dir>",
         "<size>0 0 10</size><box_dir>0 1e30 1e30</box_dir>", true},
        // Not so short that the particles pass its end.
        {"line direction", "Line",
         "<is_randomized>false</is_randomized><increment>1</increment><line_direction>10 0 0</line_direction>",
         "<is_randomized>false</is_randomized><increment>1</increment><line_direction>1e30 0 0</line_direction>", true},
        {"circle normal", "Circle", "<circle_normal>1 1 0</circle_normal>",
         "<circle_normal>1e30 1e30 0</circle_normal>", true},
        {"circle radius", "Circle", "<circle_auto_dir>true</circle_auto_dir><circle_radius>1</circle_radius>",
         "<circle_auto_dir>true</circle_auto_dir><circle_radius>1e30</circle_radius>", false},
    };
    // Hides the fixture's play(), which is why the call inside goes through `this`. The seed is
    // set anew for each run, so that both draw the same random numbers and a random place on a
    // circle or in a box is the same in both. Four frames at 10 a second give four particles.
    const auto play = [this](const std::string& type, const std::string& elements) {
        srand48(5);
        myCCMyParticleSystem* system =
            this->play(technique(type, std::string(kStill) + R"(<emission_rate>10</emission_rate>
                <dyn type="velocity" dyn_type="fixed"><value>10</value></dyn>)" +
                                           elements),
                       "e" + std::to_string(systems.size()));
        for (int i = 0; i < 4; ++i) system->update(0.1f);
        return particles(system);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists can be held together because each run has its own system, and `systems` keeps
        // the two of them alive.
        const std::vector<myCCParticle*> unit = play(c.type, c.ordinary);
        const std::vector<myCCParticle*> longer = play(c.type, c.longer);
        // Comes before the loop because that loop indexes both lists by the length of the first.
        ASSERT_EQ(unit.size(), 4u);
        ASSERT_EQ(longer.size(), unit.size());
        for (size_t i = 0; i < unit.size(); ++i) {
            EXPECT_THAT(longer[i]->m_direction, NearVec(unit[i]->m_direction)) << i;
            if (c.samePlaces) {
                EXPECT_THAT(longer[i]->m_position, NearVec(unit[i]->m_position)) << i;
            }
        }
    }
}

// suction_cv decides what happens to a particle at the centre. With false its life is set to -1,
// which marks it as over; with true the life stays at 10.
TEST_F(ParticleRuntime, SuctionSwallowsParticlesItReaches) {
    for (const bool keep : {false, true}) {
        myCCParticleTechnique* t = play(technique("Point", "",
                                                  std::string("<Affector type=\"Suction\"><suction_cv>") +
                                                      (keep ? "true" : "false") + "</suction_cv></Affector>"),
                                        keep ? "keep" : "swallow")
                                       ->GetTechnique(0);
        t->Update(0);
        myCCParticle* p = t->CreateParticle();
        p->m_position = {5, 0, 0};
        p->m_timeToLive = 10;
        t->TriggerAffectors(0.1f);
        EXPECT_EQ(p->m_timeToLive, keep ? 10 : -1);
    }
}

// Four affectors share one particle, each changing a field of its own, so a single frame checks
// them all.
TEST_F(ParticleRuntime, LooksChangeOverALife) {
    myCCParticleTechnique* t = play(technique("Point", "", R"(
        <Affector type="Colour"><time_colour>0 1 0 0 1</time_colour><time_colour>1 0 0 1 0</time_colour></Affector>
        <Affector type="Scale"><dyn type="scale_xyz" dyn_type="fixed"><value>-100</value></dyn></Affector>
        <Affector type="Rotation"><dyn type="rot_speed" dyn_type="fixed"><value>90</value></dyn></Affector>
        <Affector type="TextureAnimator"><row_num>2</row_num><col_num>2</col_num><time_step>0.25</time_step>
            <start_frame>2</start_frame></Affector>)"))
                                   ->GetTechnique(0);
    t->Update(0);
    myCCParticle* p = t->CreateParticle();
    // CreateParticle() is called by hand here, so the affectors are given the new particle
    // explicitly. The fields under test are written afterwards, so that nothing set in
    // InitParticle() replaces them.
    for (size_t i = 0; i < t->GetNumAffector(); ++i) t->GetAffector(i)->InitParticle(p);
    p->m_totalTimeToLive = 2;
    p->m_timeToLive = 1;  // half its life: 1 s old
    p->m_width = 30;
    p->m_rotation = 350;
    t->TriggerAffectors(0.5f);
    // Half-way between red with alpha 1 and blue with alpha 0, each channel is the mean of the two
    // keys. The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_THAT((std::vector<float>{p->m_color.r, p->m_color.g, p->m_color.b, p->m_color.a}),
                Pointwise(FloatNear(1e-5f), std::vector<float>{0.5f, 0, 0.5f, 0.5f}));
    // The scale of -100 a second over 0.5 s takes away 50. Without the lower limit the width would
    // be -20.
    EXPECT_EQ(p->m_width, 0);            // 30 - 50, held at 0
    // An age of 1 s at 0.25 s a frame is four steps, past the last of the four frames, so the
    // animation stays on the last, number 3. Counted from frame 2 that is frame 1, the right cell
    // of the upper row in a grid of 2 by 2: 0.5 to 1 across and 0 to 0.5 down.
    EXPECT_FLOAT_EQ(p->m_rotation, 35);  // 350 + 45 - 360
    // Four frames played once from frame 2: at 1 s it holds (3 + 2) mod 4.
    EXPECT_THAT(std::vector<float>(p->m_texRect, p->m_texRect + 4), ElementsAre(0.5f, 0, 1, 0.5f));
}

// Settings may change between frames. A value worked out once for all particles must therefore not
// outlive its frame, and a random setting must not be shared among the particles at all.
TEST_F(ParticleRuntime, AForceAndAScaleFollowTheirSettingsFromFrameToFrame) {
    myCCParticleTechnique* t = play(technique("Point", "", R"(
        <Affector type="LinearForce"><name>force</name><force_vector>0 1 0</force_vector></Affector>
        <Affector type="Scale"><name>scale</name></Affector>)"))
                                   ->GetTechnique(0);
    t->Update(0);
    std::vector<myCCParticle*> ps;
    for (int i = 0; i < 3; ++i) {
        ps.push_back(t->CreateParticle());
        // A full life of 10 s keeps the force from being cut to the time left, as happens to
        // particles near their end.
        ps.back()->m_timeToLive = ps.back()->m_totalTimeToLive = 10;
        ps.back()->m_direction = {};
        ps.back()->m_width = 0;
    }
    myCCParticleAffector* force = t->GetAffector("force");
    myCCParticleAffector* scale = t->GetAffector("scale");
    // Changes both settings, runs one frame and returns what it added to each particle. The
    // force's part is packed into x and the width's into y, so that NearVec can compare the two
    // together. Differences are needed because the particles keep what earlier steps gave them.
    const auto step = [&](const char* forceText, const char* scaleText) {
        force->SetAttribute("dyn_force", forceText);
        scale->SetAttribute("scale_xyz", scaleText);
        std::vector<kmVec3> before;
        for (const myCCParticle* p : ps) before.push_back({p->m_direction.y, p->m_width, 0});
        t->TriggerAffectors(0.5f);
        std::vector<kmVec3> added;
        for (size_t i = 0; i < ps.size(); ++i)
            added.push_back({ps[i]->m_direction.y - before[i].x, ps[i]->m_width - before[i].y, 0});
        return added;
    };
    // Each frame takes the settings of that frame, for every particle alike.
    EXPECT_THAT(step("fixed:10", "fixed:2"), Each(NearVec(kmVec3{5, 1, 0})));
    // 30 x 0.5 = 15 and 6 x 0.5 = 3. Values kept from the frame before would give 5 and 1 again.
    EXPECT_THAT(step("fixed:30", "fixed:6"), Each(NearVec(kmVec3{15, 3, 0})));
    // A random setting draws for each particle.
    const std::vector<kmVec3> drawn = step("random:0,100", "random:0,100");
    // Draws from 0 to 100 over half a second can add between 0 and 50. That particles differ is
    // certain from run to run because the fixture's seed is fixed.
    for (const kmVec3& d : drawn) {
        EXPECT_THAT(d.x, AllOf(Ge(0), Le(50)));
        EXPECT_THAT(d.y, AllOf(Ge(0), Le(50)));
    }
    EXPECT_NE(drawn[0].x, drawn[1].x);
    EXPECT_NE(drawn[1].y, drawn[2].y);
}

TEST_F(ParticleRuntime, AParticleWithoutALifeIsAtItsEnd) {
    // Born with no time to live, a particle lives through the frame that emits it, and its renderer reads its life
    // then: 0 over 0 was NaN.
    myCCParticleTechnique* t = play(technique("Point", R"(<emission_rate>100</emission_rate>
        <dyn type="live_time" dyn_type="fixed"><value>0</value></dyn>)"))
                                   ->GetTechnique(0);
    // 100 a second for 0.1 s emits ten particles. They are not aged in this frame, so they are
    // still in the list although their life is 0.
    t->Update(0.1f);
    const std::vector<myCCParticle*> born = particles(systems.back().get());
    // Without this the loop would pass on an empty list and check nothing.
    ASSERT_FALSE(born.empty());
    for (const myCCParticle* p : born) {
        EXPECT_EQ(p->m_totalTimeToLive, 0);
        // 1 stands for the end of a life, as if the whole of it had passed.
        EXPECT_EQ(p->GetLifeFraction(), 1);
    }
}

// Between the keys, red, green and blue fall from 1 at 0.5 to 0 at 1, a slope of -2. Carried back
// to 0.25 that is 1 + 0.25 x 2 = 1.5, and the result is not cut to 1. Alpha is 1 in both keys and
// stays so.
TEST_F(ParticleRuntime, AColourBeforeTheFirstKeyExtendsTheFirstSegment) {
    myCCParticleTechnique* t = play(technique("Point", "", R"(
        <Affector type="Colour"><time_colour>0.5 1 1 1 1</time_colour><time_colour>1 0 0 0 1</time_colour></Affector>)"))
                                   ->GetTechnique(0);
    t->Update(0);
    myCCParticle* p = t->CreateParticle();
    for (size_t i = 0; i < t->GetNumAffector(); ++i) t->GetAffector(i)->InitParticle(p);
    p->m_totalTimeToLive = 4;
    p->m_timeToLive = 3;  // a quarter of its life
    t->TriggerAffectors(0.1f);
    EXPECT_THAT((std::vector<float>{p->m_color.r, p->m_color.g, p->m_color.b, p->m_color.a}),
                Pointwise(FloatNear(1e-5f), std::vector<float>{1.5f, 1.5f, 1.5f, 1}));
}

// In order, the keys are red at 0, blue at 0.3, green at 0.6 and clear black at 1. At 0.4 a third
// of the way from blue to green is done, and at 0.9 three quarters of the way from green to the
// last key, which leaves 0.25 of green and of alpha.
TEST_F(ParticleRuntime, AColourFollowsItsCurveAcrossKeysFramesAndARebirth) {
    myCCParticleTechnique* t = play(technique("Point", "", R"(
        <Affector type="Colour"><time_colour>0.6 0 1 0 1</time_colour><time_colour>0 1 0 0 1</time_colour>
            <time_colour>0.3 0 0 1 1</time_colour><time_colour>1 0 0 0 0</time_colour></Affector>)"))
                                   ->GetTechnique(0);
    t->Update(0);
    myCCParticle* p = t->CreateParticle();
    p->m_totalTimeToLive = 10;
    // Ages in steps of the frames, a jump over a key, then the particle born again from the pool at another age.
    const struct {
        // Out of a total of 10, so 9 left means an age of 0.1.
        float timeToLive;
        std::vector<float> rgba;
    } steps[] = {
        {9.0f, {2.f / 3, 0, 1.f / 3, 1}},  // 0.1: between the keys at 0 and 0.3 (given out of order)
        {6.0f, {0, 1.f / 3, 2.f / 3, 1}},  // 0.4
        {1.0f, {0, 0.25f, 0, 0.25f}},      // 0.9, past the key at 0.6
        {1e-4f, {0, 0, 0, 0}},             // the last key
        {8.5f, {0.5f, 0, 0.5f, 1}},        // 0.15 again, after a rebirth
    };
    // The same particle runs through all steps in order, which is the point: the last one goes
    // back to an earlier age. A place in the curve remembered from the frame before has to be
    // given up when the age falls. The step with 1e-4 left is 2.5e-5 away from the last key's
    // values, within the tolerance.
    for (const auto& step : steps) {
        p->m_timeToLive = step.timeToLive;
        t->TriggerAffectors(0.1f);
        EXPECT_THAT((std::vector<float>{p->m_color.r, p->m_color.g, p->m_color.b, p->m_color.a}),
                    Pointwise(FloatNear(1e-4f), step.rgba))
            << step.timeToLive;
    }
}

TEST_F(ParticleRuntime, MovedTurnedAndScaledEffectsForceTheirParticlesWhereStoredEffectsExpect) {
    // `place` runs before the frame of length 0, because that frame works out the transform from
    // the position and rotation the system has by then.
    const auto techniqueOf = [&](const std::string& affector, const std::string& rest, const std::string& name,
                                 const std::function<void(myCCMyParticleSystem*)>& place) {
        myCCMyParticleSystem* system = play(technique("Point", "", rest + affector), name);
        place(system);
        system->update(0);  // the transform, and the techniques' pools
        return system->GetTechnique(0);
    };
    // A world-space vortex turns about the technique's place in the world.
    myCCParticleTechnique* vortex = techniqueOf(
        R"(<Affector type="Vortex"><dyn type="vortex_rot_speed" dyn_type="fixed"><value>90</value></dyn></Affector>)",
        "<is_local>false</is_local>", "vortex",
        [](myCCMyParticleSystem* system) { system->setPosition(CCPoint(100, 0)); });
    // In world space the particle stands 1 to the right of the centre at 100. A quarter turn puts
    // it 1 above, at 100 1 0. Turned about the world's origin instead, it would end up at 0 101 0.
    myCCParticle* p = vortex->CreateParticle();
    p->m_position = {101, 0, 0};
    p->m_timeToLive = p->m_totalTimeToLive = 10;
    vortex->TriggerAffectors(1);
    EXPECT_THAT(p->m_position, NearVec(kmVec3{100, 1, 0}));

    // Suction under a local technique of a turned effect: the pull is worked out in the world and added unchanged.
    myCCParticleTechnique* suction = techniqueOf(
        R"(<Affector type="Suction"><suction_pos>100 0 0</suction_pos></Affector>)", "<is_local>true</is_local>",
        "suction", [](myCCMyParticleSystem* system) { system->SetZRotation(static_cast<float>(M_PI / 2)); });
    // The case means something only for a local technique, so that is made sure of first.
    ASSERT_TRUE(suction->IsLocalSpace());
    // The effect is turned by a quarter, so its suction point at 100 0 0 lies at 0 100 0 in the
    // world. The pull of 32 points there and is added to the local position without being turned
    // back, hence 0 32 0.
    p = suction->CreateParticle();
    p->m_position = {0, 0, 0};
    p->m_timeToLive = p->m_totalTimeToLive = 10;
    suction->TriggerAffectors(0.5f);
    EXPECT_THAT(p->m_position, NearVec(kmVec3{0, 32, 0}));
}

// The deviation is drawn anew for each frame. 200 draws show that the limits hold, that the range
// is really used, and that the draws lie on both sides of 0.
TEST_F(ParticleRuntime, ARandomiserMovesWithinItsDeviationTimesTheParticleSize) {
    for (const bool direction : {false, true}) {
        SCOPED_TRACE(direction ? "direction" : "position");
        myCCParticleTechnique* t =
            play(technique("Point", "",
                           std::string(R"(<Affector type="Randomiser"><max_deviation>1 0 0.5</max_deviation>
                               <is_random_direction>)") +
                               (direction ? "true" : "false") + "</is_random_direction></Affector>"),
                 direction ? "direction" : "position")
                ->GetTechnique(0);
        t->Update(0);
        myCCParticle* p = t->CreateParticle();
        p->m_timeToLive = p->m_totalTimeToLive = 10;
        kmVec3 sum{}, widest{};
        for (int i = 0; i < 200; ++i) {
            // Both vectors go back to 0 before each draw, so `moved` is that draw alone and not
            // the sum of a walk.
            p->m_position = p->m_direction = {};
            t->TriggerAffectors(0.5f);
            const kmVec3 moved = direction ? p->m_direction : p->m_position;
            // The vector not chosen by is_random_direction must stay exactly as it was.
            EXPECT_EQ(direction ? p->m_position : p->m_direction, (kmVec3{})) << i;
            EXPECT_EQ(moved.y, 0) << i;
            // Up to the deviation x the default particle size of 64 x dt.
            EXPECT_LE(std::abs(moved.x), 32.0f) << i;
            // Half the deviation of x gives half the bound: 0.5 x 64 x 0.5 = 16.
            EXPECT_LE(std::abs(moved.z), 16.0f) << i;
            sum = sum + moved;
            widest = {std::max(widest.x, std::abs(moved.x)), 0, std::max(widest.z, std::abs(moved.z))};
        }
        // Three quarters of the bounds of 32 and 16. An affector that hardly moved its particles
        // would pass the upper limits but not these.
        EXPECT_GT(widest.x, 24.0f);
        EXPECT_GT(widest.z, 12.0f);
        // Draws from 0 to 32 instead of -32 to 32 would average about 16, so a mean below 8 tells
        // the two apart.
        EXPECT_LT(std::abs(sum.x) / 200, 8.0f) << "drawn about 0";
    }
}

TEST_F(ParticleRuntime, TextureAnimatorCountsAreHeldInRange) {
    // Works without a technique, since these calls need just the affector's own settings.
    myCCParticleTexAnimAffector animator(nullptr);
    animator.SetAttribute("row_num", "-3");
    animator.SetAttribute("col_num", "0");
    // Both counts are raised to 1, so the grid has one cell and never none.
    EXPECT_EQ(animator.GetFrameCount(), 1u);
    animator.SetAttribute("row_num", "4");
    animator.SetAttribute("col_num", "2000000");  // a grid too large is refused
    animator.SetAttribute("anim_num", "99");
    // The columns stay at 1 after the refusal, which leaves 4 x 1 cells, and a request for 99
    // frames is held to those 4.
    EXPECT_EQ(animator.GetFrameCount(), 4u);
    animator.SetAttribute("anim_num", "0");
    EXPECT_EQ(animator.GetFrameCount(), 1u);
    animator.SetAttribute("anim_num", "3");
    myCCParticle p;
    animator.InitParticle(&p);
    // The age is the total life minus the time left, so a total of 0 with -age left yields just
    // that age: one before birth, one that is no number, and one whose frame number would not fit
    // an integer.
    for (const float age : {-1.f, NAN, 1e30f}) {
        p.m_totalTimeToLive = 0;
        p.m_timeToLive = -age;
        animator.EffectParticle(&p, 0);  // no modulo by 0, no read past the frames
        // Fails for a NaN as well as for a negative edge, since neither is at least 0.
        EXPECT_GE(p.m_texRect[0], 0);
    }
}

// A ribbon's sizes have limits of their own: the quota of 80 becomes 50 chains, and a maximum of 3
// elements and a length of 10 are raised to 5 and 32.
TEST_F(ParticleRuntime, RibbonChainsStayWithinTheirSegments) {
    myCCMyParticleSystem* system = play(R"(<ParticleSystem><Technique><particle_quota>80</particle_quota>
        <render type="RibbonTrail"><ribbon_max_element>3</ribbon_max_element><ribbon_length>10</ribbon_length>
        </render></Technique></ParticleSystem>)");
    auto* ribbon = static_cast<myCCRibbonParticleRenderer*>(system->GetTechnique(0)->GetRender());
    EXPECT_EQ(ribbon->GetChainCount(), 50u);
    EXPECT_EQ(ribbon->GetMaxElements(), 5u);
    EXPECT_EQ(ribbon->GetTrailLength(), 32);
    ribbon->UpdateData(0);
    // Elements go in at the front. Of the x values 0 to 6, chain 3 keeps 6, 5, 4, 3 and 2, with
    // the newest first.
    for (int i = 0; i < 7; ++i) ribbon->AddChainElement(3, {static_cast<float>(i), 0, 0});
    EXPECT_EQ(ribbon->GetNumChainElements(3), 5u);  // the oldest are dropped
    EXPECT_EQ(ribbon->GetChainElements(3).front().position.x, 6);
    // 50 is the first index past the chains, and 0xFFFFFFFF is what -1 becomes as an unsigned
    // number. All three calls have to leave such an index alone.
    for (const uint32_t chain : {50u, 0xFFFFFFFFu}) {
        ribbon->AddChainElement(chain, {});
        EXPECT_FALSE(ribbon->RemoveChainElement(chain));
        ribbon->ClearChain(chain);
    }
    // A particle whose chain index lies outside the chains is left alone.
    myCCParticle stray;
    // 70 lies within the particle quota but past the 50 chains. Expiry still has to set the index
    // to -1, though there is no chain to clear.
    stray.m_visualIndex = 70;
    ribbon->ParticleExpired(&stray);
    EXPECT_EQ(stray.m_visualIndex, -1);
    // A reset empties the chains, so that no trail continues from an old one.
    ribbon->ResetData();
    EXPECT_EQ(ribbon->GetNumChainElements(3), 0u);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

/// Every emitter and every affector, each with a setting of its own away from its default.
const char* const kEverything = R"(<ParticleSystem is_cycle="false">
    <cycle_total_time>4</cycle_total_time><scale_time>0.5</scale_time><bound>-50 -50 50 80</bound>
    <Technique><name>looks</name><particle_quota>30</particle_quota>
        <render type="Billboard"><billboard_type>oriented_self</billboard_type><billboard_origin>bottom_center</billboard_origin>
            <billboard_rot_type>texcoord</billboard_rot_type><billboard_common_up_dir>0 1 0</billboard_common_up_dir>
            <mat_type>1</mat_type><add_power_ratio>0.5</add_power_ratio></render>
        <Emitter type="Box"><name>box</name><size>10 20 30</size><box_dir>1 0 0</box_dir></Emitter>
        <Emitter type="Circle"><name>circle</name><circle_random>false</circle_random><circle_step>15</circle_step>
            <circle_angle>30</circle_angle><circle_normal>0 0 1</circle_normal><circle_x_radius>5</circle_x_radius>
            <circle_z_radius>7</circle_z_radius><circle_auto_dir>true</circle_auto_dir><axis_type>1</axis_type></Emitter>
        <Emitter type="Line"><name>line</name><start_point>1 2 3</start_point><line_direction>4 5 6</line_direction>
            <is_randomized>false</is_randomized><increment>2</increment></Emitter>
        <Emitter type="Point"><name>point</name><emission_rate>3</emission_rate>
            <dyn type="velocity" dyn_type="curve_linear"><points>0 1</points><points>1 9</points></dyn></Emitter>
        <Emitter type="Position"><name>position</name><pos_random>false</pos_random>
            <position>1 0 0</position><position>0 2 0</position></Emitter>
        <Emitter type="Sphere"><name>sphere</name><sphere_radius>12</sphere_radius><sphere_aotu_dir>true</sphere_aotu_dir>
            <dyn type="live_time" dyn_type="random"><min>1</min><max>2</max></dyn></Emitter>
        <Affector type="Colour"><name>colour</name><time_colour>0 1 0 0 1</time_colour><time_colour>0.5 0 1 0 0.5</time_colour></Affector>
        <Affector type="Scale"><name>scale</name><is_all_scale>false</is_all_scale><scale_fixed>true</scale_fixed>
            <dyn type="scale_x" dyn_type="fixed"><value>3</value></dyn></Affector>
        <Affector type="Rotation"><name>rotation</name><dyn type="rot_speed" dyn_type="fixed"><value>45</value></dyn>
            <dyn type="rot_start_angle" dyn_type="random"><min>0</min><max>90</max></dyn></Affector>
        <Affector type="TextureAnimator"><name>flipbook</name><row_num>2</row_num><col_num>3</col_num>
            <anim_num>5</anim_num><amin_type>0</amin_type><start_frame>1</start_frame><random_start>true</random_start>
            <time_step>0.1</time_step></Affector>
        <Affector type="PathFollower"><name>path</name><pf_pos>0 0 0</pf_pos><pf_pos>5 5 0</pf_pos></Affector>
    </Technique>
    <Technique><name>forces</name><is_local>false</is_local><emitter_quota>2</emitter_quota>
        <render type="RibbonTrail"><ribbon_width>9</ribbon_width><ribbon_length>64</ribbon_length>
            <ribbon_max_element>20</ribbon_max_element><ribbon_uv_dir>1</ribbon_uv_dir>
            <ribbon_colour>1 0.5 0.5 1</ribbon_colour><ribbon_change_color>0.1 0.1 0.1 0.1</ribbon_change_color>
            <ribbon_change_width>2</ribbon_change_width></render>
        <Emitter type="Point"><name>root</name><emitted_name>child</emitted_name></Emitter>
        <Emitter type="Point"><name>child</name><emission_rate>5</emission_rate></Emitter>
        <Affector type="LinearForce"><name>linear</name><force_vector>1 0 0</force_vector><froce_app>2</froce_app>
            <dyn type="dyn_force" dyn_type="fixed"><value>7</value></dyn></Affector>
        <Affector type="Randomiser"><name>random</name><is_random_direction>false</is_random_direction>
            <max_deviation>0.5 0.25 0</max_deviation></Affector>
        <Affector type="Vortex"><name>vortex</name><vortex_vec>0 1 0</vortex_vec>
            <dyn type="vortex_rot_speed" dyn_type="fixed"><value>30</value></dyn></Affector>
        <Affector type="Suction"><name>suction</name><suction_pos>1 2 3</suction_pos><suction_cv>true</suction_cv>
            <suction_type>0</suction_type><dyn type="suction_force" dyn_type="fixed"><value>10</value></dyn></Affector>
        <Affector type="Elasticity"><name>elastic</name><reverse_limit>10</reverse_limit><distance_factor>0.5</distance_factor>
            <time_start>0.1</time_start><reverse_factor>0.5</reverse_factor><offset_radius>4</offset_radius></Affector>
        <Affector type="Deflector"><name>floor</name><plane_point>0 -10 0</plane_point><plane_normal>0 1 0</plane_normal>
            <dyn type="plane_bounce" dyn_type="fixed"><value>0.5</value></dyn></Affector>
    </Technique>
</ParticleSystem>)";

// Takes the same effect through a file, through text and through a copy, and compares the scripts
// written from each. Equal text stands for equal settings, which spares a comparison field by
// field.
TEST_F(ParticleRuntime, EveryKindSurvivesTheFileAndPlaysAsACopyOfItsTemplate) {
    TempDirectory directory;
    const std::string first = directory.write("everything.xml", kEverything);
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    myCCMyParticleSystem* source = manager->ParseScript(first);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetNumTechniques(), 2u);
    EXPECT_EQ(source->GetTechnique(0)->GetNumEmitter(), 6u);
    // Five affectors in the first technique and six in the second. An unknown type dropped by the
    // reader would show here.
    EXPECT_EQ(source->GetTechnique(0)->GetNumAffector() + source->GetTechnique(1)->GetNumAffector(), 11u);

    const std::string text = CCParticleSystemReader::ScriptText(source);
    const std::string second = directory / "again.xml";
    ASSERT_TRUE(manager->SaveScript(source, second));
    myCCMyParticleSystem* reread = manager->ParseScript(second);
    ASSERT_NE(reread, nullptr);
    // Affectors of equal weight come back reversed, so a second round restores their order.
    const std::string rereadText = CCParticleSystemReader::ScriptText(reread);
    EXPECT_NE(rereadText, text);
    // Reading reverses the order, so one round gives different text and two rounds must give the
    // first text again, character by character.
    EXPECT_EQ(CCParticleSystemReader::ScriptText(parse(rereadText, "thrice")), text);
    // Two equal texts would not reveal a setting that is left out each time it is written. These
    // samples are therefore looked up in the text directly.
    for (const char* kept : {"<billboard_type>oriented_self", "<sphere_aotu_dir>true", "<froce_app>2", "<amin_type>0",
                             "<ribbon_change_color>", "<add_power_ratio>0.5000"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }

    // A copy holds what its template holds, and plays.
    myCCMyParticleSystem* copy = myCCMyParticleSystem::CopyData(source, nullptr);
    systems.emplace_back(copy);
    EXPECT_EQ(CCParticleSystemReader::ScriptText(copy), text);
    // 60 frames of 0.05 s are 3 s, short of the 4 in cycle_total_time, so the effect should still
    // be playing.
    for (int i = 0; i < 60; ++i) copy->update(0.05f);
    EXPECT_GT(copy->GetTotalActiveNum(), 0u);
    // The second technique's "root" has emitted copies of "child", so the pools of emitters work
    // in a copied system too.
    EXPECT_GT(copy->GetTechnique(1)->GetActiveEmittedEmitters().size(), 0u);
}

// Follows the material from the template's renderer, through text and through a copy, into the
// buffer that the copy draws with.
TEST_F(ParticleRuntime, RenderersKeepTheirMaterial) {
    myCCMyParticleSystem* source = parse(stillBillboard());
    myCCParticleRenderer* templateRenderer = source->GetTechnique(0)->GetRender();
    // A template's renderer has no buffer to pass these to.
    templateRenderer->SetMaterialType(MT_ADD);
    templateRenderer->SetMaterialTexture("spark.csprite");
    EXPECT_EQ(templateRenderer->GetFullTextureName(), "spark.csprite");
    // The ratio is held between 0 and 1 and stored multiplied by 100000: 0.55 becomes 55000, while
    // -1 and 3 end at the two limits.
    for (const auto& [text, stored] : std::vector<std::pair<const char*, float>>{
             {"-1", 0}, {"0", 0}, {"0.5", 50000}, {"0.55", 55000}, {"1", 100000}, {"3", 100000}}) {
        templateRenderer->SetAttribute("add_power_ratio", text);
        EXPECT_EQ(templateRenderer->GetAddPowerRatio(), stored) << text;
    }
    // Written as the value that reads back to the same.
    templateRenderer->SetAttribute("add_power_ratio", "0.5");
    // The stored number can't be written as it is: 50000 read back as a ratio would be held to 1
    // and stored as 100000.
    const std::string script = CCParticleSystemReader::ScriptText(source);
    myCCMyParticleSystem* reread = parse(script, "again");
    EXPECT_EQ(reread->GetTechnique(0)->GetRender()->GetAddPowerRatio(), 50000);

    templateRenderer->SetMaterialTexture("");
    myCCMyParticleSystem* copy = myCCMyParticleSystem::CopyData(source, nullptr);
    systems.emplace_back(copy);
    auto* billboard = static_cast<myCCBillboardParticleRenderer*>(copy->GetTechnique(0)->GetRender());
    myCCParticleRenderBuffer* buffer = billboard->GetRenderBuffer();
    // The material was set on the template, before any buffer existed, and reaches the buffer when
    // the copy is made.
    EXPECT_EQ(buffer->GetMaterialType(), MT_ADD);
    EXPECT_EQ(buffer->getBlendFunc(), (ccBlendFunc{1, 771}));
    EXPECT_EQ(buffer->GetShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey("ShaderParticleAddBlend"));
    // Changing the material switches the blend function and the shader together, on a buffer
    // already in use.
    billboard->SetMaterialType(MT_ALPHA);
    EXPECT_EQ(buffer->getBlendFunc(), (ccBlendFunc{770, 771}));
    EXPECT_EQ(buffer->GetShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorNoMVP"));
    // Four vertices for each particle. The script names no quota, so 50 is the default.
    EXPECT_EQ(buffer->GetVertexCapacity(), 4u * 50);

    // The buffer holds its texture while it draws with it.
    {
        auto texture = makeRef<CCTexture2D>();
        buffer->setTexture(texture.get());
    }
    // The local reference ended with the block, so the one that is left belongs to the buffer.
    EXPECT_EQ(buffer->getTexture()->retainCount(), 1u);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

// Draws a single quad and reads its corners back from the buffer's vertices.
TEST_F(ParticleRuntime, BillboardsMapTheirAtlasFrameAndOrigin) {
    myCCMyParticleSystem* system = play(R"(<ParticleSystem><Technique><render type="Billboard">
        <billboard_origin>bottom_center</billboard_origin></render>
        <Emitter type="Point"><force_emit>true</force_emit><emission_rate>1</emission_rate></Emitter>
        </Technique></ParticleSystem>)");
    auto* billboard = static_cast<myCCBillboardParticleRenderer*>(system->GetTechnique(0)->GetRender());
    myCCParticleRenderBuffer* buffer = billboard->GetRenderBuffer();
    const std::vector<uint8_t> pixels(256 * 256 * 4, 255);
    auto texture = makeRef<CCTexture2D>();
    texture->initWithData(pixels.data(), kPixelFormatRGBA8888, 256, 256, CCSize(256, 256));
    buffer->setTexture(texture.get());
    system->update(0.1f);
    myCCParticle* particle = particles(system).front();
    // Written after the update, so these values and not the emitter's are what Draw() turns into
    // vertices.
    particle->m_width = 10;
    particle->m_height = 20;
    particle->m_position = {};
    particle->m_color = {1, 0.5f, 1.5f, -1};

    // The frame shows up in the vertices when they are filled, so each SetFrame() is followed by a
    // new Draw(). The first four vertices belong to the one particle.
    const auto texCoords = [&] {
        billboard->Draw(system->GetTechnique(0)->GetActiveParticles());
        std::vector<kmVec2> result;
        for (int i = 0; i < 4; ++i)
            result.push_back({buffer->GetVertices()[i].texCoords.u, buffer->GetVertices()[i].texCoords.v});
        return result;
    };
    // In a texture of 256, the frame from 64 to 96 across runs from 0.25 to 0.375, and from 0 to
    // 32 down it runs from 0 to 0.125. Corner 0 has the right edge here and corner 3 the left;
    // with the last argument true, corner 0 takes the left.
    buffer->SetFrame(CCRect(64, 0, 32, 32), false, false);
    std::vector<kmVec2> tc = texCoords();
    EXPECT_FLOAT_EQ(tc[0].x, 0.375f);
    EXPECT_FLOAT_EQ(tc[0].y, 0);
    EXPECT_FLOAT_EQ(tc[3].x, 0.25f);
    EXPECT_FLOAT_EQ(tc[3].y, 0.125f);
    buffer->SetFrame(CCRect(64, 0, 32, 32), false, true);
    tc = texCoords();
    EXPECT_FLOAT_EQ(tc[0].x, 0.25f);
    EXPECT_FLOAT_EQ(tc[1].x, 0.375f);
    // Bottom centre: the quad stands on its particle, 10 wide and 20 high.
    EXPECT_EQ(billboard->GetLeft(), -5);
    EXPECT_EQ(billboard->GetRight(), 5);
    EXPECT_EQ(billboard->GetTop(), -20);
    EXPECT_EQ(billboard->GetBottom(), 0);
    // Above 1 the low bits of the product, below 0 nothing.
    const ccColor4B colour = buffer->GetVertices()[0].colors;
    // 0.5 x 255 = 127.5 is cut to 127. 1.5 x 255 = 382.5 is cut to 382, whose low byte is 382 -
    // 256 = 126.
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 127);
    EXPECT_EQ(colour.b, 126);
    EXPECT_EQ(colour.a, 0);

    // Texts outside the tables.
    billboard->SetAttribute("billboard_origin", "middle");
    billboard->SetAttribute("billboard_type", "sideways");
    char text[32] = {};
    ASSERT_TRUE(billboard->GetAttribute("billboard_origin", text, sizeof text));
    // An unknown origin is kept as text, so that it can be written back, while the index used for
    // drawing is 0. An unknown type is not kept and reads as "point".
    EXPECT_STREQ(text, "middle");
    EXPECT_EQ(billboard->GetOriginIndex(), 0);
    ASSERT_TRUE(billboard->GetAttribute("billboard_type", text, sizeof text));
    EXPECT_STREQ(text, "point");
}

// An additive material moves each vertex further from 0 by the stored ratio. The same particles
// are drawn once with each material and compared vertex by vertex.
TEST_F(ParticleRuntime, AdditiveBillboardsCarryTheirPushInTheirDepthAwayFromZero) {
    myCCMyParticleSystem* system = play(R"(<ParticleSystem><Technique><render type="Billboard"/>
        <Emitter type="Point"><force_emit>true</force_emit><emission_rate>4</emission_rate></Emitter>
        </Technique></ParticleSystem>)");
    auto* billboard = static_cast<myCCBillboardParticleRenderer*>(system->GetTechnique(0)->GetRender());
    myCCParticleRenderBuffer* buffer = billboard->GetRenderBuffer();
    auto texture = makeRef<CCTexture2D>();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    texture->initWithData(pixels.data(), kPixelFormatRGBA8888, 4, 4, CCSize(4, 4));
    buffer->setTexture(texture.get());
    system->update(1);
    const std::vector<myCCParticle*> alive = particles(system);
    ASSERT_EQ(alive.size(), 4u);
    // Two below zero, zero (pushed as above) and one above.
    const float depths[] = {-3, -1, 0, 2};
    for (size_t i = 0; i < alive.size(); ++i) alive[i]->m_position = {float(i) * 10, 0, depths[i]};
    const auto drawnDepths = [&] {
        billboard->Draw(system->GetTechnique(0)->GetActiveParticles());
        std::vector<float> result;
        for (uint32_t i = 0; i < 16; ++i) result.push_back(buffer->GetVertices()[i].vertices.z);
        return result;
    };
    billboard->SetMaterialType(MT_ALPHA);
    const std::vector<float> plain = drawnDepths();
    billboard->SetMaterialType(MT_ADD);
    billboard->SetAttribute("add_power_ratio", "0.5");
    // Read back from the renderer, since the stored value is the scaled one and not the 0.5 of the
    // text.
    const float push = billboard->GetAddPowerRatio();
    ASSERT_GT(push, 0);
    const std::vector<float> pushed = drawnDepths();
    int below = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        below += plain[i] < 0 ? 1 : 0;
        // The expected value comes from the same float sum, so the comparison can be exact. For -3
        // and a push of 50000 it is -50003; a depth of 0 counts as above and goes to 50000.
        EXPECT_EQ(pushed[i], plain[i] < 0 ? plain[i] - push : plain[i] + push) << "vertex " << i;
    }
    // Two of the four particles lie below 0, with four vertices each. This makes sure that both
    // directions were really tested.
    EXPECT_EQ(below, 8);
}

// Particles that live forever never run out, so a stopped technique can't wait for them to end.
TEST_F(ParticleRuntime, StoppedTechniquesWithEverlastingParticlesVanish) {
    myCCMyParticleSystem* system = play(R"(<ParticleSystem><Technique><render type="Billboard"/>
        <Emitter type="Point"><live_forever>true</live_forever><force_emit>true</force_emit>
            <emission_rate>2</emission_rate><dyn type="live_time" dyn_type="fixed"><value>0.3</value></dyn></Emitter>
        </Technique></ParticleSystem>)");
    // One second is more than three lives of 0.3 s, so the two particles of the burst would long
    // be gone if their lives were not restarted.
    for (int i = 0; i < 10; ++i) system->update(0.1f);
    EXPECT_EQ(system->GetTotalActiveNum(), 2u);  // their lives restart
    char list[64] = {};
    ASSERT_TRUE(system->GetAttribute("tech_name_list", list, sizeof list));
    // The one technique has no name, so the list is an empty name and its closing bar.
    EXPECT_STREQ(list, "|");
    auto* billboard = static_cast<myCCBillboardParticleRenderer*>(system->GetTechnique(0)->GetRender());
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    billboard->GetRenderBuffer()->setTexture(texture.get());
    system->SetForceDrawFromPs(true);
    // Draws one frame and reads the count after it has ended. No update runs in between, so the
    // second call sees the same particles as the first.
    const auto drawnIndices = [&] {
        system->visit();
        draw.endFrame();
        return draw.renderer->getDrawnIndices();
    };
    // Two quads of two triangles, 2 x 6 indices.
    EXPECT_EQ(drawnIndices(), 12);
    system->SetStopEmitted(true);  // gone at once, where others would let their particles die out
    EXPECT_EQ(drawnIndices(), 0);
}

}  // namespace
}  // namespace quellix
