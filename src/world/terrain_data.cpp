/*
 * Builds the names of a terrain's slice images, alpha maps and brushes, and keeps the brush list
 * whose positions serve as ids. The name builders read the fields that fromScene fills, and
 * getOrCreateTexResId is the one method here that changes an existing object.
 */
#include "world/terrain_data.h"

#include <algorithm>

#include "foundation/text/format.h"
#include "resources/packs/path_tool.h"

namespace quellix {

std::string SGlobalTerrainData::generateSliceName(int column, int row, unsigned cellFlags) const {
    // With 4 rows the flip turns row 1 into 4 and row 4 into 1, which suits rows counted from 1.
    // When both extension bits are set, kCsprite wins.
    const int shownRow = (flags & kRowsAsStored) ? row : rows - row + 1;
    const char* extension = (cellFlags & SGridInfo::kCsprite) ? ".csprite"
                            : (cellFlags & SGridInfo::kWebp)  ? ".webp"
                                                              : ".jpg";
    return formatText("%s%s%02d%02d%s", terrainName.c_str(), nameInfix.c_str(), shownRow, column, extension);
}

std::string SGlobalTerrainData::generateAlphamap(int column, int row) const {
    return formatText(".%s%s%02d%02d_a.png", terrainName.c_str(), nameInfix.c_str(), row, column);
}

std::string SGlobalTerrainData::alphamapPath(int column, int row) const {
    return myPathTool::CombinePath("/", generateAlphamap(column, row));
}

std::string SGlobalTerrainData::getTexbrushName(int id) const {
    // Id 0 must be refused before the subtraction below, where it would wrap to a huge index.
    if (id <= 0 || static_cast<size_t>(id) > brushes.size()) return {};
    return brushPrefix + brushes[static_cast<size_t>(id) - 1];
}

int SGlobalTerrainData::getOrCreateTexResId(const std::string& file) {
    const auto found = std::find(brushes.begin(), brushes.end(), file);
    if (found != brushes.end()) return static_cast<int>(found - brushes.begin()) + 1;
    // Appending at the end keeps the ids already handed out valid.
    brushes.push_back(file);
    return static_cast<int>(brushes.size());
}

SGlobalTerrainData SGlobalTerrainData::fromScene(const SceneInfo& scene, int columns, int rows) {
    SGlobalTerrainData data;
    data.columns = columns;
    data.rows = rows;
    data.tileSize = scene.tileSize;
    data.flags = kRowsAsStored;
    data.terrainName = scene.terrainName;
    data.brushes = scene.textures;
    return data;
}

}  // namespace quellix
