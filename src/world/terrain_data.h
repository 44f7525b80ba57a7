#pragma once

#include <string>
#include <vector>

#include "world/map_file.h"

namespace quellix {

/// What a terrain needs to know of its map: the grid, where it lies, and how its images are named.
struct SGlobalTerrainData {
    /// Bit of `flags`: slice names use the row as stored; without it they count rows from the top.
    static constexpr unsigned kRowsAsStored = 1;

    int columns = 0;
    int rows = 0;
    int tileSize = 0;
    float originX = 0;
    float originY = 0;
    unsigned flags = 0;
    std::string nameInfix;
    std::string terrainName;
    std::string brushPrefix;
    /// A brush id is a 1-based position in this list.
    std::vector<std::string> brushes;

    /// Terrain name, infix, row and column in two digits each, and the extension the cell flags give.
    std::string generateSliceName(int column, int row, unsigned cellFlags) const;
    /// ".", terrain name, infix, row and column in two digits each, "_a.png". The row is never flipped.
    std::string generateAlphamap(int column, int row) const;
    /// The resource the alpha map loads from: its name read as a path relative to the root, so that a terrain
    /// named as a folder ("/map/field/") finds its alpha maps in that folder. Any other name stands as it is.
    std::string alphamapPath(int column, int row) const;
    /// Empty for an id that names no brush.
    std::string getTexbrushName(int id) const;
    /// The brush's id, appending it when it is new.
    int getOrCreateTexResId(const std::string& file);

    /// The description a map file gives its terrain.
    static SGlobalTerrainData fromScene(const SceneInfo& scene, int columns, int rows);
};

}  // namespace quellix
