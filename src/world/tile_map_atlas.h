#pragma once

#include <map>
#include <optional>
#include <string>

#include "quellix/nodes/atlas_node.h"
#include "quellix/sprites/image_formats.h"

namespace quellix {

/// A grid of tiles whose indices come from a TGA image: each pixel is a tile, its red byte the index into the tile
/// file (0 for none). Pixel rows count from the bottom, as the picture shows them, so the map looks like its image.
class myCCTileMapAtlas : public CCAtlasNode {
public:
    /// Null when the tile file or the map cannot be read.
    static myCCTileMapAtlas* create(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight);

    bool init(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight) {
        return initWithTileFile(tileFile, mapFile, tileWidth, tileHeight);
    }
    bool initWithTileFile(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight);

    /// The pixel's colour; black outside the map or once it is released.
    ccColor3B tileAt(const CCPoint& position) const;
    /// Replaces a tile that is there; a red byte of 0 is refused.
    void setTile(const ccColor3B& tile, const CCPoint& position);
    /// Frees the image and the index; the quads stay as they are.
    void releaseMap();
    int getNumberOfTiles() const { return m_itemsToRender; }
    /// The map's image; null once it is released.
    const DecodedImage* getTGAInfo() const { return m_pTGAInfo ? &*m_pTGAInfo : nullptr; }

private:
    static std::string positionKey(long x, long y);
    bool loadTGAfile(const char* file);
    void calculateItemsToRender();
    void updateAtlasValues() override;
    void updateAtlasValueAt(long x, long y, const ccColor3B& value, unsigned index);
    /// The pixel at (x, y) counted from the bottom left; null outside the image.
    const uint8_t* pixelAt(long x, long y) const;

    std::optional<DecodedImage> m_pTGAInfo;
    std::map<std::string, unsigned> m_pPosToAtlasIndex;
    int m_itemsToRender = 0;
};

}  // namespace quellix
