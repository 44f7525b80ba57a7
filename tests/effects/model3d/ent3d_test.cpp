/*
 * Checks CCEnt3D from loading to pixels. Each test writes mesh and skeleton samples from JSON
 * descriptions, gives their paths to entities and runs frames until the resource service and the
 * two managers have delivered them. PreDraw then advances the animation and skins the vertices,
 * and Draw puts out the result, which some tests read back as pixels. The remaining checks cover
 * what entities share, what they keep for themselves and when meshes and skeletons are released.
 */
#include "effects/model3d/ent3d.h"

#include <gmock/gmock.h>

#include "effects/model3d/animation_state.h"
#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/sprites/texture_2d.h"
#include "support/allocation_counter.h"
#include "support/draw_fixture.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlack = 0x000000FF;

/// A square of four coloured vertices (position, texture coordinates, colour), every vertex bound to one bone.
std::string square(float left, float bottom, const char* color, int bone) {
    // Positions go through std::to_string as decimals, while the colour is pasted in as ready-made
    // text such as "255, 0, 0, 255".
    auto vertex = [&](float x, float y, int u, int v) {
        return "[" + std::to_string(x) + ", " + std::to_string(y) + ", 0, " + std::to_string(u) + ", " +
               std::to_string(v) + ", " + color + "]";
    };
    const std::string b = std::to_string(bone);
    // The offsets follow from the format 3f2f4B: three floats take bytes 0 to 11, two floats bytes
    // 12 to 19, and the four colour bytes start at 20. Both triangles, 0-1-2 and 2-1-3, run
    // counterclockwise. Each assignment is vertex, bone and weight, so with weight 1 a vertex
    // follows its bone fully.
    return R"({"material": "skin", "indices": [0, 1, 2, 2, 1, 3],
        "elements": [{"type": 2, "semantic": 1, "offset": 0}, {"type": 1, "semantic": 7, "offset": 12},
                     {"type": 9, "semantic": 5, "offset": 20}],
        "buffers": [{"format": "3f2f4B", "vertices": [)" +
           vertex(left, bottom, 0, 1) + ", " + vertex(left + 20, bottom, 1, 1) + ", " +
           vertex(left, bottom + 20, 0, 0) + ", " + vertex(left + 20, bottom + 20, 1, 0) + R"(]}],
        "assignments": [[0, )" +
           b + ", 1], [1, " + b + ", 1], [2, " + b + ", 1], [3, " + b + R"(, 1]]})";
}

/// A red square on bone 0 left of the origin and a green one on bone 1 right of it; "lift" raises bone 1 by 20
/// over its length of 1 s.
const std::string kHero = R"({"skeleton": "hero.skeleton", "sub_meshes": [)" + square(-30, -10, "255, 0, 0, 255", 0) +
                          ", " + square(10, -10, "0, 255, 0, 255", 1) + "]}";
// The bones sit at the centres of the two squares. The first key of "lift" repeats the binding
// position of bone 1, so time 0 looks like the unanimated pose. Bone 0 has no track, which leaves
// the red square in place throughout.
constexpr const char* kHeroSkeleton = R"({
    "bones": [{"handle": 0, "position": [-20, 0, 0]}, {"handle": 1, "position": [20, 0, 0]}],
    "animations": [{"name": "lift", "length": 1, "tracks": [{"bone": 1, "key_frames": [
        {"time": 0, "translation": [20, 0, 0]}, {"time": 1, "translation": [20, 20, 0]}]}]}]})";

class Models : public ServiceTest {
protected:
    Models() {
        service->AddDevelopFilePack("/res", "develop");
        // Collects what the test autoreleases, until the destructor pops it. A test that pops this
        // pool itself has to push another.
        CCPoolManager::sharedPoolManager()->push();
        meshes = CCMeshManager::sharedCCMeshManger();
        skeletons = CCSkeleton3DManager::sharedCCSkeletonManger();
        // A white texel leaves the vertex colours unchanged, so pixels can be compared with exact
        // values.
        const uint8_t white[4] = {255, 255, 255, 255};
        texture->initWithData(white, kPixelFormatRGBA8888, 1, 1, CCSize(1, 1));
    }
    ~Models() override {
        CCMeshManager::purgeSharedManager();
        CCSkeleton3DManager::purgeSharedManager();
        CCShaderCache::purgeSharedShaderCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    void write(const std::string& kind, const std::string& name, const std::string& description) {
        runSampleWriter(kind.c_str(), gameRoot + "/res/models/" + name, description);
    }
    // The service runs first, so that files it delivers are there for the managers in the same
    // frame. The managers' updates also carry out the delayed release of unused resources.
    void frame() {
        service->update(0);
        meshes->update(0);
        skeletons->update(0);
    }
    // Waits for the skeleton instance, so it suits only models that name a skeleton; tests of a
    // static mesh wait for its vertex buffer instead.
    bool loaded(const CCEnt3D& entity) {
        return deliverUntil([&] {
            frame();
            return entity.GetSkeletonInstance() != nullptr;
        });
    }
    void drawAt(CCEnt3D& entity, float x, float y) {
        kmGLPushMatrix();
        kmGLMultMatrix(kmMat4Translation({x, y, 0}));
        entity.Draw();
        kmGLPopMatrix();
    }

    // Declared ahead of the texture, so it is set up before the texture is made and outlives it at
    // the end.
    DrawFixture draw{80, 80};
    CCMeshManager* meshes = nullptr;
    CCSkeleton3DManager* skeletons = nullptr;
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
};

TEST_F(Models, SkinnedEntitiesOfOneMeshPoseByThemselvesAndTheirResourcesGoAfterTheDelay) {
    ASSERT_TRUE(draw.gl);
    write("mesh", "hero.mesh", kHero);
    write("skeleton", "hero.skeleton", kHeroSkeleton);
    auto first = std::make_unique<CCEnt3D>();
    auto second = std::make_unique<CCEnt3D>();
    first->SetAnimationEnable("lift", true, false);  // before anything has loaded
    for (CCEnt3D* entity : {first.get(), second.get()}) {
        entity->SetMesh("/res/models/hero.mesh");
        entity->setTexture(texture);
        // Nothing has been delivered yet, so there is nothing to draw.
        EXPECT_FALSE(entity->PreDraw(0));
    }
    ASSERT_TRUE(loaded(*first));
    ASSERT_TRUE(loaded(*second));
    EXPECT_EQ(first->GetMesh(), second->GetMesh());
    EXPECT_EQ(first->GetSkeleton(), second->GetSkeleton());
    // The mesh names its skeleton by bare file name, and the path is completed with the mesh's own
    // directory.
    EXPECT_EQ(first->GetSkeleton()->GetName(), "/res/models/hero.skeleton");
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 8u);
    // The setting made before loading was kept and applied to the first entity alone, although
    // both share one skeleton.
    EXPECT_TRUE(first->getAnimationState("lift")->getEnabled());
    EXPECT_FALSE(first->getAnimationState("lift")->getLoop());
    EXPECT_FALSE(second->getAnimationState("lift")->getEnabled());

    // The first is lifted halfway, the second stays in its binding pose, 25 points lower.
    ASSERT_TRUE(first->PreDraw(0.5f));
    ASSERT_TRUE(second->PreDraw(0.5f));
    draw.clear();
    drawAt(*first, 0, 0);
    drawAt(*second, 0, -25);
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(-20, 0), kRed);
    // Half of 1 s lifts by 10, so the first green square spans y 0 to 20 instead of -10 to 10: 15
    // is inside and -5 is not. The second one, unlifted and drawn 25 lower, spans -35 to -15; had
    // it shared the lift, it would reach up to -5 and cover -12.
    EXPECT_EQ(draw.pixelAt(20, 15), kGreen);
    EXPECT_EQ(draw.pixelAt(20, -5), kBlack) << "lifted by 10";
    EXPECT_EQ(draw.pixelAt(-20, -25), kRed);
    EXPECT_EQ(draw.pixelAt(20, -30), kGreen);
    EXPECT_EQ(draw.pixelAt(20, -12), kBlack) << "not lifted";

    // The second starts its own lift; the first has ended its non-looping one, whose end shows the first pose.
    EXPECT_TRUE(second->SetAnimationEnable("lift", true, true));
    // The first goes from 0.5 s to past the end at 1 s. The second was not enabled during the
    // earlier PreDraw, so its lift starts at 0 and reaches 0.25 s.
    ASSERT_TRUE(first->PreDraw(2));
    ASSERT_TRUE(second->PreDraw(0.25f));
    draw.clear();
    drawAt(*first, 0, 0);
    drawAt(*second, 0, -25);
    draw.endFrame();
    EXPECT_TRUE(first->getAnimationState("lift")->hasEnded());
    // Back in the first pose the square spans y -10 to 10; held at the last key it would span 10
    // to 30 and swap these two results. The second, lifted by 5, spans -30 to -10, which takes in
    // -11 and leaves out -32.
    EXPECT_EQ(draw.pixelAt(20, 5), kGreen);
    EXPECT_EQ(draw.pixelAt(20, 15), kBlack);
    EXPECT_EQ(draw.pixelAt(20, -11), kGreen) << "lifted by 5";
    EXPECT_EQ(draw.pixelAt(20, -32), kBlack);

    first.reset();
    second.reset();
    frame();
    ASSERT_NE(meshes->GetByName("/res/models/hero.mesh"), nullptr) << "kept for its delay";
    // Moving the engine clock on stands in for waiting out the delay; the next frame then drops
    // both resources.
    g_testEngineTime += 6000;
    frame();
    EXPECT_EQ(meshes->GetByName("/res/models/hero.mesh"), nullptr);
    EXPECT_EQ(skeletons->GetByName("/res/models/hero.skeleton"), nullptr);
}

TEST_F(Models, SkinningAndDrawingAFrameAllocateNothing) {
    ASSERT_TRUE(draw.gl);
    write("mesh", "hero.mesh", kHero);
    write("skeleton", "hero.skeleton", kHeroSkeleton);
    CCEnt3D entity;
    entity.SetMesh("/res/models/hero.mesh");
    entity.setTexture(texture);
    ASSERT_TRUE(loaded(entity));
    entity.SetAnimationEnable("lift", true, true);
    const auto drawnFrame = [&] {
        entity.PreDraw(0.1f);
        entity.Draw();
        draw.renderer->render();
    };
    // The first frame may allocate what is made once and kept, so it runs before the counting
    // starts.
    drawnFrame();
    long before = allocationCount();
    // Starting at 0.1 s, ten steps of 0.1 s carry the looping animation past its end at 1 s, so
    // the wrap is counted too.
    for (int i = 0; i < 10; ++i) entity.PreDraw(0.1f);
    EXPECT_EQ(allocationCount() - before, 0) << "skinning";
    before = allocationCount();
    for (int i = 0; i < 10; ++i) drawnFrame();
    EXPECT_EQ(allocationCount() - before, 0) << "skinning and drawing";
    // Shows that the counted frames really drew something, as drawing nothing would also allocate
    // nothing.
    EXPECT_EQ(draw.pixelAt(-20, 0), kRed);
}

TEST_F(Models, AStaticMeshHasAStaticBufferAndIsAlwaysReady) {
    ASSERT_TRUE(draw.gl);
    // The square still carries its bone assignments; leaving out the skeleton entry is what makes
    // the mesh static.
    write("mesh", "crate.mesh", R"({"sub_meshes": [)" + square(-10, -10, "255, 0, 0, 255", 0) + "]}");
    CCEnt3D entity;
    entity.SetMesh("/res/models/crate.mesh");
    ASSERT_TRUE(deliverUntil([&] {
        frame();
        return entity.GetVertexBuffer() != 0;
    }));
    EXPECT_TRUE(entity.PreDraw(1));
    EXPECT_EQ(entity.GetSkeleton(), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, entity.GetVertexBuffer());
    GLint usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(usage, GL_STATIC_DRAW);

    draw.clear();
    entity.Draw();
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(-20, 0), kBlack) << "without a texture nothing is drawn";
    // The texture takes effect at the next Draw, with no new loading or PreDraw.
    entity.setTexture(texture);
    draw.clear();
    entity.Draw();
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(0, 0), kRed);
}

TEST_F(Models, ASecondMeshDropsTheFirstModel) {
    write("mesh", "hero.mesh", kHero);
    write("skeleton", "hero.skeleton", kHeroSkeleton);
    write("mesh", "crate.mesh", R"({"sub_meshes": [)" + square(-10, -10, "255, 0, 0, 255", 0) + "]}");
    CCEnt3D entity;
    entity.SetMesh("/res/models/hero.mesh");
    ASSERT_TRUE(loaded(entity));
    entity.SetMesh("/res/models/crate.mesh");
    // Checked before another frame runs: SetMesh itself lets go of the old model, without waiting
    // for the new one to arrive.
    EXPECT_EQ(entity.GetSkeleton(), nullptr);
    EXPECT_EQ(entity.GetSkeletonInstance(), nullptr);
    EXPECT_EQ(entity.getAnimationState("lift"), nullptr);
    EXPECT_EQ(entity.GetVertexBuffer(), 0u);
    ASSERT_TRUE(deliverUntil([&] {
        frame();
        return entity.GetVertexBuffer() != 0;
    }));
    // The crate is one square of 4 vertices, where the hero had 8.
    EXPECT_EQ(entity.GetMesh()->GetVertexCount(), 4u);
    EXPECT_FALSE(entity.SetAnimationEnable("walk", false, false)) << "never enabled";
}

TEST_F(Models, AMeshCompletionStartsItsSkeletonAfresh) {
    write("mesh", "hero.mesh", kHero);
    write("skeleton", "hero.skeleton", kHeroSkeleton);
    CCEnt3D entity;
    entity.SetMesh("/res/models/hero.mesh");
    entity.SetAnimationEnable("lift", true, true);
    ASSERT_TRUE(loaded(entity));
    // Repeats the completion by hand for a mesh already in place. The instance has to be gone at
    // once, or the wait below would succeed with the old one.
    entity.LoadMeshCompleted(entity.GetMesh());
    EXPECT_EQ(entity.GetSkeletonInstance(), nullptr) << "the old instance goes with the old skeleton request";
    ASSERT_TRUE(loaded(entity));
    EXPECT_TRUE(entity.getAnimationState("lift")->getEnabled());
}

TEST_F(Models, AnEntityThatOutlivesTheManagersLetsItsMeshAndSkeletonGo) {
    write("mesh", "hero.mesh", kHero);
    write("skeleton", "hero.skeleton", kHeroSkeleton);
    write("mesh", "crate.mesh", R"({"sub_meshes": [)" + square(-10, -10, "255, 0, 0, 255", 0) + "]}");
    auto hero = std::make_unique<CCEnt3D>();
    hero->SetMesh("/res/models/hero.mesh");
    ASSERT_TRUE(loaded(*hero));
    auto crate = std::make_unique<CCEnt3D>();
    crate->SetMesh("/res/models/crate.mesh");  // still loading
    const Ref<CCMesh> heroMesh = hero->GetMesh();
    const Ref<CCSkeleton> heroSkeleton = hero->GetSkeleton();
    const Ref<CCMesh> crateMesh = crate->GetMesh();
    // Releases the autoreleased references, which would otherwise add to the counts below. The new
    // pool is the one the fixture's destructor pops.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    // The managers go before the entities here. The fixture's raw pointers to them are not to be
    // used from now on, which rules out calling frame().
    CCMeshManager::purgeSharedManager();
    CCSkeleton3DManager::purgeSharedManager();
    hero.reset();
    crate.reset();
    // What is left is the test's own reference: dropping it frees each.
    EXPECT_EQ(heroMesh->retainCount(), 1u);
    EXPECT_EQ(heroSkeleton->retainCount(), 1u);
    EXPECT_EQ(crateMesh->retainCount(), 1u);
}

}  // namespace
}  // namespace quellix
