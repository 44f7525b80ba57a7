#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/system/synchronization.h"

namespace quellix {

/// A bounded ring between one producing side and one consuming side.
///
/// The semaphores are the hand-off counters: a producer takes a free slot before `LockAndPush` and gives an item after
/// it; a consumer takes an item before `LockAndPop` and gives a free slot after it. `TryPush` and `TryPop` do both
/// steps without waiting.
template <class T>
class _ThreadQueue {
public:
    explicit _ThreadQueue(uint32_t capacity) : m_slots(capacity + 1), m_freeSlots(capacity) {}
    _ThreadQueue(const _ThreadQueue&) = delete;
    _ThreadQueue& operator=(const _ThreadQueue&) = delete;

    void LockAndPush(T item) {
        std::scoped_lock lock(m_pushMutex);
        m_slots[m_write] = std::move(item);
        m_write = (m_write + 1) % m_slots.size();
    }

    /// Leaves the slot empty, so that it holds no strings or buffers of a taken item.
    T LockAndPop() {
        std::scoped_lock lock(m_popMutex);
        T item = std::exchange(m_slots[m_read], T{});
        m_read = (m_read + 1) % m_slots.size();
        return item;
    }

    /// False when the ring is full.
    bool TryPush(T item) {
        if (m_freeSlots.TryDown(0) != WaitResult::Signalled) return false;
        LockAndPush(std::move(item));
        m_items.Up();
        return true;
    }

    /// Nothing when the ring is empty.
    std::optional<T> TryPop() {
        if (m_items.TryDown(0) != WaitResult::Signalled) return std::nullopt;
        T item = LockAndPop();
        m_freeSlots.Up();
        return item;
    }

    Semaphore& items() { return m_items; }
    Semaphore& freeSlots() { return m_freeSlots; }

private:
    std::vector<T> m_slots;  // one more than the capacity
    size_t m_read = 0;       // guarded by m_popMutex
    size_t m_write = 0;      // guarded by m_pushMutex
    Mutex m_popMutex;
    Mutex m_pushMutex;
    Semaphore m_items{0};
    Semaphore m_freeSlots;
};

}  // namespace quellix
