#pragma once

#include <cstdint>
#include <utility>

#include "quellix/label/dream_hash_map.h"

namespace quellix {

/// Packs rectangles into one area: a tree of splits, searched for the free leaf whose height fits best. Each
/// rectangle is known by a 64-bit id that increases with every request, granted or not.
class RectFiller {
public:
    struct RectNode {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        /// No free rectangle in the subtree is higher; it may be lower.
        int maxFreeHeight = 0;
        /// Allocated, or split.
        bool used = false;
        RectNode* parent = nullptr;
        RectNode* children[3] = {};
        int childCount = 0;
    };

    /// One allocated rectangle, as a re-layout takes it.
    struct LayoutItem {
        uint64_t id = 0;
        RectNode* node = nullptr;
    };

    static constexpr uint32_t kBuckets = 1024;
    static constexpr uint32_t kInitialEntries = 1024;
    using IdMap = dream_hash_map<uint64_t, RectNode*, kBuckets, kInitialEntries>;

    RectFiller() = default;
    RectFiller(const RectFiller&) = delete;
    RectFiller& operator=(const RectFiller&) = delete;
    ~RectFiller();

    /// An empty area of the size, in place of any earlier one.
    void Init(int width, int height);
    /// Empties the area, keeping its size.
    void Clear();
    /// The new rectangle's id and node; (0, null) when it fits nowhere or has no area.
    std::pair<uint64_t, RectNode*> AddRect(int width, int height);
    /// Frees the rectangle and merges free neighbours of one row or column; false for an unknown id.
    bool RemoveRect(uint64_t id);
    bool GetRect(uint64_t id, int& x, int& y, int& width, int& height) const;
    /// Packs every rectangle again, tallest first; ids survive, positions may change.
    void ReLayout();

    const RectNode* root() const { return m_root; }
    int usedArea() const { return m_usedArea; }
    int totalArea() const { return m_totalArea; }

    /// The best-fitting free leaf under the node, or null.
    static RectNode* FindRectHelper(RectNode* node, int width, int height);
    static RectNode* CreateRectNode();
    /// Frees the node and its subtree.
    static void DestoryRectNode(RectNode* node);
    /// Raises each ancestor's bound to the node's.
    static void UpdateMaxAllocY(RectNode* node);
    /// Taller first; of equal height, wider first.
    static bool LetfSort(const LayoutItem& a, const LayoutItem& b);

private:
    RectNode* AddRectHelper(int width, int height, uint64_t id);
    void MergeNode(RectNode* node);

    RectNode* m_root = nullptr;
    uint64_t m_nextId = 0;
    int m_usedArea = 0;
    int m_totalArea = 0;
    // Lookups do not change the map; its interface is not const.
    mutable IdMap m_ids;
};

}  // namespace quellix
