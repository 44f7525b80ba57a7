#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/math/vector.h"

namespace SweepAndPrune {

using quellix::kmAABB;

/// A fixed number of bits in 32-bit words: bit i is bit i % 32 of word i / 32.
class myBitset {
public:
    explicit myBitset(uint32_t bits = 0) { Reserve(bits); }

    bool Test(uint32_t i) const { return i < m_size && (m_words[i / 32] >> (i % 32) & 1); }
    void Set(uint32_t i, bool value);
    /// Clipped to the size.
    void SetFrom(uint32_t start, uint32_t count, bool value);
    void Reset();
    void Inverse();
    /// Resizes to ceil(bits / 32) words, at least one; new words are 0.
    void Reserve(uint32_t bits);
    /// The first set or clear bit at or after `from`, scanning whole words to the end of storage.
    bool GetFirstTrue(uint32_t& out, uint32_t from) const;
    bool GetFirstZero(uint32_t& out, uint32_t from) const;
    /// The start of the first run of `count` clear bits within the size.
    bool FindMultiZero(uint32_t count, uint32_t& out) const;

    uint32_t GetDataLen() const { return static_cast<uint32_t>(m_words.size()); }
    const uint32_t* GetDataPtr() const { return m_words.data(); }
    uint32_t size() const { return m_size; }
    static void CalcIndexSavePosAndOffset(uint32_t i, uint32_t& word, uint32_t& bit) {
        word = i / 32;
        bit = i % 32;
    }

private:
    std::vector<uint32_t> m_words;
    uint32_t m_size = 0;
};

/// One end of a box on one axis: the bound as a key that sorts like the float, and the box id, whose top bit marks
/// the maximum end.
struct SAPEndPoint {
    static constexpr uint32_t kMaxFlag = 0x80000000;

    uint32_t key;
    uint32_t data;

    uint32_t box() const { return data & ~kMaxFlag; }
    bool isMax() const { return data & kMaxFlag; }
};
static_assert(sizeof(SAPEndPoint) == 8);

/// Two boxes that accept each other and overlap. The lower id comes first, with its object.
struct myPair {
    enum Flag : uint8_t { kRemoved = 1, kListed = 2, kNew = 4, kJustAllocated = 8 };

    uint16_t id0, id1;
    void* object0;
    void* object1;
    uint32_t userData;  // what the listener returned when the pair was reported
    uint8_t flags;
    uint32_t serial;  // tells a pair from a later one under the same key
};

/// The pairs, in the order of their keys (first id << 16 | second id).
class myPairManager {
public:
    /// The existing pair, or a new one marked just allocated.
    myPair* AddPair(uint16_t idA, uint16_t idB, void* objectA, void* objectB);
    myPair* FindPair(uint16_t idA, uint16_t idB);
    myPair* FindPair(uint32_t key);
    bool RemovePair(uint16_t idA, uint16_t idB) { return RemovePair(GetKey(idA, idB)); }
    bool RemovePair(uint32_t key) { return m_pairs.erase(key) > 0; }
    /// Deletes every pair with either id in the set.
    void RemovePairs(const myBitset& ids);
    /// The pairs with either id in the set, in key order. The list is overwritten by the next call.
    const std::vector<myPair*>& FindAssociatePairs(const myBitset& ids);

    static uint32_t GetKey(uint16_t a, uint16_t b) {
        AjustRightPairsOrder(a, b);
        return uint32_t(a) << 16 | b;
    }
    static void AjustRightPairsOrder(uint16_t& a, uint16_t& b);
    static void AjustRightPairsOrder(uint16_t& a, uint16_t& b, void*& objectA, void*& objectB);

    size_t size() const { return m_pairs.size(); }
    std::map<uint32_t, myPair>& pairs() { return m_pairs; }

private:
    std::map<uint32_t, myPair> m_pairs;
    std::vector<myPair*> m_associated;
    uint32_t m_nextSerial = 0;
};

/// Boxes kept sorted by their end points on x, y and z, with the set of overlapping pairs kept up to date as they move.
///
/// A box pairs with another when each one's mask shares a bit with the other's group and they overlap or touch on
/// every axis. Creations, removals and pair changes are committed, with listener calls, by `DumpPairs`. GL thread only.
class myArraySAP {
public:
    /// Told of every pair change when the index commits. A listener may add, move and remove boxes and commit again.
    class SAPCommonListner {
    public:
        virtual ~SAPCommonListner() = default;
        /// Returns the pair's user value, handed back when it is deleted.
        virtual uint32_t OnPairCreate(void* objectA, void* objectB);
        virtual void OnPairDelete(void* objectA, void* objectB, uint32_t userValue);
    };
    class SAPQueryListner {
    public:
        virtual ~SAPQueryListner() = default;
        /// x and y are the query box's minimum.
        virtual void OnQueryObject(void* object, float x, float y);
    };

    /// Ids are 16-bit in pairs.
    static constexpr uint32_t kMaxBoxes = 65536;
    static constexpr uint32_t kNoBox = UINT32_MAX;

    myArraySAP();
    myArraySAP(const myArraySAP&) = delete;
    myArraySAP& operator=(const myArraySAP&) = delete;

    void SetCommonListner(SAPCommonListner* listener) { m_listener = listener; }

    /// The box takes part in pairs and queries from the next commit on. kNoBox when the index is full.
    uint32_t AddObject(void* object, const kmAABB& aabb, uint16_t group, uint16_t mask);
    /// A box not yet committed goes at once, with no listener call; any other at the next commit. Always 1.
    int RemoveObject(uint32_t id);
    /// Always 1.
    int UpdateObject(uint32_t id, const kmAABB& aabb);
    /// Commits removals, then creations, then reports the pair changes: each once, deletions first.
    void DumpPairs();
    /// The committed boxes of the groups in `groupMask` that overlap the query box: those that begin inside its x range
    /// in ascending order of minimum x, then those that begin before it.
    uint32_t QueryObjectsByAABB(const kmAABB& aabb, SAPQueryListner* listener, uint16_t groupMask);
    /// The pairs that contain the box, in key order. The list is overwritten by the next call.
    const std::vector<myPair*>& QueryObjectAssociatePairs(uint32_t id);

    myPairManager& pairManager() { return m_pairs; }

private:
    enum class BoxState : uint8_t { kFree, kPending, kCommitted, kLeaving };

    struct Box {
        int32_t endPoints[6];  // positions in the axis arrays: min x, min y, min z, max x, max y, max z
        uint16_t group;
        uint16_t mask;
        void* object;
        uint32_t id;
        BoxState state;
        kmAABB pending;  // the box asked for until it is committed
    };

    /// A reported pair that went with a removed box, waiting to be reported deleted.
    struct DeletedPair {
        void* object0;
        void* object1;
        uint32_t userData;
    };

    /// A new or old box in the pruning of a commit, by its x extent.
    struct PruneEntry {
        uint32_t minKey;
        uint32_t maxKey;
        uint32_t id;
    };

    static bool accept(const Box& a, const Box& b) { return (a.mask & b.group) && (a.group & b.mask); }
    uint32_t keyAt(const Box& box, int slot) const { return m_axes[slot % 3][box.endPoints[slot]].key; }
    bool overlapsOn(const Box& a, const Box& b, int axis) const {
        return keyAt(b, axis + 3) >= keyAt(a, axis) && keyAt(a, axis + 3) >= keyAt(b, axis);
    }
    bool overlaps(const Box& a, const Box& b) const {
        return overlapsOn(a, b, 0) && overlapsOn(a, b, 1) && overlapsOn(a, b, 2);
    }

    void moveEndPoint(Box& box, int slot, uint32_t key);
    void addPair(const Box& a, const Box& b);
    void removePair(const Box& a, const Box& b);
    void listChanged(myPair& pair);

    void commitRemovals();
    void commitCreations();
    void prune(const std::vector<PruneEntry>& a, const std::vector<PruneEntry>& b);
    void reportChanges();

    myPairManager m_pairs;
    std::vector<uint32_t> m_changed;  // keys of listed pairs; sorted in descending order when m_changedSorted
    bool m_changedSorted = true;
    std::vector<DeletedPair> m_deleted;  // in key order; those before m_deletedAt are reported
    size_t m_deletedAt = 0;
    std::vector<Box> m_boxes;
    std::vector<uint32_t> m_freeIds;  // the last freed is reused first
    std::vector<SAPEndPoint> m_axes[3];
    std::vector<uint32_t> m_creations;
    std::vector<uint32_t> m_removals;
    myBitset m_pendingCreation;
    SAPCommonListner* m_listener = nullptr;

    // Kept between commits so that a steady commit allocates nothing.
    myBitset m_marked;
    std::vector<SAPEndPoint> m_newEndPoints;
    std::vector<PruneEntry> m_newEntries, m_oldEntries;
    std::vector<std::pair<uint32_t, void*>> m_hits;  // a stack: a listener may query again
};

}  // namespace SweepAndPrune
