/*
 * Turns the pixels of a TGA image into textured quads, one for each pixel whose red byte is not 0.
 * Initialisation decodes the image, counts those pixels to size the atlas, then fills it and
 * records which quad belongs to which position. Later tile changes go through that record, so one
 * edit rewrites one quad. The decoded image and the record are shared state: once the map is
 * released, tiles can no longer be read or replaced.
 */
#include "world/tile_map_atlas.h"

#include <cstdio>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

myCCTileMapAtlas* myCCTileMapAtlas::create(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight) {
    return createObject<myCCTileMapAtlas>(tileFile, mapFile, tileWidth, tileHeight);
}

bool myCCTileMapAtlas::initWithTileFile(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight) {
    // The image has to be loaded and counted before the base class is initialised, because the
    // count becomes the capacity of the atlas.
    if (!loadTGAfile(mapFile)) return false;
    calculateItemsToRender();
    if (!CCAtlasNode::initWithTileFile(tileFile, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight),
                                       static_cast<unsigned>(m_itemsToRender))) {
        return false;
    }
    m_pPosToAtlasIndex.clear();
    updateAtlasValues();
    setContentSize(CCSize(static_cast<float>(m_pTGAInfo->width * m_uItemWidth),
                          static_cast<float>(m_pTGAInfo->height * m_uItemHeight)));
    return true;
}

bool myCCTileMapAtlas::loadTGAfile(const char* file) {
    const std::optional<Bytes> bytes = file ? CCFileUtils::sharedFileUtils()->getFileData(file) : std::nullopt;
    // A null name, an unreadable file and undecodable data all end as an empty optional, so one
    // check covers the three.
    m_pTGAInfo = bytes ? decodeTga(*bytes) : std::nullopt;
    return checkThat(m_pTGAInfo.has_value(), "m_pTGAInfo != NULL",
                     "TileMapAtlasLoadTGA : TileMapAtlas cannot load TGA file");
}

std::string myCCTileMapAtlas::positionKey(long x, long y) {
    // Two 64-bit numbers of up to 20 characters, the comma and the closing zero need 42 bytes.
    char key[48];
    std::snprintf(key, sizeof key, "%ld,%ld", x, y);
    return key;
}

const uint8_t* myCCTileMapAtlas::pixelAt(long x, long y) const {
    if (!m_pTGAInfo || x < 0 || y < 0 || x >= long{m_pTGAInfo->width} || y >= long{m_pTGAInfo->height}) {
        return nullptr;
    }
    // The rows in memory run from the top down while y counts from the bottom: in an image 10
    // high, y = 0 reads row 9.
    const size_t row = m_pTGAInfo->height - 1 - static_cast<size_t>(y);
    return m_pTGAInfo->pixels.data() + (row * m_pTGAInfo->width + static_cast<size_t>(x)) * m_pTGAInfo->bytesPerPixel();
}

void myCCTileMapAtlas::calculateItemsToRender() {
    m_itemsToRender = 0;
    for (long x = 0; x < long{m_pTGAInfo->width}; ++x) {
        for (long y = 0; y < long{m_pTGAInfo->height}; ++y) {
            // The loop bounds are the image's own, so pixelAt cannot return null here.
            if (pixelAt(x, y)[0] != 0) ++m_itemsToRender;
        }
    }
}

ccColor3B myCCTileMapAtlas::tileAt(const CCPoint& position) const {
    checkThat(m_pTGAInfo.has_value(), "m_pTGAInfo != NULL", "tgaInfo must not be nil");
    const uint8_t* pixel = pixelAt(saturate<long>(position.x), saturate<long>(position.y));
    // A released map has already been reported above, so this check passes it and the last line
    // returns black.
    if (!checkThat(pixel || !m_pTGAInfo, "position inside the map", "Invalid position.x")) return {};
    return pixel ? ccColor3B{pixel[0], pixel[1], pixel[2]} : ccColor3B{};
}

void myCCTileMapAtlas::setTile(const ccColor3B& tile, const CCPoint& position) {
    if (!checkThat(m_pTGAInfo.has_value(), "m_pTGAInfo != NULL", "tgaInfo must not be nil")) return;
    if (!checkThat(tile.r != 0, "tile.r != 0", "R component must be non 0")) return;
    const long x = saturate<long>(position.x);
    const long y = saturate<long>(position.y);
    const uint8_t* found = pixelAt(x, y);
    if (!checkThat(found, "position inside the map", "Invalid position.x")) return;
    // Replacing one non-zero red byte with another leaves the tile count and the quad numbering
    // intact. Filling an empty pixel would need a quad for which the atlas has no room reserved.
    if (!checkThat(found[0] != 0, "value.r != 0", "TileMapAtlas: only a tile that is there can be replaced")) return;
    auto* pixel = const_cast<uint8_t*>(found);
    pixel[0] = tile.r;
    pixel[1] = tile.g;
    pixel[2] = tile.b;
    const auto index = m_pPosToAtlasIndex.find(positionKey(x, y));
    if (index != m_pPosToAtlasIndex.end()) updateAtlasValueAt(x, y, tile, index->second);
}

void myCCTileMapAtlas::releaseMap() {
    m_pTGAInfo.reset();
    m_pPosToAtlasIndex.clear();
}

void myCCTileMapAtlas::updateAtlasValueAt(long x, long y, const ccColor3B& value, unsigned index) {
    CCTextureAtlas* atlas = getTextureAtlas();
    CCTexture2D* texture = atlas ? atlas->getTexture() : nullptr;
    if (!texture || m_uItemsPerRow == 0 || index >= atlas->getCapacity()) return;
    // The tile file is read row by row: with 8 items per row, red 19 is column 3 of row 2.
    const unsigned column = value.r % m_uItemsPerRow;
    const unsigned row = value.r / m_uItemsPerRow;
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float left = static_cast<float>(column * m_uItemWidth) / textureWide;
    const float right = left + static_cast<float>(m_uItemWidth) / textureWide;
    const float top = static_cast<float>(row * m_uItemHeight) / textureHigh;
    const float bottom = top + static_cast<float>(m_uItemHeight) / textureHigh;

    const float x0 = static_cast<float>(x * long{m_uItemWidth});
    const float y0 = static_cast<float>(y * long{m_uItemHeight});
    const float x1 = x0 + static_cast<float>(m_uItemWidth);
    const float y1 = y0 + static_cast<float>(m_uItemHeight);
    const ccColor4B color = withAlpha(m_tColorUnmodified, m_cOpacity);
    ccV3F_C4B_T2F_Quad quad;
    // Node y grows upwards while texture v grows downwards, so the upper corners at y1 take the
    // smaller v, top.
    quad.tl = {{x0, y1, 0}, color, {left, top}};
    quad.bl = {{x0, y0, 0}, color, {left, bottom}};
    quad.tr = {{x1, y1, 0}, color, {right, top}};
    quad.br = {{x1, y0, 0}, color, {right, bottom}};
    // A tile being replaced already has its quad and is rewritten in place; during the first fill
    // the index equals the number of quads, so the quad is appended.
    if (index < atlas->getTotalQuads()) {
        atlas->updateQuad(quad, index);
    } else {
        atlas->insertQuad(quad, atlas->getTotalQuads());
    }
}

void myCCTileMapAtlas::updateAtlasValues() {
    if (!checkThat(m_pTGAInfo.has_value(), "m_pTGAInfo != NULL", "tgaInfo must be non-nil")) return;
    unsigned total = 0;
    for (long x = 0; x < long{m_pTGAInfo->width}; ++x) {
        // Quads are numbered column by column, each from the bottom up, skipping empty pixels. A
        // repeated run gives a tile the same number, because setTile cannot add or remove tiles.
        for (long y = 0; y < long{m_pTGAInfo->height}; ++y) {
            if (total >= static_cast<unsigned>(m_itemsToRender)) return;
            const uint8_t* pixel = pixelAt(x, y);
            if (pixel[0] == 0) continue;
            updateAtlasValueAt(x, y, {pixel[0], pixel[1], pixel[2]}, total);
            m_pPosToAtlasIndex[positionKey(x, y)] = total;
            ++total;
        }
    }
}

}  // namespace quellix
