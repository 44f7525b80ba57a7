#include "world/straight_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellix {
namespace {

/// Rows top first: '#' blocked, 'J' jump, 'S' swim, 'F' fly.
ZoneLookup zonesOf(std::vector<std::string> lines) {
    return [lines = std::move(lines)](int x, int y) {
        if (y < 0 || x < 0 || y >= static_cast<int>(lines.size()) || x >= static_cast<int>(lines[0].size())) {
            return kZoneBlocked;
        }
        switch (lines[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
        case '#': return kZoneBlocked;
        case 'J': return kZoneJump;
        case 'S': return kZoneSwim;
        case 'F': return kZoneFly;
        default: return 0;
        }
    };
}

TEST(StraightLine, StopsBeforeWhatTheMoverCannotEnter) {
    const ZoneLookup zones = zonesOf({"..J.S.F.#."});
    const struct {
        MoverAbilities mover;
        int reached;  ///< the last cell before the first one refused, or the cell of the sample before the last
        bool passes;
    } cases[] = {
        {{}, 1, false},
        {{true, false, false}, 3, false},
        {{true, true, false}, 5, false},
        {{true, true, true}, 7, false},
    };
    for (const auto& test : cases) {
        AStar::Point out{-1, -1};
        EXPECT_EQ(HandleStraightLine(zones, {0.5f, 0.5f}, {1, 0}, 9, &out, test.mover), test.passes);
        EXPECT_EQ(out, (AStar::Point{test.reached, 0}));
    }
    AStar::Point out;
    EXPECT_TRUE(HandleStraightLine(zones, {0.5f, 0.5f}, {3, 0}, 1.45f, &out, {}));
    EXPECT_EQ(out, (AStar::Point{1, 0})) << "the sample before the last, at 1.35";
    EXPECT_TRUE(HandleStraightLine(zones, {2.7f, 0.2f}, {1, 0}, 0, &out, {}));
    EXPECT_EQ(out, (AStar::Point{2, 0})) << "a line of length 0 ends where it starts";
}

TEST(StraightLine, RefusesADiagonalPastABlockedCorner) {
    const ZoneLookup zones = zonesOf({".#", ".."});
    AStar::Point out;
    // From (0.9, 0.9) to (1.1, 1.1) the cells change from (0,0) to (1,1) in one step, past the blocked (1,0).
    EXPECT_FALSE(HandleStraightLine(zones, {0.95f, 0.95f}, {1, 1}, 0.3f, &out, {}));
    EXPECT_EQ(out, (AStar::Point{0, 0}));
    EXPECT_FALSE(IsStraightLine(zones, {0.5f, 0.5f}, {1.5f, 1.5f}, {}));
    EXPECT_TRUE(IsStraightLine(zones, {0.5f, 0.5f}, {0.5f, 1.5f}, {}));
    EXPECT_TRUE(IsStraightLine(zonesOf({"...", "...", "..."}), {0.2f, 0.2f}, {2.8f, 2.6f}, {}));
}

TEST(StraightLine, FindsTheEndOfAWalk) {
    const ZoneLookup zones = zonesOf({"....#"});
    EXPECT_EQ(FindStraightEnd(zones, {0.5f, 0.5f}, {0, 0}, 3, {}), (kmVec2{0.5f, 0.5f}));
    EXPECT_EQ(FindStraightEnd(zones, {0.5f, 0.5f}, {2, 0}, 10, {}), (kmVec2{3, 0}));
    EXPECT_EQ(FindStraightEnd(zones, {0.5f, 0.5f}, {1, 0}, 2, {}), (kmVec2{2, 0}));
}

TEST(StraightLine, AWalkOfAnyDirectionAndLengthEndsWhereFloatCarriesIt) {
    const ZoneLookup zones = zonesOf({"....#", ".....", "....."});
    // A direction too long to square in float keeps its direction; it went the zero way, which stood still.
    EXPECT_EQ(FindStraightEnd(zones, {0.5f, 0.5f}, {1e30f, 0}, 10, {}), (kmVec2{3, 0}));
    EXPECT_EQ(FindStraightEnd(zones, {0.5f, 0.5f}, {3e38f, 3e38f}, 2, {}),
              FindStraightEnd(zones, {0.5f, 0.5f}, {1, 1}, 2, {}));

    // Without a direction, or past 2^21 cells where a step of 0.1 no longer adds to the distance, the walk stood
    // still for ever; it now ends there, after fewer lookups than 2^21 / 0.1.
    int lookups = 0;
    const ZoneLookup open = [&lookups](int, int) {
        ++lookups;
        return 0;
    };
    AStar::Point out;
    EXPECT_TRUE(HandleStraightLine(open, {0.5f, 0.5f}, {1e-5f, 0}, 1e30f, &out, {}));
    EXPECT_EQ(out, (AStar::Point{0, 0}));
    EXPECT_FALSE(HandleStraightLine(zones, {4.5f, 0.5f}, {0, 0}, 1e30f, &out, {}));
    EXPECT_EQ(out, (AStar::Point{4, 0})) << "a start that is blocked";
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(HandleStraightLine(open, {0.5f, 0.5f}, {1, 0}, 1e30f, &out, {}));
    EXPECT_EQ(out, (AStar::Point{1 << 21, 0}));
    EXPECT_LT(lookups, (1 << 21) * 10);
}

}  // namespace
}  // namespace quellix
