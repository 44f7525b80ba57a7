#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "effects/particles/billboard_renderer.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/ribbon_renderer.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/game_scene.h"
#include "quellix/sprites/texture_2d.h"
#include "support/allocation_counter.h"
#include "support/draw_fixture.h"

namespace quellix {
namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

/// An RGBA texture of the pixels, rows from the top of the image.
Ref<CCTexture2D> textureOf(const std::vector<uint32_t>& pixels, unsigned width, unsigned height) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(p >> shift));
    }
    auto texture = makeRef<CCTexture2D>();
    texture->initWithData(bytes.data(), kPixelFormatRGBA8888, width, height,
                          CCSize(static_cast<float>(width), static_cast<float>(height)));
    return texture;
}

/// A soft round dot, white, its alpha falling to 0 at the rim.
Ref<CCTexture2D> dotTexture(unsigned size) {
    std::vector<uint32_t> pixels;
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float alpha = std::max(0.f, 1 - std::sqrt(dx * dx + dy * dy));
            pixels.push_back(0xFFFFFF00u | static_cast<uint32_t>(alpha * 255));
        }
    }
    return textureOf(pixels, size, size);
}

int channel(uint32_t pixel, int index) { return static_cast<int>((pixel >> (24 - 8 * index)) & 0xFF); }

/// Red, green and blue within the tolerance; what the frame buffer keeps as alpha is no concern here.
MATCHER_P2(NearColour, expected, tolerance, "") {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(channel(arg, i) - channel(expected, i)) > tolerance) return false;
    }
    return true;
}

/// Effects made from script text, played without a scene and drawn by their system, as on the loading screen.
class ParticleDrawing : public testing::Test {
protected:
    ParticleDrawing() : draw(256, 256) { srand48(7); }
    ~ParticleDrawing() override {
        systems.clear();
        myCCParticleDataManager::PurgeParticleDataMgr();
        CCPoolManager::sharedPoolManager()->pop();
        // Its programs belong to this test's context.
        CCShaderCache::purgeSharedShaderCache();
    }

    /// A playing copy of the script's template, drawn whatever its render group, with the texture.
    myCCMyParticleSystem* play(const std::string& script, CCTexture2D* texture, const std::string& name = "fx") {
        myCCMyParticleSystem* source =
            myCCParticleDataManager::SharedParticleDataMgr()->ParseScriptWithData(script.data(), script.size(), name);
        if (!source) return nullptr;
        return play(source, texture);
    }
    myCCMyParticleSystem* play(myCCMyParticleSystem* source, CCTexture2D* texture) {
        myCCMyParticleSystem* system = myCCMyParticleSystem::CopyData(source, nullptr);
        system->SetForceDrawFromPs(true);
        for (size_t i = 0; i < system->GetNumTechniques(); ++i) bufferOf(system, i)->setTexture(texture);
        systems.emplace_back(system);
        return system;
    }
    static myCCParticleRenderBuffer* bufferOf(myCCMyParticleSystem* system, size_t technique) {
        myCCParticleRenderer* renderer = system->GetTechnique(technique)->GetRender();
        if (auto* billboard = dynamic_cast<myCCBillboardParticleRenderer*>(renderer))
            return billboard->GetRenderBuffer();
        return static_cast<myCCRibbonParticleRenderer*>(renderer)->GetRenderBuffer();
    }
    /// Updates every system by `dt`, then draws them all over the background.
    void frame(float dt, ccColor4B background = {0, 0, 0, 255}) {
        for (const Ref<myCCMyParticleSystem>& system : systems) system->update(dt);
        draw.clear(background);
        myCCDirector::sharedDirector()->setProjection(myCCDirector::kCCDirectorProjection2D);
        for (const Ref<myCCMyParticleSystem>& system : systems) system->visit();
        draw.endFrame();
    }

    DrawFixture draw;
    std::vector<Ref<myCCMyParticleSystem>> systems;
};

/// One still particle of 64 x 64 at the origin, of the colour, drawn with the material.
std::string stillQuad(const char* colour, int materialType, float ratio) {
    return std::string(R"(<ParticleSystem><Technique>
        <render type="Billboard"><mat_type>)") +
           std::to_string(materialType) + "</mat_type><add_power_ratio>" + std::to_string(ratio) +
           R"(</add_power_ratio></render>
        <Emitter type="Point"><force_emit>true</force_emit><emission_rate>1</emission_rate>
            <start_color>)" +
           colour + R"(</start_color>
            <dyn type="live_time" dyn_type="fixed"><value>100</value></dyn>
            <dyn type="angle" dyn_type="fixed"><value>0</value></dyn>
            <dyn type="velocity" dyn_type="fixed"><value>0</value></dyn>
        </Emitter></Technique></ParticleSystem>)";
}

TEST_F(ParticleDrawing, AnAsymmetricFrameIsTheRightWayRound) {
    ASSERT_TRUE(draw.gl);
    // The image's top row is red, green; its bottom row blue, white.
    Ref<CCTexture2D> texture = textureOf({kRed, kGreen, kBlue, kWhite}, 2, 2);
    ASSERT_NE(play(stillQuad("1 1 1 1", 0, 0), texture.get()), nullptr);
    frame(0.016f);
    EXPECT_THAT(draw.pixelAt(-24, 24), NearColour(kRed, 2));
    EXPECT_THAT(draw.pixelAt(24, 24), NearColour(kGreen, 2));
    EXPECT_THAT(draw.pixelAt(-24, -24), NearColour(kBlue, 2));
    EXPECT_THAT(draw.pixelAt(24, -24), NearColour(kWhite, 2));
    EXPECT_THAT(draw.pixelAt(40, 0), NearColour(0x000000FFu, 0));  // the quad is 64 wide
}

TEST_F(ParticleDrawing, BlendModesMixOverTheBackground) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    // Half-transparent red over blue.
    const struct {
        int materialType;
        float ratio;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0x7F0080FF},     // alpha blending
        {1, 0, 0x7F00FFFF},     // additive: the light is added, nothing beneath is hidden
        {1, 0.5f, 0x7F00BFFF},  // half of the alpha blending mixed in
        {1, 1, 0x7F0080FF},     // all of it: alpha blending with premultiplied colour
        {1, 3, 0x7F0080FF},
    };
    for (const auto& c : cases) {
        systems.clear();
        myCCParticleDataManager::SharedParticleDataMgr()->DestoryAllTemplateSystem();
        ASSERT_NE(play(stillQuad("1 0 0 0.5", c.materialType, c.ratio), white.get()), nullptr);
        frame(0.016f, {0, 0, 255, 255});
        EXPECT_THAT(draw.pixelAt(0, 0), NearColour(c.expected, 3)) << c.materialType << " " << c.ratio;
    }
}

TEST_F(ParticleDrawing, AScaledTurnedEffectWithoutCameraKeepsItsSize) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    myCCMyParticleSystem* system = play(stillQuad("1 1 1 1", 0, 0), white.get());
    system->SetParticleSystemScale(0.5f, 0.5f, 1);
    system->SetZRotation(0.3f);
    frame(0.016f);
    const std::vector<uint8_t> first = draw.gl.readPixels();
    EXPECT_EQ(draw.pixelAt(0, 0), kWhite);
    for (int i = 0; i < 5; ++i) frame(0.016f);
    EXPECT_EQ(draw.gl.readPixels(), first);
}

TEST_F(ParticleDrawing, ThePlayingEffectTakesTheNodesOwnScaleSettersAsItsScale) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    // Short-lived particles of 64 x 64 emitted away from the origin, so that those drawn after the change were all
    // emitted after it, where the scale puts them.
    std::string script = stillQuad("1 1 1 1", 0, 0);
    script.replace(script.find("<value>100</value>"), 18, "<value>0.3</value>");
    script.replace(script.find("<emission_rate>1<"), 17, "<emission_rate>50<");
    script.replace(script.find("<force_emit>true</force_emit>"), 29, "<position>60 60 0</position>");
    const auto scaled = [&](float x, float y, bool nodeSetters) {
        systems.clear();
        myCCParticleDataManager::SharedParticleDataMgr()->DestoryAllTemplateSystem();
        srand48(7);
        myCCMyParticleSystem* system = play(script, white.get());
        frame(0.2f);
        if (!nodeSetters) {
            system->SetParticleSystemScale(x, y, 1);
        } else if (x == y) {
            system->setScale(x);
        } else {
            system->setScaleX(x);
            system->setScaleY(y);
        }
        frame(0.2f);
        frame(0.2f);
        return draw.gl.readPixels();
    };
    const std::vector<uint8_t> whole = scaled(1, 1, false);
    const struct { float x, y; } scales[] = {{0.5f, 0.5f}, {0.25f, 0.5f}};
    for (const auto& scale : scales) {
        SCOPED_TRACE(testing::Message() << scale.x << " x " << scale.y);
        const std::vector<uint8_t> expected = scaled(scale.x, scale.y, false);
        EXPECT_NE(expected, whole);
        EXPECT_EQ(scaled(scale.x, scale.y, true), expected);
    }
}

TEST_F(ParticleDrawing, AnEffectInTheSceneDrawsWhereItIs) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    const std::string script = stillQuad("1 1 1 1", 0, 0);
    ASSERT_NE(manager->ParseScriptWithData(script.data(), script.size(), "fx"), nullptr);
    Ref<CCGameScene> scene = CCGameScene::create();
    scene->onEnter();
    for (const int group : {40, 100}) {
        // Outside groups 88 to 122 the scene draws the technique, inside them the system does.
        Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("fx", scene.get());
        ASSERT_TRUE(system->IsLoaded());
        system->SetRenderGroupID(group);
        system->setPosition(group == 40 ? -60 : 60, 30, 0);
        bufferOf(system.get(), 0)->setTexture(white.get());
        system->update(0.016f);
    }
    draw.clear();
    myCCDirector::sharedDirector()->setProjection(myCCDirector::kCCDirectorProjection2D);
    scene->visit();
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(-60, 30), kWhite);
    EXPECT_EQ(draw.pixelAt(60, 30), kWhite);
    EXPECT_EQ(draw.pixelAt(0, 30), 0x000000FFu);
    EXPECT_EQ(draw.pixelAt(-60, -30), 0x000000FFu);
    scene->onExit();
}

const char* const kTwoTrails = R"(<ParticleSystem><Technique><particle_quota>2</particle_quota>
    <render type="RibbonTrail"><ribbon_change_color>0 0 0 0</ribbon_change_color></render>
    <Emitter type="Position"><pos_random>false</pos_random><position>-60 -80 0</position><position>60 -40 0</position>
        <force_emit>true</force_emit><emission_rate>2</emission_rate><direction>0 1 0</direction>
        <dyn type="live_time" dyn_type="fixed"><value>100</value></dyn>
        <dyn type="angle" dyn_type="fixed"><value>0</value></dyn>
        <dyn type="velocity" dyn_type="fixed"><value>60</value></dyn>
    </Emitter></Technique></ParticleSystem>)";

TEST_F(ParticleDrawing, TrailsAreDrawnApartAndWhole) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    myCCMyParticleSystem* system = play(kTwoTrails, white.get());
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 30; ++i) frame(0.05f);  // 1.5 s: each particle has moved 90 up
    auto* ribbon = static_cast<myCCRibbonParticleRenderer*>(system->GetTechnique(0)->GetRender());
    ASSERT_EQ(ribbon->GetChainElements(0).size(), ribbon->GetChainElements(1).size());
    ASSERT_GT(ribbon->GetChainElements(0).size(), 10u);

    // Each trail from near its start to near its particle, 16 wide.
    for (float y : {-70.f, -20.f, 0.f}) EXPECT_EQ(draw.pixelAt(-60, y), kWhite) << y;
    for (float y : {-30.f, 20.f, 40.f}) EXPECT_EQ(draw.pixelAt(60, y), kWhite) << y;
    EXPECT_EQ(draw.pixelAt(-60 + 12, -20), 0x000000FFu);
    // Nothing between them: the chains are not bridged.
    for (float x : {-30.f, 0.f, 30.f}) {
        for (float y : {-60.f, -20.f, 0.f, 20.f}) EXPECT_EQ(draw.pixelAt(x, y), 0x000000FFu) << x << " " << y;
    }
}

TEST_F(ParticleDrawing, ATrailMovedPastFloatsRangeOrToNoNumberKeepsToItsElements) {
    // A script may place the effect anywhere: a trail from its last place to an endless one or to no number at all
    // takes no more than the elements it has.
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> white = textureOf({kWhite}, 1, 1);
    int made = 0;
    for (const float place : {1e38f, -1e38f, std::numeric_limits<float>::infinity(), NAN}) {
        myCCMyParticleSystem* system = play(kTwoTrails, white.get(), "trail" + std::to_string(++made));
        ASSERT_NE(system, nullptr);
        for (int i = 0; i < 4; ++i) frame(0.05f);
        system->setPosition(CCPoint(place, -place));
        for (int i = 0; i < 4; ++i) frame(0.05f);
        auto* ribbon = static_cast<myCCRibbonParticleRenderer*>(system->GetTechnique(0)->GetRender());
        for (uint32_t chain = 0; chain < 2; ++chain) {
            EXPECT_LE(ribbon->GetNumChainElements(chain), ribbon->GetMaxElements()) << place;
        }
        systems.clear();
    }
    // So may an effect's file, with the largest speed a float holds: a frame moves the particle past what int64 counts.
    std::string fast = kTwoTrails;
    fast.replace(fast.find("<value>60</value>"), 17, "<value>3e38</value>");
    myCCMyParticleSystem* system = play(fast, white.get(), "fast");
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 4; ++i) frame(0.05f);
    auto* ribbon = static_cast<myCCRibbonParticleRenderer*>(system->GetTechnique(0)->GetRender());
    EXPECT_LE(ribbon->GetNumChainElements(0), ribbon->GetMaxElements());
}

std::string sampleScript(const char* name) { return std::string(QUELLIX_SAMPLE_EFFECTS) + "/" + name; }

/// The sample's effects, played from their files with the test's textures.
myCCMyParticleSystem* sampleTemplate(const char* file) {
    myCCMyParticleSystem* source = myCCParticleDataManager::SharedParticleDataMgr()->ParseScript(sampleScript(file));
    if (!source) return nullptr;
    // The game's textures come through the csprite loader; these tests hand theirs over directly.
    for (size_t i = 0; i < source->GetNumTechniques(); ++i)
        source->GetTechnique(i)->GetRender()->SetMaterialTexture("");
    return source;
}

TEST_F(ParticleDrawing, SampleEffectsPlayWithoutAllocating) {
    ASSERT_TRUE(draw.gl);
    Ref<CCTexture2D> dot = dotTexture(16);
    myCCMyParticleSystem* sparks = play(sampleTemplate("spark_fountain.xml"), dot.get());
    myCCMyParticleSystem* comets = play(sampleTemplate("comet_trails.xml"), dot.get());
    ASSERT_TRUE(sparks && comets);
    sparks->setPosition(-64, -90, 0);
    comets->setPosition(64, 40, 0);
    comets->SetParticleSystemScale(0.6f, 0.6f, 1);
    for (int i = 0; i < 200; ++i) frame(1 / 60.f);  // past the first particles' deaths: the pools are in use

    const long before = allocationCount();
    for (int i = 0; i < 60; ++i) frame(1 / 60.f);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(sparks->GetTotalActiveNum(), 40u);
    EXPECT_GE(comets->GetTotalActiveNum(), 2u);  // of a quota of 3
    EXPECT_GT(draw.renderer->getDrawnIndices(), 6 * 40);

    // A picture for people to look at.
    EXPECT_TRUE(draw.saveFrame("sample_effects.png"));
}

}  // namespace
}  // namespace quellix
