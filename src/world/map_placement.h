#pragma once

#include <string>

#include "foundation/math/vector.h"
#include "world/map_file.h"

namespace quellix {

/// Where a map file's record lands in the world, whose y runs upwards from the scene's bottom edge.
struct TilePlacement {
    kmAABB box;
    kmVec2 position;
};

/// The box spans the record's edges; the position is their centre, halved towards zero. The stored centre is
/// ignored, as stored maps expect.
TilePlacement placeTileSprite(const TileSpriteInfo& tile, int sceneHeight);
/// The box as a sprite tile's; the position is the stored centre.
TilePlacement placeParticle(const TileSpriteInfo& tile, int sceneHeight);
/// A water cell counts its rows downwards from the scene's top edge; its position is its column and row.
TilePlacement placeWaterCell(const WaterCell& cell, int tileSize, int sceneHeight);

/// The tile names of the records, counted from 1 in file order.
std::string tileSpriteName(int index);
std::string particleName(int index);
std::string waterTileName(int area, const WaterCell& cell);

/// "/maps/field/a.map" gives "/maps/minimap/a.jpg": beside the map's folder.
std::string miniMapPath(const std::string& mapPath);

}  // namespace quellix
