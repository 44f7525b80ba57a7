#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "quellix/scene/sweep_and_prune.h"

namespace quellix {

/// The low 32-bit word of a 64-bit key.
struct LowWordHash {
    uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key); }
};

/// A hash map over a fixed array of bucket chains and a pool of entry slots, so that nothing is allocated until
/// the pool is full. The lowest free slot is taken first, and iteration visits the occupied slots in slot order.
template <class Key, class Value, uint32_t BucketCount, uint32_t InitialCapacity, class Hash = LowWordHash,
          class Equal = std::equal_to<Key>>
class dream_hash_map {
    static_assert(std::has_single_bit(BucketCount), "the bucket is the hash's low bits");

public:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Entry {
        Key key{};
        Value value{};
        uint32_t hash = 0;
        uint32_t next = kNone;
    };

    dream_hash_map() { reset_item_capacity(InitialCapacity); }

    uint32_t size() const { return m_count; }
    uint32_t capacity() const { return static_cast<uint32_t>(m_pool.size()); }

    /// The entry's value, or null when the key is absent.
    Value* find(const Key& key) {
        const uint32_t slot = lookup(key, Hash{}(key));
        return slot == kNone ? nullptr : &m_pool[slot].value;
    }

    /// False, with nothing stored, when the key is present already.
    bool insert(const std::pair<Key, Value>& item) { return insertSlot(item.first, item.second).second; }

    /// The value of the key, inserted as a value-initialised one when absent.
    Value& operator[](const Key& key) { return m_pool[insertSlot(key, Value{}).first].value; }

    /// Takes the entry out; none when the key is absent.
    std::optional<Entry> remove_and_get_inner(const Key& key) {
        const uint32_t hash = Hash{}(key);
        uint32_t* link = &m_buckets[hash & (BucketCount - 1)];
        while (*link != kNone) {
            Entry& entry = m_pool[*link];
            if (entry.hash == hash && Equal{}(entry.key, key)) {
                const uint32_t slot = *link;
                *link = entry.next;
                m_used.Set(slot, false);
                --m_count;
                Entry removed = entry;
                removed.next = kNone;
                return removed;
            }
            link = &entry.next;
        }
        return std::nullopt;
    }

    /// Resizes the pool and links every occupied slot again, in slot order, at the tail of its chain.
    void reset_item_capacity(uint32_t capacity) {
        m_pool.resize(capacity);
        m_used.Reserve(capacity);
        std::fill(std::begin(m_buckets), std::end(m_buckets), kNone);
        for (uint32_t slot = 0; slot < capacity; ++slot) {
            if (!m_used.Test(slot)) continue;
            m_pool[slot].next = kNone;
            appendToChain(slot);
        }
    }

    void clear() {
        m_used.Reset();
        m_count = 0;
        std::fill(std::begin(m_buckets), std::end(m_buckets), kNone);
    }

    /// Walks the occupied slots in slot order.
    class iterator {
    public:
        iterator(dream_hash_map& map, uint32_t slot) : m_map(&map), m_slot(slot) { next_valid(); }
        Entry& operator*() const { return m_map->m_pool[m_slot]; }
        Entry* operator->() const { return &m_map->m_pool[m_slot]; }
        iterator& operator++() {
            ++m_slot;
            next_valid();
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_slot == b.m_slot; }

        /// Moves on to the first occupied slot from here, or to the end.
        void next_valid() {
            while (m_slot < m_map->capacity() && !m_map->m_used.Test(m_slot)) ++m_slot;
        }

    private:
        dream_hash_map* m_map;
        uint32_t m_slot;
    };

    iterator begin() { return iterator(*this, 0); }
    iterator end() { return iterator(*this, capacity()); }

    /// Calls `visit(key, value)` for every entry, in slot order.
    template <class Visit>
    void for_each(Visit visit) {
        for (Entry& entry : *this) visit(entry.key, entry.value);
    }

private:
    uint32_t lookup(const Key& key, uint32_t hash) const {
        for (uint32_t slot = m_buckets[hash & (BucketCount - 1)]; slot != kNone; slot = m_pool[slot].next) {
            if (m_pool[slot].hash == hash && Equal{}(m_pool[slot].key, key)) return slot;
        }
        return kNone;
    }

    void appendToChain(uint32_t slot) {
        uint32_t* link = &m_buckets[m_pool[slot].hash & (BucketCount - 1)];
        while (*link != kNone) link = &m_pool[*link].next;
        *link = slot;
    }

    /// The slot of the key and whether it was inserted now.
    std::pair<uint32_t, bool> insertSlot(const Key& key, const Value& value) {
        const uint32_t hash = Hash{}(key);
        if (const uint32_t present = lookup(key, hash); present != kNone) return {present, false};
        // A full pool grows to the next power of two above its size.
        if (m_count >= capacity()) reset_item_capacity(std::bit_ceil(capacity() + 1));
        uint32_t slot = 0;
        if (!m_used.GetFirstZero(slot, 0) || slot >= capacity()) return {kNone, false};
        m_pool[slot] = Entry{key, value, hash, kNone};
        appendToChain(slot);
        m_used.Set(slot, true);
        ++m_count;
        return {slot, true};
    }

    std::vector<Entry> m_pool;
    SweepAndPrune::myBitset m_used;
    uint32_t m_count = 0;
    uint32_t m_buckets[BucketCount];
};

}  // namespace quellix
