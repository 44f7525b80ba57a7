#include "world/water_effect.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/scene/game_scene.h"

namespace quellix {
namespace {

/// Where the effect placed its quadrants and what it told them, for the scene the test gives it.
struct Placed {
    WaterQuadrantSpec spec;
    RealRect mask;
    uint8_t opacity = 0;
    float speed = 0;
    bool alive = true;
};
std::vector<std::shared_ptr<Placed>> g_placed;

class RecordedQuadrant final : public IWaterQuadrant {
public:
    explicit RecordedQuadrant(std::shared_ptr<Placed> placed) : m_placed(std::move(placed)) {}
    ~RecordedQuadrant() override { m_placed->alive = false; }
    void setMaskRect(const RealRect& rect) override { m_placed->mask = rect; }
    void setOpacity(uint8_t opacity) override { m_placed->opacity = opacity; }
    void setSpeedUpRatio(float ratio) override { m_placed->speed = ratio; }

private:
    std::shared_ptr<Placed> m_placed;
};

class Water : public testing::Test {
protected:
    Water() {
        g_placed.clear();
        setWaterQuadrantFactory([](CCGameScene*, const WaterQuadrantSpec& spec) -> std::unique_ptr<IWaterQuadrant> {
            auto placed = std::make_shared<Placed>();
            placed->spec = spec;
            placed->opacity = spec.opacity;
            g_placed.push_back(placed);
            return std::make_unique<RecordedQuadrant>(placed);
        });
        manager->InitWaterPath("water", "water/mask.csprite", 256, 256);
        manager->UpdateSenceInfo(2048, 2048);
    }
    ~Water() override {
        setWaterQuadrantFactory(nullptr);
        myCCWaterEffectManager::PurgeWaterEffectMgr();
        CCPoolManager::sharedPoolManager()->pop();
    }
    const UnitElement& cell(int column, int row) {
        return *manager->GetWaterEffect(scene, "lake")->GetElement(column, row);
    }

    Ref<CCGameScene> scene = CCGameScene::create();
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
};

TEST_F(Water, NeighboursShareTheirShoresAsCellsComeAndGo) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake", 0.5f));
    EXPECT_FALSE(manager->CreateWaterEffect(scene, "lake", 1.0f)) << "a name the scene has keeps its first alpha";
    EXPECT_EQ(manager->GetWaterEffect(scene, "lake")->GetResource(), "water/lake.csprite");
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake", 4, 5));
    EXPECT_EQ(cell(4, 5).flags, 255u);
    // An isolated cell shows the single-corner masks, each quadrant towards the cell's centre.
    EXPECT_THAT(cell(4, 5).maskKeys, testing::ElementsAre(1, 2, 8, 4));

    ASSERT_TRUE(manager->AddWaterElement(scene, "lake", 5, 5));
    EXPECT_FALSE(manager->AddWaterElement(scene, "lake", 5, 5));
    EXPECT_EQ(cell(4, 5).flags, 255u & ~UnitElement::kRight);
    EXPECT_EQ(cell(5, 5).flags, 255u & ~UnitElement::kLeft);
    EXPECT_THAT(cell(4, 5).maskKeys, testing::ElementsAre(1, 3, 12, 4));

    ASSERT_TRUE(manager->DelWaterElement(scene, "lake", 5, 5));
    EXPECT_FALSE(manager->DelWaterElement(scene, "lake", 5, 5));
    EXPECT_EQ(cell(4, 5).flags, 255u);

    // A cell surrounded by water uses the full mask everywhere.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) manager->AddWaterElement(scene, "lake", 10 + column, row);
    }
    EXPECT_EQ(cell(11, 1).flags, 0u);
    EXPECT_THAT(cell(11, 1).maskKeys, testing::ElementsAre(15, 15, 15, 15));
    EXPECT_EQ(manager->GetMaskUV(1, 1, 1, 1), (RealRect{0.755f, 0.755f, 0.995f, 0.995f}));
}

TEST_F(Water, PlacesQuadrantsAndPassesAlphaAndSpeedOn) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake", 0.5f));
    manager->SetWaterSpeedRadio(scene, "lake", -2);
    EXPECT_EQ(manager->GetWaterSpeedRatio(scene, "lake"), 0) << "a negative ratio is 0";
    EXPECT_EQ(manager->GetWaterSpeedRatio(scene, "none"), 1);
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake", 3, 4));
    ASSERT_EQ(g_placed.size(), 4u);
    // Quadrants of 128 in a scene 2048 high: the cell's top-left quadrant centres on (832, 2048 - 1088).
    EXPECT_EQ(g_placed[0]->spec.x, 128 * 6 + 64);
    EXPECT_EQ(g_placed[0]->spec.y, 2048 - (128 * 8 + 64));
    EXPECT_EQ(g_placed[2]->spec.x, 128 * 7 + 64);
    EXPECT_EQ(g_placed[2]->spec.y, 2048 - (128 * 9 + 64));
    EXPECT_EQ(g_placed[0]->opacity, 127);
    EXPECT_EQ(g_placed[0]->mask, manager->GetMaskUV(0, 0, 0, 1));

    manager->ResetWaterAlpha(scene, "lake", 0.5f + 1e-7f);
    EXPECT_FLOAT_EQ(manager->GetWaterEffect(scene, "lake")->GetAlpha(), 0.5f) << "too small a change";
    manager->ResetWaterAlpha(scene, "lake", 1.0f);
    EXPECT_EQ(g_placed[3]->opacity, 255);
    manager->SetWaterSpeedRadio(scene, "lake", 2);
    EXPECT_EQ(g_placed[1]->speed, 2);

    manager->DelWaterElement(scene, "lake", 3, 4);
    EXPECT_FALSE(g_placed[0]->alive) << "the quadrants go with their cell";

    manager->InitWaterPath("", "mask", 40, 40);
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "pond", 1));
    EXPECT_EQ(manager->GetWaterEffect(scene, "pond")->GetQuadrantWidth(), 32) << "quadrants are 32 at least";
}

TEST_F(Water, AScenesWaterGoesWithTheScene) {
    ASSERT_TRUE(manager->CreateWaterEffect(scene, "lake", 1));
    ASSERT_TRUE(manager->AddWaterElement(scene, "lake", 0, 0));
    EXPECT_TRUE(manager->HoldsScene(scene));
    const CCGameScene* ended = scene.get();
    scene = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    Ref<CCGameScene> next = CCGameScene::create();
    EXPECT_FALSE(manager->IsExistWaterEffect(next, "lake"));
    EXPECT_FALSE(manager->HoldsScene(ended));
    EXPECT_FALSE(g_placed[0]->alive);
}

}  // namespace
}  // namespace quellix
