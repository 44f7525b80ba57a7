/*
 * Draws terrain chunks, a tiled terrain and parallax nodes, and checks them by window pixels,
 * blend bytes, loaded cells or node positions. The drawing tests share one context: each hands its
 * node to render, which clears, visits and ends a frame, and then samples points measured from the
 * window's centre with y upwards. The blend tests follow a weight from a layer's float map through
 * update into the RGBA buffer, one channel per layer. Terrain cells change with the camera box and
 * are looked at after a render. The path and blend map tests without the fixture need no context.
 */
#include "world/terrain.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "support/draw_fixture.h"
#include "world/layer_blend_map.h"
#include "world/parallax_node.h"

namespace quellix {
namespace {

// Red is the highest byte and alpha the lowest, the order in which texture() takes the words apart
// and in which pixelAt answers.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu, kBlack = 0x000000FFu;

/// A texture of the RGBA pixels, `width` to a row, sampled without filtering.
Ref<CCTexture2D> texture(int width, int height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes;
    for (const uint32_t pixel : pixels) {
        // Shifting from 24 down to 0 stores red, green, blue, alpha whatever the host's byte
        // order: 0xFF0000FF becomes FF 00 00 FF.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(pixel >> shift));
    }
    auto image = makeRef<CCImage>();
    image->myinitWithImageData(bytes.data(), static_cast<int>(bytes.size()), kImageFormatRawData, width, height);
    auto made = makeRef<CCTexture2D>();
    made->SetTextureName("/assets/terrain/test.png");
    EXPECT_TRUE(made->initWithImage(image.get()));
    made->setSharpFiltering();
    return made;
}

/// One context for the whole program, as the game has.
class Terrain : public testing::Test {
protected:
    // The window is 256 x 128 with (0, 0) at its centre, so the samples run from -128 to 127
    // across and from -64 to 63 up.
    static void SetUpTestSuite() { s_draw = new DrawFixture(256, 128); }
    static void TearDownTestSuite() {
        // The cached programs go while the context they were made in still exists; the fixture is
        // deleted after them.
        CCShaderCache::purgeSharedShaderCache();
        delete std::exchange(s_draw, nullptr);
    }
    // A fatal failure in SetUp keeps the test body from running, so no test draws without a
    // context.
    void SetUp() override { ASSERT_TRUE(draw.gl); }
    // Objects autoreleased during a test are let go here, between tests, before the suite's
    // context is deleted.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
    void render(myCCNode* node) {
        draw.clear();
        // What the cache remembers of the GL state is dropped before the visit, so that a draw
        // does not skip a state change on the strength of an earlier frame.
        GLStateCache::invalidate();
        node->visit();
        draw.endFrame();
    }

    static inline DrawFixture* s_draw = nullptr;
    // Each test gets a new fixture object, made after SetUpTestSuite, so the pointer is already
    // set when this reference binds to it.
    DrawFixture& draw = *s_draw;
};

TEST_F(Terrain, AChunkMixesItsTwoLayersByItsAlphaMap) {
    // Left half all of layer 0 (red); right half layer 1 (blue) over it by the green channel.
    const Ref<CCTexture2D> red = texture(1, 1, {kRed});
    const Ref<CCTexture2D> blue = texture(1, 1, {kBlue});
    // Red is full in both texels and only green differs, 0 on the left and 255 on the right. Green
    // weighs layer 1, so x = -100 stays red and x = 100 turns blue.
    const Ref<CCTexture2D> alpha = texture(2, 1, {0xFF0000FFu, 0xFFFF00FFu});
    Ref<myCCDrawChunk> chunk = myCCDrawChunk::create(nullptr);
    CCTexture2D* layers[] = {red.get(), blue.get()};
    chunk->prepare(layers, 2, alpha.get());
    // As large as the window and placed at its centre, the chunk covers all the sample points.
    chunk->setTextureRect(CCRect(0, 0, 256, 128));
    chunk->setPosition(0, 0);
    render(chunk);
    EXPECT_EQ(draw.pixelAt(-100, 0), kRed);
    EXPECT_EQ(draw.pixelAt(100, 0), kBlue);
    EXPECT_EQ(draw.pixelAt(-100, 50), kRed);

    // Without an alpha map, or with no layers, nothing is drawn.
    chunk->setAlphamap(nullptr);
    // The two layers are still set, so the black result comes from the missing alpha map alone.
    render(chunk);
    EXPECT_EQ(draw.pixelAt(-100, 0), kBlack);
}

TEST_F(Terrain, EditingLayersMovesTheirBlendChannelsAlong) {
    const Ref<CCTexture2D> red = texture(1, 1, {kRed});
    const Ref<CCTexture2D> alpha = texture(1, 1, {0xFFFFFFFFu});
    Ref<myCCDrawChunk> chunk = myCCDrawChunk::create(nullptr);
    CCTexture2D* layers[] = {red.get(), red.get()};
    chunk->prepare(layers, 2, alpha.get());
    ASSERT_NE(chunk->getLayerBlendMap(1), nullptr);
    EXPECT_EQ(chunk->getLayerBlendMap(2), nullptr);
    // The reference is kept through the layer edits below, so this test also relies on the chunk
    // editing its buffer in place.
    PixelBox& buffer = *chunk->getBlendBuffer();
    auto pixel = [&](int x, int y) {
        const uint8_t* p = buffer.getColourAt(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    chunk->getLayerBlendMap(0)->setBlendValue(2, 3, 1.0f);
    chunk->getLayerBlendMap(1)->setBlendValue(2, 3, 0.5f);
    // setBlendValue changes the floats; the bytes follow at update. 0.5 * 255 is 127.5 and is cut
    // to 127, not rounded up.
    chunk->getLayerBlendMap(0)->update();
    chunk->getLayerBlendMap(1)->update();
    EXPECT_EQ(pixel(2, 3), (std::vector<int>{255, 127, 0, 0}));

    chunk->addLayer(1, "/assets/terrain/none.png");
    EXPECT_EQ(chunk->getLayers().size(), 3u);
    EXPECT_EQ(pixel(2, 3), (std::vector<int>{255, 0, 127, 0})) << "channel 1 moved to 2 and cleared";
    // The new map is read back from the byte, so it holds 127 / 255, about 0.498, and no longer
    // the 0.5 that was set.
    EXPECT_FLOAT_EQ(chunk->getLayerBlendMap(2)->getBlendValue(2, 3), 127 / 255.0f) << "its blend map is made anew";

    // Removing layer 0 shifts {255, 0, 127, 0} down by one channel, which gives {0, 127, 0, 0}.
    chunk->removeLayer(0);
    EXPECT_EQ(chunk->getLayers().size(), 2u);
    EXPECT_EQ(pixel(2, 3), (std::vector<int>{0, 127, 0, 0})) << "channels 1 and 2 moved down, 2 cleared";

    // Two layers are left at this point, so the first two calls fill the four places and the third
    // must change nothing.
    chunk->addLayer("/assets/terrain/none.png");
    chunk->addLayer("/assets/terrain/none.png");
    chunk->addLayer("/assets/terrain/none.png");
    EXPECT_EQ(chunk->getLayers().size(), 4u) << "four layers at most";
    chunk->removeLayer(7);
    EXPECT_EQ(chunk->getLayers().size(), 4u);
    chunk->copyBlendTextureChannel(9, 0);  // out of range: nothing
    EXPECT_EQ(pixel(2, 3)[0], 0);

    // The bright colour switches the program to the one with "spec_color".
    chunk->updateMaterial();
    // The key carries the layer count, 4 here, and is read after updateMaterial, which has to
    // follow each change of the bright colour.
    EXPECT_STREQ(chunk->getProgramKey(), "ShaderTerrainLayer4");
    chunk->enableBrightColor(true);
    chunk->updateMaterial();
    EXPECT_STREQ(chunk->getProgramKey(), "ShaderTerrainLayer4_s");
    chunk->enableBrightColor(false);
    chunk->updateMaterial();
    EXPECT_STREQ(chunk->getProgramKey(), "ShaderTerrainLayer4");
}

TEST_F(Terrain, LoadsTheCellsNearTheCameraDrawsTheirSlicesInPlaceAndLetsThemGo) {
    // 4 x 2 cells of 64, the terrain's origin at the window's bottom left (-128, -64).
    SGlobalTerrainData data;
    data.columns = 4;
    data.rows = 2;
    data.tileSize = 64;
    data.originX = -128;
    data.originY = -64;
    data.terrainName = "t";
    std::vector<SGridInfo> cells;
    for (uint16_t row = 1; row <= 2; ++row) {
        // Records count columns and rows from 1, while getNode counts from 0: the record (1, 1) is
        // getNode(0, 0).
        for (uint16_t column = 1; column <= 4; ++column) cells.push_back({column, row, {0, 0, 0, 0}, SGridInfo::kWebp});
    }
    cells.push_back({3, 1, {0, 0, 0, 0}, 0});  // a second record of a cell replaces the first
    Ref<myCCTerrain> terrain = myCCTerrain::create();
    terrain->setup(data);
    terrain->loadgrid(cells.data(), static_cast<int>(cells.size()));

    // A camera box over the left two columns only.
    terrain->setCameraBox({{-128, -64, 0}, {-1, 63, 0}});
    render(terrain);
    // The box from x = -128 to -1 spans two cells of 64 and both rows, so 2 * 2 cells are loaded
    // once the terrain has been visited.
    EXPECT_EQ(terrain->loadedCount(), 4);
    EXPECT_NE(terrain->getNode(1, 1), nullptr);
    EXPECT_EQ(terrain->getNode(2, 0), nullptr);
    const uint32_t colours[] = {kRed, kGreen, kBlue, 0xFFFFFFFFu};
    std::vector<Ref<CCTexture2D>> textures;
    for (const uint32_t colour : colours) textures.push_back(texture(64, 64, std::vector<uint32_t>(64 * 64, colour)));
    int next = 0;
    for (int y = 0; y < 2; ++y) {
        // The textures are handed over directly, x running fastest: (0, 0) red, (1, 0) green, (0,
        // 1) blue, (1, 1) white.
        for (int x = 0; x < 2; ++x) terrain->getNode(x, y)->loadingSliceCallBack(textures[next++]);
    }
    // Each slice covers its cell.
    render(terrain);
    // The samples are cell centres: -128 + 32 = -96 across and -64 + 32 = -32 up for the first
    // cell.
    EXPECT_EQ(draw.pixelAt(-96, -32), kRed) << "column 1, row 1";
    EXPECT_EQ(draw.pixelAt(-32, -32), kGreen) << "column 2, row 1";
    EXPECT_EQ(draw.pixelAt(-96, 32), kBlue) << "column 1, row 2";
    EXPECT_EQ(draw.pixelAt(-32, 32), 0xFFFFFFFFu) << "column 2, row 2";
    EXPECT_EQ(draw.pixelAt(32, 0), kBlack) << "out of the window";

    // Panning away lets every loaded cell go; panning back loads them again, bare.
    terrain->setCameraBox({{65, -64, 0}, {127, 63, 0}});
    render(terrain);
    EXPECT_EQ(terrain->loadedCount(), 2) << "the last column alone";
    EXPECT_EQ(terrain->getNode(0, 0), nullptr);
    EXPECT_EQ(draw.pixelAt(-96, -32), kBlack);
    terrain->setCameraBox({{-128, -64, 0}, {-1, 63, 0}});
    render(terrain);
    EXPECT_EQ(terrain->loadedCount(), 4);
    EXPECT_EQ(terrain->getNode(0, 0)->getSlice(), nullptr);

    // A camera box whose minimum x lies on the first cell's edge starts at column 0; one past it at column 1.
    terrain->setCameraBox({{-64, -64, 0}, {-64, -64, 0}});
    // (-64 + 128) / 64 is exactly 1 and still starts at column 0; -63 gives 65 / 64 and starts at
    // column 1.
    render(terrain);
    EXPECT_NE(terrain->getNode(0, 0), nullptr);
    terrain->setCameraBox({{-63, -64, 0}, {-63, -64, 0}});
    render(terrain);
    EXPECT_EQ(terrain->getNode(0, 0), nullptr);
    EXPECT_NE(terrain->getNode(1, 0), nullptr);
    terrain->unloadAll();
    EXPECT_EQ(terrain->loadedCount(), 0);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

TEST(TerrainData, AnAlphaMapLoadsFromItsNameReadAsARelativePath) {
    SGlobalTerrainData folder;
    folder.terrainName = "/map/field/";
    // The second argument leads in the file name, each number padded to two digits: (3, 2) becomes
    // 0203.
    EXPECT_EQ(folder.generateAlphamap(3, 2), "./map/field/0203_a.png");
    EXPECT_EQ(folder.alphamapPath(3, 2), "/map/field/0203_a.png") << "a pack's prefix can claim it";
    SGlobalTerrainData plain;
    plain.terrainName = "field";
    // The dot goes straight before the name, so without a leading slash it becomes part of the
    // file name instead of standing for the current folder.
    EXPECT_EQ(plain.alphamapPath(3, 2), "/.field0203_a.png");
}

TEST(LayerBlendMap, EditsOneChannelAndWritesBackOnlyTheDirtyRectangle) {
    constexpr int kSize = myCCDrawChunk::kBlendTextureSize;
    std::shared_ptr<uint8_t[]> storage(new uint8_t[kSize * kSize * 4]());
    // Four bytes a pixel, rows of kSize: channel 1 of x = 6, y = 5. The map reads it as 51 / 255 =
    // 0.2.
    storage[(5 * kSize + 6) * 4 + 1] = 51;  // green of (6, 5)
    PixelBox buffer({0, 0, kSize, kSize}, kPixelFormatRGBA8888, storage, storage.get(), kSize);
    auto channelAt = [&](int x, int y, int channel) { return storage[(y * kSize + x) * 4 + channel]; };

    myCCLayerBlendMap map(&buffer, nullptr, 1);
    EXPECT_FLOAT_EQ(map.getBlendValue(6, 5), 0.2f);
    map.update();
    EXPECT_EQ(channelAt(6, 5, 1), 51) << "a clean map writes nothing";

    map.setBlendValue(3, 4, 0.5f);
    map.setBlendValue(10, 2, 1.0f);
    map.setBlendValue(kSize, 0, 1.0f);  // outside: ignored
    map.setBlendValue(-1, 0, 1.0f);
    // The rectangle joins the cells (3, 4) and (10, 2). Right and bottom are exclusive, hence 11
    // and 5, and the two refused writes must not widen it.
    EXPECT_EQ(map.getDirtyRect().left, 3);
    EXPECT_EQ(map.getDirtyRect().top, 2);
    EXPECT_EQ(map.getDirtyRect().right, 11);
    EXPECT_EQ(map.getDirtyRect().bottom, 5);
    // Writing through the pointer marks nothing dirty; such a value reaches the buffer only where
    // the rectangle already covers it.
    map.getBlendPointer()[0] = 1.0f;              // outside the dirty rectangle: not written
    map.getBlendPointer()[4 * kSize + 5] = 7.0f;  // inside: held to 1
    map.update();
    EXPECT_EQ(channelAt(3, 4, 1), 127);
    EXPECT_EQ(channelAt(10, 2, 1), 255);
    EXPECT_EQ(channelAt(5, 4, 1), 255);
    EXPECT_EQ(channelAt(0, 0, 1), 0);
    EXPECT_EQ(channelAt(3, 4, 0), 0) << "other channels stay";
    EXPECT_FALSE(map.isDirty());

    // After an update the next mark starts a new rectangle.
    map.setBlendValue(20, 20, 0);
    // Had the old rectangle been kept, left would still be 3. One marked cell gives the range 20
    // to 21.
    EXPECT_EQ(map.getDirtyRect().left, 20);
    EXPECT_EQ(map.getDirtyRect().right, 21);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

TEST_F(Terrain, AParallaxNodeMovesEachChildByItsShareOfTheMovement) {
    Ref<myCCNode> parent = myCCNode::create();
    Ref<myCCParallaxNode> parallax = myCCParallaxNode::create();
    parent->addChild(parallax);
    Ref<myCCNode> far = myCCNode::create(), stray = myCCNode::create();
    // The first point is the ratio, the second the offset. With the parallax node still at 0, the
    // child stands at its offset, x = 10.
    parallax->addChild(far, 0, CCPoint(0.5f, 1), CCPoint(10, 20));
    parallax->addChild(stray, 0, 7);  // refused: the ratio is missing
    parallax->addChild(nullptr, 0, CCPoint(1, 1), CCPoint(0, 0));
    EXPECT_EQ(parallax->getChildrenCount(), 1u);
    EXPECT_EQ(far->getPosition().x, 10);

    parent->setPosition(100, 0);
    parallax->setPosition(50, 4);
    // The children are moved during the visit, so their positions are read after it.
    parallax->visit();
    // The absolute position is (150, 4): the child keeps half of its x movement and none of its y movement.
    EXPECT_FLOAT_EQ(far->getPosition().x, -150 + 75 + 10);
    EXPECT_FLOAT_EQ(far->getPosition().y, -4 + 4 + 20);

    parallax->removeChild(far, true);
    EXPECT_TRUE(parallax->getParallaxArray().empty());
}

TEST_F(Terrain, AChildRemovedByTagLeavesTheParallaxRecords) {
    Ref<myCCParallaxNode> parallax = myCCParallaxNode::create();
    Ref<myCCNode> kept = myCCNode::create(), removed = myCCNode::create();
    removed->setTag(7);
    parallax->addChild(kept, 0, CCPoint(1, 1), CCPoint(0, 0));
    parallax->addChild(removed, 0, CCPoint(0.5f, 0.5f), CCPoint(3, 4));
    parallax->removeChildByTag(7);
    EXPECT_EQ(removed->getParent(), nullptr);
    ASSERT_EQ(parallax->getParallaxArray().size(), 1u);
    EXPECT_EQ(parallax->getParallaxArray()[0].child, kept.get());
    // The node no longer moves what it let go.
    parallax->setPosition(40, 40);
    parallax->visit();
    // Had its record stayed, the visit would have moved the child to -40 + 40 * 0.5 + 3 = -17.
    EXPECT_FLOAT_EQ(removed->getPosition().x, 3);
}

}  // namespace
}  // namespace quellix
