/*
 * Keeps items in parallel arrays indexed by slot, with a stack of freed numbers and a range that
 * encloses the used slots. Slots inside the range may be free, so a walk from lowest to end has to
 * test IsUsed.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quellix {

/// Slots that keep their numbers: `Insert` hands out the most recently freed slot first, else the next new one.
template <class T>
class RAObjList {
public:
    static constexpr uint32_t kInitialCapacity = 32;

    RAObjList() : m_items(kInitialCapacity), m_used(kInitialCapacity, false) { m_freed.reserve(kInitialCapacity); }

    // After slots 0, 1 and 2 are filled and 1 and then 0 erased, the next calls return 0, 1 and 3.
    uint32_t Insert(const T& item) {
        uint32_t slot;
        if (!m_freed.empty()) {
            slot = m_freed.back();
            m_freed.pop_back();
        } else {
            if (m_highWater == m_items.size()) {
                // Moves the items, so references taken through operator[] end here.
                m_items.resize(m_items.size() * 2);
                m_used.resize(m_items.size(), false);
            }
            slot = m_highWater++;
        }
        m_items[slot] = item;
        m_used[slot] = true;
        // An empty list has both bounds at 0, so the first item sets them outright; min would keep
        // the lowest at 0.
        if (m_count++ == 0) {
            m_lowest = slot;
            m_end = slot + 1;
        } else {
            m_lowest = std::min(m_lowest, slot);
            m_end = std::max(m_end, slot + 1);
        }
        return slot;
    }

    void Erase(uint32_t slot) {
        if (!IsUsed(slot)) return;
        m_used[slot] = false;
        // Lets go of what the item held now, not when the slot is reused.
        m_items[slot] = T{};
        m_freed.push_back(slot);
        // Past this test a used slot remains, which stops both scans below.
        if (--m_count == 0) {
            m_lowest = m_end = 0;
            return;
        }
        while (!m_used[m_lowest]) ++m_lowest;
        while (!m_used[m_end - 1]) --m_end;
    }

    bool IsUsed(uint32_t slot) const { return slot < m_highWater && m_used[slot]; }
    /// `slot` is used.
    T& operator[](uint32_t slot) { return m_items[slot]; }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    /// The used slots lie in [lowest, end).
    uint32_t lowest() const { return m_lowest; }
    uint32_t end() const { return m_end; }

private:
    std::vector<T> m_items;
    std::vector<bool> m_used;
    std::vector<uint32_t> m_freed;  // a stack
    uint32_t m_highWater = 0;       // slots ever handed out
    uint32_t m_lowest = 0;
    uint32_t m_end = 0;
    size_t m_count = 0;
};

}  // namespace quellix
