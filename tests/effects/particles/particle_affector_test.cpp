/*
 * Checks when a particle affector acts, on which particles, and how its shared attributes are
 * parsed, bounded, written and copied. A subclass that only records calls takes the place of a
 * real effect, so a test steps ProcessParticles by hand and then looks at what was reached. The
 * system gives the cycle length and the technique the list of active particles, which the tests
 * fill themselves because nothing is emitted here.
 */
#include "effects/particles/particle_affector.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <vector>

#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/object/ref.h"

namespace quellix {
namespace {

/// Counts the particles it reaches.
class Counting : public myCCParticleAffector {
public:
    using myCCParticleAffector::myCCParticleAffector;
    void EffectParticle(myCCParticle* particle, float) override { reached.push_back(particle); }
    void PreAffector(float) override { ++frames; }

    std::vector<myCCParticle*> reached;
    int frames = 0;
};

struct AffectorFixture : ::testing::Test {
    // Declared in order of need: technique is built on system's raw pointer and affector on
    // technique's, so destruction in reverse order never leaves one without its parent.
    Ref<myCCMyParticleSystem> system = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem("fx"));
    Ref<myCCParticleTechnique> technique = Ref<myCCParticleTechnique>::adopt(new myCCParticleTechnique(system.get()));
    Counting affector{technique.get()};

    std::string get(const char* name) {
        char buffer[128] = {};
        EXPECT_TRUE(affector.GetAttribute(name, buffer, sizeof buffer)) << name;
        return buffer;
    }
};

TEST_F(AffectorFixture, ActsOnlyInsideItsWindowOfTheCycle) {
    myCCParticle particle;
    technique->GetActiveParticles().push_back(&particle);
    affector.SetAttribute("affect_start", "0.5");
    std::vector<int> acted;
    for (int i = 0; i < 12; ++i) {
        const int before = affector.frames;
        // The clock moves before the window is tested: the third call brings it to 1.5 s and is
        // the first to act, while the sixth brings it to 3 s, which wraps to 0.
        affector.ProcessParticles(0.5f);
        acted.push_back(affector.frames - before);
    }
    // 1.5 s to 3 s of each 3 s cycle; 3 s itself is the next cycle's 0.
    EXPECT_EQ(acted, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(affector.reached.size(), 6u);
}

TEST_F(AffectorFixture, DoesNothingWithoutACycleOrWhenDisabled) {
    myCCParticle particle;
    technique->GetActiveParticles().push_back(&particle);
    // A cycle of 0 s has no fraction to hold against the window, so the affector must stay idle.
    system->SetCycleTotalTime(0);
    affector.ProcessParticles(0.5f);
    EXPECT_EQ(affector.frames, 0);
    system->SetCycleTotalTime(3);
    affector.SetAttribute("affect_enable", "false");
    affector.ProcessParticles(0.5f);
    EXPECT_EQ(affector.frames, 0);
    affector.SetEnabled(true);
    affector.ProcessParticles(0.5f);
    EXPECT_EQ(affector.frames, 1);
}

// The bound set second gives way to the one already there: with the end at 0.5 a start of 0.8 is
// stored as 0.5, and with the start at 0.3 an end of 0.1 becomes 0.3. Both are held within 0 to 1.
TEST_F(AffectorFixture, WindowBoundsStayInOrder) {
    struct Case {
        const char* first;
        const char* firstText;
        const char* second;
        const char* secondText;
        const char* start;
        const char* end;
    };
    for (const Case& c : {
             Case{"affect_end", "0.5", "affect_start", "0.8", "0.5000", "0.5000"},
             Case{"affect_end", "1.5", "affect_start", "-1", "0.0000", "1.0000"},
             Case{"affect_start", "0.3", "affect_end", "0.1", "0.3000", "0.3000"},
         }) {
        Counting fresh(technique.get());
        fresh.SetAttribute(c.first, c.firstText);
        fresh.SetAttribute(c.second, c.secondText);
        char start[16], end[16];
        fresh.GetAttribute("affect_start", start, sizeof start);
        fresh.GetAttribute("affect_end", end, sizeof end);
        EXPECT_STREQ(start, c.start) << c.first << c.firstText << c.second << c.secondText;
        EXPECT_STREQ(end, c.end) << c.first << c.firstText << c.second << c.secondText;
    }
}

TEST_F(AffectorFixture, FitsLiveParticlesOfEmittersNotExcluded) {
    myCCParticleEmitter spark(technique.get()), smoke(technique.get()), other(technique.get());
    spark.SetName("spark");
    smoke.SetName("smoke");
    other.SetName("other");
    myCCParticle fromSpark, fromSmoke, fromOther, dead, orphan;
    fromSpark.m_emitter = &spark;
    fromSmoke.m_emitter = &smoke;
    fromOther.m_emitter = &other;
    dead.m_emitter = &other;
    // With no time left it is skipped although its emitter is not excluded. The orphan is given no
    // emitter, so no excluded name can match it and it is reached.
    dead.m_timeToLive = 0;
    for (myCCParticle* p : {&fromSpark, &fromSmoke, &fromOther, &dead, &orphan}) {
        technique->GetActiveParticles().push_back(p);
    }

    // Names are trimmed of the whitespace around them and empty entries are dropped; read back,
    // each name ends with a bar.
    affector.SetAttribute("exclude_list", " spark |\tsmoke\r||");
    EXPECT_EQ(get("exclude_list"), "spark|smoke|");
    affector.ProcessParticles(0.1f);
    EXPECT_EQ(affector.reached, (std::vector<myCCParticle*>{&fromOther, &orphan}));

    affector.RemoveEmitterToExclude("spark");
    // The list already holds smoke, so this adds nothing, whereas the exclude_emitter attribute
    // below appends even a duplicate.
    affector.AddEmitterToExclude("smoke");
    EXPECT_EQ(get("exclude_list"), "smoke|");
    affector.SetAttribute("exclude_emitter", "smoke");
    EXPECT_EQ(get("exclude_list"), "smoke|smoke|");
}

TEST_F(AffectorFixture, WritesAndCopiesTheSharedAttributes) {
    TiXmlDocument script;
    script.Parse(R"(<Affector type="Colour"><name>tint</name><affect_start>0.25</affect_start>
        <affect_end>0.75</affect_end><affect_enable>false</affect_enable>
        <exclude_emitter>a</exclude_emitter><exclude_emitter>b</exclude_emitter></Affector>)");
    affector.ParseScript(script.RootElement());

    TiXmlElement element("Affector");
    // The enabled flag, false here, is not among the elements written, though CopyAttributesTo
    // does carry it over. Each excluded name gets an element of its own.
    affector.SaveScript(&element);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element.Accept(&printer);
    EXPECT_STREQ(printer.CStr(),
                 "<Affector><name>tint</name><affect_start>0.2500</affect_start><affect_end>0.7500</affect_end>"
                 "<exclude_emitter>a</exclude_emitter><exclude_emitter>b</exclude_emitter></Affector>");

    Counting copy(nullptr);
    // A low end exposes the order of copying: the start goes first and is cut from 0.25 to 0.1,
    // then the end rises to 0.75.
    copy.SetAffectEnd(0.1f);
    affector.CopyAttributesTo(&copy);
    EXPECT_EQ(copy.GetParent(), technique.get());
    EXPECT_EQ(copy.GetName(), "tint");
    EXPECT_FLOAT_EQ(copy.GetAffectStart(), 0.1f);  // held below the copy's end at the time
    EXPECT_FLOAT_EQ(copy.GetAffectEnd(), 0.75f);
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetEmittersToExclude().size(), 2u);
}

}  // namespace
}  // namespace quellix
