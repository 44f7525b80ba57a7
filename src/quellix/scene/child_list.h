#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quellix {

/// A node's children in their order. Erasing moves the elements on the shorter side of the gap, so children taken
/// away in the order they came cost as little as those taken from the back; a vector would shift all the rest.
template <class T>
class ChildList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    ChildList() = default;
    ChildList(const ChildList& other) : m_slots(other.begin(), other.end()) {}
    ChildList& operator=(const ChildList& other) {
        if (this != &other) {
            m_slots.assign(other.begin(), other.end());
            m_first = 0;
        }
        return *this;
    }

    T* begin() { return m_slots.data() + m_first; }
    T* end() { return m_slots.data() + m_slots.size(); }
    const T* begin() const { return m_slots.data() + m_first; }
    const T* end() const { return m_slots.data() + m_slots.size(); }
    auto rbegin() const { return std::reverse_iterator(end()); }
    auto rend() const { return std::reverse_iterator(begin()); }

    size_t size() const { return m_slots.size() - m_first; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t index) { return m_slots[m_first + index]; }
    const T& operator[](size_t index) const { return m_slots[m_first + index]; }
    size_t capacity() const { return m_slots.capacity() - m_first; }
    void reserve(size_t count) { m_slots.reserve(m_first + count); }

    /// A copy, for walking while the list changes.
    explicit operator std::vector<T>() const { return {begin(), end()}; }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (m_first > 0 && m_slots.size() == m_slots.capacity()) dropFront();
        return m_slots.emplace_back(std::forward<Args>(args)...);
    }

    T* erase(const T* position) {
        const size_t index = static_cast<size_t>(position - begin());
        if (index >= size() / 2) {
            m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(m_first + index));
        } else {
            std::move_backward(begin(), begin() + index, begin() + index + 1);
            m_slots[m_first++] = T();
        }
        if (empty()) clear();
        return begin() + index;
    }

    template <class Predicate>
    void eraseIf(Predicate predicate) {
        dropFront();
        std::erase_if(m_slots, predicate);
    }

    void clear() {
        m_slots.clear();
        m_first = 0;
    }

private:
    /// Gives the empty slots before the first element back to the end.
    void dropFront() {
        m_slots.erase(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(m_first));
        m_first = 0;
    }

    std::vector<T> m_slots;  // those before m_first are empty
    size_t m_first = 0;
};

}  // namespace quellix
