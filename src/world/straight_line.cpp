/*
 * Tests whether a mover can cross the map's cells in a straight line, and how far it gets, by
 * sampling the line and asking the zone lookup about the cell under each sample.
 * HandleStraightLine does the walking; IsStraightLine runs it over two lines and keeps only the
 * verdict, while FindStraightEnd runs it once and keeps only the end cell. Nothing is stored
 * between calls.
 */
#include "world/straight_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/math/saturate.h"

namespace quellix {
namespace {

constexpr float kStep = 0.1f;

AStar::Point cellOf(const kmVec2& point) { return {saturate<int>(point.x), saturate<int>(point.y)}; }

// A blocked cell stops any mover. The other three bits are tested separately, so a cell marked
// both jump and swim needs both abilities.
bool passable(const ZoneLookup& zoneAt, AStar::Point cell, MoverAbilities mover) {
    const int zone = zoneAt(cell.x, cell.y);
    return !(zone & kZoneBlocked) && (mover.canJump || !(zone & kZoneJump)) && (mover.canSwim || !(zone & kZoneSwim)) &&
           (mover.canFly || !(zone & kZoneFly));
}

}  // namespace

bool HandleStraightLine(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& direction, float length,
                        AStar::Point* out, MoverAbilities mover) {
    const kmVec2 unit = kmVec2Normalize(direction);
    // Without a direction every sample is the start: so many as the length asks would only repeat its answer.
    if (unit.x == 0 && unit.y == 0) {
        *out = cellOf(from);
        return !(length > 0) || passable(zoneAt, *out, mover);
    }
    kmVec2 previous = from;
    kmVec2 current = from;
    for (float travelled = 0; travelled < length;) {
        // previous trails current by one sample and is what a clear walk reports: from x 0.85
        // along +x for 0.2 the samples are 0.95 and 1.05, so out gets column 0.
        previous = current;
        const float next = std::min(travelled + kStep, length);
        // Past 2^21 a step no longer adds to the distance in float, so the walk ends as far as float carries it.
        if (next == travelled) break;
        travelled = next;
        current = from + unit * travelled;
        const AStar::Point before = cellOf(previous);
        const AStar::Point after = cellOf(current);
        bool passes = passable(zoneAt, after, mover);
        // A step is shorter than a cell, so a sum of 2 means both axes changed: going from (1, 1)
        // to (2, 2) also needs (1, 2) and (2, 1).
        if (passes && std::abs(after.x - before.x) + std::abs(after.y - before.y) == 2) {
            passes = passable(zoneAt, {before.x, after.y}, mover) && passable(zoneAt, {after.x, before.y}, mover);
        }
        if (!passes) {
            *out = before;
            return false;
        }
    }
    *out = cellOf(previous);
    return true;
}

bool IsStraightLine(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& to, MoverAbilities mover) {
    const AStar::Point fromCell = cellOf(from);
    const AStar::Point toCell = cellOf(to);
    const kmVec2 cellStart{static_cast<float>(fromCell.x), static_cast<float>(fromCell.y)};
    const kmVec2 cellLine = kmVec2{static_cast<float>(toCell.x), static_cast<float>(toCell.y)} - cellStart;
    AStar::Point end;
    return HandleStraightLine(zoneAt, cellStart, cellLine, kmVec2Length(cellLine), &end, mover) &&
           HandleStraightLine(zoneAt, from, to - from, kmVec2Length(to - from), &end, mover);
}

kmVec2 FindStraightEnd(const ZoneLookup& zoneAt, const kmVec2& from, const kmVec2& direction, float length,
                       MoverAbilities mover) {
    if (direction.x == 0 && direction.y == 0) return from;
    AStar::Point end;
    HandleStraightLine(zoneAt, from, direction, length, &end, mover);
    return {static_cast<float>(end.x), static_cast<float>(end.y)};
}

}  // namespace quellix
