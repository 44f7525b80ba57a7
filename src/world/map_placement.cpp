/*
 * Converts the stored coordinates of map records into world boxes and positions, and builds the
 * names and paths that go with them. Stored y grows downwards, so each box passes its edges
 * through flipped, which swaps the roles of top and bottom. The functions keep no state, so the
 * caller supplies the scene height each time.
 */
#include "world/map_placement.h"

namespace quellix {
namespace {

// Sums of stored numbers are taken wide, so that no record can overflow them.
float flipped(int sceneHeight, int64_t y) { return static_cast<float>(int64_t{sceneHeight} - y); }

// The stored bottom edge gives the lower corner. In a scene 600 high, top 20 and bottom 80 become
// y 520 to 580.
kmAABB tileBox(const TileSpriteInfo& tile, int sceneHeight) {
    return {{static_cast<float>(tile.left), flipped(sceneHeight, tile.bottom), 0},
            {static_cast<float>(tile.right), flipped(sceneHeight, tile.top), 0}};
}

}  // namespace

TilePlacement placeTileSprite(const TileSpriteInfo& tile, int sceneHeight) {
    const int64_t centreX = (int64_t{tile.left} + tile.right) / 2;
    // Halved before the flip, which decides the rounding: top 20 and bottom 81 give 50, hence 550
    // in a scene 600 high.
    const int64_t centreY = (int64_t{tile.top} + tile.bottom) / 2;
    return {tileBox(tile, sceneHeight), {static_cast<float>(centreX), flipped(sceneHeight, centreY)}};
}

TilePlacement placeParticle(const TileSpriteInfo& tile, int sceneHeight) {
    return {tileBox(tile, sceneHeight), {static_cast<float>(tile.centreX), flipped(sceneHeight, tile.centreY)}};
}

TilePlacement placeWaterCell(const WaterCell& cell, int tileSize, int sceneHeight) {
    const int64_t size = tileSize;
    // The row is widened before 1 is added, so the largest int does not overflow. With tiles of 32
    // and a height of 600, column 2, row 3 spans x 64 to 96 and y 472 to 504.
    return {{{static_cast<float>(size * cell.column), flipped(sceneHeight, size * (int64_t{cell.row} + 1)), 0},
             {static_cast<float>(size * (int64_t{cell.column} + 1)), flipped(sceneHeight, size * cell.row), 0}},
            {static_cast<float>(cell.column), static_cast<float>(cell.row)}};
}

std::string tileSpriteName(int index) { return "ter_sprite_" + std::to_string(index); }

std::string particleName(int index) { return "ter_partical_" + std::to_string(index); }

std::string waterTileName(int area, const WaterCell& cell) {
    return "ter_water_" + std::to_string(area) + "_" + cell.columnText + "_" + cell.rowText;
}

std::string miniMapPath(const std::string& mapPath) {
    const size_t slash = mapPath.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : mapPath.substr(0, slash);
    std::string name = slash == std::string::npos ? mapPath : mapPath.substr(slash + 1);
    // Cuts at the last dot, so "a.b.map" gives "a.b"; a name without a dot stays whole.
    name = name.substr(0, name.rfind('.'));
    const size_t parentEnd = directory.rfind('/');
    const std::string parent = parentEnd == std::string::npos ? "" : directory.substr(0, parentEnd);
    return parent + "/minimap/" + name + ".jpg";
}

}  // namespace quellix
