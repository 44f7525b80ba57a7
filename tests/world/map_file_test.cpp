/*
 * Checks the reading of map files, from complete records to truncated and damaged input. The tests
 * describe a map as JSON text, let the sample writer turn it into file bytes and parse those with
 * parseMapFile, or with parseMapZoneGrid where only the zone cells matter. Some description keys,
 * such as "counts" and "body_cut", make the file disagree with its own contents on purpose.
 */
#include "world/map_file.h"

#include <gtest/gtest.h>

#include "support/sample_writer.h"

namespace quellix {
namespace {

// Keys left out of the description are filled in by the sample writer, so a test names only what
// it is about.
Bytes writeMap(const std::string& description) { return sampleBytes("map", description); }

// A 64 x 96 scene: a terrain of 2 x 3 cells of 32, and as many zone cells.
constexpr const char* kFull = R"({"tile_size": 32, "terrain": "meadow", "width": 64, "height": 96,
    "textures": ["grass", "sand"],
    "mini_map": {"height": 30, "width": 20, "resource": "mini.jpg"},
    "far_layer": {"unused": [7, 8], "image": "far.png"},
    "background": {"resource": "sky.png", "values": [1, 2, 0.5, 3, 4, 5, 6]},
    "grids": [{"column": 1, "row": 1, "layers": [1, 2], "flags": 4}, {"column": 3, "row": 1},
              {"column": 2, "row": 3, "flags": 1}, {"column": 0, "row": 2}],
    "sprites": [{"kind": 3, "resource": "house.csprite", "layer": 5, "left": 10, "top": 20, "right": 30,
                 "bottom": 41, "rotation": 90, "scale_x": 2.0, "scale_y": 0.5, "show_level": 2},
                {"kind": 1, "resource": "tree.csprite"}],
    "particles": [{"kind": 5, "resource": "smoke", "centre_x": 4, "centre_y": 6}],
    "waters": [{"name": "lake", "alpha": 0.25, "cells": "0,0", "speed": 2.0},
               {"name": "pond", "cells": "3,4;9;x,1;05,6", "speed": 0.5}],
    "zones": [0, 1, 4, 16, 32, 64]})";

TEST(MapFile, ReadsEveryRecordOfAWrittenFile) {
    const auto map = parseMapFile(writeMap(kFull));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->scene.tileSize, 32);
    EXPECT_EQ(map->scene.terrainName, "meadow");
    EXPECT_EQ(map->scene.width, 64);
    EXPECT_EQ(map->scene.height, 96);
    EXPECT_EQ(map->scene.zoneByteCount, 6);
    EXPECT_EQ(map->scene.textures, (std::vector<std::string>{"grass", "sand"}));
    EXPECT_EQ(map->miniMap.height, 30);
    EXPECT_EQ(map->miniMap.width, 20);
    EXPECT_EQ(map->miniMap.resource, "mini.jpg");
    EXPECT_EQ(map->farLayer.image, "far.png");
    EXPECT_EQ(map->background.resource, "sky.png");
    EXPECT_EQ(map->background.second, 2);
    EXPECT_FLOAT_EQ(map->background.third, 0.5f);
    // The seven values are split into single fields and a remainder that begins at the fourth, so
    // rest[3] is the seventh value, 6.
    EXPECT_EQ(map->background.rest[3], 6);

    EXPECT_EQ(map->terrainColumns, 2);
    EXPECT_EQ(map->terrainRows, 3);
    // Grid columns and rows count from 1. With 2 columns and 3 rows, (3, 1) and (0, 2) fall
    // outside, while (1, 1) and (2, 3) stay in their order.
    ASSERT_EQ(map->grids.size(), 2u) << "cells outside the terrain are skipped";
    EXPECT_EQ(map->grids[0].layer[1], 2);
    EXPECT_EQ(map->grids[0].flags, SGridInfo::kWebp);
    EXPECT_EQ(map->grids[1].column, 2);
    EXPECT_EQ(map->grids[1].row, 3);

    ASSERT_EQ(map->tileSprites.size(), 2u);
    const TileSpriteInfo& house = map->tileSprites[0];
    EXPECT_EQ(house.resource, "house.csprite");
    EXPECT_EQ(house.outLayer, 5);
    EXPECT_EQ(house.left, 10);
    EXPECT_EQ(house.top, 20);
    EXPECT_EQ(house.right, 30);
    EXPECT_EQ(house.bottom, 41);
    EXPECT_EQ(house.rotationDegrees, 90);
    EXPECT_FLOAT_EQ(house.scaleX, 2);
    EXPECT_FLOAT_EQ(house.scaleY, 0.5f);
    EXPECT_EQ(house.showLevel, 2);
    EXPECT_EQ(map->tileSprites[1].kind, 1);
    ASSERT_EQ(map->particles.size(), 1u);
    EXPECT_EQ(map->particles[0].resource, "smoke");
    EXPECT_EQ(map->particles[0].centreY, 6);

    ASSERT_EQ(map->waters.size(), 2u);
    EXPECT_FLOAT_EQ(map->waters[0].alpha, 0.25f);
    EXPECT_FLOAT_EQ(map->waters[1].speedRatio, 0.5f);
    const std::vector<WaterCell>& cells = map->waters[1].cells;
    // "9" has no second number and "x" is not a number, which leaves "3,4" and "05,6".
    ASSERT_EQ(cells.size(), 2u) << "items that are not two numbers are left out";
    EXPECT_EQ(cells[0].column, 3);
    EXPECT_EQ(cells[0].row, 4);
    EXPECT_EQ(cells[1].column, 5);
    // The number 5 has lost its leading zero, so the text is kept beside it.
    EXPECT_EQ(cells[1].columnText, "05") << "tile names use the stored text";

    EXPECT_EQ(map->zones.columns, 2);
    EXPECT_EQ(map->zones.rows, 3);
    EXPECT_EQ(map->zones.cells, (std::vector<uint8_t>{0, 1, 4, 16, 32, 64}));
}

TEST(MapFile, SizesTheZoneGridByTheCellSizeAndBlocksWhatTheBodyLacks) {
    const Bytes bytes = writeMap(R"({"tile_size": 256, "width": 70, "height": 40, "zones": [8, 0, 4]})");
    // Sizes are rounded up: 70 / 32 gives 3 columns and 40 / 16 gives 3 rows. The tile size of 256
    // plays no part in this.
    const auto map = parseMapFile(bytes, 32, 16);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->zones.columns, 3);
    EXPECT_EQ(map->zones.rows, 3);
    // The body holds 3 of the 9 cells; the other six are filled with 1, blocked, so that nobody
    // can walk where the file says nothing.
    EXPECT_EQ(map->zones.cells, (std::vector<uint8_t>{8, 0, 4, 1, 1, 1, 1, 1, 1}));
    // A map without a width or height is still accepted, with no zone cells at all.
    const auto empty = parseMapFile(writeMap(R"({"tile_size": 256})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->zones.columns * empty->zones.rows, 0);
}

TEST(MapFile, AMapLargerThanAnyShippedStillReads) {
    // 2049 x 2048 zone cells, 4 MiB, all blocked but those the body holds.
    const auto map = parseMapFile(writeMap(R"({"tile_size": 4096, "width": 65568, "height": 65536, "zones": [0]})"));
    ASSERT_TRUE(map);
    // 65568 / 32 is 2049, one column more than a 2048 x 2048 grid.
    EXPECT_EQ(map->zones.columns, 2049);
    EXPECT_EQ(map->zones.rows, 2048);
    EXPECT_EQ(map->zones.cells.front(), 0);
    EXPECT_EQ(map->zones.cells.back(), 1);
}

TEST(MapFile, EndsRecordListsWhereTheBodyEnds) {
    // Three sprites are promised and the body ends inside the second; the particle promised after them is lost too.
    const std::string records = R"("tile_size": 32, "width": 32, "height": 32,
        "sprites": [{"resource": "a"}, {"resource": "bb"}], "particles": [{"resource": "p"}])";
    const Bytes whole = writeMap("{" + records + "}");
    // The uncut file is read first to show that the particle is there, so its absence below comes
    // from the cut.
    const auto full = parseMapFile(whole);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->particles.size(), 1u);

    const auto cut = parseMapFile(writeMap(R"({"counts": {"sprites": 3}, "body_cut": 190, )" + records + "}"));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->tileSprites.size(), 1u);
    // The half-read second sprite is dropped, not returned with partial fields.
    EXPECT_EQ(cut->tileSprites[0].resource, "a");
    EXPECT_TRUE(cut->particles.empty());
    // The 32 x 32 scene has one zone cell, and with no byte left for it, it becomes blocked.
    EXPECT_EQ(cut->zones.cells, std::vector<uint8_t>{1});

    // A negative count reads as an empty list and does not make the file invalid.
    const auto negative = parseMapFile(writeMap(R"({"counts": {"sprites": -1, "particles": -5}, )" + records + "}"));
    ASSERT_TRUE(negative);
    EXPECT_TRUE(negative->tileSprites.empty());
    EXPECT_TRUE(negative->particles.empty());
}

// Each table entry breaks one thing and names it for the failure message. The oversized map at the
// end has 2^26 columns and 2^26 rows of 32-unit cells, 2^52 in all, and the failed allocation has
// to come back as a refusal.
TEST(MapFile, RefusesFilesThatCannotBeAMap) {
    const struct {
        const char* description;
        const char* why;
    } cases[] = {
        {R"({"magic": "SMAP", "tile_size": 32})", "wrong magic"},
        {R"({"version": 10, "tile_size": 32})", "another version"},
        {R"({"plain_size": 10, "tile_size": 32, "terrain": "a long name"})", "a stream longer than stated"},
        {R"({"plain_size": 4294967295, "tile_size": 32})", "a size no stream this short can inflate to"},
        {R"({"tile_size": 0, "width": 32, "height": 32})", "tile size 0"},
        {R"({"tile_size": -32, "width": 32, "height": 32})", "a negative tile size"},
        {R"({"tile_size": 32, "width": -1, "height": 32})", "a negative width"},
        {R"({"tile_size": 32, "width": 32, "height": -1})", "a negative height"},
        {R"({"body_cut": 3, "tile_size": 32, "width": 32, "height": 32})", "a body without its tile size"},
    };
    for (const auto& test : cases) EXPECT_FALSE(parseMapFile(writeMap(test.description))) << test.why;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // 4.5e15 zone cells: the sanitizers' allocators end the process where a device's throws.
    EXPECT_FALSE(parseMapFile(writeMap(R"({"tile_size": 1, "width": 2147483647, "height": 2147483647})")))
        << "a zone grid that cannot be had";
#endif
    // The file itself is fine here; the zero cell width passed by the caller is what gets refused.
    EXPECT_FALSE(parseMapFile(writeMap(R"({"tile_size": 32, "width": 64, "height": 64})"), 0, 32));
}

TEST(MapFile, FailsCleanlyOnEveryCutAndEveryDamagedByte) {
    const Bytes whole = writeMap(kFull);
    // Shows that the undamaged file parses, without which the refusals below would prove nothing.
    ASSERT_TRUE(parseMapFile(whole));
    // Starts at length 0, so empty input is covered, and stops one byte short of the whole file.
    for (size_t length = 0; length < whole.size(); ++length) {
        EXPECT_FALSE(parseMapFile(ByteView(whole).first(length))) << "cut to " << length;
    }
    for (size_t at = 0; at < whole.size(); ++at) {
        Bytes damaged = whole;
        // The mask is not zero, so the byte really changes whatever its value was.
        damaged[at] ^= std::byte{0x5A};
        // Only a damaged header byte may still give a map (its stated size is not checked by the stream itself);
        // the stream carries a checksum that catches any other.
        if (at >= 12)
            EXPECT_FALSE(parseMapFile(damaged)) << "damaged at " << at;
        else
            (void)parseMapFile(damaged);
    }
}

TEST(MapFile, ZoneCheckReadsTheTailOfTheBodyInCellsOf32) {
    // 40 x 70 world units: 2 x 3 cells. The count leaves out two bytes of the section, which the tail does not reach.
    const auto zones = parseMapZoneGrid(writeMap(
        R"({"tile_size": 256, "width": 40, "height": 70, "counts": {"zones": 6}, "zones": [9, 9, 0, 1, 0, 1, 0, 1]})"));
    ASSERT_TRUE(zones);
    EXPECT_EQ(zones->columns, 2);
    EXPECT_EQ(zones->rows, 3);
    // The body ends with eight zone bytes, and the 2 x 3 grid takes the last six. Reading from the
    // start of the section would give 9, 9, 0, 1, 0, 1 instead.
    EXPECT_EQ(zones->cells, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1}));

    // 40 x 70 units need six cells, and only five bytes are given. parseMapFile fills such a gap
    // with blocked cells, but this reader refuses the file.
    EXPECT_FALSE(parseMapZoneGrid(writeMap(R"({"width": 40, "height": 70, "zones": [0, 0, 0, 0, 0]})")))
        << "fewer bytes than cells";
    EXPECT_FALSE(parseMapZoneGrid(writeMap(R"({"width": 40, "height": 70, "counts": {"zones": 5000}})")))
        << "a count beyond the body";
    EXPECT_FALSE(parseMapZoneGrid(writeMap(R"({"version": 12, "width": 40, "height": 70})")));
}

TEST(MapFile, SplitsWaterCells) {
    const std::vector<WaterCell> cells = parseWaterCells("1,2;;3,-4;7,8,9;,5;6,");
    // The empty item, ",5" and "6," are dropped, while "7,8,9" is kept with its first two numbers,
    // so three cells remain.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1].row, -4);
    EXPECT_EQ(cells[2].column, 7);
    EXPECT_EQ(cells[2].row, 8);
}

}  // namespace
}  // namespace quellix
