/*
 * Keeps a column-by-column grid of zone bytes and finds ways across it with an A* search that also
 * charges for turns. FindWay gives every cell a fresh node, expands cells from the binary heap and
 * links them by parent pointers into the node array; GenerateInflexPoint then walks those links
 * from the goal back and keeps the cells where the way bends. The links last until the next Reset,
 * Init or Clear, so way points must be taken before then. A cell that gets cheaper is pushed again
 * rather than moved within the heap, and its older entries are dropped once it is closed.
 */
#include "world/a_star_find_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace quellix {
namespace {

constexpr int64_t kStraightCost = 10000;
constexpr int64_t kDiagonalCost = 14142;
// A turn costs as much as one and a half straight steps, so a way one cell longer beats one with
// an extra bend. The start has direction 0, so the first step pays this too: 25000 straight, 29142
// diagonal.
constexpr int64_t kTurnCost = 15000;
// Multiplies the Manhattan distance. A diagonal step lowers the estimate by 20000 but costs 14142
// without a turn, so the search leans towards the goal and the way found need not be the cheapest.
constexpr int64_t kEstimatePerCell = 10000;
constexpr float kNoStopDistance = 0.001f;

/// The code of a step (dx, dy), each -1, 0 or 1, at (dx + 1) * 3 + (dy + 1): 1 2 3 / 4 . 6 / 7 8 9.
constexpr int kDirections[9] = {1, 2, 3, 4, 0, 6, 7, 8, 9};

int direction(int dx, int dy) { return kDirections[(dx + 1) * 3 + (dy + 1)]; }

}  // namespace

void Heap::Push(const OpenItem& item) {
    m_items.push_back(item);
    for (size_t at = m_items.size() - 1; at > 0;) {
        const size_t parent = (at - 1) / 2;
        if (!(m_items[at].f < m_items[parent].f)) break;
        std::swap(m_items[at], m_items[parent]);
        at = parent;
    }
}

void Heap::PopFront() {
    // The heap must not be empty. The last item takes the root's place and sinks; with a single
    // item nothing is left after the pop and the loop ends at once.
    m_items.front() = m_items.back();
    m_items.pop_back();
    for (size_t at = 0;;) {
        size_t child = at * 2 + 1;
        if (child >= m_items.size()) break;
        if (child + 1 < m_items.size() && m_items[child + 1].f < m_items[child].f) ++child;
        if (!(m_items[child].f < m_items[at].f)) break;
        std::swap(m_items[at], m_items[child]);
        at = child;
    }
}

bool myAStarFindPath::Init(const void* bytes, int columns, int rows) {
    Clear();
    // Negative sizes count as 0, and with no cells the bytes are not read at all.
    const size_t cells = static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0));
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    m_nodes.assign(cells, Node{});
    m_zones.assign(cells, 0);
    if (cells > 0) std::memcpy(m_zones.data(), bytes, cells);
    m_initialised = true;
    return true;
}

void myAStarFindPath::Clear() {
    m_nodes = {};
    m_zones = {};
    m_openList.clear();
    m_columns = m_rows = 0;
    m_initialised = false;
}

void myAStarFindPath::Reset() {
    std::fill(m_nodes.begin(), m_nodes.end(), Node{});
    m_openList.clear();
}

int myAStarFindPath::GetZoneInfo(int x, int y) const { return inside(x, y) ? m_zones[index(x, y)] : kZoneBlocked; }

void myAStarFindPath::SetZoneBlock(int x, int y, bool blocked) {
    if (!inside(x, y)) return;
    uint8_t& zone = m_zones[index(x, y)];
    // Changes one bit and keeps the others: 68 becomes 69 when blocked and 68 again when freed.
    zone = blocked ? zone | kZoneBlocked : zone & ~kZoneBlocked;
}

void myAStarFindPath::SetZoneJump(int x, int y, bool jump) {
    if (!inside(x, y)) return;
    uint8_t& zone = m_zones[index(x, y)];
    zone = jump ? zone | kZoneJump : zone & ~kZoneJump;
}

void myAStarFindPath::ResetZone(int x, int y, int value) {
    // Replaces the whole byte with the low 8 bits of the value, so 257 is stored as 1.
    if (inside(x, y)) m_zones[index(x, y)] = static_cast<uint8_t>(value);
}

bool myAStarFindPath::enterable(int x, int y, bool canFly) const {
    const int zone = GetZoneInfo(x, y);
    return !(zone & kZoneBlocked) && (canFly || !(zone & kZoneFly));
}

int myAStarFindPath::CalH(int x, int y) const { return std::abs(x - m_goalX) + std::abs(y - m_goalY); }

void myAStarFindPath::CalcWeight(int x, int y, const Node& parent, bool diagonal, int direction) {
    const int64_t cost =
        parent.g + (diagonal ? kDiagonalCost : kStraightCost) + (direction != parent.direction ? kTurnCost : 0);
    // No cutting of a blocked corner.
    if (diagonal && ((GetZoneInfo(x, parent.y) & kZoneBlocked) || (GetZoneInfo(parent.x, y) & kZoneBlocked))) return;
    Node& next = node(x, y);
    // A g of 0 can mean "no cost yet" because a real step costs at least 10000. At equal cost the
    // first parent stays.
    if (next.g != 0 && cost >= next.g) return;
    next.x = x;
    next.y = y;
    // Points into m_nodes, which must not be resized while a search or its result is in use.
    next.parent = &parent;
    next.direction = direction;
    next.g = cost;
    if (next.h == 0) next.h = CalH(x, y) * kEstimatePerCell;
    m_openList.Push({x, y, next.g + next.h});
}

bool myAStarFindPath::FindWay(const AStar::Point& start, const AStar::Point& goal, bool canFly) {
    if (!inside(start.x, start.y) || !inside(goal.x, goal.y)) return false;
    m_shortened = false;
    Reset();
    m_startX = start.x;
    m_startY = start.y;
    m_goalX = goal.x;
    m_goalY = goal.y;
    if (!enterable(start.x, start.y, canFly)) {
        m_goalX = start.x;
        m_goalY = start.y;
        return false;
    }
    // In these cases the goal stays as asked, since no cell has been expanded.
    if (!enterable(goal.x, goal.y, canFly) || start == goal) return false;

    int x = start.x;
    int y = start.y;
    for (;;) {
        Node& current = node(x, y);
        current.closed = true;
        current.x = x;
        current.y = y;

        bool reached = false;
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_columns - 1); ++nx) {
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_rows - 1); ++ny) {
                if (node(nx, ny).closed || !enterable(nx, ny, canFly)) continue;
                const int step = direction(nx - x, ny - y);
                // The search ends as soon as the goal is next to the expanded cell, so the goal
                // itself is never pushed.
                if (nx == m_goalX && ny == m_goalY) {
                    // The step into the goal skips the corner test.
                    Node& end = node(nx, ny);
                    end.x = nx;
                    end.y = ny;
                    end.parent = &current;
                    end.direction = step;
                    reached = true;
                    break;
                }
                CalcWeight(nx, ny, current, std::abs(nx - x) + std::abs(ny - y) == 2, step);
            }
        }
        if (reached) return true;

        while (!m_openList.empty() && node(m_openList.top().x, m_openList.top().y).closed) m_openList.PopFront();
        if (m_openList.empty()) {
            // The parent links of this last cell still lead back to the start.
            m_goalX = x;
            m_goalY = y;
            return false;
        }
        x = m_openList.top().x;
        y = m_openList.top().y;
        m_openList.PopFront();
    }
}

void myAStarFindPath::GenerateInflexPoint(std::vector<AStar::Point>* out, float stopDistance) const {
    if (!inside(m_goalX, m_goalY) || !inside(m_startX, m_startY)) return;
    const Node* walk = &node(m_goalX, m_goalY);
    const auto distanceSq = [](int ax, int ay, int bx, int by) {
        const double dx = ax - bx;
        const double dy = ay - by;
        return dx * dx + dy * dy;
    };
    if (stopDistance > kNoStopDistance) {
        const double reach = static_cast<double>(stopDistance) * stopDistance;
        if (distanceSq(m_startX, m_startY, m_goalX, m_goalY) <= reach) {
            // Written twice so that the way still has a first and a last point.
            out->push_back({m_startX, m_startY});
            out->push_back({m_startX, m_startY});
            return;
        }
        if (!(GetZoneInfo(m_goalX, m_goalY) & kZoneJump)) {
            // With the goal at (10, 0), a stop distance of 3 and a straight way along the row,
            // this walks back to (7, 0): its squared distance 9 is within reach, the 16 of (6, 0)
            // is not.
            while (walk->parent && distanceSq(walk->parent->x, walk->parent->y, m_goalX, m_goalY) <= reach &&
                   !(GetZoneInfo(walk->parent->x, walk->parent->y) & kZoneJump)) {
                walk = walk->parent;
            }
        }
    }

    // Keep the turns and the changes of zone kind; inside a jump area only its entry and exit.
    int last = -1;
    int zone = 0;
    for (const Node* at = walk; at; at = at->parent) {
        bool skipped = false;
        if (at->parent) {
            const int here = GetZoneInfo(at->x, at->y) & ~kZoneFly;
            const int before = GetZoneInfo(at->parent->x, at->parent->y) & ~kZoneFly;
            if (here != zone || here != before) {
                // No direction code is -1, so the test below writes this cell even in the middle
                // of a straight run.
                last = -1;
                zone = here;
            } else {
                skipped = last > 0 && (here & kZoneJump);
            }
        }
        // The direction is that of the step into a cell, so it differs at the cell of the bend.
        // The way (0,0) (1,0) (2,0) (2,1) (2,2) has directions 0 8 8 6 6 and gives (2,2) (2,0)
        // (0,0).
        if (!skipped && at->direction != last) {
            out->push_back({at->x, at->y});
            last = at->direction;
        }
    }
}

void myAStarFindPath::PrintPath() const {
    struct Dump {
        const char* file;
        char set;
        char clear;
        int bits;  ///< 0: any bit at all
    };
    constexpr Dump kDumps[] = {
        {"out.txt", ' ', 'D', 0}, {"shaerder.txt", 'S', 'N', kZoneShadow}, {"safe.txt", 'S', 'N', kZoneSafe}};
    for (const Dump& dump : kDumps) {
        std::ofstream file(dump.file, std::ios::binary);
        for (int y = 0; y < m_rows; ++y) {
            for (int x = 0; x < m_columns; ++x) {
                const int zone = m_zones[index(x, y)];
                file << ((dump.bits == 0 ? zone != 0 : (zone & dump.bits) != 0) ? dump.set : dump.clear);
            }
            file << '\n';
        }
    }
}

}  // namespace quellix
