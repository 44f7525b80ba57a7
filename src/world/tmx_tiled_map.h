#pragma once

#include <map>
#include <string>

#include "foundation/object/ref.h"
#include "quellix/sprites/sprite_batch_node.h"
#include "world/tmx_map_info.h"

namespace quellix {

class myCCSprite;

/// One layer of a tiled map: a sprite per tile, drawn in one batch from the layer's tileset.
class myCCTMXLayer : public myCCSpriteBatchNode {
public:
    /// Null when the tileset image cannot be loaded. A layer without a tileset, or whose tileset has no columns,
    /// draws nothing.
    static myCCTMXLayer* create(const myCCTMXTilesetInfo* tileset, const CCTMXLayerInfo& layer,
                                const myCCTMXMapInfo& map);
    bool initWithTilesetInfo(const myCCTMXTilesetInfo* tileset, const CCTMXLayerInfo& layer, const myCCTMXMapInfo& map);

    void setupTiles();
    /// Where the tile's bottom left lies in the layer, in points.
    CCPoint positionAt(const CCPoint& tile) const;
    /// 0 for no tile, a position outside the layer, or a released map.
    uint32_t tileGIDAt(const CCPoint& tile, uint32_t* flags = nullptr) const;
    /// Null for no tile, a position outside the layer, or a released map.
    myCCSprite* tileAt(const CCPoint& tile);
    void setTileGID(uint32_t gid, const CCPoint& tile, uint32_t flags = 0);
    void removeTileAt(const CCPoint& tile);
    std::string propertyNamed(const std::string& name) const;
    void releaseMap();
    const std::string& getLayerName() const { return m_layerName; }
    void setLayerName(const std::string& name) { m_layerName = name; }
    const CCSize& getLayerSize() const { return m_layerSize; }
    /// Tile positions beyond the tiles that were read stay outside the layer.
    void setLayerSize(const CCSize& size) { m_layerSize = size; }
    const CCSize& getMapTileSize() const { return m_mapTileSize; }
    void setMapTileSize(const CCSize& size) { m_mapTileSize = size; }
    myCCTMXTilesetInfo* getTileSet() { return &m_tileset; }
    int getLayerOrientation() const { return m_orientation; }
    void setLayerOrientation(int orientation) { m_orientation = static_cast<TMXOrientation>(orientation); }
    const TMXProperties& getProperties() const { return m_properties; }

    /// Not for a layer: tiles come through `setTileGID` and `tileAt`.
    void addChild(myCCNode* child, int z, int tag) override;

private:
    /// Index of a position inside the layer, or -1 (with a logged failure) for one outside or a released map.
    long indexOf(const CCPoint& tile) const;
    void placeTile(long index, uint32_t stored);

    std::string m_layerName;
    CCSize m_layerSize;
    CCSize m_mapTileSize;
    std::vector<uint32_t> m_tiles;
    bool m_released = false;
    bool m_drawable = false;
    myCCTMXTilesetInfo m_tileset;
    TMXOrientation m_orientation = kTMXOrientationOrtho;
    TMXProperties m_properties;
    uint8_t m_opacity = 255;
    int m_vertexZ = 0;
    bool m_automaticVertexZ = false;
    float m_contentScale = 1;
    std::map<long, Ref<myCCSprite>> m_sprites;
};

/// A map in the TMX format: a layer node for each visible layer, in file order, with its object groups and
/// properties.
class CCTMXTiledMap : public myCCNode {
public:
    static CCTMXTiledMap* create(const std::string& file);
    static CCTMXTiledMap* createWithXML(const std::string& xml, const std::string& resourcePath);
    bool initWithInfo(Ref<myCCTMXMapInfo> info);

    myCCTMXLayer* layerNamed(const std::string& name);
    myCCTMXObjectGroup* objectGroupNamed(const std::string& name) const;
    std::string propertyNamed(const std::string& name) const;
    const TMXProperties* propertiesForGID(uint32_t gid) const;
    CCSize getMapSize() const { return m_info->mapSize; }
    CCSize getTileSize() const { return m_info->tileSize; }
    int getMapOrientation() const { return m_info->orientation; }
    void setMapSize(const CCSize& size) { m_info->mapSize = size; }
    void setTileSize(const CCSize& size) { m_info->tileSize = size; }
    void setMapOrientation(int orientation) { m_info->setOrientation(orientation); }
    myCCTMXMapInfo* getMapInfo() const { return m_info.get(); }

private:
    /// Never null once initialised: the document read, with its object groups and properties.
    Ref<myCCTMXMapInfo> m_info = makeRef<myCCTMXMapInfo>();
};

}  // namespace quellix
