#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellix {

namespace AStar {
/// A zone cell: x is the column, y the row.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
}  // namespace AStar

// Bits of a zone byte.
constexpr int kZoneBlocked = 1;  ///< never entered by a path or a straight line
constexpr int kZoneSafe = 4;
constexpr int kZoneShadow = 8;
constexpr int kZoneJump = 16;
constexpr int kZoneSwim = 32;
constexpr int kZoneFly = 64;  ///< entered only by movers that can fly

/// One entry of the open list; a cell may be in it more than once.
struct OpenItem {
    int x = 0;
    int y = 0;
    int64_t f = 0;  ///< g + h
};

/// The open list: a binary heap on f. Ties break by position in the heap, which fixes which of two equal paths is
/// taken, so the moves are kept exactly.
class Heap {
public:
    Heap() { m_items.reserve(kInitialCapacity); }

    bool empty() const { return m_items.empty(); }
    const OpenItem& top() const { return m_items.front(); }
    void Push(const OpenItem& item);
    /// Removes the item with the smallest f.
    void PopFront();
    void clear() { m_items.clear(); }

private:
    static constexpr size_t kInitialCapacity = 128;
    std::vector<OpenItem> m_items;
};

/// A zone grid with an eight-direction A* search over it and the way points of the path found.
class myAStarFindPath {
public:
    /// Copies columns x rows zone bytes, stored column by column. Returns true.
    bool Init(const void* bytes, int columns, int rows);
    void Clear();
    /// Forgets the last search.
    void Reset();

    bool IsInitialised() const { return m_initialised; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    /// The zone byte, or blocked outside the grid or before Init.
    int GetZoneInfo(int x, int y) const;
    void SetZoneBlock(int x, int y, bool blocked);
    void SetZoneJump(int x, int y, bool jump);
    void ResetZone(int x, int y, int value);

    /// True when a path was found. After a failure the goal holds the last cell expanded.
    bool FindWay(const AStar::Point& start, const AStar::Point& goal, bool canFly);
    /// Appends the way points of the last successful search, from the goal back to the start. With a stop
    /// distance (in cells) the path ends that far short of the goal, though never inside a jump area.
    void GenerateInflexPoint(std::vector<AStar::Point>* out, float stopDistance) const;

    AStar::Point GetStart() const { return {m_startX, m_startY}; }
    AStar::Point GetGoal() const { return {m_goalX, m_goalY}; }

    /// Writes the grid to "out.txt" (" " for any zone, "D" for none), "shaerder.txt" (shadow) and "safe.txt" (safe)
    /// in the working directory, a line per row.
    void PrintPath() const;

private:
    struct Node {
        int x = 0;
        int y = 0;
        bool closed = false;
        int64_t g = 0;  ///< 0 = no cost yet
        int64_t h = 0;  ///< 0 = not yet estimated
        const Node* parent = nullptr;
        int direction = 0;  ///< of the step from the parent; 0 for the start
    };

    bool inside(int x, int y) const { return m_initialised && x >= 0 && y >= 0 && x < m_columns && y < m_rows; }
    size_t index(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(m_rows) + y; }
    Node& node(int x, int y) { return m_nodes[index(x, y)]; }
    const Node& node(int x, int y) const { return m_nodes[index(x, y)]; }
    bool enterable(int x, int y, bool canFly) const;
    int CalH(int x, int y) const;
    void CalcWeight(int x, int y, const Node& parent, bool diagonal, int direction);

    int m_columns = 0;
    int m_rows = 0;
    std::vector<Node> m_nodes;
    std::vector<uint8_t> m_zones;
    Heap m_openList;
    int m_startX = 0;
    int m_startY = 0;
    int m_goalX = 0;
    int m_goalY = 0;
    bool m_initialised = false;
    bool m_shortened = false;
};

}  // namespace quellix
