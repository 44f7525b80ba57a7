#include <gmock/gmock.h>

#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/texture_2d.h"
#include "support/draw_fixture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"
#include "world/map_file.h"
#include "world/terrain.h"

namespace quellix {
namespace {

/// Runs the sample's map maker into the directory.
void makeSampleField(const std::string& out) { ASSERT_TRUE(runSamplePython({QUELLIX_SAMPLE_MAPS "/field.py", out})); }

Ref<CCTexture2D> solid(uint32_t rgba) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4 * 4; ++i) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(rgba >> shift));
    }
    auto image = makeRef<CCImage>();
    image->myinitWithImageData(bytes.data(), static_cast<int>(bytes.size()), kImageFormatRawData, 4, 4);
    auto texture = makeRef<CCTexture2D>();
    texture->SetTextureName("/assets/terrain/brush.png");
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

/// The red, green and blue of a pixel, each near the expected colour: brush textures keep 16 bits a pixel.
MATCHER_P(NearColour, expected, "") {
    for (int shift = 8; shift <= 24; shift += 8) {
        if (std::abs(int(arg >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 16) return false;
    }
    return true;
}

TEST(SampleField, IsAWideMapWhoseGroundMixesGrassAndSandAlongAPath) {
    const TempDirectory directory;
    makeSampleField(directory.path());
    const auto bytes = readFile(directory / "map/field.map");
    ASSERT_TRUE(bytes);
    const auto map = parseMapFile(*bytes);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->terrainColumns, 16);
    EXPECT_EQ(map->terrainRows, 5);
    EXPECT_EQ(map->grids.size(), 80u);
    EXPECT_EQ(map->waters.size(), 1u);
    EXPECT_FALSE(map->tileSprites.empty());

    // The ground of columns 10 to 13 and rows 1 and 2, where the path dips lowest, drawn by its chunks with the
    // brushes' colours. The window's bottom left is world (2304, 0).
    DrawFixture draw(1024, 512);
    ASSERT_TRUE(draw.gl);
    const SGlobalTerrainData terrain = SGlobalTerrainData::fromScene(map->scene, map->terrainColumns, map->terrainRows);
    const Ref<CCTexture2D> grass = solid(0x468C3CFF), sand = solid(0xD2BE82FF);
    std::vector<Ref<myCCDrawChunk>> chunks;
    std::vector<Ref<CCTexture2D>> alphas;
    draw.clear();
    GLStateCache::invalidate();
    for (const SGridInfo& cell : map->grids) {
        if (cell.column < 10 || cell.column > 13 || cell.row > 2) continue;
        auto image = makeRef<CCImage>();
        const std::string alphaPath = directory / terrain.generateAlphamap(cell.column, cell.row);
        ASSERT_TRUE(image->initWithImageFile(alphaPath.c_str())) << alphaPath;
        auto alpha = makeRef<CCTexture2D>();
        alpha->SetTextureName("/assets/terrain/alpha.png");
        ASSERT_TRUE(alpha->initWithImage(image.get()));
        alphas.push_back(alpha);
        Ref<myCCDrawChunk> chunk = myCCDrawChunk::create(nullptr);
        CCTexture2D* layers[] = {grass.get(), sand.get()};
        chunk->prepare(layers, 2, alpha.get());
        chunk->setTextureRect(CCRect(0, 0, 256, 256));
        chunk->setPosition((cell.column - 0.5f) * 256 - 2304 - 512, (cell.row - 0.5f) * 256 - 256);
        chunk->visit();
        chunks.push_back(chunk);
    }
    draw.endFrame();
    // The path runs at y = 640 + 260 sin(x / 600), lowest (380) at x = 2827.
    auto at = [&](float x, float y) { return draw.pixelAt(x - 2304 - 512, y - 256); };
    EXPECT_THAT(at(2310, 10), NearColour(0x468C3CFFu)) << std::hex << at(2310, 10) << " grass";
    EXPECT_THAT(at(2827, 380), NearColour(0xD2BE82FFu)) << std::hex << at(2827, 380) << " sand on the path";

    if (const char* shots = getenv("QUELLIX_SCREENSHOTS")) {
        const std::vector<uint8_t> pixels = draw.gl.readPixels();
        // Rows from the top for the image file.
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = 1024 * 4;
        for (size_t y = 0; y < 512; ++y) std::copy_n(&pixels[(511 - y) * row], row, &flipped[y * row]);
        auto shot = makeRef<CCImage>();
        ASSERT_TRUE(shot->myinitWithImageData(flipped.data(), static_cast<int>(flipped.size()), kImageFormatRawData,
                                              1024, 512));
        EXPECT_TRUE(shot->saveToFile((std::string(shots) + "/sample_field.png").c_str()));
    }
    chunks.clear();
    CCShaderCache::purgeSharedShaderCache();
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
