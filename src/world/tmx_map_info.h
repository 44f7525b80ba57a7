#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"

namespace quellix {

using TMXProperties = std::map<std::string, std::string>;

/// Bits of a stored tile GID; the lower 29 bits are the GID, 0 meaning no tile.
constexpr uint32_t kTMXFlippedHorizontally = 0x80000000u;
constexpr uint32_t kTMXFlippedVertically = 0x40000000u;
constexpr uint32_t kTMXFlippedDiagonally = 0x20000000u;
constexpr uint32_t kTMXFlipMask = 0xE0000000u;

enum TMXOrientation : int { kTMXOrientationOrtho = 0, kTMXOrientationHex = 1, kTMXOrientationIso = 2 };

struct myCCTMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 0;
    CCSize tileSize;
    int spacing = 0;
    int margin = 0;
    std::string sourceImage;
    CCSize imageSize;

    /// The tile's rectangle in the tileset image; columns as the image's width allows.
    CCRect rectForGID(uint32_t gid) const;
    int columns() const;
};

struct CCTMXLayerInfo {
    std::string name;
    CCSize layerSize;
    /// Row by row from the top.
    std::vector<uint32_t> tiles;
    bool visible = true;
    uint8_t opacity = 255;
    uint32_t minGid = 0;
    uint32_t maxGid = 0;
    TMXProperties properties;
    CCPoint offset;
};

struct myCCTMXObjectGroup {
    std::string groupName;
    CCPoint positionOffset;
    TMXProperties properties;
    std::vector<TMXProperties> objects;

    /// Null when no object has that "name".
    const TMXProperties* objectNamed(const std::string& name) const;
    std::string propertyNamed(const std::string& name) const;
};

/// What a TMX document holds, as the tiled map builds itself from it.
struct myCCTMXMapInfo {
    static constexpr int kMaxLayerTiles = 1 << 24;

    TMXOrientation orientation = kTMXOrientationOrtho;
    CCSize mapSize;
    CCSize tileSize;
    std::vector<myCCTMXTilesetInfo> tilesets;
    std::vector<CCTMXLayerInfo> layers;
    std::vector<myCCTMXObjectGroup> objectGroups;
    TMXProperties properties;
    std::map<uint32_t, TMXProperties> tileProperties;
    std::string tmxFile;
    std::string resources;

    /// Null when the file cannot be read or parsed, or a layer's data is missing or short.
    static std::optional<myCCTMXMapInfo> formatWithTMXFile(const std::string& file);
    static std::optional<myCCTMXMapInfo> formatWithXML(const std::string& xml, const std::string& resourcePath);
};

}  // namespace quellix
