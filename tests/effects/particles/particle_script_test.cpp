/*
 * Feeds XML effect scripts to the shared particle manager and checks the tree it builds: a system,
 * its techniques, and the renderer, emitters and affectors inside each technique. The tree is
 * mostly read back as attribute text, which lets a parsed, a saved and reread, and a copied system
 * be compared as plain strings. The fixture registers small factories before a test body runs and
 * purges the manager afterwards, so templates and factories do not pass from test to test. Later
 * tests cover refused input, number limits, factory replacement, root paths and the timed removal
 * of templates.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "effects/particles/particle_affector.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_renderer.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_system_reader.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"
#include "foundation/io/whole_file.h"
#include "quellix/base/director.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// Stand-ins for the concrete classes, registered as the factories of the types scripts name.

class Spot : public myCCParticleEmitter {
public:
    // The type name repeats the string the factory is registered under, so an emitter saved under
    // this type finds its factory when the script is read again.
    explicit Spot(myCCParticleTechnique* technique) : myCCParticleEmitter(technique) { m_typeName = "Spot"; }
};

class Tint : public myCCParticleAffector {
public:
    // Type and weight are arguments because one class plays three parts: the light "Tint" of
    // weight 0, "Follow" of weight 10 and the replacement "Tint" of weight 7.
    Tint(myCCParticleTechnique* technique, const char* type, uint32_t weight) : myCCParticleAffector(technique) {
        m_typeName = type;
        m_weight = weight;
    }
    // Left empty because the tests look at reading, ordering, copying and saving, not at the
    // effect on a particle.
    void EffectParticle(myCCParticle*, float) override {}
};

/// Keeps one text attribute, "texture".
class Quad : public myCCParticleRenderer {
public:
    explicit Quad(myCCParticleTechnique* technique) : myCCParticleRenderer(technique) { m_typeName = "Quad"; }
    // The result tells whether the name was taken; an unknown name leaves the texture as it was.
    bool SetAttribute(const std::string& name, const std::string& text) override {
        if (name != "texture") return false;
        texture = text;
        return true;
    }
    // An unknown name returns false before the buffer is touched, since the right side of the &&
    // is then not evaluated.
    bool GetAttribute(const std::string& name, char* buffer, size_t size) override {
        return name == "texture" && CopyText(texture, buffer, size);
    }
    bool SetDynAttrib(const std::string&, myDynamicAttribute*) override { return false; }
    // The cast is unchecked, so the target must be a Quad. The string is copied by value, which
    // lets a copied technique keep its texture after the source template is destroyed.
    void CopyAttributesTo(myCCParticleRenderer* target) const override {
        static_cast<Quad*>(target)->texture = texture;
    }
    // Writes the same name that SetAttribute accepts; if the two differed, the texture would be
    // lost between saving and rereading.
    void SaveScript(TiXmlElement* element) override { AddScriptElement(*element, "texture", texture); }

    std::string texture;
};

/// Weight 0 as "Tint", 10 as "Follow".
template <uint32_t Weight>
class Weighted : public Tint {
public:
    // With the weight as a template argument the constructor needs only the technique, the same
    // shape as those of Spot and Quad. Any weight other than 0 gives the type name "Follow".
    explicit Weighted(myCCParticleTechnique* technique) : Tint(technique, Weight ? "Follow" : "Tint", Weight) {}
};

/// A second factory of the "Tint" type, whose affectors weigh 7.
struct HeavyTintFactory : CCParticleAffectorFactory {
    // Returns the very string the fixture registered its light factory under, so adding this one
    // replaces that one instead of standing beside it.
    std::string GetType() const override { return "Tint"; }
    myCCParticleAffector* CreateAffector(myCCParticleTechnique* t) override { return new Tint(t, "Tint", 7); }
};

// GoogleTest builds a new fixture object for each test, so the constructor and destructor below
// bracket every test body.
struct ScriptFixture : ::testing::Test {
    ScriptFixture() {
        manager->AddEmitterFactory(new EmitterFactoryOf<Spot>("Spot"));
        manager->AddAffectorFactory(new AffectorFactoryOf<Weighted<0>>("Tint"));
        manager->AddAffectorFactory(new AffectorFactoryOf<Weighted<10>>("Follow"));
        manager->AddRendererFactory(new RendererFactoryOf<Quad>("Quad"));
    }
    // Needed for independence: several tests parse under the name "fx", and a name that is already
    // in use makes the parse return null.
    ~ScriptFixture() override { myCCParticleDataManager::PurgeParticleDataMgr(); }

    // The result is a template kept by the manager under the given name, so tests do not delete
    // it. A test that parses twice must pass a second name.
    myCCMyParticleSystem* parse(const std::string& text, const std::string& name = "fx") {
        return manager->ParseScriptWithData(text.data(), text.size(), name);
    }

    // This initializer runs before the constructor body, which already needs the pointer to add
    // the factories.
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
};

// Works for any object with a GetAttribute of this shape. The buffer starts zeroed and the call is
// told of 511 bytes, so the last byte stays zero and the text always ends. A refused attribute
// fails the test but lets it go on; ASSERT_TRUE would not compile here, as it needs a function
// returning void.
template <class Object>
std::string attributeOf(Object& object, const char* name) {
    char buffer[512] = {};
    EXPECT_TRUE(object.GetAttribute(name, buffer, sizeof buffer - 1)) << name;
    return buffer;
}

// Several values are chosen to show a rule. The root says is_cycle is true and a child says false;
// ps_scale gives two of three numbers; curve points come both as separate elements and as one list
// split by bars. "Follow" stands before the two "Tint" affectors although it is heavier, and the
// second technique has no renderer. Changing names, values or order here affects the expectations
// of three tests.
const char* const kEveryKind = R"(<Effect is_cycle="true">
    <cycle_total_time>2.5</cycle_total_time><is_cycle>false</is_cycle><ps_scale>2 3</ps_scale>
    <scale_speed>1.5</scale_speed><scale_time>0.5</scale_time><bound>-10 -20 30 40</bound>
    <Technique>
        <name>fire</name><particle_quota>120</particle_quota><emitter_quota>4</emitter_quota>
        <tech_pos>1 2 3</tech_pos><default_width>8</default_width><default_height>9</default_height>
        <default_depth>10</default_depth><tech_axis>0 0 1</tech_axis><tech_angle>45</tech_angle>
        <diff_group_id>-1</diff_group_id><is_local>false</is_local>
        <render type="Quad"><texture>spark.png</texture></render>
        <Emitter type="Spot">
            <name>core</name><direction>0 1 0</direction><position>4 5 6</position><cycle_time>0.5 2</cycle_time>
            <emission_rate>40</emission_rate><live_forever>true</live_forever><emitted_name>child</emitted_name>
            <start_color>1 0.5 0 1</start_color><end_color>0 0 1 0</end_color><is_cycle>false</is_cycle>
            <dyn type="live_time" dyn_type="random"><min>1</min><max>2</max></dyn>
            <dyn type="angle" dyn_type="curve_spline"><points>0 10</points><points>1 30</points></dyn>
            <dyn type="velocity" dyn_type="curve_linear"><point_list>0 5|1 50|</point_list></dyn>
            <dyn type="width" dyn_type="fixed"><value>12</value></dyn>
        </Emitter>
        <Emitter type="Spot"><name>child</name><use_all_size>true</use_all_size>
            <dyn type="all_xyz" dyn_type="fixed"><value>3</value></dyn></Emitter>
        <Affector type="Follow"><name>path</name></Affector>
        <Affector type="Tint"><name>a</name><affect_start>0.25</affect_start><affect_end>0.75</affect_end>
            <exclude_emitter>core</exclude_emitter></Affector>
        <Affector type="Tint"><name>b</name></Affector>
    </Technique>
    <Technique><name>smoke</name></Technique>
</Effect>)";

/// Every attribute the writer keeps, of the system and of everything in it, as text.
std::string describe(myCCMyParticleSystem& system) {
    // Lines are added in a fixed order and children by index, so two systems give the same text
    // only if their techniques, emitters and affectors also stand in the same order.
    std::string text;
    for (const char* name : {"cycle_total_time", "is_cycle", "ps_scale", "scale_speed", "scale_time"}) {
        text += std::string(name) + "=" + attributeOf(system, name) + "\n";
    }
    text += "bound=" + myCCParticleHelper::ToString(system.GetBound()) + "\n";
    for (size_t t = 0; t < system.GetNumTechniques(); ++t) {
        myCCParticleTechnique& technique = *system.GetTechnique(t);
        for (const char* name :
             {"name", "particle_quota", "emitter_quota", "tech_pos", "default_width", "default_height", "default_depth",
              "tech_axis", "tech_angle", "diff_group_id", "is_local", "render_type"}) {
            text += std::string(name) + "=" + attributeOf(technique, name) + "\n";
        }
        // A technique without a renderer, such as "smoke", simply adds no texture line.
        if (technique.GetRender()) text += "texture=" + attributeOf(*technique.GetRender(), "texture") + "\n";
        for (size_t e = 0; e < technique.GetNumEmitter(); ++e) {
            myCCParticleEmitter& emitter = *technique.GetEmitter(e);
            for (const char* name : {"type", "name", "direction", "position", "cycle_time", "emission_rate",
                                     "force_emit", "live_forever", "emitted_name", "start_color", "end_color",
                                     "is_cycle", "use_all_size", "live_time", "angle", "velocity", "all_xyz"}) {
                text += std::string(name) + "=" + attributeOf(emitter, name) + "\n";
            }
            // The three separate sizes count only while use_all_size is false. For the emitter
            // "child", which sets it, they are left out of the comparison and all_xyz carries the
            // size.
            if (attributeOf(emitter, "use_all_size") == "false") {
                for (const char* name : {"width", "height", "depth"}) {
                    text += std::string(name) + "=" + attributeOf(emitter, name) + "\n";
                }
            }
        }
        for (size_t a = 0; a < technique.GetNumAffector(); ++a) {
            myCCParticleAffector& affector = *technique.GetAffector(a);
            // Type must come directly before name, because the round trip test searches for the
            // two lines as one string.
            for (const char* name : {"type", "name", "affect_start", "affect_end", "exclude_list"}) {
                text += std::string(name) + "=" + attributeOf(affector, name) + "\n";
            }
        }
    }
    return text;
}

TEST_F(ScriptFixture, ReadsEveryLevelOfAScript) {
    myCCMyParticleSystem* system = parse(kEveryKind);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsTemplate());
    EXPECT_EQ(manager->GetTemplate("fx"), system);
    EXPECT_FALSE(system->IsCycle());  // the child, read after the root's attribute, wins
    EXPECT_FLOAT_EQ(system->GetTimeOut(), 2.5f);
    // The script gives "2 3"; the absent third number stays 1.
    EXPECT_EQ(attributeOf(*system, "ps_scale"), "2.0000 3.0000 1.0000");
    // Each name is followed by a bar, the last one included.
    EXPECT_EQ(attributeOf(*system, "tech_name_list"), "fire|smoke|");
    EXPECT_EQ(myCCParticleHelper::ToString(system->GetBound()), "-10.0000 -20.0000 30.0000 40.0000");

    // ASSERT rather than EXPECT, since the lines below index into the list and would use a bad
    // pointer if it were shorter.
    ASSERT_EQ(system->GetNumTechniques(), 2u);
    myCCParticleTechnique& fire = *system->GetTechnique(0);
    EXPECT_EQ(fire.GetVisualParticleQuota(), 120u);
    EXPECT_FALSE(fire.IsLocalSpace());
    ASSERT_NE(fire.GetRender(), nullptr);
    EXPECT_EQ(static_cast<Quad*>(fire.GetRender())->texture, "spark.png");
    ASSERT_EQ(fire.GetNumEmitter(), 2u);
    EXPECT_EQ(fire.GetEmitter(0)->GetTechnique(), &fire);
    // Equal weights come in reverse order; the heavier one goes last whatever its place.
    ASSERT_EQ(fire.GetNumAffector(), 3u);
    // Traced in script order: "path" with weight 10 goes in first, "a" with weight 0 goes before
    // it, then "b" with weight 0 goes before "a", which gives b, a, path.
    EXPECT_EQ(fire.GetAffector(0)->GetName(), "b");
    EXPECT_EQ(fire.GetAffector(1)->GetName(), "a");
    EXPECT_EQ(fire.GetAffector(2)->GetName(), "path");
}

TEST_F(ScriptFixture, EveryAttributeKindSurvivesParseSaveAndParse) {
    // Named "source" so that it can stay in the manager beside the reread template, which takes
    // its name "saved" from the file name without directory and extension.
    myCCMyParticleSystem* source = parse(kEveryKind, "source");
    ASSERT_NE(source, nullptr);
    TempDirectory directory;
    const std::string path = directory.path() + "/saved.xml";
    ASSERT_TRUE(manager->SaveScript(source, path));

    myCCMyParticleSystem* reread = manager->ParseScript(path);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetTemplateName(), "saved");
    // Affectors of equal weight come back reversed, as the reader inserts them.
    myCCParticleTechnique& fire = *reread->GetTechnique(0);
    ASSERT_EQ(fire.GetNumAffector(), 3u);
    // The file holds the order in memory: b, a, path. Reading it puts "a" before "b", so the list
    // is now a, b, path.
    EXPECT_EQ(fire.GetAffector(0)->GetName(), "a");
    std::string expected = describe(*source), actual = describe(*reread);
    // Exchanges the text blocks of the two "Tint" affectors. The earlier block runs from its own
    // start to the start of the later one, and the later block ends where "type=Follow" begins.
    // This works only while both blocks are adjacent and "Follow" comes right after them, as the
    // weights ensure.
    const auto swapAffectors = [](std::string text) {
        const size_t a = text.find("type=Tint\nname=a"), b = text.find("type=Tint\nname=b");
        const size_t end = text.find("type=Follow");
        const std::string first = text.substr(std::min(a, b), std::max(a, b) - std::min(a, b));
        const std::string second = text.substr(std::max(a, b), end - std::max(a, b));
        return text.substr(0, std::min(a, b)) + second + first + text.substr(end);
    };
    // Only the source's text is swapped: its b, a, path becomes a, b, path, the order the reread
    // system already has.
    EXPECT_EQ(swapAffectors(expected), actual);
}

TEST_F(ScriptFixture, CopiesOfATechniqueAreDeepAndKeepTheirOrder) {
    myCCMyParticleSystem* source = parse(kEveryKind);
    ASSERT_NE(source, nullptr);
    Ref<myCCMyParticleSystem> player = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem("fx"));
    // Only techniques are copied below, so the system's own values are set by hand to those in the
    // script; otherwise the two descriptions would differ in their first lines.
    player->SetCycleTotalTime(2.5f);
    player->SetScaleSpeed(1.5f);
    player->SetScaleTime(0.5f);
    player->SetAttribute("is_cycle", "false");
    player->SetParticleSystemScale(2, 3, 1);
    player->SetAttribute("bound", "-10 -20 30 40");
    for (size_t i = 0; i < source->GetNumTechniques(); ++i) {
        source->GetTechnique(i)->CopyAttributesTo(player->CreateTechnique());
    }
    // No swap is needed here, unlike after a save and reread: copying keeps b, a, path as it is.
    EXPECT_EQ(describe(*player), describe(*source));
    // The copied children must point to the player's technique, not back to the template's.
    EXPECT_EQ(player->GetTechnique(0)->GetEmitter(0)->GetTechnique(), player->GetTechnique(0));
    EXPECT_EQ(player->GetTechnique(0)->GetAffector(0)->GetParent(), player->GetTechnique(0));

    // The template goes before the copy is read, so a renderer shared between the two would show
    // up here. The variable source must not be used from this point on.
    manager->DestoryTemplate("fx");
    EXPECT_EQ(attributeOf(*player->GetTechnique(0)->GetRender(), "texture"), "spark.png");
}

TEST_F(ScriptFixture, ChangesTheExtensionAfterTheLastDotOfEveryTexture) {
    Ref<myCCMyParticleSystem> player = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem("fx"));
    // This technique is given no renderer, so the extension change has to pass over one. It also
    // takes index 0, which is why row i is found at technique i + 1.
    player->CreateTechnique();
    // Only what follows the last dot changes, so "ui.v2.png" keeps its "v2". A name whose only dot
    // is its first character counts as having no extension: ".png" stays, while ".dust.png" has a
    // later dot and changes. Names without a dot and empty names stay too.
    const struct {
        const char* before;
        const char* after;
    } rows[] = {{"spark.png", "spark.pkm"}, {"ui.v2.png", "ui.v2.pkm"}, {".dust.png", ".dust.pkm"},
                {".png", ".png"},           {"plain", "plain"},         {"", ""}};
    for (const auto& row : rows) {
        myCCParticleTechnique* technique = player->CreateTechnique();
        technique->CreateRender("Quad", false);
        technique->GetRender()->SetMaterialTexture(row.before);
    }
    // The new extension is passed without its dot.
    player->ChangeTexExtension("pkm");
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(player->GetTechnique(i + 1)->GetRender()->GetTextureName(), rows[i].after) << rows[i].before;
    }
}

TEST_F(ScriptFixture, SkipsWhatItCannotPlace) {
    // "Ribbon" and "Unknown" have no factory, "spot" differs from "Spot" in case, and some
    // elements have no type at all. The dyn element stands directly in a technique, where it has
    // no emitter to belong to. None of this may make the whole parse fail.
    myCCMyParticleSystem* system = parse(R"(<ParticleSystem><Technique>
        <render type="Quad"><texture>first.png</texture></render>
        <render type="Ribbon"><texture>unknown.png</texture></render>
        <render><texture>untyped.png</texture></render>
        <Emitter type="spot"/><Emitter/><Affector type="Unknown"/>
        <particle_quota>-5</particle_quota><emitter_quota>-1</emitter_quota><unknown>1</unknown><name/>
        <dyn type="angle" dyn_type="fixed"><value>1</value></dyn>
        </Technique></ParticleSystem>)");
    ASSERT_NE(system, nullptr);
    myCCParticleTechnique& technique = *system->GetTechnique(0);
    // A render element that cannot be created leaves the earlier renderer in place, and its
    // texture child must not be applied to that renderer either.
    EXPECT_EQ(attributeOf(*technique.GetRender(), "texture"), "first.png");
    EXPECT_EQ(technique.GetNumEmitter(), 0u);
    EXPECT_EQ(technique.GetNumAffector(), 0u);
    // Quotas are unsigned, so -5 has to read as 0 and not wrap round to a huge number.
    EXPECT_EQ(technique.GetVisualParticleQuota(), 0u);
    EXPECT_EQ(technique.GetEmittedEmitterQuota(), 0u);

    // In contrast to the case above, a second renderer of a known type does replace the first. The
    // name "second" is needed because "fx" is taken.
    myCCMyParticleSystem* replaced = parse(R"(<ParticleSystem><Technique><render type="Quad"><texture>a</texture>
        </render><render type="Quad"><texture>b</texture></render></Technique></ParticleSystem>)",
                                           "second");
    EXPECT_EQ(attributeOf(*replaced->GetTechnique(0)->GetRender(), "texture"), "b");
}

TEST_F(ScriptFixture, BadScriptsFailCleanly) {
    // In turn: empty text, an unclosed root, crossed tags, text without an element, and a comment
    // without a root.
    for (const char* text : {"", "<ParticleSystem>", "<a><b></a>", "just text", "<!-- only a comment -->"}) {
        EXPECT_EQ(parse(text, "bad"), nullptr) << text;
    }
    // Shows that the failed parses left nothing behind, so none of them failed merely because the
    // name "bad" was already taken.
    EXPECT_EQ(manager->GetNumTemplates(), 0u);
    // The text is valid here; the empty name alone causes the refusal.
    EXPECT_EQ(parse("<ParticleSystem/>", ""), nullptr);
    ASSERT_NE(parse("<ParticleSystem/>", "once"), nullptr);
    // A duplicate name is refused rather than replacing the template, unlike a duplicate factory
    // type.
    EXPECT_EQ(parse("<ParticleSystem/>", "once"), nullptr);
    EXPECT_EQ(manager->ParseScript("/nonexistent/effect.xml"), nullptr);
    EXPECT_EQ(manager->ParseScriptWithData(nullptr, 10, "null"), nullptr);
    EXPECT_FALSE(manager->SaveScript(nullptr, "/tmp/never.xml"));
    EXPECT_FALSE(manager->SaveScript(manager->GetTemplate("once"), "/nonexistent/dir/effect.xml"));
}

TEST_F(ScriptFixture, ANumberPastItsTypeOrNotFiniteReadsAsNone) {
    // The values fail in different ways: 1e39 is past the largest float, and 4294967346 is 2^32 +
    // 50, which would turn into a believable 50 if cut to 32 bits. The hexadecimal 0x10 must not
    // be read as 16.
    myCCMyParticleSystem* system = parse(R"(<Effect>
        <cycle_total_time>nan</cycle_total_time><ps_scale>2 inf</ps_scale><bound>-10 1e39 30 40</bound>
        <Technique>
            <particle_quota>4294967346</particle_quota><emitter_quota>-3</emitter_quota><tech_pos>1 nan 3</tech_pos>
            <default_width>1e39</default_width><default_depth>0x10</default_depth><tech_angle>-inf</tech_angle>
            <diff_group_id>99999999999</diff_group_id>
            <Emitter type="Spot"><start_color>1 nan 0 1</start_color><emission_rate>inf</emission_rate>
                <dyn type="live_time" dyn_type="random"><min>nan</min><max>1e39</max></dyn></Emitter>
            <Affector type="Tint"><affect_start>nan</affect_start><affect_end>inf</affect_end></Affector>
        </Technique>
    </Effect>)");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(attributeOf(*system, "cycle_total_time"), "0.0000");
    // Reading a list stops at the first bad number and the rest keep their defaults: "2 inf" gives
    // 2, then 1 and 1.
    EXPECT_EQ(attributeOf(*system, "ps_scale"), "2.0000 1.0000 1.0000");
    // The valid 30 and 40 after 1e39 are not used either; the last three numbers are the default
    // bound.
    EXPECT_EQ(myCCParticleHelper::ToString(system->GetBound()), "-10.0000 -32.0000 32.0000 32.0000");
    myCCParticleTechnique& technique = *system->GetTechnique(0);
    const std::pair<const char*, const char*> techniqueRows[] = {
        {"particle_quota", "0"},     {"emitter_quota", "0"},      {"tech_pos", "1.0000 0.0000 0.0000"},
        {"default_width", "0.0000"}, {"default_depth", "0.0000"}, {"tech_angle", "0.0000"},
        {"diff_group_id", "0"},
    };
    for (const auto& [name, text] : techniqueRows) EXPECT_EQ(attributeOf(technique, name), text) << name;
    myCCParticleEmitter& emitter = *technique.GetEmitter(0);
    // The third number shows the stop: the script says 0, but the default 1 remains because the
    // nan came before it.
    EXPECT_EQ(attributeOf(emitter, "start_color"), "1.0000 1.0000 1.0000 1.0000");
    EXPECT_EQ(attributeOf(emitter, "emission_rate"), "0.0000");
    EXPECT_EQ(attributeOf(emitter, "live_time"), "random:0.0000,0.0000");
    myCCParticleAffector& affector = *technique.GetAffector(0);
    EXPECT_EQ(attributeOf(affector, "affect_start"), "0.0000");
    EXPECT_EQ(attributeOf(affector, "affect_end"), "0.0000") << "no number, then held to the start";
}

TEST_F(ScriptFixture, BufferEndsAtItsLengthOrANul) {
    // The NUL is added as a char so that it becomes part of the string, and text.size() counts it
    // and the garbage behind it. The parse succeeds only if reading ends at the NUL.
    const std::string text =
        std::string("<ParticleSystem><cycle_total_time>5</cycle_total_time></ParticleSystem>") + '\0' + "<garbage";
    myCCMyParticleSystem* system = manager->ParseScriptWithData(text.data(), text.size(), "nul");
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->GetCycleTotalTime(), 5);
    // Twenty bytes hold the 16 of the root's opening tag and "<cyc". The rest of the document
    // still follows in memory, so a reader that ignored the length would succeed here.
    EXPECT_EQ(manager->ParseScriptWithData(text.data(), 20, "cut"), nullptr);
}

TEST_F(ScriptFixture, FactoriesAreFoundByExactTypeAndReplaced) {
    Ref<myCCMyParticleSystem> system = Ref<myCCMyParticleSystem>::adopt(new myCCMyParticleSystem("fx"));
    myCCParticleTechnique* technique = system->CreateTechnique();
    EXPECT_EQ(manager->CreateEmitter("spot", technique), nullptr);
    // The caller owns what CreateAffector returns, and the technique does not list it. Both
    // pointers are declared after the system, so the affectors are destroyed before the technique
    // they were made for.
    std::unique_ptr<myCCParticleAffector> light(manager->CreateAffector("Tint", technique));
    EXPECT_EQ(light->GetAffectorWeight(), 0u);
    manager->AddAffectorFactory(new HeavyTintFactory);  // the first one is deleted
    std::unique_ptr<myCCParticleAffector> heavy(manager->CreateAffector("Tint", technique));
    EXPECT_EQ(heavy->GetAffectorWeight(), 7u);
    manager->DestroyAffectorFactory("Tint");
    // Null shows that the replaced factory was not kept underneath the newer one.
    EXPECT_EQ(manager->GetAffectorFactory("Tint"), nullptr);
    // Removing a type that is no longer registered must do nothing.
    manager->DestroyAffectorFactory("Tint");
}

TEST_F(ScriptFixture, RootPathsEndInOneSeparator) {
    struct Case {
        const char* given;
        const char* kept;
    };
    // An empty path stays empty, as a lone separator would turn it into the root directory. A
    // closing backslash counts as a separator and gets no slash after it; only the path that ends
    // in neither gains one.
    for (const Case& c : {Case{"", ""}, Case{"res\\effect\\script\\", "res\\effect\\script\\"},
                          Case{"/assets/media/effect/script", "/assets/media/effect/script/"}, Case{"a/", "a/"}}) {
        manager->SetScriptRootPath(c.given);
        manager->SetTextureRootPath(c.given);
        manager->SetMeshRootPath(c.given);
        EXPECT_EQ(manager->GetScriptRootPath(), c.kept);
        EXPECT_EQ(manager->GetTextureRootPath(), c.kept);
        EXPECT_EQ(manager->GetMeshRootPath(), c.kept);
    }
}

TEST_F(ScriptFixture, PurgesOneUnusedTemplateAFrame) {
    // The times below are set back from this value. If it is smaller than the amount taken off,
    // the unsigned result wraps, and subtracting it from the current time still gives the right
    // age.
    const uint32_t now = myCCDirector::sharedDirector()->getEngTimeI();
    for (const char* name : {"a", "b", "c"}) ASSERT_NE(parse("<ParticleSystem/>", name), nullptr);
    // Ages of 10001 and 20000 are past the limit and 9000 is within it, with room for the time
    // that passes while the test runs.
    manager->GetTemplate("a")->SetLastUseTime(now - 10001);
    manager->GetTemplate("b")->SetLastUseTime(now - 9000);
    manager->GetTemplate("c")->SetLastUseTime(now - 20000);
    manager->update(0);
    // One call removes one template even though two are due. "a" goes first although "c" is older,
    // so age does not decide the order.
    EXPECT_FALSE(manager->IsParticleTemplateExist("a"));
    EXPECT_TRUE(manager->IsParticleTemplateExist("c"));
    manager->update(0);
    EXPECT_FALSE(manager->IsParticleTemplateExist("c"));
    // A further call finds nothing due, and "b" stays.
    manager->update(0);
    EXPECT_TRUE(manager->IsParticleTemplateExist("b"));
}

}  // namespace
}  // namespace quellix
