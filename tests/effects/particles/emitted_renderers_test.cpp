/*
 * Runs particle renderers that show something other than a flat sprite: one gives each particle a
 * whole particle system, the other an animated mesh. Scripts become templates in the data manager,
 * live systems are copied from those, and each renderer hands out members of a pool through a
 * particle's m_visualIndex. The first tests call the renderers directly with particles of their
 * own; the sample tests run whole frames and read back pixels. The managers are shared by the
 * process, so the fixture points them at its own folders and purges them after each test.
 */
#include <gmock/gmock.h>
#include <tinyxml.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "effects/model3d/animation_state.h"
#include "effects/model3d/ent3d.h"
#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "effects/particles/emitted_ps_renderer.h"
#include "effects/particles/entity_renderer.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/scene/game_scene.h"
#include "quellix/sprites/csprite/decoder_media.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/texture_2d.h"
#include "quellix/sprites/texture_decoder.h"
#include "support/csprite_media.h"
#include "support/deflated_text.h"
#include "support/draw_fixture.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

constexpr uint32_t kBlack = 0x000000FF;

/// One technique of the quota whose renderer shows the effect `emitted` on every particle; without an emitter
/// nothing is emitted, so that the test hands the renderer its own particles.
std::string carrier(const std::string& emitted, int quota = 4, bool local = true) {
    return "<ParticleSystem><Technique><particle_quota>" + std::to_string(quota) + "</particle_quota><is_local>" +
           (local ? "true" : "false") + R"(</is_local><render type="EmittedPS"><ps_template>)" + emitted +
           "</ps_template></render></Technique></ParticleSystem>";
}

/// Textures from csprite files are one white pixel.
class WhiteMedia : public TestMedia {
public:
    // Ignores the decoded image and keeps just the name.
    Ref<CCTexture2D> MakeTexture(const std::string& name, const CspriteDecoded&) override {
        const uint8_t white[4] = {255, 255, 255, 255};
        auto texture = makeRef<CCTexture2D>();
        texture->initWithData(white, kPixelFormatRGBA8888, 1, 1, CCSize(1, 1));
        texture->SetTextureName(name);
        return texture;
    }
};

/// Effects in a game scene whose scripts, meshes and textures the resource service loads from the game root.
class EmittedRenderers : public ServiceTest {
protected:
    EmittedRenderers() : draw(256, 160) {
        service->AddDevelopFilePack("/fx", "develop");
        // Opens a pool of the test's own. Objects autoreleased from here on are let go at the
        // latest by the pop in the destructor.
        CCPoolManager::sharedPoolManager()->push();
        // The fixture lends its own member, so the destructor has to take the pointer back before
        // that member dies.
        setCspriteMedia(&media);
        manager->SetScriptRootPath("/fx");
        manager->SetMeshRootPath("/fx/models");
        manager->SetTextureRootPath("/fx/models");
        // No director runs this scene, so entering and leaving it are done by hand.
        scene->onEnter();
    }
    // Goes from users to what they use: first the scene and its nodes, then the managers with
    // their templates, meshes and textures, and the shader cache last. Purging a manager earlier
    // would take it from objects that are still alive.
    ~EmittedRenderers() override {
        scene->onExit();
        scene = nullptr;
        // Drains the autorelease pool, so nodes waiting there are gone before the managers are
        // purged.
        draw.endFrame();
        myCCParticleDataManager::PurgeParticleDataMgr();
        CCMeshManager::purgeSharedManager();
        CCSkeleton3DManager::purgeSharedManager();
        myCCResCspriteManager::purgeSharedManager();
        setCspriteMedia(nullptr);
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }

    // Registers the script under the name, so that a system can be created from it at once without
    // loading a file. The assertion ends just this helper, not the test that calls it.
    void cache(const std::string& name, const std::string& script) {
        ASSERT_NE(manager->ParseScriptWithData(script.data(), script.size(), name), nullptr) << name;
    }
    /// Delivers the resources the frame loop would.
    void deliver() {
        // The service comes first because the managers after it work on the data it brings. One
        // call moves each stage on by one step, and a resource that depends on another can need
        // several calls.
        service->update(0);
        media.deliver();
        myCCResCspriteManager::mysharedCCResCspriteManger()->update(0);
        CCMeshManager::sharedCCMeshManger()->update(0);
        CCSkeleton3DManager::sharedCCSkeletonManger()->update(0);
    }
    // Gives null when the technique has a renderer of another kind.
    static myCCEmittedPSParticleRenderer* emittedOf(myCCMyParticleSystem* system, size_t technique = 0) {
        return dynamic_cast<myCCEmittedPSParticleRenderer*>(system->GetTechnique(technique)->GetRender());
    }
    // The matrix is stored by columns, so elements 12 to 14 are its translation, the system's
    // place in the world.
    static kmVec3 placeOf(const myCCMyParticleSystem* system) {
        const float* m = system->GetWorldMatrix().mat;
        return {m[12], m[13], m[14]};
    }

    DrawFixture draw;
    WhiteMedia media;
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    Ref<CCGameScene> scene = CCGameScene::create();
};

// Compares exactly, which suits the whole-number places and unit axes used here but not results
// that carry rounding.
MATCHER_P3(At, x, y, z, "") { return arg.x == x && arg.y == y && arg.z == z; }

TEST_F(EmittedRenderers, EmittedSystemsFollowTheirParticlesAreReusedAndLeaveWithTheirParent) {
    cache("spark", R"(<ParticleSystem><Technique><Emitter type="Point"/></Technique></ParticleSystem>)");
    // A local technique and a world one.
    cache("carrier", R"(<ParticleSystem>
        <Technique><particle_quota>4</particle_quota><render type="EmittedPS"><ps_template>spark</ps_template></render>
        </Technique>
        <Technique><particle_quota>4</particle_quota><is_local>false</is_local>
            <render type="EmittedPS"><ps_template>spark</ps_template></render></Technique></ParticleSystem>)");
    Ref<myCCMyParticleSystem> parent = myCCMyParticleSystem::Create("carrier", scene.get());
    // With the parent here, a local particle at (20, 5, 0) puts its system at (30, 25, 0), while a
    // world one leaves it at (20, 5, 0).
    parent->setPosition(10, 20, 0);
    parent->update(0.016f);

    for (size_t t = 0; t < 2; ++t) {
        // Six particles compete for four systems: the first four get one, the fifth has to wait,
        // and the sixth is an emitter. The list points into this vector, so the vector must not
        // grow afterwards.
        std::vector<myCCParticle> particles(6);
        std::list<myCCParticle*> list;
        for (size_t i = 0; i < particles.size(); ++i) {
            // -1 means that the particle has no system yet; any other value is an index into the
            // renderer's pool.
            particles[i].m_visualIndex = -1;
            particles[i].m_position = {10.f * static_cast<float>(i), 5, 0};
            list.push_back(&particles[i]);
        }
        particles[5].m_type = myCCParticle::PT_EMITTER;  // emitters get no system
        myCCEmittedPSParticleRenderer* renderer = emittedOf(parent.get(), t);
        ASSERT_EQ(renderer->GetNumSystems(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            myCCMyParticleSystem* system = renderer->GetSystem(i);
            EXPECT_EQ(system->GetTemplateName(), "spark");
            EXPECT_TRUE(system->IsLoaded());
            EXPECT_FALSE(system->isVisible() || system->IsEnabled()) << "waiting in the pool";
            EXPECT_NE(system->getParent(), nullptr) << "in the scene";
        }
        // Drawing is what assigns systems, in list order, so particle i gets system i.
        renderer->Draw(list);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(particles[i].m_visualIndex, i);
        EXPECT_EQ(particles[4].m_visualIndex, -1) << "no system is free";
        const bool local = t == 0;
        for (size_t i = 0; i < 4; ++i) {
            myCCMyParticleSystem* system = renderer->GetSystem(i);
            EXPECT_TRUE(system->isVisible() && system->IsEnabled());
            // Local particles are carried by the technique's transform; world ones are where they are.
            const float x = 10.f * static_cast<float>(i);
            EXPECT_THAT(placeOf(system), local ? At(x + 10, 25.f, 0.f) : At(x, 5.f, 0.f)) << t << " " << i;
        }

        // A particle that moves takes its system along; one that expires frees its system for the next.
        particles[1].m_position = {50, 0, 0};
        renderer->ParticleExpired(&particles[2]);
        EXPECT_EQ(particles[2].m_visualIndex, -1);
        EXPECT_FALSE(renderer->GetSystem(2)->isVisible() || renderer->GetSystem(2)->IsEnabled());
        // The expired particle has to leave the list as well, since at -1 it would be given a
        // system again by the next draw.
        list.remove(&particles[2]);
        renderer->Draw(list);
        EXPECT_THAT(placeOf(renderer->GetSystem(1)), local ? At(60.f, 20.f, 0.f) : At(50.f, 0.f, 0.f));
        // The particle that found no free system in the first draw takes slot 2, freed by the
        // expired one.
        EXPECT_EQ(particles[4].m_visualIndex, 2);
        EXPECT_TRUE(renderer->GetSystem(2)->isVisible());
        EXPECT_EQ(particles[5].m_visualIndex, -1);
    }

    // Another template lets the old systems go; so does the parent's end.
    std::vector<Ref<myCCMyParticleSystem>> held;
    myCCEmittedPSParticleRenderer* world = emittedOf(parent.get(), 1);
    for (size_t i = 0; i < 4; ++i) held.emplace_back(world->GetSystem(i));
    cache("ember", R"(<ParticleSystem><Technique/></ParticleSystem>)");
    EXPECT_TRUE(world->SetPSTemplate("ember"));
    // The new template fills a pool of the same size as the old one.
    EXPECT_EQ(world->GetNumSystems(), 4u);
    EXPECT_EQ(world->GetSystem(0)->GetTemplateName(), "ember");
    myCCEmittedPSParticleRenderer* local = emittedOf(parent.get(), 0);
    for (size_t i = 0; i < 4; ++i) held.emplace_back(local->GetSystem(i));
    parent->removeFromParentAndCleanup(true);
    parent = nullptr;
    // References still waiting in the pool would keep the counts below above 1, so this has to
    // come before the check.
    draw.endFrame();  // drains the autorelease pool
    for (const Ref<myCCMyParticleSystem>& system : held) {
        EXPECT_EQ(system->getParent(), nullptr);
        EXPECT_EQ(system->GetNumTechniques(), 0u) << "its techniques have left the scene's groups";
        // The one reference left is the one in held.
        EXPECT_EQ(system->retainCount(), 1u) << "neither the scene nor the scheduler holds it";
    }
}

TEST_F(EmittedRenderers, QuotasAndEmptyTemplates) {
    cache("spark", R"(<ParticleSystem><Technique/></ParticleSystem>)");
    cache("big", carrier("spark", 30));
    cache("none", carrier("", 4));
    Ref<myCCMyParticleSystem> big = myCCMyParticleSystem::Create("big", scene.get());
    myCCEmittedPSParticleRenderer* renderer = emittedOf(big.get());
    // The quota of 30 is cut to a pool of 20 systems.
    EXPECT_EQ(renderer->GetNumSystems(), 20u);
    big->GetTechnique(0)->SetVisualParticleQuota(5);
    EXPECT_EQ(renderer->GetNumSystems(), 20u) << "the pool never shrinks";

    Ref<myCCMyParticleSystem> none = myCCMyParticleSystem::Create("none", scene.get());
    EXPECT_EQ(emittedOf(none.get())->GetNumSystems(), 0u);
    EXPECT_FALSE(emittedOf(none.get())->CanRender());
    emittedOf(none.get())->Init();
    EXPECT_EQ(emittedOf(none.get())->GetNumSystems(), 0u) << "an empty template makes nothing";

    EXPECT_TRUE(renderer->SetPSTemplate(""));
    EXPECT_FALSE(renderer->CanRender());
    EXPECT_EQ(renderer->GetNumSystems(), 0u);

    // The lists of the system name what its renderers show.
    char text[64] = {};
    ASSERT_TRUE(none->GetAttribute("emitted_ps_list", text, sizeof text));
    EXPECT_STREQ(text, "|");
    ASSERT_TRUE(big->GetAttribute("emitted_ps_list", text, sizeof text));
    EXPECT_STREQ(text, "|");
    emittedOf(big.get())->SetPSTemplate("spark");
    // The list is read from the renderers at the time of asking, so the template set a line
    // earlier shows up, closed by a bar.
    ASSERT_TRUE(big->GetAttribute("emitted_ps_list", text, sizeof text));
    EXPECT_STREQ(text, "spark|");
}

TEST_F(EmittedRenderers, AnEffectNeverEmitsItselfThroughAnyChain) {
    // Each would make systems without end if an effect up its chain were emitted again.
    cache("self", carrier("self"));
    // Two particles each keep the trees small: a system of a holds two of b, and those would hold
    // a again.
    cache("a", carrier("b", 2));
    cache("b", carrier("a", 2));
    cache("p", carrier("q", 2));
    cache("q", carrier("r", 2));
    cache("r", carrier("p", 2));
    cache("x", carrier("y", 2));
    // Written as a file and not cached, so y is unknown when x is created and the test for a cycle
    // has to work when the script arrives.
    directory.write("game/fx/y.xml", deflated(carrier("x", 2)));  // loads later

    Ref<myCCMyParticleSystem> self = myCCMyParticleSystem::Create("self", scene.get());
    EXPECT_FALSE(emittedOf(self.get())->CanRender());
    EXPECT_EQ(emittedOf(self.get())->GetNumSystems(), 0u);
    EXPECT_EQ(emittedOf(self.get())->GetPSTemplate(), "");

    Ref<myCCMyParticleSystem> a = myCCMyParticleSystem::Create("a", scene.get());
    ASSERT_EQ(emittedOf(a.get())->GetNumSystems(), 2u);
    myCCMyParticleSystem* b = emittedOf(a.get())->GetSystem(0);
    // The chain names the effects above a system. b would emit "a", finds it there, and makes no
    // pool.
    EXPECT_THAT(b->GetEmittingChain(), testing::ElementsAre("a"));
    EXPECT_EQ(emittedOf(b)->GetNumSystems(), 0u);
    EXPECT_FALSE(emittedOf(b)->CanRender());

    Ref<myCCMyParticleSystem> p = myCCMyParticleSystem::Create("p", scene.get());
    myCCMyParticleSystem* q = emittedOf(p.get())->GetSystem(1);
    ASSERT_EQ(emittedOf(q)->GetNumSystems(), 2u);
    myCCMyParticleSystem* r = emittedOf(q)->GetSystem(0);
    // The nearest effect comes first. r would emit p, which is not its direct parent, so the whole
    // chain has to be searched. The creation ends with two systems of q and two of r under each,
    // six in all.
    EXPECT_THAT(r->GetEmittingChain(), testing::ElementsAre("q", "p"));
    EXPECT_EQ(emittedOf(r)->GetNumSystems(), 0u) << "p is two effects up";

    Ref<myCCMyParticleSystem> x = myCCMyParticleSystem::Create("x", scene.get());
    myCCEmittedPSParticleRenderer* ys = emittedOf(x.get());
    ASSERT_EQ(ys->GetNumSystems(), 2u);
    // The pool is made before the template is known; its systems stay empty until the script is
    // there.
    EXPECT_FALSE(ys->GetSystem(0)->IsLoaded());
    // The two systems are waited for separately, because each takes up the loaded script on its
    // own.
    ASSERT_TRUE(deliverUntil([&] { return ys->GetSystem(0)->IsLoaded() && ys->GetSystem(1)->IsLoaded(); }));
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(ys->GetSystem(i)->GetNumTechniques(), 1u);
        EXPECT_EQ(emittedOf(ys->GetSystem(i))->GetNumSystems(), 0u);
        EXPECT_FALSE(emittedOf(ys->GetSystem(i))->CanRender());
    }
}

TEST_F(EmittedRenderers, EntityScriptAttributesReadWriteAndCopy) {
    cache("fig", R"(<ParticleSystem><Technique><render type="Entity">
        <mesh_name>hero.mesh</mesh_name><entity_axis>0 0 0</entity_axis><u_cycle>false</u_cycle>
        <offset_u>0.25</offset_u><anim_loop>true</anim_loop>
        <dyn type="scroll_v" dyn_type="fixed"><value>5</value></dyn></render></Technique></ParticleSystem>)");
    myCCMyParticleSystem* source = manager->GetTemplate("fig");
    auto* templateRenderer = static_cast<myCCEntityParticleRenderer*>(source->GetTechnique(0)->GetRender());
    EXPECT_EQ(templateRenderer->GetNumEntities(), 0u) << "a template loads nothing";
    // The script's axis of 0 0 0 has no direction to normalise, so the upright axis is used.
    EXPECT_THAT(templateRenderer->GetAxis(), At(0.f, 1.f, 0.f));
    // Axes are stored with length 1, so 2 along z becomes 1.
    ASSERT_TRUE(templateRenderer->SetAttribute("entity_axis", "0 0 2"));
    EXPECT_THAT(templateRenderer->GetAxis(), At(0.f, 0.f, 1.f));
    EXPECT_TRUE(templateRenderer->SetAttribute("entity_axis", "1 3"));  // z from (1, 0, 0)
    // The missing z becomes 0. (1, 3, 0) has a length of about 3.1623, so x is 1 / 3.1623 =
    // 0.3162.
    EXPECT_NEAR(templateRenderer->GetAxis().x, 0.3162f, 1e-4);
    EXPECT_TRUE(templateRenderer->SetAttribute("entity_axis", "0 0 1e30"));  // its square past float's range
    // 1e30 squared is 1e60, while a float ends near 3.4e38. The axis must still come out as a unit
    // vector and not as zeros or NaN.
    EXPECT_THAT(templateRenderer->GetAxis(), At(0.f, 0.f, 1.f));

    char text[64] = {};
    const std::pair<const char*, const char*> answers[] = {
        {"mesh_name", "hero.mesh"}, {"u_cycle", "false"},    {"v_cycle", "true"},          {"offset_u", "0.2500"},
        {"anim_loop", "true"},      {"anim_name", "action"}, {"scroll_v", "fixed:5.0000"}, {"scroll_u", "fixed:0.0000"},
    };
    // Names the script leaves out, such as v_cycle and scroll_u, answer with their defaults, and
    // so does anim_name with "action".
    for (const auto& [name, answer] : answers) {
        ASSERT_TRUE(templateRenderer->GetAttribute(name, text, sizeof text)) << name;
        EXPECT_STREQ(text, answer) << name;
    }
    EXPECT_FALSE(templateRenderer->SetAttribute("anim_name", "walk")) << "no script sets it";

    TiXmlElement element("render");
    templateRenderer->SaveScript(&element);
    std::vector<std::string> written;
    // A dyn element's tag does not tell which attribute it holds, so it is listed by its type.
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        written.push_back(child->Attribute("type") ? std::string("dyn ") + child->Attribute("type") : child->Value());
    // Attributes still at their defaults, such as v_cycle and scroll_u, are not written.
    EXPECT_THAT(written,
                testing::ElementsAre("mesh_name", "dyn scroll_v", "entity_axis", "u_cycle", "offset_u", "anim_loop"));

    // A live copy has one entity a particle, each asking for the mesh under the mesh root.
    templateRenderer->SetAnimName("wave");
    Ref<myCCMyParticleSystem> live = myCCMyParticleSystem::Create("fig", scene.get());
    auto* renderer = static_cast<myCCEntityParticleRenderer*>(live->GetTechnique(0)->GetRender());
    // The script names no quota, so the technique's default decides how many entities are made.
    EXPECT_EQ(renderer->GetNumEntities(), myCCParticleTechnique::DEFAULT_PARTICLE_QUOTA);
    EXPECT_EQ(renderer->GetMeshPath(), "/fx/models/hero.mesh");
    EXPECT_EQ(renderer->GetEntity(0).entity->GetMesh()->GetName(), "/fx/models/hero.mesh");
    ASSERT_TRUE(renderer->GetAttribute("anim_name", text, sizeof text));
    EXPECT_STREQ(text, "wave");
    ASSERT_TRUE(renderer->GetAttribute("offset_u", text, sizeof text));
    EXPECT_STREQ(text, "0.2500");
    ASSERT_TRUE(live->GetAttribute("mesh_list", text, sizeof text));
    EXPECT_STREQ(text, "hero.mesh|");
    EXPECT_FALSE(renderer->CanRender()) << "the mesh has not loaded";

    // A fixed speed of 5 scrolls 5 a second, and the scroll starts again once it reaches 20.
    myCCParticle particle;
    // Ties the particle to entity 3 by hand, since no draw has assigned one.
    particle.m_visualIndex = 3;
    std::list<myCCParticle*> list{&particle};
    const float expected[] = {5, 10, 15, 0, 5};
    // Each update lasts one second at a speed of 5, so the scroll runs 5, 10, 15. The fourth step
    // reaches 20 and falls back to 0, and the fifth gives 5 again. scroll_u has a fixed speed of 0
    // and stays where it is.
    for (const float v : expected) {
        renderer->UpdateParticleSystem(list, 1);
        EXPECT_EQ(renderer->GetEntity(3).scrollV, v);
        EXPECT_EQ(renderer->GetEntity(3).scrollU, 0);
    }
    renderer->ParticleExpired(&particle);
    EXPECT_EQ(particle.m_visualIndex, -1);
    // The scroll is reset on expiry, so the next particle to use this entity starts at 0.
    EXPECT_EQ(renderer->GetEntity(3).scrollV, 0);
}

/// The sample's skinned model, written by its own script, shown by the sample's effect, its texture decoded for real.
class SampleModel : public EmittedRenderers {
protected:
    SampleModel() {
        // Replaces the white-pixel media of the base fixture, so that the texture's real colours
        // reach the screen.
        setCspriteMedia(&decoded);
        myTexDecoder::sharedTexDecoder()->Start();
        // The result is kept and not asserted here, because a fatal assertion cannot be used in a
        // constructor. Each test checks it first.
        written = runSamplePython({std::string(QUELLIX_SAMPLE) + "/models/make_model.py", gameRoot + "/fx/models"});
    }
    // Runs before the base destructor, while the decoding media is still alive. Textures go first,
    // then the decoder, and then the pointer returns to the base's media, because decoded is
    // destroyed before the base cleans up.
    ~SampleModel() override {
        myCCResCspriteManager::purgeSharedManager();
        myTexDecoder::purgeSharedTexDecoder();
        setCspriteMedia(&media);
    }
    // One turn of the frame loop: finished textures and files are handed out before the system is
    // updated, and the drawing lies between clear and endFrame. A dt of 0 draws again without
    // moving time on.
    void frame(myCCMyParticleSystem* system, float dt) {
        myTexDecoder::sharedTexDecoder()->update(0);
        deliver();
        system->update(dt);
        draw.clear();
        myCCDirector::sharedDirector()->setProjection(myCCDirector::kCCDirectorProjection2D);
        system->visit();
        draw.endFrame();
    }
    /// The pixel under the world point, as its 0xRRGGBB.
    uint32_t rgbAt(float x, float y) const { return draw.pixelAt(x, y) >> 8; }

    DecoderCspriteMedia decoded;
    bool written = false;
};

/// Within 24 of the colour 0xRRGGBB in each channel: the texture is a JPEG kept at 4 bits a channel.
MATCHER_P(Near, colour, "") {
    // Takes blue, green and red in turn. The channels are made signed before subtracting, as an
    // unsigned difference below zero would wrap to a huge number.
    for (const int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(arg >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF)) > 24)
            return false;
    }
    return true;
}
// Colours to expect on the figure, without alpha so that they compare with rgbAt. kGround is what
// shows where nothing is drawn.
constexpr uint32_t kFur = 0x5496E2;
constexpr uint32_t kBelly = 0xD6E8FA;
constexpr uint32_t kEye = 0x281C18;
constexpr uint32_t kFeet = 0xEC963C;
constexpr uint32_t kGround = 0x000000;

TEST_F(SampleModel, TheSampleEffectShowsThreeWavingFiguresThatReuseTheirEntities) {
    ASSERT_TRUE(draw.gl);
    ASSERT_TRUE(written);
    myCCMyParticleSystem* source = manager->ParseScript(std::string(QUELLIX_SAMPLE) + "/effects/model_effect.xml");
    ASSERT_NE(source, nullptr);
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::CopyData(source, nullptr);
    // The copy is in no scene; frame() visits it directly, and its particles have to be drawn by
    // that visit.
    system->SetForceDrawFromPs(true);
    auto* renderer = static_cast<myCCEntityParticleRenderer*>(system->GetTechnique(0)->GetRender());
    ASSERT_EQ(renderer->GetNumEntities(), 3u);
    EXPECT_TRUE(renderer->IsAnimationPending());
    // Each try runs a full frame, as mesh, skeleton and texture arrive over several. The last
    // entity's skeleton is waited for too, since the test poses all three.
    ASSERT_TRUE(deliverUntil([&] {
        frame(system.get(), 0.016f);
        return renderer->CanRender() && renderer->GetEntity(2).entity->GetSkeletonInstance() != nullptr;
    }));
    EXPECT_FALSE(renderer->IsAnimationPending()) << "the mesh has a skeleton";
    ASSERT_EQ(system->GetTotalActiveNum(), 3u);

    // Particles of 30 in a technique of 20 draw the figure at 1.5 times its size. Its arm, pivoting at (11.25, 4.5)
    // from its origin, leans 20 degrees out to its right; "action" swings it 30 degrees further out at the start and
    // 30 degrees back in halfway. The hand is 12 from the pivot, the middle of the arm 6; where the hand is in one
    // pose the other shows the ground, and the middle of the arm swung out is clear of the body.
    struct Pose {
        float time;
        kmVec2 hand, handInTheOtherPose;
        uint32_t armOutColour;
    };
    // Out, the arm leans 20 + 30 = 50 degrees from upright: 11.25 + 12 * sin 50 = 20.44 and 4.5 +
    // 12 * cos 50 = 12.21. In, it leans 10 degrees the other way: 11.25 - 12 * sin 10 = 9.17 and
    // 4.5 + 12 * cos 10 = 16.32. armOut uses 6 in place of 12 in the first sum.
    const kmVec2 handOut{20.44f, 12.21f}, handIn{9.17f, 16.32f}, armOut{15.84f, 8.36f};
    // The second pose looks for the ground where the arm was in the first, so a figure that does
    // not move fails one of them.
    for (const Pose& pose : {Pose{0, handOut, handIn, kFur}, Pose{1, handIn, handOut, kGround}}) {
        for (size_t i = 0; i < 3; ++i) {
            CCAnimationState* state = renderer->GetEntity(i).entity->getAnimationState("action");
            ASSERT_NE(state, nullptr);
            EXPECT_TRUE(state->getEnabled() && state->getLoop());
            state->setTimePosition(pose.time);
        }
        // A step of 0 keeps the animation at the time just set; a real step would swing the arm
        // past the points measured.
        frame(system.get(), 0);
        // The three figures stand at these x, and the offsets below are taken from each figure's
        // origin.
        for (const float x : {-60.f, 0.f, 60.f}) {
            EXPECT_THAT(rgbAt(x - 10.5f, 6), Near(kFur)) << x;
            EXPECT_THAT(rgbAt(x, -6), Near(kBelly)) << x;
            // Eyes and feet are mirrored about the middle, so one offset serves both sides.
            for (const float side : {-1.f, 1.f}) {
                EXPECT_THAT(rgbAt(x + side * 5.7f, 4.8f), Near(kEye)) << x << " side " << side;
                EXPECT_THAT(rgbAt(x + side * 6.75f, -12.75f), Near(kFeet)) << x << " side " << side;
            }
            EXPECT_THAT(rgbAt(x + 18.75f, -1.5f), Near(kGround)) << x << ": 15 wide either side";
            EXPECT_THAT(rgbAt(x + pose.hand.x, pose.hand.y), Near(kBelly)) << x << " at " << pose.time;
            EXPECT_THAT(rgbAt(x + pose.handInTheOtherPose.x, pose.handInTheOtherPose.y), Near(kGround))
                << x << " at " << pose.time;
            EXPECT_THAT(rgbAt(x + armOut.x, armOut.y), Near(pose.armOutColour)) << x << " at " << pose.time;
        }
    }

    // A particle that expires frees its entity, which the next new particle takes.
    myCCParticle* first = system->GetTechnique(0)->GetActiveParticles().front();
    // Read before the expiry, which clears it in the particle.
    const int index = first->m_visualIndex;
    ASSERT_GE(index, 0);
    // Tells just the renderer. The particle stays in the technique's active list, so the next
    // frame treats it as one without an entity and gives it the free slot, which is the one it
    // had.
    renderer->ParticleExpired(first);
    EXPECT_FALSE(renderer->GetEntity(static_cast<size_t>(index)).inUse);
    EXPECT_EQ(renderer->FindFirstNoneVisible(), index);
    frame(system.get(), 0);
    EXPECT_EQ(first->m_visualIndex, index);
    EXPECT_TRUE(renderer->GetEntity(static_cast<size_t>(index)).inUse);
    // -1 says that no entity is free: three particles hold all three.
    EXPECT_EQ(renderer->FindFirstNoneVisible(), -1);

    // A picture for people to look at.
    EXPECT_TRUE(draw.saveFrame("sample_model.png"));
}

TEST_F(SampleModel, ATechniqueWithoutADefaultSizeShowsTheModelAtItsOwnSize) {
    ASSERT_TRUE(draw.gl);
    ASSERT_TRUE(written);
    // Particles of 30 over a default size of 0 would scale the figure without end.
    const std::optional<Bytes> stored = readFile(std::string(QUELLIX_SAMPLE) + "/effects/model_effect.xml");
    ASSERT_TRUE(stored);
    std::string script(reinterpret_cast<const char*>(stored->data()), stored->size());
    for (const char* axis : {"width", "height", "depth"}) {
        // The closing bracket in the search text makes it match the whole number 20 and not the
        // start of a longer one.
        const std::string size = std::string("<default_") + axis + ">20<";
        const size_t at = script.find(size);
        // Stops the test if the sample no longer has this default; replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << axis;
        script.replace(at, size.size(), std::string("<default_") + axis + ">0<");
    }
    // Registered under a name of its own, apart from the unchanged sample effect.
    myCCMyParticleSystem* source = manager->ParseScriptWithData(script.data(), script.size(), "flat");
    ASSERT_NE(source, nullptr);
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::CopyData(source, nullptr);
    system->SetForceDrawFromPs(true);
    auto* renderer = static_cast<myCCEntityParticleRenderer*>(system->GetTechnique(0)->GetRender());
    ASSERT_TRUE(deliverUntil([&] {
        frame(system.get(), 0.016f);
        return renderer->CanRender() && renderer->GetEntity(2).entity->GetSkeletonInstance() != nullptr;
    }));
    frame(system.get(), 0);
    // Two thirds of the size the sample's effect shows it at.
    for (const float x : {-60.f, 0.f, 60.f}) {
        EXPECT_THAT(rgbAt(x - 7, 4), Near(kFur)) << x;
        EXPECT_THAT(rgbAt(x, -4), Near(kBelly)) << x;
        EXPECT_THAT(rgbAt(x + 12.5f, -1), Near(kGround)) << x;
    }
}

}  // namespace
}  // namespace quellix
