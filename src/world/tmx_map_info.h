#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/object/create.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

using TMXProperties = std::map<std::string, std::string>;

/// Bits of a stored tile GID; the lower 29 bits are the GID, 0 meaning no tile.
constexpr uint32_t kTMXFlippedHorizontally = 0x80000000u;
constexpr uint32_t kTMXFlippedVertically = 0x40000000u;
constexpr uint32_t kTMXFlippedDiagonally = 0x20000000u;
constexpr uint32_t kTMXFlipMask = 0xE0000000u;

enum TMXOrientation : int { kTMXOrientationOrtho = 0, kTMXOrientationHex = 1, kTMXOrientationIso = 2 };

/// A tileset: the image the tiles are cut from and how.
class myCCTMXTilesetInfo : public CCObject {
public:
    static myCCTMXTilesetInfo* create() { return autoreleased(makeRef<myCCTMXTilesetInfo>()); }

    /// The tile's rectangle in the tileset image; columns as the image's width allows.
    CCRect rectForGID(uint32_t gid) const;
    int columns() const;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    uint32_t getFirstGid() const { return firstGid; }
    void setFirstGid(uint32_t value) { firstGid = value; }
    CCSize getTileSize() const { return tileSize; }
    void setTileSize(const CCSize& value) { tileSize = value; }
    int getSpacing() const { return spacing; }
    void setSpacing(int value) { spacing = value; }
    int getMargin() const { return margin; }
    void setMargin(int value) { margin = value; }
    const std::string& getSourceImage() const { return sourceImage; }
    void setSourceImage(const std::string& value) { sourceImage = value; }
    CCSize getImageSize() const { return imageSize; }
    void setImageSize(const CCSize& value) { imageSize = value; }

    std::string name;
    uint32_t firstGid = 0;
    CCSize tileSize;
    int spacing = 0;
    int margin = 0;
    std::string sourceImage;
    CCSize imageSize;
};

/// A layer as the document gives it.
class CCTMXLayerInfo : public CCObject {
public:
    static CCTMXLayerInfo* create() { return autoreleased(makeRef<CCTMXLayerInfo>()); }

    std::string propertyNamed(const std::string& key) const;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    CCSize getLayerSize() const { return layerSize; }
    void setLayerSize(const CCSize& value) { layerSize = value; }
    bool getOwnTiles() const { return ownTiles; }
    void setOwnTiles(bool value) { ownTiles = value; }
    bool getVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    unsigned getOpacity() const { return opacity; }
    void setOpacity(unsigned value) { opacity = static_cast<uint8_t>(std::min(value, 255u)); }
    uint32_t getMinGID() const { return minGid; }
    void setMinGID(uint32_t value) { minGid = value; }
    uint32_t getMaxGID() const { return maxGid; }
    void setMaxGID(uint32_t value) { maxGid = value; }
    CCPoint getOffset() const { return offset; }
    void setOffset(const CCPoint& value) { offset = value; }

    std::string name;
    CCSize layerSize;
    /// Row by row from the top.
    std::vector<uint32_t> tiles;
    /// The layer node copies the tiles, so the record always keeps its own.
    bool ownTiles = true;
    bool visible = true;
    uint8_t opacity = 255;
    uint32_t minGid = 0;
    uint32_t maxGid = 0;
    TMXProperties properties;
    CCPoint offset;
};

/// The objects of one object group: each a dictionary of texts.
class myCCTMXObjectGroup : public CCObject {
public:
    static myCCTMXObjectGroup* create() { return autoreleased(makeRef<myCCTMXObjectGroup>()); }

    /// Null when no object has that "name".
    const TMXProperties* objectNamed(const std::string& name) const;
    std::string propertyNamed(const std::string& name) const;

    const std::string& getGroupName() const { return groupName; }
    void setGroupName(const std::string& value) { groupName = value; }
    CCPoint getPositionOffset() const { return positionOffset; }
    void setPositionOffset(const CCPoint& value) { positionOffset = value; }

    std::string groupName;
    CCPoint positionOffset;
    TMXProperties properties;
    std::vector<TMXProperties> objects;
};

/// What a TMX document holds, as the tiled map builds itself from it.
class myCCTMXMapInfo : public CCObject {
public:
    static constexpr int kMaxLayerTiles = 1 << 24;

    /// Null (logged) when the file cannot be read or parsed, or a layer's data is missing or short.
    static Ref<myCCTMXMapInfo> formatWithTMXFile(const std::string& file);
    static Ref<myCCTMXMapInfo> formatWithXML(const std::string& xml, const std::string& resourcePath);
    /// The same, autoreleased, for the scripts.
    static myCCTMXMapInfo* formatWithTMXFileForScript(const std::string& file) {
        return autoreleased(formatWithTMXFile(file));
    }
    static myCCTMXMapInfo* formatWithXMLForScript(const std::string& xml, const std::string& resourcePath) {
        return autoreleased(formatWithXML(xml, resourcePath));
    }

    int getOrientation() const { return orientation; }
    void setOrientation(int value) { orientation = static_cast<TMXOrientation>(value); }
    CCSize getMapSize() const { return mapSize; }
    void setMapSize(const CCSize& value) { mapSize = value; }
    CCSize getTileSize() const { return tileSize; }
    void setTileSize(const CCSize& value) { tileSize = value; }
    const std::string& getTMXFileName() const { return tmxFile; }
    void setTMXFileName(const std::string& value) { tmxFile = value; }
    const std::string& getResources() const { return resources; }
    void setResources(const std::string& value) { resources = value; }
    std::string propertyNamed(const std::string& key) const;

    TMXOrientation orientation = kTMXOrientationOrtho;
    CCSize mapSize;
    CCSize tileSize;
    std::vector<Ref<myCCTMXTilesetInfo>> tilesets;
    std::vector<Ref<CCTMXLayerInfo>> layers;
    std::vector<Ref<myCCTMXObjectGroup>> objectGroups;
    TMXProperties properties;
    std::map<uint32_t, TMXProperties> tileProperties;
    std::string tmxFile;
    std::string resources;
};

}  // namespace quellix
