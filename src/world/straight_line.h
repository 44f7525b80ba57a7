#pragma once

#include <functional>

#include "foundation/math/vector.h"
#include "world/a_star_find_path.h"

namespace quellix {

/// The zone byte of a cell, as the map answers it.
using ZoneLookup = std::function<int(int x, int y)>;

/// What a mover may enter besides open ground.
struct MoverAbilities {
    bool canJump = false;
    bool canSwim = false;
    bool canFly = false;
};

/// Walks from `from` along `direction` for `length` cells in steps of a tenth of a cell. True when every sample,
/// and both corners of every diagonal move between cells, is passable. `out` gets the last passable sample,
/// truncated; a walk that succeeds ends on the sample before the last, which callers rely on.
bool HandleStraightLine(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& direction, float length,
                        AStar::Point* out, MoverAbilities mover);

/// True when both the line between the cells of `from` and `to` and the line between the points themselves pass.
bool IsStraightLine(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& to, MoverAbilities mover);

/// How far a walk gets: `from` itself for no direction, otherwise the cell where the walk ended.
kmVec2 FindStraightEnd(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& direction, float length,
                       MoverAbilities mover);

}  // namespace quellix
