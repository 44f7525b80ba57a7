/*
 * Checks the placement arithmetic on plain values, without a map: file coordinates, measured from
 * the top, become world boxes, and names and paths are built from numbers and strings.
 */
#include "world/map_placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace quellix {
namespace {

void expectBox(const kmAABB& box, kmVec2 min, kmVec2 max) {
    EXPECT_EQ((kmVec2{box.min.x, box.min.y}), min);
    EXPECT_EQ((kmVec2{box.max.x, box.max.y}), max);
}

TEST(MapPlacement, FlipsTilesIntoTheWorld) {
    TileSpriteInfo tile;
    tile.left = 10;
    tile.top = 20;
    tile.right = 30;
    tile.bottom = 41;
    tile.centreX = 4;
    tile.centreY = 6;
    // With a height of 100, top 20 becomes the upper y, 80, and bottom 41 the lower, 59.
    const TilePlacement sprite = placeTileSprite(tile, 100);
    expectBox(sprite.box, {10, 59}, {30, 80});
    EXPECT_EQ(sprite.position, (kmVec2{20, 70})) << "(20 + 41) / 2 is 30";
    const TilePlacement particle = placeParticle(tile, 100);
    expectBox(particle.box, {10, 59}, {30, 80});
    EXPECT_EQ(particle.position, (kmVec2{4, 94}));

    tile.left = -7;
    tile.right = 0;
    EXPECT_EQ(placeTileSprite(tile, 100).position.x, -3) << "halved towards zero";
    // Adding these edges exceeds 32 bits, yet the middle must come out exact.
    tile.left = tile.right = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(placeTileSprite(tile, 100).position.x, static_cast<float>(std::numeric_limits<int32_t>::max()));
}

TEST(MapPlacement, NamesAndPlacesWaterCells) {
    const WaterCell cell{3, 4, "3", "4"};
    EXPECT_EQ(waterTileName(2, cell), "ter_water_2_3_4");
    // Row 4 ends at 2048 - 5 * 256 = 768; the position keeps the cell's numbers.
    const TilePlacement water = placeWaterCell(cell, 256, 2048);
    expectBox(water.box, {768, 768}, {1024, 1024});
    EXPECT_EQ(water.position, (kmVec2{3, 4}));
    EXPECT_EQ(tileSpriteName(2), "ter_sprite_2");
    EXPECT_EQ(particleName(1), "ter_partical_1");
}

TEST(MapPlacement, PutsTheMiniMapBesideTheMapsFolder) {
    // The last folder gives way to `minimap`, and just the last extension is replaced.
    EXPECT_EQ(miniMapPath("/maps/field/a.map"), "/maps/minimap/a.jpg");
    EXPECT_EQ(miniMapPath("field/a.b.map"), "/minimap/a.b.jpg");
    EXPECT_EQ(miniMapPath("a"), "/minimap/a.jpg");
}

}  // namespace
}  // namespace quellix
