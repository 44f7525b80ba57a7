/*
 * Checks the grid path search on small maps drawn as text, then against an independent flood fill
 * on random maps. A test usually builds a grid with gridOf and calls wayPoints, which searches and
 * then turns the result into a list of points running from goal to start. The remaining tests
 * cover cell edits, refused searches and the allocations of a repeated search.
 */
#include "world/a_star_find_path.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

#include "support/allocation_counter.h"

namespace quellix {
namespace {

using Points = std::vector<AStar::Point>;

/// A grid drawn row by row, top row first: '#' blocked, 'J' jump, 'F' fly, anything else open.
myAStarFindPath gridOf(std::initializer_list<std::string_view> lines) {
    // The first line sets the width, so the list must not be empty and no later line may be
    // shorter.
    const int rows = static_cast<int>(lines.size());
    const int columns = static_cast<int>(lines.begin()->size());
    std::vector<uint8_t> zones(static_cast<size_t>(columns * rows));
    int y = 0;
    for (std::string_view line : lines) {
        for (int x = 0; x < columns; ++x) {
            const char cell = line[static_cast<size_t>(x)];
            // The zones are stored column by column, while the text is written row by row. In a
            // grid of 5 columns and 3 rows, cell (3, 1) goes to 3 * 3 + 1 = 10.
            zones[static_cast<size_t>(x * rows + y)] = cell == '#'   ? kZoneBlocked
                                                       : cell == 'J' ? kZoneJump
                                                       : cell == 'F' ? kZoneFly
                                                                     : 0;
        }
        ++y;
    }
    myAStarFindPath grid;
    grid.Init(zones.data(), columns, rows);
    return grid;
}

// The points are read from the search that FindWay has just left in the grid, so the two calls
// belong together. An empty result means that no path was found.
Points wayPoints(myAStarFindPath& grid, AStar::Point start, AStar::Point goal, float stop = 0, bool fly = false) {
    Points points;
    if (grid.FindWay(start, goal, fly)) grid.GenerateInflexPoint(&points, stop);
    return points;
}

TEST(AStarFindPath, GivesTheTurnsOfTheFoundPathGoalFirst) {
    myAStarFindPath grid = gridOf({
        "....#",
        "###.#",
        "###.#",
    });
    // The turn is at (3, 0) and not earlier, because the diagonal from (2, 0) to (3, 1) would pass
    // the blocked corner (2, 1).
    EXPECT_EQ(wayPoints(grid, {0, 0}, {3, 2}), (Points{{3, 2}, {3, 0}, {0, 0}}));
    EXPECT_EQ(wayPoints(grid, {3, 2}, {0, 0}), (Points{{0, 0}, {3, 0}, {3, 2}}));

    // In the open the estimate leads straight along the row; the goal, its turn and the start remain.
    myAStarFindPath open = gridOf({"......", "......", "......"});
    EXPECT_EQ(wayPoints(open, {0, 0}, {5, 0}), (Points{{5, 0}, {0, 0}}));
    EXPECT_EQ(wayPoints(open, {0, 0}, {2, 2}), (Points{{2, 2}, {0, 0}}));
}

TEST(AStarFindPath, RefusesBlockedEndsAndReportsWhereAFailedSearchStopped) {
    myAStarFindPath grid = gridOf({
        "..#..",
        "..#F.",
        "..#..",
    });
    EXPECT_FALSE(grid.FindWay({0, 0}, {2, 1}, false)) << "a blocked goal";
    EXPECT_FALSE(grid.FindWay({3, 1}, {4, 1}, false)) << "a fly start without flying";
    // After a search refused at its start, GetGoal gives that start cell instead of the requested
    // goal.
    EXPECT_EQ(grid.GetGoal(), (AStar::Point{3, 1}));
    EXPECT_FALSE(grid.FindWay({4, 1}, {3, 1}, false)) << "a fly goal without flying";
    EXPECT_TRUE(grid.FindWay({4, 1}, {3, 1}, true));
    EXPECT_FALSE(grid.FindWay({1, 1}, {1, 1}, false)) << "start and goal the same";
    EXPECT_FALSE(grid.FindWay({0, 0}, {5, 0}, false)) << "a goal outside";
    // Column 2 is blocked in all three rows, so the search runs out of cells on the left side.
    EXPECT_FALSE(grid.FindWay({0, 0}, {4, 0}, false)) << "a wall between";
    const AStar::Point stopped = grid.GetGoal();
    EXPECT_TRUE(stopped.x <= 1) << "the last cell expanded lies on the start's side";

    myAStarFindPath empty;
    EXPECT_FALSE(empty.FindWay({0, 0}, {0, 0}, true));
    EXPECT_EQ(empty.GetZoneInfo(0, 0), kZoneBlocked);
    myAStarFindPath ten;
    const std::vector<uint8_t> zeros(100, 0);
    ten.Init(zeros.data(), 10, 10);
    // With 10 rows, (10, 0) would be index 100, one past the end, and (-1, 3) would be index -7.
    // Both have to read as blocked, while (9, 9) is index 99, the last real cell.
    EXPECT_EQ(ten.GetZoneInfo(10, 0), 1);
    EXPECT_EQ(ten.GetZoneInfo(-1, 3), 1);
    EXPECT_EQ(ten.GetZoneInfo(9, 9), 0);
}

TEST(AStarFindPath, SqueezesDiagonallyOnlyIntoTheGoal) {
    // From (0,0) to (1,1) between the blocked (1,0) and (0,1).
    myAStarFindPath last = gridOf({
        ".#",
        "#.",
    });
    EXPECT_EQ(wayPoints(last, {0, 0}, {1, 1}), (Points{{1, 1}, {0, 0}}));
    // The same squeeze on the way further is refused, and it is the only way out of the start.
    myAStarFindPath further = gridOf({
        ".#..",
        "#...",
        "....",
    });
    // The same step from (0, 0) to (1, 1) is allowed here because (1, 1) is the goal; in the next
    // two searches it would only be a cell on the way.
    EXPECT_TRUE(further.FindWay({0, 0}, {1, 1}, false));
    EXPECT_FALSE(further.FindWay({0, 0}, {3, 1}, false));
    EXPECT_FALSE(further.FindWay({0, 0}, {2, 2}, false));
}

TEST(AStarFindPath, StopsShortOfTheGoalOutsideJumpAreas) {
    myAStarFindPath open = gridOf({"..........", ".........."});
    // The goal is 3 away and the stop distance is 5, so the end point moves all the way back to
    // the start, which is then listed twice.
    EXPECT_EQ(wayPoints(open, {0, 0}, {3, 0}, 5), (Points{{0, 0}, {0, 0}})) << "the goal within reach";
    // The walk ends at (6, 0), which is 3 cells before the goal.
    EXPECT_EQ(wayPoints(open, {0, 0}, {9, 0}, 3), (Points{{6, 0}, {0, 0}}));
    myAStarFindPath jumps = gridOf({"......JJJJ", ".........."});
    EXPECT_EQ(wayPoints(jumps, {0, 0}, {9, 0}, 3), (Points{{9, 0}, {6, 0}, {5, 0}, {0, 0}}))
        << "a goal in a jump area is kept";
    myAStarFindPath before = gridOf({"......J...", ".........."});
    // A distance of 4 would lead back to (5, 0), but (6, 0) is a jump cell, so the path ends at
    // (7, 0), only 2 from the goal.
    EXPECT_EQ(wayPoints(before, {0, 0}, {9, 0}, 4), (Points{{7, 0}, {6, 0}, {5, 0}, {0, 0}}))
        << "the walk back ends before a jump cell";
}

TEST(AStarFindPath, KeepsOnlyTheEntryAndExitOfAJumpArea) {
    myAStarFindPath grid = gridOf({"...JJJJ...", "##########"});
    // The jump cells are 3 to 6. Along this straight row only the ends would remain, but 2 and 3
    // are kept for the entry and 6 and 7 for the exit.
    EXPECT_EQ(wayPoints(grid, {0, 0}, {9, 0}), (Points{{9, 0}, {7, 0}, {6, 0}, {3, 0}, {2, 0}, {0, 0}}));
}

TEST(AStarFindPath, EditsCellsOnlyInsideTheGrid) {
    myAStarFindPath grid = gridOf({"..", ".."});
    grid.SetZoneBlock(1, 0, true);
    // Zone values are bit flags: setting or clearing one leaves the other in place, whereas
    // ResetZone replaces the whole value.
    grid.SetZoneJump(1, 0, true);
    EXPECT_EQ(grid.GetZoneInfo(1, 0), kZoneBlocked | kZoneJump);
    grid.SetZoneBlock(1, 0, false);
    EXPECT_EQ(grid.GetZoneInfo(1, 0), kZoneJump);
    grid.ResetZone(0, 1, kZoneSwim | kZoneSafe);
    EXPECT_EQ(grid.GetZoneInfo(0, 1), kZoneSwim | kZoneSafe);
    grid.SetZoneBlock(2, 0, true);
    grid.ResetZone(-1, 0, 0);
    EXPECT_EQ(grid.GetZoneInfo(2, 0), kZoneBlocked);
    grid.Clear();
    EXPECT_FALSE(grid.IsInitialised());
    EXPECT_EQ(grid.GetZoneInfo(0, 1), kZoneBlocked);
}

/// Whether the goal is reachable under the search's rules: eight neighbours, no blocked or (without flying) fly
/// cells, no diagonal past a blocked corner except the step into the goal.
bool floodReaches(const myAStarFindPath& grid, AStar::Point start, AStar::Point goal) {
    const int columns = grid.GetColumns();
    const int rows = grid.GetRows();
    // Cells outside the grid read as blocked, so this test also keeps the indexes into seen within
    // range.
    const auto open = [&](int x, int y) { return !(grid.GetZoneInfo(x, y) & (kZoneBlocked | kZoneFly)); };
    if (!open(start.x, start.y) || !open(goal.x, goal.y) || start == goal) return false;
    std::vector<bool> seen(static_cast<size_t>(columns * rows));
    std::deque<AStar::Point> queue{start};
    seen[static_cast<size_t>(start.x * rows + start.y)] = true;
    while (!queue.empty()) {
        const AStar::Point at = queue.front();
        queue.pop_front();
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const AStar::Point next{at.x + dx, at.y + dy};
                if (!open(next.x, next.y)) continue;
                // Comes before the corner check, which gives the goal its exception for a diagonal
                // squeeze.
                if (next == goal) return true;
                // Only blocked cells count as corners; a fly cell cannot be entered here but does
                // not stop a diagonal past it.
                const bool corner =
                    (grid.GetZoneInfo(next.x, at.y) & kZoneBlocked) || (grid.GetZoneInfo(at.x, next.y) & kZoneBlocked);
                if (dx != 0 && dy != 0 && corner) continue;
                if (seen[static_cast<size_t>(next.x * rows + next.y)]) continue;
                // Marked when queued rather than when taken out, so no cell enters the queue
                // twice. The step with dx and dy both 0 is dropped by the check above for the same
                // reason.
                seen[static_cast<size_t>(next.x * rows + next.y)] = true;
                queue.push_back(next);
            }
        }
    }
    return false;
}

TEST(AStarFindPath, FindsAPathExactlyWhenAFloodFillReachesTheGoal) {
    // The fixed seed repeats the same maps on every run with the same standard library.
    std::mt19937 random(15);
    constexpr int kSize = 24;
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> zones(kSize * kSize);
        // The share of blocked cells cycles through 0.25, 0.35 and 0.45, giving both open and
        // badly broken maps. About one in eight of the other cells becomes a fly cell.
        std::bernoulli_distribution blocked(0.25 + 0.2 * (round % 3) / 2.0);
        for (uint8_t& zone : zones) zone = blocked(random) ? kZoneBlocked : (random() % 8 == 0 ? kZoneFly : 0);
        myAStarFindPath grid;
        grid.Init(zones.data(), kSize, kSize);
        std::uniform_int_distribution<int> cell(0, kSize - 1);
        const AStar::Point start{cell(random), cell(random)};
        const AStar::Point goal{cell(random), cell(random)};
        const bool reaches = floodReaches(grid, start, goal);
        ASSERT_EQ(grid.FindWay(start, goal, false), reaches) << "round " << round;
        if (!reaches) continue;
        ++found;
        Points points;
        grid.GenerateInflexPoint(&points, 0);
        // Has to be an ASSERT, since front() and back() below need a list that is not empty.
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ(points.front(), goal);
        EXPECT_EQ(points.back(), start);
    }
    // Guards the test itself: if nearly all rounds had no path, the checks on the points would
    // hardly run.
    EXPECT_GT(found, 30);
}

TEST(AStarFindPath, SearchesAgainWithoutAllocating) {
    constexpr int kSize = 64;
    std::vector<uint8_t> zones(kSize * kSize, 0);
    // Blocks column 32 in rows 0 to 61, so the path along row 0 must go down to row 62 and come
    // back up, which makes the search expand many cells.
    for (int y = 0; y < kSize - 2; ++y) zones[32 * kSize + y] = kZoneBlocked;
    myAStarFindPath grid;
    grid.Init(zones.data(), kSize, kSize);
    // Warms up the grid's buffers; only the identical second search is measured.
    ASSERT_TRUE(grid.FindWay({0, 0}, {63, 0}, false));
    const long before = allocationCount();
    ASSERT_TRUE(grid.FindWay({0, 0}, {63, 0}, false));
    EXPECT_EQ(allocationCount() - before, 0) << "the open list has already grown to what this search needs";
}

}  // namespace
}  // namespace quellix
