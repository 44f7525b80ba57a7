/*
 * Builds small tile maps in memory and checks how they are parsed, drawn and edited, and how
 * damaged or extreme input is handled. Tile numbers go through words, optionally deflated, then
 * base64 and mapXml, and the resulting document is read either into a drawable map or into its
 * parsed description alone. The fixture writes the tileset image into a temporary directory, where
 * documents find it by relative name, and render returns the colours of four tile centres. Tile
 * atlases take their map from a TGA file instead. The context is shared by the suite, while the
 * directory is new for each test.
 */
#include <gmock/gmock.h>
#include <zlib.h>

#include <limits>

#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/text/base64.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_cache.h"
#include "support/draw_fixture.h"
#include "support/heap_peak.h"
#include "support/temp_directory.h"
#include "world/tile_map_atlas.h"
#include "world/tmx_map_info.h"
#include "world/tmx_tiled_map.h"

namespace quellix {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlack = 0x000000FFu;

/// The tile GIDs as stored: little-endian words.
std::string words(const std::vector<uint32_t>& gids) {
    std::string bytes;
    for (const uint32_t gid : gids) {
        // The low byte goes first whatever the host's order: GID 1 becomes 01 00 00 00. The flip
        // flags sit in the high bits and so end up in the last byte.
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(gid >> shift & 0xFF);
    }
    return bytes;
}

// The window bits choose the wrapper: 15 writes a zlib header, and 31, which is 15 + 16, a gzip
// one.
std::string deflated(const std::string& bytes, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // A single deflate call has to finish within these 256 bytes, enough for the few words packed
    // here. Input that needs more room would not return Z_STREAM_END and fails the expectation.
    std::string out(256, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// A 2 x 2 map of 4 x 4 tiles over the tileset "tiles.png" (red, then green), its one layer stored as given.
std::string mapXml(const std::string& data, const std::string& encoding, const std::string& extra = "") {
    // The arguments are pasted in unescaped, so they must be valid XML where they land: encoding
    // as attributes of the data element, extra as elements after the layer. Tile id 1 counts from
    // the first GID, 1, so its properties belong to GID 2.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="4" tileheight="4">
 <properties><property name="weather" value="rain"/></properties>
 <tileset firstgid="1" name="t" tilewidth="4" tileheight="4">
  <image source="tiles.png" width="8" height="4"/>
  <tile id="1"><properties><property name="kind" value="grass"/></properties></tile>
 </tileset>
 <layer name="ground" width="2" height="2">
  <data )" +
           encoding + ">" + data + R"(</data>
 </layer>)" +
           extra + R"(
 <objectgroup name="spawns" x="1" y="0">
  <object name="hero" x="2" y="3" width="1" height="1"/>
 </objectgroup>
</map>)";
}

class TileMaps : public testing::Test {
protected:
    // The window is as large as the 2 x 2 map of 4-pixel tiles, so each tile fills one quarter of
    // it.
    static void SetUpTestSuite() { s_draw = new DrawFixture(8, 8); }
    static void TearDownTestSuite() {
        // Textures and programs are purged while their context is alive; the fixture that holds it
        // goes last.
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        delete std::exchange(s_draw, nullptr);
    }
    TileMaps() {
        // The tileset image: a red tile, then a green one.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool red = x < 4;
                // Columns 0 to 3 are red and 4 to 7 green, so cutting the image into 4 x 4 tiles
                // gives GID 1 red and GID 2 green.
                pixels.insert(pixels.end(), {uint8_t(red ? 255 : 0), uint8_t(red ? 0 : 255), 0, 255});
            }
        }
        auto image = makeRef<CCImage>();
        image->myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData, 8, 4);
        EXPECT_TRUE(image->saveToFile((directory / "tiles.png").c_str(), false));
    }
    // The body of the destructor runs before the members are destroyed, so autoreleased objects go
    // before the temporary directory does.
    ~TileMaps() override { CCPoolManager::sharedPoolManager()->pop(); }

    /// The four tiles' centres, top left, top right, bottom left, bottom right.
    std::vector<uint32_t> render(myCCNode* map) {
        draw.clear();
        GLStateCache::invalidate();
        // Whatever position the node had is overwritten: its bottom left corner goes to (-4, -4),
        // which centres the 8 x 8 map on the origin. The tile centres then lie 2 from the origin
        // on each axis.
        map->setPosition(-4, -4);
        map->visit();
        draw.endFrame();
        return {draw.pixelAt(-2, 2), draw.pixelAt(2, 2), draw.pixelAt(-2, -2), draw.pixelAt(2, -2)};
    }

    static inline DrawFixture* s_draw = nullptr;
    DrawFixture& draw = *s_draw;
    TempDirectory directory;
};

TEST_F(TileMaps, DrawsOneMapTheSameFromBase64GzipAndZlibData) {
    const std::string gids = words({1, 2, 2, 1});
    // The zlib text is wrapped in line breaks and spaces, as in an indented document, so the
    // decoder has to pass over them. The byte views point into temporary strings, which last until
    // the whole declaration has been evaluated.
    const std::pair<std::string, std::string> encodings[] = {
        {base64_encode(asBytes(gids.data(), gids.size())), R"(encoding="base64")"},
        {base64_encode(asBytes(deflated(gids, 31).data(), deflated(gids, 31).size())),
         R"(encoding="base64" compression="gzip")"},
        {"\n   " + base64_encode(asBytes(deflated(gids, 15).data(), deflated(gids, 15).size())) + "\n  ",
         R"(encoding="base64" compression="zlib")"},
    };
    for (const auto& [data, encoding] : encodings) {
        SCOPED_TRACE(encoding);
        Ref<CCTMXTiledMap> map = CCTMXTiledMap::createWithXML(mapXml(data, encoding), directory.path());
        ASSERT_TRUE(map);
        // The GIDs 1, 2, 2, 1 run along the top row first, the same order in which render lists
        // its samples.
        EXPECT_THAT(render(map), testing::ElementsAre(kRed, kGreen, kGreen, kRed));
    }
}

TEST_F(TileMaps, ReadsPropertiesObjectsAndEditsTiles) {
    // The third tile, bottom left, is empty, and the fourth carries a flip flag in its high bits,
    // which must be split off from the GID again.
    const std::string gids = words({1, 2, 0, 1 | kTMXFlippedHorizontally});
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::createWithXML(
        mapXml(base64_encode(asBytes(gids.data(), gids.size())), R"(encoding="base64")"), directory.path());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->propertyNamed("weather"), "rain");
    ASSERT_NE(map->propertiesForGID(2), nullptr);
    EXPECT_EQ(map->propertiesForGID(2)->at("kind"), "grass");
    const myCCTMXObjectGroup* spawns = map->objectGroupNamed("spawns");
    ASSERT_NE(spawns, nullptr);
    ASSERT_NE(spawns->objectNamed("hero"), nullptr);
    // The group's x of 1 tile is 4 pixels, plus the object's own 2, which makes 6.
    EXPECT_EQ(spawns->objectNamed("hero")->at("x"), "6") << "the group's offset is in tiles";
    // The map is 2 * 4 = 8 high. The file counts y downwards from the top and the object is 1
    // high, so the offset, 3 and 1 are taken from 8.
    EXPECT_EQ(spawns->objectNamed("hero")->at("y"), "4") << "8 - 0 - 3 - 1, upwards";

    myCCTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    uint32_t flags = 0;
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 1), &flags), 1u);
    EXPECT_EQ(flags, kTMXFlippedHorizontally);
    EXPECT_EQ(layer->tileAt(CCPoint(0, 1)), nullptr) << "no tile";
    EXPECT_EQ(layer->tileGIDAt(CCPoint(2, 0)), 0u) << "outside";
    EXPECT_EQ(layer->tileAt(CCPoint(-1, 0)), nullptr);
    EXPECT_EQ(render(map)[2], kBlack);
    // The place was empty, so this has to create a tile, not just change the one that stands
    // there.
    layer->setTileGID(2, CCPoint(0, 1));
    EXPECT_EQ(render(map)[2], kGreen);
    layer->removeTileAt(CCPoint(0, 0));
    EXPECT_EQ(render(map)[0], kBlack);
    layer->releaseMap();
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 1)), 0u) << "a released map answers nothing";
    // Nothing is asserted here: the call only has to return after the tile numbers were let go.
    layer->setTileGID(1, CCPoint(1, 1));
    EXPECT_EQ(map->layerNamed("none"), nullptr);
    EXPECT_EQ(map->layerNamed(""), nullptr);
}

TEST_F(TileMaps, AutomaticVertexZDepthsTilesByRowAndTestsTheirAlpha) {
    const std::string gids = words({1, 2, 2, 1});
    std::string xml = mapXml(base64_encode(asBytes(gids.data(), gids.size())), R"(encoding="base64")");
    // The 42 characters are the whole opening tag, so the properties land inside the layer, before
    // its data. If the tag in mapXml changes, find returns npos and replace throws.
    xml.replace(xml.find(R"(<layer name="ground" width="2" height="2">)"), 42,
                R"(<layer name="ground" width="2" height="2"><properties><property name="cc_vertexz" value="automatic"/>
                   <property name="cc_alpha_func" value="0.5"/></properties>)");
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::createWithXML(xml, directory.path());
    ASSERT_TRUE(map);
    myCCTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    // The depth rises by one for each row down: of two rows, the first gets -2 and the second -1,
    // so lower rows come out nearer.
    EXPECT_EQ(layer->tileAt(CCPoint(0, 0))->getVertexZ(), -2);
    EXPECT_EQ(layer->tileAt(CCPoint(1, 1))->getVertexZ(), -1);
    // The cache hands out shared programs, so comparing the pointers is enough to tell which one
    // the layer uses.
    EXPECT_EQ(layer->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorAlphaTest", true));
}

TEST_F(TileMaps, RefusesDamagedDocuments) {
    // Three words are 12 bytes, while a 2 x 2 layer needs 16.
    const std::string gids = words({1, 2, 2});
    EXPECT_FALSE(CCTMXTiledMap::createWithXML(
        mapXml(base64_encode(asBytes(gids.data(), gids.size())), R"(encoding="base64")"), directory.path()))
        << "short data";
    EXPECT_FALSE(CCTMXTiledMap::createWithXML(mapXml("", R"(encoding="csv")"), directory.path())) << "no data";
    EXPECT_FALSE(CCTMXTiledMap::createWithXML("<map><layer", directory.path())) << "not XML";
    EXPECT_FALSE(CCTMXTiledMap::create(""));

    // A tileset file that includes itself.
    ASSERT_TRUE(
        replaceFile(directory / "loop.tsx", asBytes(std::string_view(R"(<tileset firstgid="1" source="loop.tsx"/>)"))));
    const std::string loop = R"(<map orientation="orthogonal" width="1" height="1" tilewidth="4" tileheight="4">
        <tileset firstgid="1" source="loop.tsx"/></map>)";
    // Reading has to end with a refusal; following the source each time would never come to an
    // end.
    EXPECT_FALSE(CCTMXTiledMap::createWithXML(loop, directory.path()));

    // A hidden layer needs no data; an external tileset takes the referencing element's first GID.
    ASSERT_TRUE(replaceFile(
        directory / "set.tsx",
        asBytes(std::string_view(
            R"(<tileset name="s" tilewidth="4" tileheight="4"><image source="tiles.png" width="8" height="4"/></tileset>)"))));
    // The referencing element starts the tileset at GID 6, so 7 is its second tile. The tileset
    // file itself names no first GID.
    const std::string one = words({7});
    const std::string external = R"(<map orientation="orthogonal" width="1" height="1" tilewidth="4" tileheight="4">
        <tileset firstgid="6" source="set.tsx"/>
        <layer name="hidden" width="1" height="1" visible="0"/>
        <layer name="shown" width="1" height="1"><data encoding="base64">)" +
                                 base64_encode(asBytes(one.data(), one.size())) + "</data></layer></map>";
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::createWithXML(external, directory.path());
    ASSERT_TRUE(map);
    // A hidden layer is read without an error but gets no layer node, so looking it up by name
    // finds nothing.
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);
    ASSERT_NE(map->layerNamed("shown"), nullptr);
    EXPECT_NE(map->layerNamed("shown")->tileAt(CCPoint(0, 0)), nullptr);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

/// An uncompressed 24-bit TGA of tile indices in the red bytes, rows given bottom first as the file stores them.
Bytes tileIndexTga(uint16_t width, uint16_t height, const std::vector<uint8_t>& reds) {
    // An 18-byte TGA header, zero apart from these fields: type 2 is uncompressed true colour,
    // bytes 12 and 14 are the low bytes of width and height, and byte 16 is the bit depth. The
    // high size bytes stay 0, so sides up to 255 can be given.
    Bytes file(18, std::byte{0});
    file[2] = std::byte{2};
    file[12] = std::byte(width & 0xFF);
    file[14] = std::byte(height & 0xFF);
    file[16] = std::byte{24};
    for (const uint8_t red : reds) {
        // TGA stores blue, green, red. The constant blue of 7 has no part in choosing the tile and
        // shows in the tests that the other channels are kept.
        for (const uint8_t channel : {uint8_t{7}, uint8_t{0}, red}) file.push_back(std::byte{channel});
    }
    return file;
}

TEST_F(TileMaps, ALayerInflatesNoMoreThanItsTilesHold) {
    // 64 KiB of zlib data that inflate to 64 MiB behind a layer of 2 x 2 tiles; and a layer of 4096 x 4096 tiles whose
    // data holds one. Each takes what the data inflates to, at most 4 bytes a tile, not the stream's length or the
    // layer's size up front.
    std::string bomb(compressBound(64 << 20), '\0');
    uLongf packed = bomb.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(bomb.data()), &packed,
                        reinterpret_cast<const Bytef*>(std::string(64 << 20, '\1').data()), 64 << 20, 9),
              Z_OK);
    bomb.resize(packed);
    // One word is 4 bytes, where 4096 * 4096 tiles would need 64 MiB. The layer is therefore short
    // and is refused, while the long stream fills its four tiles with the first 16 bytes and is
    // accepted.
    const std::string one = deflated(words({1}), 15);
    const struct {
        const char* what;
        std::string xml;
        bool read;
    } cases[] = {
        {"a long stream",
         mapXml(base64_encode(asBytes(bomb.data(), bomb.size())), R"(encoding="base64" compression="zlib")"), true},
        {"a large layer",
         R"(<map orientation="orthogonal" width="4096" height="4096" tilewidth="4" tileheight="4">
            <layer name="wide" width="4096" height="4096"><data encoding="base64" compression="zlib">)" +
             base64_encode(asBytes(one.data(), one.size())) + "</data></layer></map>",
         false},
    };
    for (const auto& c : cases) {
        // Constructed once the documents exist, so the 64 MiB string that was compressed above
        // does not count towards the peak.
        HeapPeak peak;
        const Ref<myCCTMXMapInfo> info = myCCTMXMapInfo::formatWithXML(c.xml, directory.path());
        EXPECT_EQ(info != nullptr, c.read) << c.what;
        // 1 MiB leaves room for the document and its decoded text, but not for either 64 MiB
        // buffer.
        EXPECT_LT(peak.bytes(), size_t{1} << 20) << c.what;
    }
}

TEST_F(TileMaps, NumbersPastTheirRangeAreHeldToIt) {
    // "nan" once passed the clamp into an 8-bit opacity; an object's place is a sum of terms each near the int's
    // limits.
    const std::string gids = words({1, 2, 2, 1});
    const std::string data = base64_encode(asBytes(gids.data(), gids.size()));
    std::string xml = mapXml(data, R"(encoding="base64")");
    // The closing bracket makes this match the layer's tag: the map's tag has the same width and
    // height, but goes on with tilewidth.
    xml.replace(xml.find(R"(width="2" height="2">)"), 21, R"(width="2" height="2" opacity="nan">)");
    const std::string objects = R"(<map orientation="orthogonal" width="2" height="1999999999" tilewidth="4"
        tileheight="1999999999"><objectgroup name="far" x="100000000" y="0">
        <object name="o" x="1999999999" y="-1999999999" height="-1999999999"/>
        <object name="p" x="-1999999999" y="1999999999" height="1999999999"/></objectgroup></map>)";
    const Ref<myCCTMXMapInfo> layered = myCCTMXMapInfo::formatWithXML(xml, directory.path());
    ASSERT_TRUE(layered);
    // A value that is not a number fails every comparison, so a clamp made of comparisons alone
    // can let it through. Here it has to end as full opacity.
    EXPECT_EQ(layered->layers.at(0)->opacity, 255);
    const Ref<myCCTMXMapInfo> placed = myCCTMXMapInfo::formatWithXML(objects, directory.path());
    ASSERT_TRUE(placed);
    const auto& far = placed->objectGroups.at(0)->objects;
    ASSERT_EQ(far.size(), 2u);
    // 100000000 tiles of 4 are 400000000; with 1999999999 added that is 2399999999, past
    // 2147483647, so it is held there.
    EXPECT_EQ(far[0].at("x"), "2147483647");
    // The map's height in pixels alone is about 4e18, and taking away the negative y and height
    // adds still more.
    EXPECT_EQ(far[0].at("y"), "2147483647");
    // 400000000 - 1999999999 fits an int, so this sum must come out exact and not be held.
    EXPECT_EQ(far[1].at("x"), "-1599999999");

    // A tileset's columns are a sum of terms each near the limits too.
    const Ref<myCCTMXTilesetInfo> wide = makeRef<myCCTMXTilesetInfo>();
    wide->setImageSize(CCSize(1999999999, 4));
    wide->setMargin(-1999999999);
    wide->setTileSize(CCSize(1, 4));
    // Taking away a negative margin widens the image: even once, 1999999999 + 1999999999 is past
    // INT32_MAX, and with tiles 1 wide the division does not bring it back.
    EXPECT_EQ(wide->columns(), INT32_MAX);
}

TEST_F(TileMaps, APlaceOrSizeThatNoIntegerHoldsFindsNoTile) {
    // What a script may pass for a tile or set as a layer's size: past every integer's range, endless and not a
    // number.
    constexpr float kFar = 1e30f, kEndless = std::numeric_limits<float>::infinity();
    const float kNotANumber = std::numeric_limits<float>::quiet_NaN();
    const std::string gids = words({1, 2, 2, 1});
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::createWithXML(
        mapXml(base64_encode(asBytes(gids.data(), gids.size())), R"(encoding="base64")"), directory.path());
    ASSERT_TRUE(map);
    myCCTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    const float places[] = {kFar, -kFar, kEndless, -kEndless, kNotANumber};
    for (const float place : places) {
        EXPECT_EQ(layer->tileGIDAt(CCPoint(place, 0)), 0u) << place;
        EXPECT_EQ(layer->tileGIDAt(CCPoint(0, place)), 0u) << place;
    }
    // A size past the tiles that were read: the tiles beyond them are none, and the first row still reads.
    for (const float size : {kFar, kEndless}) {
        layer->setLayerSize(CCSize(size, size));
        EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 0)), 2u) << size;
        EXPECT_EQ(layer->tileGIDAt(CCPoint(kFar, 0)), 0u) << size;
        EXPECT_EQ(layer->tileGIDAt(CCPoint(1, kFar)), 0u) << size;
        // Half of kFar lies within the claimed size but far beyond the four tiles read, so a check
        // against the layer's size alone would not stop this write.
        layer->setTileGID(1, CCPoint(kFar / 2, 0));
    }
    // Narrower than one tile: a tile set on it still finds a row to stand in.
    layer->setLayerSize(CCSize(0.5f, 2));
    layer->setTileGID(1, CCPoint(0, 1));
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 1)), 1u);
    // The layer gets its true size back before the hexagonal placing is tried, since the expected
    // heights depend on its two rows.
    layer->setLayerSize(CCSize(2, 2));
    layer->setLayerOrientation(kTMXOrientationHex);
    // Odd columns stand half a tile lower.
    for (const float place : places) {
        // The top one of two rows stands at y = 4, or at 4 - 2 = 2 in an odd column. Whether such
        // a far column counts as odd is left open; only a sane height is asked for.
        EXPECT_THAT(layer->positionAt(CCPoint(place, 0)).y, testing::AnyOf(2.0f, 4.0f)) << place;
    }

    const std::string mapFile = directory / "map.tga";
    ASSERT_TRUE(replaceFile(mapFile, tileIndexTga(2, 2, {1, 0, 0, 1})));
    Ref<myCCTileMapAtlas> atlas = myCCTileMapAtlas::create((directory / "tiles.png").c_str(), mapFile.c_str(), 4, 4);
    ASSERT_TRUE(atlas);
    // The value that is not a number is left out of the loop, because it reads as 0 and so names a
    // real tile, as checked below.
    for (const float place : {kFar, -kFar, kEndless, -kEndless}) {
        EXPECT_EQ(atlas->tileAt(CCPoint(place, place)), ccColor3B{}) << place;
        atlas->setTile({1, 2, 3}, CCPoint(place, 0));
    }
    EXPECT_EQ(atlas->tileAt(CCPoint(kNotANumber, kNotANumber)), atlas->tileAt(CCPoint(0, 0)))
        << "as the device converts";
    // The same picture as for the untouched file shows that the far writes changed no tile.
    EXPECT_THAT(render(atlas), testing::ElementsAre(kBlack, kGreen, kGreen, kBlack));

    // The smallest content scale a script may set makes the tileset's size in points ten thousand times its pixels;
    // one nearer 0, which would take it past every integer's, is refused.
    for (const float scale : {0.0001f, 1e-30f, -1e-30f}) {
        myCCDirector::sharedDirector()->setContentScaleFactor(scale);
        const Ref<myCCTileMapAtlas> scaled =
            myCCTileMapAtlas::create((directory / "tiles.png").c_str(), mapFile.c_str(), 4, 4);
        // The director is shared by the whole program, so the scale goes back to 1 before the
        // assertion, which would leave the test on failure.
        myCCDirector::sharedDirector()->setContentScaleFactor(1);
        ASSERT_TRUE(scaled) << scale;
        EXPECT_EQ(scaled->getNumberOfTiles(), 2) << scale;
    }
}

TEST_F(TileMaps, ATileMapAtlasDrawsItsImageAndEditsTiles) {
    // Tile 1 is the tileset's green one; 0 is none. The bottom row holds 1, 0; the top row 0, 1.
    const std::string mapFile = directory / "map.tga";
    ASSERT_TRUE(replaceFile(mapFile, tileIndexTga(2, 2, {1, 0, 0, 1})));
    Ref<myCCTileMapAtlas> atlas = myCCTileMapAtlas::create((directory / "tiles.png").c_str(), mapFile.c_str(), 4, 4);
    ASSERT_TRUE(atlas);
    // Only tiles with a nonzero index count, two of the four here.
    EXPECT_EQ(atlas->getNumberOfTiles(), 2);
    EXPECT_EQ(atlas->getContentSize().width, 8);
    EXPECT_EQ(atlas->getContentSize().height, 8);
    EXPECT_THAT(render(atlas), testing::ElementsAre(kBlack, kGreen, kGreen, kBlack));
    // Places count from the bottom left, so (1, 1) is the top right pixel: red 1 from the list,
    // with the 0 and 7 that tileIndexTga writes.
    EXPECT_EQ(atlas->tileAt(CCPoint(1, 1)), (ccColor3B{1, 0, 7}));

    // All three channels are stored, but red alone picks the tile. It stays 1, so the later render
    // still shows green here.
    atlas->setTile({1, 2, 3}, CCPoint(1, 1));
    EXPECT_EQ(atlas->tileAt(CCPoint(1, 1)), (ccColor3B{1, 2, 3}));
    atlas->setTile({1, 0, 0}, CCPoint(1, 0));
    EXPECT_EQ(atlas->tileAt(CCPoint(1, 0)), (ccColor3B{0, 0, 7})) << "an empty tile stays empty";
    // A place outside the map is ignored, as the unchanged picture at the end confirms.
    atlas->setTile({1, 0, 0}, CCPoint(5, 5));
    atlas->releaseMap();
    // With the map data released, a lookup answers a zero colour, the same as for a place outside.
    EXPECT_EQ(atlas->tileAt(CCPoint(0, 0)), ccColor3B{});
    EXPECT_THAT(render(atlas), testing::ElementsAre(kBlack, kGreen, kGreen, kBlack)) << "the quads stay";
    EXPECT_FALSE(myCCTileMapAtlas::create((directory / "tiles.png").c_str(), "missing.tga", 4, 4));
}

}  // namespace
}  // namespace quellix
