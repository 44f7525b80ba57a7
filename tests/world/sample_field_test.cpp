#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/csprite/csprite_format.h"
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

/// The first image of a csprite file that the maker wrote, decoded as the engine decodes it; null when it cannot be.
Ref<CCImage> firstImage(const std::string& path) {
    const auto bytes = readFile(path);
    const auto file = bytes ? parseCsprite(*bytes) : std::nullopt;
    if (!file || file->images.empty()) return nullptr;
    const CspriteFile::FileEmbedImageInfo& info = file->images[0];
    const ByteView colour = info.colour.in(*bytes);
    auto image = makeRef<CCImage>();
    const bool decoded = info.alpha ? image->myinitWithTwoJpgForCsprite(colour.data(), static_cast<int>(colour.size()),
                                                                        info.alpha->in(*bytes).data(),
                                                                        static_cast<int>(info.alpha->length))
                                    : image->myinitWithImageData(colour.data(), static_cast<int>(colour.size()));
    return decoded ? image : nullptr;
}

/// One channel of a pixel, rows from the top.
int channelAt(const CCImage& image, int x, int y, int channel) {
    const int stride = image.hasAlpha() ? 4 : 3;
    return image.getData()[(y * image.getWidth() + x) * stride + channel];
}

TEST(SampleField, ItsGroundIsTexturedAndTilesAndItsRiverHasSoftShores) {
    const TempDirectory directory, again;
    makeSampleField(directory.path());
    makeSampleField(again.path());
    // Drawn from fixed seeds: the same bytes each time.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), directory.path()).string();
        EXPECT_EQ(readFile(entry.path().string()), readFile(again / name)) << name;
        ++files;
    }
    EXPECT_GT(files, 80);

    // The grass covers a terrain cell once: about its colour, clouded and streaked, and its first column follows
    // on from its last, and its first row from its last, as closely as neighbours do.
    const Ref<CCImage> grass = firstImage(directory / "map/terrain/grass.csprite");
    ASSERT_TRUE(grass);
    ASSERT_EQ(grass->getWidth(), 256);
    ASSERT_EQ(grass->getHeight(), 256);
    double sums[3] = {}, squares = 0, neighbours = 0, wraps = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            for (int c = 0; c < 3; ++c) sums[c] += channelAt(*grass, x, y, c);
            squares += std::pow(channelAt(*grass, x, y, 1), 2);
            const int green = channelAt(*grass, x, y, 1);
            const double across = std::abs(green - channelAt(*grass, (x + 1) % 256, y, 1)) +
                                  std::abs(green - channelAt(*grass, x, (y + 1) % 256, 1));
            (x == 255 || y == 255 ? wraps : neighbours) += across;
        }
    }
    const double pixels = 256.0 * 256.0;
    EXPECT_NEAR(sums[0] / pixels, 70, 12);
    EXPECT_NEAR(sums[1] / pixels, 140, 12);
    EXPECT_NEAR(sums[2] / pixels, 60, 12);
    EXPECT_GT(std::sqrt(squares / pixels - std::pow(sums[1] / pixels, 2)), 6) << "not one flat colour";
    EXPECT_LT(wraps / 511, 1.5 * neighbours / (pixels - 511)) << "it tiles";

    // The water's mask: of its 4 x 4 tiles, 8 tl + 4 tr + 2 bl + br from the top left, none shows where no
    // corner is water, all of it where every corner is, and across tile 5, water on its right, the shore rises
    // through many steps.
    const Ref<CCImage> mask = firstImage(directory / "map/water/mask.csprite");
    ASSERT_TRUE(mask && mask->hasAlpha());
    ASSERT_EQ(mask->getWidth(), 256);
    for (int y = 2; y < 62; y += 6) {
        for (int x = 2; x < 62; x += 6) {
            EXPECT_LE(channelAt(*mask, x, y, 3), 8) << "tile 0 " << x << "," << y;
            EXPECT_GE(channelAt(*mask, 192 + x, 192 + y, 3), 247) << "tile 15 " << x << "," << y;
        }
    }
    std::set<int> shore;
    for (int x = 0; x < 64; ++x) {
        const int alpha = channelAt(*mask, 64 + x, 96, 3);
        if (alpha > 32 && alpha < 223) shore.insert(alpha);
    }
    EXPECT_LE(channelAt(*mask, 66, 96, 3), 8);
    EXPECT_GE(channelAt(*mask, 125, 96, 3), 247);
    EXPECT_GE(shore.size(), 8u);
}

}  // namespace
}  // namespace quellix
