#pragma once

#include <cstddef>
#include <vector>

namespace quellix {

class RenderCommand;

/// The commands of a frame in three buckets by global order: below 0, 0 (and NaN), above 0. Index i runs through
/// them in that order.
class myRenderQueue {
public:
    myRenderQueue();

    void push_back(RenderCommand* command);
    size_t size() const { return m_negative.size() + m_zero.size() + m_positive.size(); }
    /// Orders the outer buckets by global order; the zero bucket keeps the order of queuing.
    void sort();
    /// Null, after logging, at or past the size.
    RenderCommand* operator[](size_t index) const;
    /// Keeps the storage.
    void clear();

private:
    std::vector<RenderCommand*> m_negative;
    std::vector<RenderCommand*> m_zero;
    std::vector<RenderCommand*> m_positive;
};

}  // namespace quellix
