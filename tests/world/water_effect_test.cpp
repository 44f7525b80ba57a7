/*
 * Exercises the water effect manager against a running scene, from the flags and mask keys of
 * single cells to the pixels that reach the window. Tests create an effect by name, add cells by
 * column and row, and read the resulting elements back through the fixture. Adding or removing a
 * cell also changes the shores of its neighbours, so several checks look at a cell other than the
 * one just touched. Textures and animations arrive only after some engine frames, so tests that
 * need them wait first. The remaining tests cover ownership: who still holds sprites, quadrants
 * and actions once a cell, an effect, the manager or the scene is gone.
 */
#include "world/water_effect.h"

#include <algorithm>
#include <set>

#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/render_group.h"
#include "quellix/sprites/actions/res_sprite_animate.h"
#include "quellix/sprites/csprite/csprite_scene.h"
#include "quellix/sprites/sprites_blender.h"

namespace quellix {
namespace {

/// Opaque blue water of one 32 x 32 frame; a shore mask at half alpha whose two frames change every 50 ms.
constexpr const char* kLake = R"({"images": [{"width": 32, "height": 32, "colour": [0, 0, 255]}],
    "animations": [{"name": "flow", "frames": [{"size": [32, 32]}]}]})";
// Both images have the same size, colour and alpha, so a pixel looks the same whichever frame is
// showing. Only the texture tells the frames apart, which is what the mask animation check counts.
constexpr const char* kMask = R"({"images": [{"width": 32, "height": 32, "colour": [255, 255, 255], "alpha": 128},
                                             {"width": 32, "height": 32, "colour": [255, 255, 255], "alpha": 128}],
    "animations": [{"name": "shore", "delay": 50, "frames": [{"size": [32, 32], "image": 0},
                                                             {"size": [32, 32], "image": 1}]}]})";

/// Water drawn for real: csprites from a develop pack, quadrants of 32 in a window of 128 whose centre is the world's
/// origin. The scene is 32 high, so row 0 lies across the origin and row 1 below it. The scene runs, as the director's.
class Water : public CspriteScene {
protected:
    // Cells are 64 x 64, so a quadrant is 32. The members are initialised before this body runs,
    // so the manager and the scene can be used here; the sprites are written before any test asks
    // for them.
    Water() : CspriteScene(128) {
        decoder->Start();
        write("water/lake_hd.csprite", kLake);
        write("water/mask_hd.csprite", kMask);
        manager->InitWaterPath("/res/water", "/res/water/mask_hd.csprite", 64, 64);
        manager->UpdateSenceInfo(512, 32);
        scene->onEnter();
    }
    ~Water() override {
        if (scene) scene->onExit();
        scene = nullptr;
        myCCWaterEffectManager::PurgeWaterEffectMgr();
        tick(0);
    }
    // Dereferences both lookups unchecked, so the effect and the cell must exist. The reference
    // belongs to the effect: it shows later changes, but must not be used after the cell is
    // deleted.
    const UnitElement& cell(int column, int row, const char* name = "lake_hd") {
        return *manager->GetWaterEffect(scene, name)->GetElement(column, row);
    }
    static void tick(float dt) { myCCDirector::sharedDirector()->getScheduler()->update(dt); }
    /// A frame of the engine with the actions and blenders stepped.
    void waterFrame(float dt = 0.02f) {
        frame();
        tick(dt);
    }
    // Steps frames and the scheduler together until the four quadrants' animations and mask
    // textures are there. An animation pointer may be null, so it is tested before it is asked for
    // its content.
    bool loaded(const UnitElement& element) {
        return framesUntil([&] {
            tick(0.02f);
            return std::ranges::all_of(element.animations, [](auto& a) { return a && a->getAnimation(); }) &&
                   std::ranges::all_of(element.masks, [](auto& mask) { return mask->getTexture(); });
        });
    }
    // Draws the scene afresh and reads one pixel. The cached GL state is dropped first, so that
    // the visit sets the state it needs instead of trusting what earlier drawing left behind.
    uint32_t pixelAt(float x, float y) {
        draw.clear();
        GLStateCache::invalidate();
        scene->visit();
        draw.endFrame();
        return draw.pixelAt(x, y);
    }
    // Vertices 0 and 3 are opposite corners, which is enough to rebuild the mask rectangle in the
    // left, top, right, bottom order of the manager's table.
    static RealRect maskOf(const myCCSpritesBlender& quadrant) {
        const auto& v = quadrant.getVertices();
        return {v[0].maskTexCoords.u, v[0].maskTexCoords.v, v[3].maskTexCoords.u, v[3].maskTexCoords.v};
    }

    // Not owned by the fixture. A test that purges the manager must fetch this pointer again
    // before using it.
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
    Ref<CCGameScene> scene = CCGameScene::create();
};

TEST_F(Water, NeighboursShareTheirShoresAsCellsComeAndGo) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake_hd", 0.5f));
    EXPECT_FALSE(manager->CreateWaterEffect(scene, "lake_hd", 1.0f)) << "a name the scene has keeps its first alpha";
    EXPECT_EQ(manager->GetWaterEffect(scene, "lake_hd")->GetResource(), "/res/water/lake_hd.csprite");
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 4, 5));
    // A set flag marks a side or corner without water, so a lone cell has all eight. Mask keys are
    // four bits, 8, 4, 2 and 1 for a quadrant's top-left, top-right, bottom-left and bottom-right
    // corner. The lone cell's top-left quadrant has water only at its bottom-right corner, hence
    // key 1.
    EXPECT_EQ(cell(4, 5).flags, 255u);
    // An isolated cell shows the single-corner masks, each quadrant towards the cell's centre.
    EXPECT_THAT(cell(4, 5).maskKeys, testing::ElementsAre(1, 2, 8, 4));
    const RealRect topLeft = manager->GetMaskUV(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(cell(4, 5).masks[0]->getMaskQuadPtr()->tl.texCoords.u, topLeft.left);
    EXPECT_FLOAT_EQ(cell(4, 5).masks[0]->getMaskQuadPtr()->br.texCoords.v, topLeft.bottom);

    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 5, 5));
    EXPECT_FALSE(manager->AddWaterElement(scene, "lake_hd", 5, 5));
    EXPECT_EQ(cell(4, 5).flags, 255u & ~UnitElement::kRight);
    EXPECT_EQ(cell(5, 5).flags, 255u & ~UnitElement::kLeft);
    // Only the two right-hand quadrants change, since water now continues past their right edge:
    // the upper one goes from 2 to 2 + 1 = 3, the lower one from 8 to 8 + 4 = 12.
    EXPECT_THAT(cell(4, 5).maskKeys, testing::ElementsAre(1, 3, 12, 4));

    // Our own reference keeps the quadrant alive past the removal of its cell, so that its parent
    // can still be asked for.
    const Ref<myCCSpritesBlender> removed = cell(5, 5).quadrants[0];
    ASSERT_TRUE(manager->DelWaterElement(scene, "lake_hd", 5, 5));
    EXPECT_FALSE(manager->DelWaterElement(scene, "lake_hd", 5, 5));
    EXPECT_EQ(cell(4, 5).flags, 255u);
    EXPECT_EQ(removed->getParent(), nullptr) << "the quadrants leave the scene with their cell";

    // A cell surrounded by water uses the full mask everywhere.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) manager->AddWaterElement(scene, "lake_hd", 10 + column, row);
    }
    EXPECT_EQ(cell(11, 1).flags, 0u);
    EXPECT_THAT(cell(11, 1).maskKeys, testing::ElementsAre(15, 15, 15, 15));
    // With water at all four corners the key is 15. Its rectangle is the last tile of a 4 x 4
    // grid, 0.75 to 1, drawn in by 0.005 on each side.
    EXPECT_EQ(manager->GetMaskUV(1, 1, 1, 1), (RealRect{0.755f, 0.755f, 0.995f, 0.995f}));
    // Ten cells remain, the lone one at (4, 5) and the block of nine, with four quadrants each.
    // The deleted cell must not count.
    EXPECT_EQ(scene->getRenderGroup(myCCWaterEffect::kWaterGroup)->getChildrenCount(), 4u * 10);
}

TEST_F(Water, PlacesQuadrantsAndPassesAlphaAndSpeedOn) {
    manager->UpdateSenceInfo(2048, 2048);
    manager->InitWaterPath("/res/water", "/res/water/mask_hd.csprite", 256, 256);
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake_hd", 0.5f));
    // Set while the effect has no cells yet; the cell added below has to pick the ratio up, as it
    // does the alpha.
    manager->SetWaterSpeedRadio(scene, "lake_hd", -2);
    EXPECT_EQ(manager->GetWaterSpeedRatio(scene, "lake_hd"), 0) << "a negative ratio is 0";
    EXPECT_EQ(manager->GetWaterSpeedRatio(scene, "none"), 1);
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 3, 4));
    const UnitElement& placed = cell(3, 4);
    // Quadrants of 128 in a scene 2048 high: the cell's top-left quadrant centres on (832, 2048 - 1088).
    EXPECT_EQ(placed.quadrants[0]->getPosition().x, 128 * 6 + 64);
    EXPECT_EQ(placed.quadrants[0]->getPosition().y, 2048 - (128 * 8 + 64));
    // Quadrants run clockwise from the top left, so index 2 is the bottom right: one quadrant
    // further right and one further down than index 0.
    EXPECT_EQ(placed.quadrants[2]->getPosition().x, 128 * 7 + 64);
    EXPECT_EQ(placed.quadrants[2]->getPosition().y, 2048 - (128 * 9 + 64));
    EXPECT_EQ(placed.quadrants[0]->getZOrder(), 0);
    // 0.5 x 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(placed.waters[0]->getOpacity(), 127);
    EXPECT_EQ(placed.animations[0]->getSpeedUpRatio(), 0);
    EXPECT_EQ(placed.animations[0]->getResourceName(), "/res/water/lake_hd.csprite");

    manager->ResetWaterAlpha(scene, "lake_hd", 0.5f + 1e-7f);
    EXPECT_FLOAT_EQ(manager->GetWaterEffect(scene, "lake_hd")->GetAlpha(), 0.5f) << "too small a change";
    manager->ResetWaterAlpha(scene, "lake_hd", 1.0f);
    // The cell was placed before this change, so the new alpha has to reach existing sprites and
    // not just later ones. The same goes for the speed below.
    EXPECT_EQ(placed.waters[3]->getOpacity(), 255);
    manager->SetWaterSpeedRadio(scene, "lake_hd", 2);
    EXPECT_EQ(placed.animations[1]->getSpeedUpRatio(), 2);

    // Half of 40 would be 20, which is raised to the minimum. The new size is set before the
    // effect that should use it is created.
    manager->InitWaterPath("", "mask", 40, 40);
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "pond", 1));
    EXPECT_EQ(manager->GetWaterEffect(scene, "pond")->GetQuadrantWidth(), 32) << "quadrants are 32 at least";
}

TEST_F(Water, QuadrantsShowTheWaterThroughTheShoreMaskWhateverItsFrame) {
    ASSERT_TRUE(draw.gl);
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake_hd", 1));
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 0, 0));
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 0, 1));
    const UnitElement& top = cell(0, 0);
    ASSERT_TRUE(loaded(top));
    ASSERT_TRUE(loaded(cell(0, 1)));

    // Cell (0, 0) covers x 0 to 64 and y -32 to 32, cell (0, 1) the 64 below; the water shows at the mask's half
    // alpha; beside them, nothing.
    for (const auto& [x, y] : {std::pair{8.0f, 24.0f}, {56.0f, -24.0f}, {40.0f, -56.0f}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const uint32_t shown = pixelAt(x, y);
        // Blue sits at bit 8 and the other two colours at bits 24 and 16. Opaque blue through a
        // mask of alpha 128 over black gives about 128; the margin allows for rounding and
        // filtering.
        EXPECT_NEAR(channel(shown, 8), 128, 12) << std::hex << shown;
        EXPECT_LT(channel(shown, 24) + channel(shown, 16), 16u) << std::hex << shown;
    }
    EXPECT_EQ(pixelAt(-8, 8), kBlack);
    EXPECT_EQ(pixelAt(40, 48), kBlack);

    // The mask's frames change every 50 ms; each quadrant keeps the table's rectangle for its shore.
    std::set<const CCTexture2D*> maskTextures;
    // Ten steps of 20 ms make 200 ms, two full rounds of the two 50 ms frames.
    for (int i = 0; i < 10; ++i) {
        waterFrame(0.02f);
        maskTextures.insert(top.masks[1]->getTexture());
    }
    EXPECT_EQ(maskTextures.size(), 2u) << "the mask animation ran through both frames";
    // The top cell's bottom quadrants have water below them.
    EXPECT_THAT(top.maskKeys, testing::ElementsAre(1, 2, 10, 5));
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const int key = top.maskKeys[q];
        // Splits the key into its four corners, highest bit first. Key 10 is 1, 0, 1, 0: water
        // along the quadrant's left edge, as in the bottom-right quadrant with water below it.
        EXPECT_EQ(maskOf(*top.quadrants[q]), manager->GetMaskUV(key >> 3 & 1, key >> 2 & 1, key >> 1 & 1, key & 1));
    }
}

TEST_F(Water, AScenesWaterGoesWhenTheSceneIsDestroyed) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake_hd", 1));
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 0, 0));
    ASSERT_TRUE(loaded(cell(0, 0)));
    // These references outlive the scene, so the counts below show who else still holds the
    // objects.
    const Ref<myCCSprite> water = cell(0, 0).waters[0];
    const Ref<myCCSpritesBlender> quadrant = cell(0, 0).quadrants[0];
    myCCActionManager* actions = myCCDirector::sharedDirector()->getActionManager();
    EXPECT_EQ(actions->numberOfRunningActionsInTarget(water), 1u);

    // Kept purely as a key for the lookup after the scene's end; it must not be dereferenced then.
    const CCGameScene* ended = scene.get();
    scene->onExit();
    scene = nullptr;
    // Releases what the autorelease pool still holds, so that a pending release does not keep the
    // scene alive.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(manager->HoldsScene(ended));
    EXPECT_EQ(actions->numberOfRunningActionsInTarget(water), 0u) << "the water animation stopped";
    EXPECT_EQ(water->retainCount(), 2u) << "ours and the quadrant's";
    EXPECT_EQ(quadrant->retainCount(), 1u);
    EXPECT_EQ(quadrant->getParent(), nullptr);

    // A later scene starts dry, and purging the manager touches nothing of the old one.
    scene = CCGameScene::create();
    EXPECT_FALSE(manager->IsExistWaterEffect(scene, "lake_hd"));
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake_hd", 1));
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake_hd", 0, 0));
    myCCWaterEffectManager::PurgeWaterEffectMgr();
    EXPECT_EQ(scene->getRenderGroup(myCCWaterEffect::kWaterGroup)->getChildrenCount(), 0u);
    manager = myCCWaterEffectManager::SharedWaterEffectMgr();
}

TEST_F(Water, ACellWhoseWaterFailedToLoadStaysSafeToChangeAndRemove) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "missing", 1));
    ASSERT_TRUE(manager->AddWaterElement(scene, "missing", 2, 2));
    // No such resource was written, so loading it fails. The references let the test watch the
    // action end and count the remaining owners.
    const Ref<myCCResSpriteAnimate> animation = cell(2, 2, "missing").animations[0];
    const Ref<myCCSprite> water = cell(2, 2, "missing").waters[0];
    myCCActionManager* actions = myCCDirector::sharedDirector()->getActionManager();
    ASSERT_TRUE(framesUntil([&] {
        tick(0.02f);
        return actions->numberOfRunningActionsInTarget(water) == 0;
    })) << "the animation of a resource that failed ends";
    EXPECT_EQ(animation->retainCount(), 2u) << "the element's and ours";
    // From here on the calls meet an animation that has already finished. Adding the cell to the
    // right also makes the failed cell work out its shore again.
    manager->SetWaterSpeedRadio(scene, "missing", 3);
    manager->ResetWaterAlpha(scene, "missing", 0.25f);
    ASSERT_TRUE(manager->AddWaterElement(scene, "missing", 3, 2));
    EXPECT_TRUE(manager->DelWaterElement(scene, "missing", 2, 2));
    // The cell at (3, 2) is still there, so the effect is deleted together with a cell it holds.
    EXPECT_TRUE(manager->DelWaterEffect(scene, "missing"));
    EXPECT_FALSE(manager->DelWaterEffect(scene, "missing"));
    EXPECT_EQ(animation->retainCount(), 1u);
}

}  // namespace
}  // namespace quellix
