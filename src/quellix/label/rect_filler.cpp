/*
 * Places non-overlapping rectangles in a fixed area by cutting it into a tree of regions. AddRect
 * takes a free leaf and splits off what is left over, m_ids leads from an id to the placed node,
 * and RemoveRect frees that node and folds free neighbours back together. A node marked used is
 * either a placed rectangle or a region split among its children. Each maxFreeHeight is an upper
 * bound that lets a search skip a branch. Until Init has made a root, AddRect places nothing.
 */
#include "quellix/label/rect_filler.h"

#include <algorithm>
#include <vector>

namespace quellix {
namespace {

// Larger than any height a search can meet.
constexpr int kNoHeight = 99999999;

RectFiller::RectNode* addChild(RectFiller::RectNode* parent, int x, int y, int width, int height, int maxFreeHeight,
                               bool used) {
    RectFiller::RectNode* child = RectFiller::CreateRectNode();
    *child = {.x = x, .y = y, .width = width, .height = height, .maxFreeHeight = maxFreeHeight, .used = used};
    // Set after the assignment above, which resets every member it does not name.
    child->parent = parent;
    parent->children[parent->childCount++] = child;
    return child;
}

bool isFreeLeaf(const RectFiller::RectNode* node) { return node->childCount == 0 && !node->used; }

}  // namespace

RectFiller::~RectFiller() { DestoryRectNode(m_root); }

RectFiller::RectNode* RectFiller::CreateRectNode() { return new RectNode(); }

void RectFiller::DestoryRectNode(RectNode* node) {
    if (!node) return;
    for (int i = 0; i < node->childCount; ++i) DestoryRectNode(node->children[i]);
    delete node;
}

void RectFiller::Init(int width, int height) {
    if (m_root) {
        // The ids point at nodes of the old tree, so both have to go together.
        DestoryRectNode(std::exchange(m_root, nullptr));
        m_ids.clear();
    }
    m_root = CreateRectNode();
    *m_root = {.x = 0, .y = 0, .width = width, .height = height, .maxFreeHeight = height};
    m_usedArea = 0;
    m_totalArea = width * height;
}

void RectFiller::Clear() {
    if (m_root) Init(m_root->width, m_root->height);
}

// The lowest free region that fits wins, whatever its width: for 30 by 15, one of 70 by 20 is
// taken before one of 100 by 80.
RectFiller::RectNode* RectFiller::FindRectHelper(RectNode* node, int width, int height) {
    if (!node || node->maxFreeHeight < height) return nullptr;
    // An unused node is free as a whole and answers for itself; below a used one only the children
    // can offer room.
    if (!node->used) return node->width >= width && node->height >= height ? node : nullptr;
    RectNode* best = nullptr;
    int bestHeight = kNoHeight;
    for (int i = 0; i < node->childCount; ++i) {
        RectNode* found = FindRectHelper(node->children[i], width, height);
        // The first of equal heights stays.
        if (found && found->height < bestHeight) {
            best = found;
            bestHeight = found->height;
        }
    }
    return best;
}

RectFiller::RectNode* RectFiller::AddRectHelper(int width, int height, uint64_t id) {
    if (width <= 0 || height <= 0) return nullptr;
    RectNode* node = FindRectHelper(m_root, width, height);
    if (!node) return nullptr;
    node->used = true;
    node->maxFreeHeight = 0;
    // Placing 30 by 20 in a free 100 by 100 at the origin leaves 100 by 80 at (0, 20) and 70 by 20
    // at (30, 0); the rectangle becomes a third child at (0, 0), and maxFreeHeight is 80. An exact
    // fit adds no child and uses the node itself.
    if (height < node->height) {
        const int below = node->height - height;
        addChild(node, node->x, node->y + height, node->width, below, below, false);
        node->maxFreeHeight = std::max(node->maxFreeHeight, below);
    }
    if (width < node->width) {
        addChild(node, node->x + width, node->y, node->width - width, height, height, false);
        node->maxFreeHeight = std::max(node->maxFreeHeight, height);
    }
    // The ancestors' bounds are left as they are: they stay upper bounds.
    RectNode* result = node->childCount > 0 ? addChild(node, node->x, node->y, width, height, 0, true) : node;
    m_usedArea += result->width * result->height;
    m_ids[id] = result;
    return result;
}

std::pair<uint64_t, RectFiller::RectNode*> RectFiller::AddRect(int width, int height) {
    // A failed attempt uses up a number too, and Init does not reset the counter, so an id from
    // before a reset is not given out again.
    const uint64_t id = ++m_nextId;
    RectNode* node = AddRectHelper(width, height, id);
    return node ? std::pair{id, node} : std::pair<uint64_t, RectNode*>{0, nullptr};
}

bool RectFiller::GetRect(uint64_t id, int& x, int& y, int& width, int& height) const {
    RectNode* const* found = m_ids.find(id);
    if (!found) return false;
    x = (*found)->x;
    y = (*found)->y;
    width = (*found)->width;
    height = (*found)->height;
    return true;
}

void RectFiller::UpdateMaxAllocY(RectNode* node) {
    // Bounds are only raised here. One that is too high costs a wasted search, while one too low
    // would hide free space.
    for (RectNode* child = node; child->parent; child = child->parent) {
        child->parent->maxFreeHeight = std::max(child->parent->maxFreeHeight, child->maxFreeHeight);
    }
}

bool RectFiller::RemoveRect(uint64_t id) {
    const std::optional<IdMap::Entry> removed = m_ids.remove_and_get_inner(id);
    if (!removed) return false;
    RectNode* node = removed->value;
    m_usedArea -= node->width * node->height;
    node->used = false;
    node->maxFreeHeight = node->height;
    UpdateMaxAllocY(node);
    if (node->parent) MergeNode(node->parent);
    return true;
}

// Undoes splits from this node upwards. In the 100 by 100 example, freeing the 30 by 20 joins it
// with the 70 by 20 into 100 by 20, then with the 100 by 80 below; the single child left covers
// the node, which becomes a free leaf again.
void RectFiller::MergeNode(RectNode* node) {
    while (node) {
        bool merged = true;
        while (merged) {
            merged = false;
            for (int i = 0; i < node->childCount && !merged; ++i) {
                for (int j = 0; j < node->childCount && !merged; ++j) {
                    RectNode* a = node->children[i];
                    RectNode* b = node->children[j];
                    if (i == j || !isFreeLeaf(a) || !isFreeLeaf(b)) continue;
                    RectNode* keeper = nullptr;
                    // Equal y and height are enough to prove that two siblings touch, because a
                    // split leaves at most two side by side and one below them.
                    if (a->y == b->y && a->height == b->height) {
                        keeper = a->x < b->x ? a : b;
                        keeper->width += (keeper == a ? b : a)->width;
                    } else if (a->x == b->x && a->width == b->width) {
                        keeper = a->y < b->y ? a : b;
                        keeper->height += (keeper == a ? b : a)->height;
                        keeper->maxFreeHeight = keeper->height;
                        UpdateMaxAllocY(keeper);
                    } else {
                        continue;
                    }
                    // The absorbed child's slot takes the last child.
                    const int absorbed = keeper == a ? j : i;
                    DestoryRectNode(node->children[absorbed]);
                    node->children[absorbed] = node->children[--node->childCount];
                    node->children[node->childCount] = nullptr;
                    // Ends both loops, since the child count has changed and a or b is deleted;
                    // the search starts afresh.
                    merged = true;
                }
            }
        }
        // Something here is still in use, so no ancestor can become free either.
        if (node->childCount != 1 || !isFreeLeaf(node->children[0])) return;
        DestoryRectNode(node->children[0]);
        node->children[0] = nullptr;
        node->childCount = 0;
        node->used = false;
        node->maxFreeHeight = node->height;
        UpdateMaxAllocY(node);
        node = node->parent;
    }
}

bool RectFiller::LetfSort(const LayoutItem& a, const LayoutItem& b) {
    if (a.node->height != b.node->height) return a.node->height > b.node->height;
    return a.node->width > b.node->width;
}

void RectFiller::ReLayout() {
    if (!m_root) return;
    std::vector<LayoutItem> items;
    m_ids.for_each([&](uint64_t id, RectNode* node) { items.push_back({id, node}); });
    m_ids.clear();
    // Detached so that Init does not delete it: the items still read their sizes from the old
    // nodes. Ids survive the new layout but positions change, so they have to be read again
    // through GetRect.
    RectNode* old = std::exchange(m_root, nullptr);
    Init(old->width, old->height);
    std::stable_sort(items.begin(), items.end(), LetfSort);
    for (const LayoutItem& item : items) AddRectHelper(item.node->width, item.node->height, item.id);
    DestoryRectNode(old);
}

}  // namespace quellix
