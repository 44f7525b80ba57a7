/*
 * Reads map files: a short header followed by one deflated body that holds the scene record, the
 * small layer records, the counted lists and the zone grid. Both parsers inflate the body first
 * and then read fields strictly in stored order, so a field moved or left out shifts everything
 * behind it. parseMapFile goes through the whole body and keeps what a short one still gives,
 * while parseMapZoneGrid reads the scene record and then takes the zone bytes from the end of the
 * body.
 */
#include "world/map_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <stdexcept>

#include "foundation/compression/data_deflate.h"
#include "foundation/io/byte_reader.h"

namespace quellix {
namespace {

constexpr std::string_view kMagic = "PAMS";
constexpr uint32_t kVersion = 11;
// Four bytes of magic, four of version and four of inflated size.
constexpr size_t kHeaderSize = 12;
/// zlib's deflate never compresses by more than about 1032 to 1, so a larger stated size is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr int kZoneCheckCellSize = 32;

// Rounds up, so a part cell counts as a whole one: 65 units in cells of 32 give 3, 64 give 2 and 0
// gives 0. The 64-bit sum cannot overflow for 32-bit sizes. The cell size must not be 0.
int64_t cellsAcross(int64_t size, int64_t cell) { return (size + cell - 1) / cell; }

/// The inflated body, or null when the header or the stream is bad.
std::optional<Bytes> inflateBody(ByteView file) {
    ByteReader reader(file);
    // The size is tested first, so the three header fields are read only from a file that holds
    // them.
    if (file.size() < kHeaderSize || asText(reader.bytes(kMagic.size())) != kMagic) return std::nullopt;
    if (reader.read<uint32_t>() != kVersion) return std::nullopt;
    const uint32_t plainSize = reader.read<uint32_t>();
    const ByteView stream = file.subspan(kHeaderSize);
    // The length must fit the unsigned parameter of Inflate. The ratio test stops a tiny file from
    // asking for a huge buffer: a stream of 10 bytes may state at most 10320.
    if (stream.size() > std::numeric_limits<unsigned>::max() || plainSize > stream.size() * kMaxInflateRatio) {
        return std::nullopt;
    }
    Bytes body;
    try {
        body.resize(plainSize);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (DataDeflate::Inflate(reinterpret_cast<const char*>(stream.data()), static_cast<unsigned>(stream.size()),
                             reinterpret_cast<char*>(body.data()), plainSize) < 0) {
        return std::nullopt;
    }
    return body;
}

std::vector<std::string> splitTextures(const std::string& list) {
    std::vector<std::string> names;
    if (list.empty()) return names;
    size_t begin = 0;
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', begin)) {
        names.push_back(list.substr(begin, comma - begin));
        begin = comma + 1;
    }
    // Empty names between commas are kept, since grid cells refer to names by position: "a,,b"
    // gives three entries and b stays number 3.
    names.push_back(list.substr(begin));
    return names;
}

SceneInfo readScene(ByteReader& reader) {
    SceneInfo scene;
    scene.tileSize = reader.read<int32_t>();
    scene.terrainName = reader.countedText();
    scene.height = reader.read<int32_t>();
    scene.width = reader.read<int32_t>();
    // Three stored integers that are not kept; the skip brings the reader to the sprite count.
    reader.skip(3 * sizeof(int32_t));
    scene.tileSpriteCount = reader.read<int32_t>();
    scene.particleCount = reader.read<int32_t>();
    scene.zoneByteCount = reader.read<int32_t>();
    scene.waterCount = reader.read<int32_t>();
    scene.gridCount = reader.read<int32_t>();
    scene.textures = splitTextures(reader.countedText());
    return scene;
}

TileSpriteInfo readTile(ByteReader& reader) {
    TileSpriteInfo tile;
    tile.kind = reader.read<int32_t>();
    tile.resource = reader.countedText();
    tile.outLayer = reader.read<int32_t>();
    tile.centreX = reader.read<int32_t>();
    tile.centreY = reader.read<int32_t>();
    tile.left = reader.read<int32_t>();
    tile.top = reader.read<int32_t>();
    tile.right = reader.read<int32_t>();
    tile.bottom = reader.read<int32_t>();
    tile.rotationDegrees = reader.read<int32_t>();
    tile.scaleX = reader.read<float>();
    tile.scaleY = reader.read<float>();
    tile.showLevel = reader.read<int32_t>();
    return tile;
}

WaterObjectData readWater(ByteReader& reader) {
    WaterObjectData water;
    water.name = reader.countedText();
    water.alpha = reader.read<float>();
    water.cells = parseWaterCells(reader.countedText());
    water.speedRatio = reader.read<float>();
    return water;
}

/// Appends up to `count` records, ending at the first that the body does not hold whole.
template <class Record, class Read>
void readRecords(ByteReader& reader, int32_t count, std::vector<Record>& records, Read read) {
    // Nothing is reserved from the count, so a wrong large one costs no memory, and a negative one
    // reads nothing.
    for (int32_t i = 0; i < count && reader.ok(); ++i) {
        Record record = read(reader);
        // Tested again after the read, because a record cut off in the middle must not be kept.
        if (reader.ok()) records.push_back(std::move(record));
    }
}

std::optional<int> parseDecimal(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12a", " 3", an empty text and a value too large for int
    // all give null, while "-3" is accepted.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<WaterCell> parseWaterCells(std::string_view text) {
    std::vector<WaterCell> cells;
    while (!text.empty()) {
        const size_t semicolon = text.find(';');
        const std::string_view item = text.substr(0, semicolon);
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        const size_t comma = item.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view columnText = item.substr(0, comma);
        // Anything after a second comma is ignored: "3,7,9" gives row "7". With no second comma
        // the length wraps to a huge value, which substr cuts to the end of the item.
        const std::string_view rowText = item.substr(comma + 1, item.find(',', comma + 1) - comma - 1);
        const std::optional<int> column = parseDecimal(columnText);
        const std::optional<int> row = parseDecimal(rowText);
        // The texts are kept beside the numbers because "03" and "3" are the same column but
        // different texts.
        if (column && row) cells.push_back({*column, *row, std::string(columnText), std::string(rowText)});
    }
    return cells;
}

std::optional<MapFile> parseMapFile(ByteView file, int zoneCellWidth, int zoneCellHeight) {
    const std::optional<Bytes> body = inflateBody(file);
    if (!body || zoneCellWidth <= 0 || zoneCellHeight <= 0) return std::nullopt;
    ByteReader reader(*body);

    MapFile map;
    map.scene = readScene(reader);
    const SceneInfo& scene = map.scene;
    // The tile size is a divisor below, so 0 must be refused here.
    if (scene.tileSize <= 0 || scene.width < 0 || scene.height < 0) return std::nullopt;
    const int64_t terrainColumns = cellsAcross(scene.width, scene.tileSize);
    const int64_t terrainRows = cellsAcross(scene.height, scene.tileSize);
    const int64_t zoneColumns = cellsAcross(scene.width, zoneCellWidth);
    const int64_t zoneRows = cellsAcross(scene.height, zoneCellHeight);
    map.terrainColumns = static_cast<int>(terrainColumns);
    map.terrainRows = static_cast<int>(terrainRows);

    map.miniMap.height = reader.read<int32_t>();
    map.miniMap.width = reader.read<int32_t>();
    map.miniMap.resource = reader.countedText();
    map.farLayer.unused[0] = reader.read<int32_t>();
    map.farLayer.unused[1] = reader.read<int32_t>();
    map.farLayer.image = reader.countedText();
    BackGroundInfo& background = map.background;
    background.resource = reader.countedText();
    background.first = reader.read<int32_t>();
    background.second = reader.read<int32_t>();
    background.third = reader.read<float>();
    for (int32_t& value : background.rest) value = reader.read<int32_t>();

    for (int32_t i = 0; i < scene.gridCount && reader.canHold(1, sizeof(SGridInfo)); ++i) {
        const auto grid = reader.read<SGridInfo>();
        // A cell outside the terrain is read and dropped, which keeps the reader in step.
        // Positions count from 1: a scene 64 wide with tiles of 32 takes columns 1 and 2.
        if (grid.column >= 1 && grid.column <= terrainColumns && grid.row >= 1 && grid.row <= terrainRows) {
            map.grids.push_back(grid);
        }
    }
    readRecords(reader, scene.tileSpriteCount, map.tileSprites, readTile);
    readRecords(reader, scene.particleCount, map.particles, readTile);
    readRecords(reader, scene.waterCount, map.waters, readWater);

    ZoneGrid& zones = map.zones;
    zones.columns = static_cast<int>(zoneColumns);
    zones.rows = static_cast<int>(zoneRows);
    // Each count is below 2^31, so their product does not overflow 64 bits; it may overflow a 32-bit size, and the grid
    // is what may not be had.
    const int64_t cells = zoneColumns * zoneRows;
    if (static_cast<uint64_t>(cells) > zones.cells.max_size()) return std::nullopt;
    try {
        // Filled with the blocked bit first, so cells the body does not reach stay closed.
        zones.cells.assign(static_cast<size_t>(cells), 1);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    if (reader.ok()) {
        // The smaller of the two sizes is copied: a short body fills the first cells only, and
        // surplus bytes are left alone.
        const ByteView stored = reader.bytes(std::min<uint64_t>(reader.remaining(), zones.cells.size()));
        std::copy(stored.begin(), stored.end(), reinterpret_cast<std::byte*>(zones.cells.data()));
    }
    return map;
}

std::optional<ZoneGrid> parseMapZoneGrid(ByteView file) {
    const std::optional<Bytes> body = inflateBody(file);
    if (!body) return std::nullopt;
    ByteReader reader(*body);
    const SceneInfo scene = readScene(reader);
    // The byte count is checked against the body because the tail is cut out by it below.
    if (!reader.ok() || scene.width < 0 || scene.height < 0 || scene.zoneByteCount < 0 ||
        static_cast<uint64_t>(scene.zoneByteCount) > body->size()) {
        return std::nullopt;
    }
    const int64_t columns = cellsAcross(scene.width, kZoneCheckCellSize);
    const int64_t rows = cellsAcross(scene.height, kZoneCheckCellSize);
    // The grid is read from the body, which must hold it: no larger one is allocated.
    if (columns * rows > scene.zoneByteCount) return std::nullopt;

    ZoneGrid zones{static_cast<int>(columns), static_cast<int>(rows), {}};
    const ByteView tail = ByteView(*body).last(static_cast<size_t>(scene.zoneByteCount));
    zones.cells.resize(static_cast<size_t>(columns * rows));
    // The count may exceed the grid; cells then come from the start of the tail. A scene of 64 x
    // 64 needs 4 bytes.
    std::ranges::copy(tail.first(zones.cells.size()), reinterpret_cast<std::byte*>(zones.cells.data()));
    return zones;
}

}  // namespace quellix
