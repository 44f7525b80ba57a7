#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix {

/// The scene record that opens a map body. Height comes before width, as stored.
struct SceneInfo {
    int32_t tileSize = 0;
    std::string terrainName;
    int32_t height = 0;
    int32_t width = 0;
    int32_t tileSpriteCount = 0;
    int32_t particleCount = 0;
    /// Bytes of the zone grid at the end of the body; only the zone check of a map file by name reads by it.
    int32_t zoneByteCount = 0;
    int32_t waterCount = 0;
    int32_t gridCount = 0;
    /// Brush image names; a grid cell's layers are 1-based positions in this list.
    std::vector<std::string> textures;
};

struct MiniMapInfo {
    int32_t height = 0;
    int32_t width = 0;
    std::string resource;
};

/// The far layer behind the map.
struct AirMapInfo {
    int32_t unused[2] = {0, 0};
    std::string image;
};

struct BackGroundInfo {
    std::string resource;
    int32_t first = 0;
    int32_t second = 0;
    float third = 0;
    int32_t rest[4] = {0, 0, 0, 0};
};

/// One terrain cell, 16 bytes as stored.
struct SGridInfo {
    /// Bits of `flags`: the slice is a ".csprite"; otherwise bit 2 makes it a ".webp" and the rest a ".jpg".
    static constexpr uint32_t kCsprite = 1;
    static constexpr uint32_t kWebp = 4;
    static constexpr uint32_t kHasSlice = 7;

    uint16_t column = 0;               ///< from 1
    uint16_t row = 0;                  ///< from 1
    uint16_t layer[4] = {0, 0, 0, 0};  ///< brush ids; the first 0 ends the list
    uint32_t flags = 0;
};
static_assert(sizeof(SGridInfo) == 16);

/// A sprite or particle tile, in the editor's y-down coordinates (top < bottom).
struct TileSpriteInfo {
    int32_t kind = 0;
    std::string resource;
    int32_t outLayer = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t rotationDegrees = 0;
    float scaleX = 1;
    float scaleY = 1;
    int32_t showLevel = 0;
};

/// One item of a water area's cell list, with the texts that name its tile.
struct WaterCell {
    int column = 0;
    int row = 0;
    std::string columnText;
    std::string rowText;
};

struct WaterObjectData {
    std::string name;
    float alpha = 0;
    std::vector<WaterCell> cells;
    float speedRatio = 0;
};

/// The zone grid, one byte of zone bits per cell, cell (x, y) at x * rows + y.
struct ZoneGrid {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> cells;
};

/// Everything a map file holds.
struct MapFile {
    SceneInfo scene;
    MiniMapInfo miniMap;
    AirMapInfo farLayer;
    BackGroundInfo background;
    int terrainColumns = 0;
    int terrainRows = 0;
    /// Cells inside the terrain, in file order.
    std::vector<SGridInfo> grids;
    std::vector<TileSpriteInfo> tileSprites;
    std::vector<TileSpriteInfo> particles;
    std::vector<WaterObjectData> waters;
    /// Sized by the zone cell size the file was read with; cells the body does not hold are blocked.
    ZoneGrid zones;
};

/// Null when the header is not that of a map file, the body does not inflate to its stated size, or the scene
/// record gives sizes that cannot be a map: negative, or a zone grid that cannot be allocated. A body cut short ends
/// its record lists early and keeps what was read. The zone grid has a cell per `zoneCellWidth` x `zoneCellHeight`
/// world units of the scene.
std::optional<MapFile> parseMapFile(ByteView file, int zoneCellWidth = 32, int zoneCellHeight = 32);

/// The zone grid of a map file as the zone check reads it: the last zone-byte-count bytes of the body, in cells of
/// 32 x 32 world units. Null when the file is not a sound map file or those bytes cannot hold the grid.
std::optional<ZoneGrid> parseMapZoneGrid(ByteView file);

/// The items "column,row" of a water area's cell list, split at ";". Items that are not two numbers are left out.
std::vector<WaterCell> parseWaterCells(std::string_view text);

}  // namespace quellix
