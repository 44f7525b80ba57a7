/*
 * Turns a parsed map document into a node tree: one batch node per visible layer, holding a sprite
 * for each tile it can draw. The map picks a tileset for each layer, creates the layer node and
 * then has it set up its tiles. A layer keeps two records under the same row-by-row index, the
 * stored GIDs with their flip bits and the sprites, and setting or removing a tile updates both.
 * Positions are checked in one place before either record is touched. Document sizes are in pixels
 * and are divided by the content scale to get points.
 */
#include "world/tmx_tiled_map.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "foundation/text/number_text.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

/// The number a property's text starts with, read without the process locale; 0 when it starts with none.
template <class T>
T numberOf(const std::string& text) {
    // Text such as "12abc" gives 12, so trailing characters do no harm.
    return leadingNumber<T>(text).value_or(0);
}

// Only logs: execution goes on, so a caller that can't continue has to return by itself.
void failedCheck(const char* condition, const char* message) {
    CCLog(kLogError, "assertion failed:(%s) %s", condition, message);
}

}  // namespace

// A layer.

myCCTMXLayer* myCCTMXLayer::create(const myCCTMXTilesetInfo* tileset, const CCTMXLayerInfo& layer,
                                   const myCCTMXMapInfo& map) {
    return createObjectWith<myCCTMXLayer>(&myCCTMXLayer::initWithTilesetInfo, tileset, layer, map);
}

bool myCCTMXLayer::initWithTilesetInfo(const myCCTMXTilesetInfo* tileset, const CCTMXLayerInfo& layer,
                                       const myCCTMXMapInfo& map) {
    // Room for about a third of the cells, as layers are often sparse; the added 1 keeps it above
    // zero for an empty layer. A 10 x 10 layer gives 36.
    const uint32_t capacity = static_cast<uint32_t>(layer.layerSize.width * layer.layerSize.height * 0.35f + 1);
    // Without a tileset there is no texture and the plain `init` is used; a tileset whose image
    // fails to load makes the whole layer fail.
    CCTexture2D* texture = tileset ? CCTextureCache::sharedTextureCache()->addImage(tileset->sourceImage) : nullptr;
    if (tileset && !texture) return false;
    if (texture ? !initWithTexture(texture, capacity) : !init()) return false;
    // A copy, so replacing the image size below, or a change through `getTileSet`, leaves the
    // map's own record as it was.
    if (tileset) m_tileset = *tileset;
    // The image as loaded decides how many tiles a row of it holds.
    if (texture) m_tileset.imageSize = CCSize(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    // Worked out after the image size is replaced, because the column count depends on it. When
    // false, `placeTile` makes no sprites, while GIDs can still be read and set.
    m_drawable = tileset && m_tileset.columns() > 0;
    m_layerName = layer.name;
    m_layerSize = layer.layerSize;
    m_mapTileSize = map.tileSize;
    m_tiles = layer.tiles;
    m_opacity = layer.opacity;
    m_properties = layer.properties;
    m_orientation = map.orientation;
    // Every pixel measure here is divided by this value, so zero or less is replaced by 1.
    m_contentScale = myCCDirector::sharedContentScaleFactor();
    if (m_contentScale <= 0) m_contentScale = 1;
    CCPoint offset = layer.offset;
    // The offset counts tiles. On an isometric map both axes run diagonally: offset (2, 1) with 64
    // x 32 tiles gives x = 32 * (2 - 1) = 32 and y = 16 * (-2 - 1) = -48.
    if (m_orientation == kTMXOrientationIso) {
        offset = CCPoint(map.tileSize.width / 2 * (layer.offset.x - layer.offset.y),
                         map.tileSize.height / 2 * (-layer.offset.x - layer.offset.y));
    } else {
        // The y is negated because rows count downwards while node positions grow upwards.
        offset = CCPoint(layer.offset.x * map.tileSize.width, -layer.offset.y * map.tileSize.height);
    }
    setPosition(offset.x / m_contentScale, offset.y / m_contentScale);
    setContentSize(CCSize(m_layerSize.width * m_mapTileSize.width / m_contentScale,
                          m_layerSize.height * m_mapTileSize.height / m_contentScale));
    return true;
}

// Runs once after initialisation. The depth settings are read before the tile loop, since
// `placeTile` gives them to each sprite as it is made.
void myCCTMXLayer::setupTiles() {
    if (CCTexture2D* texture = getTexture()) texture->setSharpFiltering();
    const auto vertexZ = m_properties.find("cc_vertexz");
    if (vertexZ != m_properties.end()) {
        if (vertexZ->second == "automatic") {
            m_automaticVertexZ = true;
            // Tiles sort by depth then, so their transparent texels must not write it.
            CCGLProgram* program =
                CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorAlphaTest", true);
            const auto alphaFunc = m_properties.find("cc_alpha_func");
            const float alphaValue = alphaFunc == m_properties.end() ? 0.0f : numberOf<float>(alphaFunc->second);
            if (program) {
                // `glUniform1f` writes to the program in use, so the program has to be made
                // current first.
                program->use();
                glUniform1f(program->getUniformLocationForName("CC_alpha_value"), alphaValue);
                setShaderProgram(program);
            }
        } else {
            // A fixed depth shared by all tiles of the layer; text that starts with no number
            // gives 0.
            m_vertexZ = numberOf<int>(vertexZ->second);
        }
    }
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        // The flip bits are masked off first, so a value that holds nothing but flips still counts
        // as empty.
        if ((m_tiles[i] & ~kTMXFlipMask) == 0) continue;
        // Such a tile belongs to an earlier tileset than the one this batch draws from. With a
        // first GID of 101, a tile with GID 40 gets no sprite, though its GID stays stored and
        // `tileGIDAt` still returns it.
        if ((m_tiles[i] & ~kTMXFlipMask) < m_tileset.firstGid) {
            failedCheck("gid >= firstGid", "TMX: Only 1 tileset per layer is supported");
            continue;
        }
        placeTile(static_cast<long>(i), m_tiles[i]);
    }
}

// Row 0 is at the top, so y is measured back from the layer's height: with 10 rows of 32 pixels,
// orthogonal row 0 lies at 288 and row 9 at 0. Positions outside the layer are computed the same
// way, without a check.
CCPoint myCCTMXLayer::positionAt(const CCPoint& tile) const {
    const float w = m_mapTileSize.width, h = m_mapTileSize.height;
    CCPoint position;
    switch (m_orientation) {
    case kTMXOrientationIso:
        // On a 10 x 10 layer of 64 x 32 tiles, (0, 0) lands at (288, 288), the top corner of the
        // diamond, and (9, 9) at (288, 0), the bottom one.
        position = CCPoint(w / 2 * (m_layerSize.width + tile.x - tile.y - 1),
                           h / 2 * (2 * m_layerSize.height - tile.x - tile.y - 2));
        break;
    case kTMXOrientationHex: {
        // Odd columns hang half a tile lower, and columns are three quarters of a width apart so
        // that they interlock. With 64 x 32 tiles, column 3 starts at x = 144 and is lowered by
        // 16.
        const float down = saturate<int>(tile.x) % 2 == 1 ? -h / 2 : 0;
        position = CCPoint(tile.x * w * 3 / 4, (m_layerSize.height - tile.y - 1) * h + down);
        break;
    }
    default: position = CCPoint(tile.x * w, (m_layerSize.height - tile.y - 1) * h); break;
    }
    return CCPoint(position.x / m_contentScale, position.y / m_contentScale);
}

long myCCTMXLayer::indexOf(const CCPoint& tile) const {
    // Tested first, since the tile list is empty after a release and any position would otherwise
    // be reported as invalid.
    if (m_released) {
        failedCheck("m_pTiles", "TMXLayer: the tiles map has been released");
        return -1;
    }
    // A coordinate that is not a number fails each comparison.
    if (!(tile.x >= 0 && tile.y >= 0 && tile.x < m_layerSize.width && tile.y < m_layerSize.height)) {
        failedCheck("pos.x < m_tLayerSize.width && pos.y < m_tLayerSize.height && pos.x >=0 && pos.y >=0",
                    "TMXLayer: invalid position");
        return -1;
    }
    // A size that a script set beyond the tiles that were read holds no more of them. In double, which holds every
    // index of them exactly and overflows with no size a script sets; the first row needs no width, even an endless
    // one.
    const double row = std::trunc(tile.y);
    // Fractions are dropped: (3.7, 2.2) in a layer 10 wide gives 3 + 2 * 10 = 23. Row 0 skips the
    // product because zero times infinity is not a number and would fail the test below.
    const double index = std::trunc(tile.x) + (row > 0 ? row * std::trunc(m_layerSize.width) : 0);
    if (!(index < static_cast<double>(m_tiles.size()))) {
        failedCheck("pos.x < m_tLayerSize.width && pos.y < m_tLayerSize.height && pos.x >=0 && pos.y >=0",
                    "TMXLayer: invalid position");
        return -1;
    }
    return static_cast<long>(index);
}

// A stored 0x80000005 gives GID 5 and flags 0x80000000. When the position is refused, `flags` is
// left unwritten, so the caller should set it beforehand.
uint32_t myCCTMXLayer::tileGIDAt(const CCPoint& tile, uint32_t* flags) const {
    const long index = indexOf(tile);
    if (index < 0) return 0;
    const uint32_t stored = m_tiles[static_cast<size_t>(index)];
    if (flags) *flags = stored & kTMXFlipMask;
    return stored & ~kTMXFlipMask;
}

// Makes the cell's sprite match the stored value, creating it on first use and reusing it later.
// It does not write to `m_tiles`; `setTileGID` does that before calling.
void myCCTMXLayer::placeTile(long index, uint32_t stored) {
    if (!m_drawable) return;
    const uint32_t gid = stored & ~kTMXFlipMask;
    const CCRect pixels = m_tileset.rectForGID(gid);
    const CCRect rect(pixels.origin.x / m_contentScale, pixels.origin.y / m_contentScale,
                      pixels.size.width / m_contentScale, pixels.size.height / m_contentScale);
    // The lookup inserts an empty slot for a new index. If the sprite then fails to initialise,
    // the slot is erased, so that `removeTileAt` never passes an empty reference to the batch.
    Ref<myCCSprite>& sprite = m_sprites[index];
    if (!sprite) {
        sprite = makeRef<myCCSprite>();
        if (!sprite->initWithTexture(getTexture(), rect)) {
            m_sprites.erase(index);
            return;
        }
        // Called on the base class by name, because the layer's own `addChild` refuses children.
        // The index serves as the tag.
        myCCSpriteBatchNode::addChild(sprite, 0, static_cast<int>(index));
    } else {
        sprite->setTextureRect(rect);
    }
    // A script may have set a width below one tile.
    const long width = std::max(saturate<long>(m_layerSize.width), 1L);
    // Undoes the index: 23 in a layer 10 wide is column 3, row 2.
    const CCPoint tile(static_cast<float>(index % width), static_cast<float>(index / width));
    const CCPoint at = positionAt(tile);
    // The anchor is the centre so that turns and flips keep the tile in its cell; the position
    // therefore moves by half the tile's size, from (64, 32) to (80, 48) for a 32 x 32 tile.
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    sprite->setPosition(at.x + rect.size.width / 2, at.y + rect.size.height / 2);
    // A reused sprite may still carry the turn and flips of the tile it showed before.
    sprite->setRotation(0);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    // A diagonal flip swaps the tile's axes, which a sprite can't do directly, so each combination
    // becomes a quarter turn, with a mirror where needed. For example 0xA0000005, diagonal and
    // horizontal, is GID 5 turned by 90 degrees.
    if (stored & kTMXFlippedDiagonally) {
        const uint32_t flips = stored & (kTMXFlippedHorizontally | kTMXFlippedVertically);
        if (flips == kTMXFlippedHorizontally) {
            sprite->setRotation(90);
        } else if (flips == kTMXFlippedVertically) {
            sprite->setRotation(270);
        } else if (flips == (kTMXFlippedHorizontally | kTMXFlippedVertically)) {
            sprite->setRotation(90);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270);
            sprite->setFlipX(true);
        }
    } else {
        sprite->setFlipX(stored & kTMXFlippedHorizontally);
        sprite->setFlipY(stored & kTMXFlippedVertically);
    }
    float z = static_cast<float>(m_vertexZ);
    // Depth rises towards the bottom of the map, so lower tiles cover those behind them. In a
    // layer of 10 rows, row 0 gets -10 and row 9 gets -1; on a 10 x 10 isometric layer the corners
    // get -20 and -2. Hexagonal layers log a failure for each tile and keep 0.
    if (m_automaticVertexZ) {
        if (m_orientation == kTMXOrientationOrtho)
            z = -(m_layerSize.height - tile.y);
        else if (m_orientation == kTMXOrientationIso)
            z = -((m_layerSize.width + m_layerSize.height) - (tile.x + tile.y));
        else
            failedCheck("0", "TMX Hexa zOrder not supported");
    }
    sprite->setVertexZ(z);
    sprite->setOpacity(m_opacity);
}

myCCSprite* myCCTMXLayer::tileAt(const CCPoint& tile) {
    const long index = indexOf(tile);
    // A stored GID doesn't guarantee a sprite: the layer may be undrawable, or the tile may have
    // been skipped in `setupTiles`, and then the search below finds nothing.
    if (index < 0 || (m_tiles[static_cast<size_t>(index)] & ~kTMXFlipMask) == 0) return nullptr;
    const auto found = m_sprites.find(index);
    return found == m_sprites.end() ? nullptr : found->second.get();
}

void myCCTMXLayer::setTileGID(uint32_t gid, const CCPoint& tile, uint32_t flags) {
    const long index = indexOf(tile);
    if (index < 0) return;
    // Refused before anything changes, so the cell keeps its former tile.
    if (gid != 0 && gid < m_tileset.firstGid)
        return failedCheck("gid == 0 || gid >= firstGid", "TMXLayer: invalid gid");
    const uint32_t stored = gid | (flags & kTMXFlipMask);
    // GID 0 means removal, so any flags passed with it are dropped.
    if (gid == 0) return removeTileAt(tile);
    m_tiles[static_cast<size_t>(index)] = stored;
    placeTile(index, stored);
}

// The GID is cleared even when the cell has no sprite, which keeps the two records in step.
void myCCTMXLayer::removeTileAt(const CCPoint& tile) {
    const long index = indexOf(tile);
    if (index < 0) return;
    m_tiles[static_cast<size_t>(index)] = 0;
    const auto found = m_sprites.find(index);
    if (found == m_sprites.end()) return;
    // The entry is erased only after the batch has let go of the sprite, because the call still
    // uses the reference stored in it.
    myCCSpriteBatchNode::removeChild(found->second, true);
    m_sprites.erase(found);
}

std::string myCCTMXLayer::propertyNamed(const std::string& name) const {
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? std::string() : found->second;
}

// Frees the GIDs but keeps the sprites, so the layer still draws. From then on tiles can no longer
// be read, set or removed, as `indexOf` refuses every position.
void myCCTMXLayer::releaseMap() {
    m_tiles.clear();
    m_tiles.shrink_to_fit();
    m_released = true;
}

void myCCTMXLayer::addChild(myCCNode*, int, int) {
    failedCheck("0", "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
}

// The map.

CCTMXTiledMap* CCTMXTiledMap::create(const std::string& file) {
    if (file.empty()) {
        failedCheck("tmxFile != NULL && strlen(tmxFile)>0", "TMXTiledMap: tmx file should not bi NULL");
        return nullptr;
    }
    return createObjectWith<CCTMXTiledMap>(&CCTMXTiledMap::initWithInfo, myCCTMXMapInfo::formatWithTMXFile(file));
}

CCTMXTiledMap* CCTMXTiledMap::createWithXML(const std::string& xml, const std::string& resourcePath) {
    return createObjectWith<CCTMXTiledMap>(&CCTMXTiledMap::initWithInfo,
                                           myCCTMXMapInfo::formatWithXML(xml, resourcePath));
}

bool CCTMXTiledMap::initWithInfo(Ref<myCCTMXMapInfo> info) {
    // A document that could not be read arrives here as null. Refusing it keeps `m_info` set,
    // which the accessors rely on without testing.
    if (!info) return false;
    m_info = std::move(info);
    // Only logged: the layers are still built, without a tileset, and draw nothing.
    if (m_info->tilesets.empty()) {
        failedCheck("mapInfo->getTilesets()->count() != 0", "TMXTiledMap: Map not found. Please check the filename.");
    }
    int index = 0;
    CCSize size;
    for (const Ref<CCTMXLayerInfo>& each : m_info->layers) {
        const CCTMXLayerInfo& layer = *each;
        if (!layer.visible) continue;
        // The last tileset whose first GID some tile of the layer reaches.
        const myCCTMXTilesetInfo* tileset = nullptr;
        // Searches from the last tileset back, which expects them in rising order of first GID.
        // With first GIDs 1 and 101, a layer holding GIDs 40 and 150 gets the second one, and tile
        // 40 is then skipped by `setupTiles`. A layer of empty cells gets none.
        for (auto it = m_info->tilesets.rbegin(); it != m_info->tilesets.rend() && !tileset; ++it) {
            for (const uint32_t stored : layer.tiles) {
                const uint32_t gid = stored & ~kTMXFlipMask;
                if (gid != 0 && gid >= (*it)->firstGid) {
                    tileset = it->get();
                    break;
                }
            }
        }
        myCCTMXLayer* node = myCCTMXLayer::create(tileset, layer, *m_info);
        // A layer that fails is left out and the rest go on. The index doesn't advance, so the
        // depths and tags of the added layers have no gaps.
        if (!node) continue;
        node->setupTiles();
        myCCNode::addChild(node, index, index);
        ++index;
        // The map is as large as its widest and its tallest layer; layer offsets are not counted.
        size.width = std::max(size.width, node->getContentSize().width);
        size.height = std::max(size.height, node->getContentSize().height);
    }
    setContentSize(size);
    return true;
}

myCCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& name) {
    if (name.empty()) {
        failedCheck("layerName.size() > 0", "Invalid layer name!");
        return nullptr;
    }
    for (unsigned i = 0; i < getChildrenCount(); ++i) {
        // The cast passes over children that are not layers. The first match wins when names
        // repeat.
        auto* layer = dynamic_cast<myCCTMXLayer*>(getChildren()->objectAtIndex(i));
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

myCCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& name) const {
    if (name.empty()) {
        failedCheck("groupName.size() > 0", "Invalid group name!");
        return nullptr;
    }
    for (const Ref<myCCTMXObjectGroup>& group : m_info->objectGroups) {
        // The group stays owned by the map's document, so the pointer is good only as long as that
        // keeps it.
        if (group->groupName == name) return group.get();
    }
    return nullptr;
}

std::string CCTMXTiledMap::propertyNamed(const std::string& name) const { return m_info->propertyNamed(name); }

// The GID is looked up as given, so flip bits have to be removed first, as `tileGIDAt` does.
const TMXProperties* CCTMXTiledMap::propertiesForGID(uint32_t gid) const {
    const auto found = m_info->tileProperties.find(gid);
    return found == m_info->tileProperties.end() ? nullptr : &found->second;
}

}  // namespace quellix
