#include "quellix/scene/sweep_and_prune.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/log/log.h"

namespace SweepAndPrune {
namespace {

using quellix::CCLog;
using quellix::kLogError;

constexpr float kDegenerateExtent = 1e-6f;
constexpr float kWidening = 0.001f;

/// The float's bits turned so that keys compare as unsigned integers in the order of the floats.
uint32_t toKey(float bound) {
    const uint32_t bits = std::bit_cast<uint32_t>(bound);
    return bits & 0x80000000 ? ~bits : bits | 0x80000000;
}

/// The six keys of a box (min x, y, z, max x, y, z), with degenerate extents widened.
void toKeys(const kmAABB& box, uint32_t keys[6]) {
    const float mins[3] = {box.min.x, box.min.y, box.min.z};
    const float maxs[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        keys[axis] = toKey(mins[axis]);
        keys[axis + 3] = toKey(maxs[axis] - mins[axis] <= kDegenerateExtent ? mins[axis] + kWidening : maxs[axis]);
    }
}

/// The order of an axis array. At equal keys a minimum comes before a maximum, so that end points that touch are
/// always in overlapping order and each crossing of them is seen.
uint64_t rank(const SAPEndPoint& point) { return uint64_t(point.key) << 1 | (point.isMax() ? 1 : 0); }

}  // namespace

// The bitset.

void myBitset::Set(uint32_t i, bool value) {
    if (i >= m_size) return;
    if (value) {
        m_words[i / 32] |= 1u << (i % 32);
    } else {
        m_words[i / 32] &= ~(1u << (i % 32));
    }
}

void myBitset::SetFrom(uint32_t start, uint32_t count, bool value) {
    const uint32_t end = start + std::min(count, m_size - std::min(start, m_size));
    for (uint32_t i = start; i < end; ++i) Set(i, value);
}

void myBitset::Reset() { std::fill(m_words.begin(), m_words.end(), 0); }

void myBitset::Inverse() {
    for (uint32_t& word : m_words) word = ~word;
}

void myBitset::Reserve(uint32_t bits) {
    m_words.resize(std::max<size_t>(1, (size_t(bits) + 31) / 32), 0);
    m_size = bits;
}

bool myBitset::GetFirstTrue(uint32_t& out, uint32_t from) const {
    for (size_t i = from; i < m_words.size() * 32; ++i) {
        if (m_words[i / 32] >> (i % 32) & 1) return out = static_cast<uint32_t>(i), true;
    }
    return false;
}

bool myBitset::GetFirstZero(uint32_t& out, uint32_t from) const {
    for (size_t i = from; i < m_words.size() * 32; ++i) {
        if (!(m_words[i / 32] >> (i % 32) & 1)) return out = static_cast<uint32_t>(i), true;
    }
    return false;
}

bool myBitset::FindMultiZero(uint32_t count, uint32_t& out) const {
    uint32_t run = 0;
    for (uint32_t i = 0; i < m_size; ++i) {
        run = Test(i) ? 0 : run + 1;
        if (run == count && count > 0) return out = i + 1 - count, true;
    }
    return false;
}

// The pair manager.

myPair* myPairManager::AddPair(uint16_t idA, uint16_t idB, void* objectA, void* objectB) {
    AjustRightPairsOrder(idA, idB, objectA, objectB);
    const auto [at, inserted] = m_pairs.try_emplace(GetKey(idA, idB));
    if (inserted) at->second = {idA, idB, objectA, objectB, 0, myPair::kJustAllocated, ++m_nextSerial};
    return &at->second;
}

myPair* myPairManager::FindPair(uint16_t idA, uint16_t idB) { return FindPair(GetKey(idA, idB)); }

myPair* myPairManager::FindPair(uint32_t key) {
    const auto at = m_pairs.find(key);
    return at == m_pairs.end() ? nullptr : &at->second;
}

void myPairManager::RemovePairs(const myBitset& ids) {
    std::erase_if(m_pairs, [&](const auto& entry) { return ids.Test(entry.second.id0) || ids.Test(entry.second.id1); });
}

const std::vector<myPair*>& myPairManager::FindAssociatePairs(const myBitset& ids) {
    m_associated.clear();
    for (auto& [key, pair] : m_pairs) {
        if (ids.Test(pair.id0) || ids.Test(pair.id1)) m_associated.push_back(&pair);
    }
    return m_associated;
}

void myPairManager::AjustRightPairsOrder(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

void myPairManager::AjustRightPairsOrder(uint16_t& a, uint16_t& b, void*& objectA, void*& objectB) {
    if (a <= b) return;
    std::swap(a, b);
    std::swap(objectA, objectB);
}

// The index.

uint32_t myArraySAP::SAPCommonListner::OnPairCreate(void*, void*) { return 0; }
void myArraySAP::SAPCommonListner::OnPairDelete(void*, void*, uint32_t) {}
void myArraySAP::SAPQueryListner::OnQueryObject(void*, float, float) {}

myArraySAP::myArraySAP() : m_pendingCreation(kMaxBoxes), m_marked(kMaxBoxes) {}

uint32_t myArraySAP::AddObject(void* object, const kmAABB& aabb, uint16_t group, uint16_t mask) {
    uint32_t id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_freeIds.pop_back();
    } else if (m_boxes.size() < kMaxBoxes) {
        id = static_cast<uint32_t>(m_boxes.size());
        m_boxes.push_back({{-1, -1, -1, -1, -1, -1}, 0xFFFF, 0xFFFF, nullptr, id, BoxState::kFree, {}});
    } else {
        CCLog(kLogError, "SweepAndPrune: no room for more than %u boxes", kMaxBoxes);
        return kNoBox;
    }
    Box& box = m_boxes[id];
    box.object = object;
    box.group = group;
    box.mask = mask;
    box.state = BoxState::kPending;
    box.pending = aabb;
    m_pendingCreation.Set(id, true);
    m_creations.push_back(id);
    return id;
}

int myArraySAP::RemoveObject(uint32_t id) {
    if (id >= m_boxes.size()) return 1;
    Box& box = m_boxes[id];
    if (box.state == BoxState::kPending) {
        std::erase(m_creations, id);
        m_pendingCreation.Set(id, false);
        box.state = BoxState::kFree;
        m_freeIds.push_back(id);
    } else if (box.state == BoxState::kCommitted) {
        box.state = BoxState::kLeaving;
        m_removals.push_back(id);
    }
    return 1;
}

int myArraySAP::UpdateObject(uint32_t id, const kmAABB& aabb) {
    if (id >= m_boxes.size()) return 1;
    Box& box = m_boxes[id];
    if (box.state == BoxState::kPending) {
        box.pending = aabb;
    } else if (box.state == BoxState::kCommitted || box.state == BoxState::kLeaving) {
        uint32_t keys[6];
        toKeys(aabb, keys);
        for (int axis = 0; axis < 3; ++axis) {
            moveEndPoint(box, axis, keys[axis]);
            moveEndPoint(box, axis + 3, keys[axis + 3]);
        }
    }
    return 1;
}

/// Moves one end point to its place for the new key, one neighbour at a time. Each neighbour it passes that belongs
/// to another box of the opposite kind may begin or end an overlap with it; the pair then follows the boxes as they
/// stand, the axes not yet moved still holding their old keys.
void myArraySAP::moveEndPoint(Box& box, int slot, uint32_t key) {
    std::vector<SAPEndPoint>& axis = m_axes[slot % 3];
    int32_t at = box.endPoints[slot];
    if (axis[at].key == key) return;
    axis[at].key = key;
    const uint64_t moving = rank(axis[at]);
    const auto passed = [&](int32_t neighbour) {
        const SAPEndPoint other = axis[neighbour];
        Box& otherBox = m_boxes[other.box()];
        std::swap(axis[at], axis[neighbour]);
        otherBox.endPoints[slot % 3 + (other.isMax() ? 3 : 0)] = at;
        box.endPoints[slot] = neighbour;
        at = neighbour;
        if (&otherBox == &box || other.isMax() == (slot >= 3) || !accept(box, otherBox)) return;
        if (overlaps(box, otherBox)) {
            addPair(box, otherBox);
        } else {
            removePair(box, otherBox);
        }
    };
    while (at + 1 < int32_t(axis.size()) && rank(axis[at + 1]) < moving) passed(at + 1);
    while (at > 0 && rank(axis[at - 1]) >= moving) passed(at - 1);
}

void myArraySAP::addPair(const Box& a, const Box& b) {
    myPair& pair = *m_pairs.AddPair(static_cast<uint16_t>(a.id), static_cast<uint16_t>(b.id), a.object, b.object);
    if (pair.flags & myPair::kJustAllocated) {
        pair.flags = myPair::kNew;
        listChanged(pair);
    }
    pair.flags &= ~myPair::kRemoved;
}

void myArraySAP::removePair(const Box& a, const Box& b) {
    myPair* pair = m_pairs.FindPair(static_cast<uint16_t>(a.id), static_cast<uint16_t>(b.id));
    if (!pair) return;
    listChanged(*pair);
    pair->flags |= myPair::kRemoved;
}

void myArraySAP::listChanged(myPair& pair) {
    if (pair.flags & myPair::kListed) return;
    pair.flags |= myPair::kListed;
    m_changed.push_back(myPairManager::GetKey(pair.id0, pair.id1));
    m_changedSorted = false;
}

void myArraySAP::DumpPairs() {
    if (!m_removals.empty()) commitRemovals();
    if (!m_creations.empty()) commitCreations();
    reportChanges();
}

/// Takes the removed boxes' pairs out (those already reported wait to be reported deleted), then their end points.
void myArraySAP::commitRemovals() {
    for (uint32_t id : m_removals) m_marked.Set(id, true);
    std::erase_if(m_pairs.pairs(), [&](const auto& entry) {
        const myPair& pair = entry.second;
        if (!m_marked.Test(pair.id0) && !m_marked.Test(pair.id1)) return false;
        if (!(pair.flags & myPair::kNew)) m_deleted.push_back({pair.object0, pair.object1, pair.userData});
        return true;
    });

    for (std::vector<SAPEndPoint>& axis : m_axes) {
        const int index = int(&axis - m_axes);
        size_t kept = 0;
        for (size_t i = 0; i < axis.size(); ++i) {
            const SAPEndPoint point = axis[i];
            if (m_marked.Test(point.box())) continue;
            if (kept != i) {
                axis[kept] = point;
                m_boxes[point.box()].endPoints[index + (point.isMax() ? 3 : 0)] = int32_t(kept);
            }
            ++kept;
        }
        axis.resize(kept);
    }

    for (uint32_t id : m_removals) {
        m_marked.Set(id, false);
        Box& box = m_boxes[id];
        std::fill(std::begin(box.endPoints), std::end(box.endPoints), -1);
        box.state = BoxState::kFree;
        m_freeIds.push_back(id);
    }
    m_removals.clear();
}

/// Sorts the new boxes' end points into the arrays in one merge per axis, then finds the pairs of the new boxes
/// among themselves and with the older ones.
void myArraySAP::commitCreations() {
    std::sort(m_creations.begin(), m_creations.end());
    for (int index = 0; index < 3; ++index) {
        m_newEndPoints.clear();
        for (uint32_t id : m_creations) {
            uint32_t keys[6];
            toKeys(m_boxes[id].pending, keys);
            m_newEndPoints.push_back({keys[index], id});
            m_newEndPoints.push_back({keys[index + 3], id | SAPEndPoint::kMaxFlag});
        }
        std::stable_sort(m_newEndPoints.begin(), m_newEndPoints.end(),
                         [](const SAPEndPoint& a, const SAPEndPoint& b) { return rank(a) < rank(b); });

        // Merged from the back; a new end point goes before old ones of equal rank.
        std::vector<SAPEndPoint>& axis = m_axes[index];
        size_t old = axis.size(), fresh = m_newEndPoints.size(), to = old + fresh;
        axis.resize(to);
        while (fresh > 0) {
            if (old > 0 && rank(axis[old - 1]) >= rank(m_newEndPoints[fresh - 1])) {
                axis[--to] = axis[--old];
            } else {
                axis[--to] = m_newEndPoints[--fresh];
            }
        }
        for (size_t i = to; i < axis.size(); ++i) {
            m_boxes[axis[i].box()].endPoints[index + (axis[i].isMax() ? 3 : 0)] = int32_t(i);
        }
    }
    for (uint32_t id : m_creations) m_boxes[id].state = BoxState::kCommitted;

    m_newEntries.clear();
    m_oldEntries.clear();
    for (const SAPEndPoint& point : m_axes[0]) {
        if (point.isMax()) continue;
        const Box& box = m_boxes[point.box()];
        (m_pendingCreation.Test(point.box()) ? m_newEntries : m_oldEntries)
            .push_back({point.key, keyAt(box, 3), point.box()});
    }
    prune(m_newEntries, m_newEntries);
    if (!m_oldEntries.empty()) {
        prune(m_newEntries, m_oldEntries);
        prune(m_oldEntries, m_newEntries);
    }

    for (uint32_t id : m_creations) m_pendingCreation.Set(id, false);
    m_creations.clear();
}

/// Pairs each entry of `a` with the entries of `b` that begin within its x extent; both lists are in ascending
/// order of minimum x.
void myArraySAP::prune(const std::vector<PruneEntry>& a, const std::vector<PruneEntry>& b) {
    size_t from = 0;
    for (const PruneEntry& first : a) {
        while (from < b.size() && b[from].minKey < first.minKey) ++from;
        for (size_t i = from; i < b.size() && b[i].minKey <= first.maxKey; ++i) {
            const Box& boxA = m_boxes[first.id];
            const Box& boxB = m_boxes[b[i].id];
            if (first.id != b[i].id && accept(boxA, boxB) && overlapsOn(boxA, boxB, 1) && overlapsOn(boxA, boxB, 2)) {
                addPair(boxA, boxB);
            }
        }
    }
}

/// Reports one change at a time from the shared lists, so that a listener that commits again continues the same work:
/// every change is reported once, and when a commit returns no pair of a box it removed is left to report.
/// A pair whose box is removed while its creation is being reported is reported deleted with no user value.
void myArraySAP::reportChanges() {
    for (;;) {
        if (m_deletedAt < m_deleted.size()) {
            const DeletedPair deleted = m_deleted[m_deletedAt++];
            if (m_deletedAt == m_deleted.size()) m_deleted.clear(), m_deletedAt = 0;
            if (m_listener) m_listener->OnPairDelete(deleted.object0, deleted.object1, deleted.userData);
            continue;
        }
        if (m_changed.empty()) return;
        if (!m_changedSorted) {
            std::sort(m_changed.begin(), m_changed.end(), std::greater<>());
            m_changedSorted = true;
        }
        const uint32_t key = m_changed.back();
        m_changed.pop_back();
        const auto at = m_pairs.pairs().find(key);
        if (at == m_pairs.pairs().end() || !(at->second.flags & myPair::kListed)) continue;
        myPair& pair = at->second;
        pair.flags &= ~myPair::kListed;
        if (pair.flags & myPair::kRemoved) {
            const myPair gone = pair;
            m_pairs.pairs().erase(at);
            if (!(gone.flags & myPair::kNew) && m_listener)
                m_listener->OnPairDelete(gone.object0, gone.object1, gone.userData);
        } else if (pair.flags & myPair::kNew) {
            pair.flags &= ~myPair::kNew;
            if (!m_listener) continue;
            const myPair reported = pair;
            const uint32_t userData = m_listener->OnPairCreate(reported.object0, reported.object1);
            if (myPair* still = m_pairs.FindPair(key); still && still->serial == reported.serial)
                still->userData = userData;
        }
    }
}

uint32_t myArraySAP::QueryObjectsByAABB(const kmAABB& aabb, SAPQueryListner* listener, uint16_t groupMask) {
    uint32_t query[6];
    toKeys(aabb, query);
    const auto matches = [&](const Box& box) {
        return (box.group & groupMask) && keyAt(box, 4) >= query[1] && query[4] >= keyAt(box, 1) &&
               keyAt(box, 5) >= query[2] && query[5] >= keyAt(box, 2);
    };
    const std::vector<SAPEndPoint>& xs = m_axes[0];
    const size_t base = m_hits.size();
    const size_t start = size_t(
        std::lower_bound(xs.begin(), xs.end(), query[0], [](const SAPEndPoint& p, uint32_t k) { return p.key < k; }) -
        xs.begin());
    for (size_t i = start; i < xs.size() && xs[i].key <= query[3]; ++i) {
        const Box& box = m_boxes[xs[i].box()];
        if (!xs[i].isMax() && matches(box)) m_hits.emplace_back(box.id, box.object);
    }
    for (size_t i = 0; i < start; ++i) {
        const Box& box = m_boxes[xs[i].box()];
        if (!xs[i].isMax() && keyAt(box, 3) >= query[0] && matches(box)) m_hits.emplace_back(box.id, box.object);
    }

    const uint32_t found = uint32_t(m_hits.size() - base);
    for (size_t i = base; listener && i < base + found; ++i) {
        // A listener may have removed and committed a box that is still to be offered.
        const auto [id, object] = m_hits[i];
        const Box& box = m_boxes[id];
        const bool present = box.state == BoxState::kCommitted || box.state == BoxState::kLeaving;
        if (present && box.object == object) listener->OnQueryObject(object, aabb.min.x, aabb.min.y);
    }
    m_hits.resize(base);
    return found;
}

const std::vector<myPair*>& myArraySAP::QueryObjectAssociatePairs(uint32_t id) {
    m_marked.Set(id, true);
    const std::vector<myPair*>& pairs = m_pairs.FindAssociatePairs(m_marked);
    m_marked.Set(id, false);
    return pairs;
}

}  // namespace SweepAndPrune
