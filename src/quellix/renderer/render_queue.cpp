#include "quellix/renderer/render_queue.h"

#include <algorithm>

namespace quellix {
namespace {

constexpr size_t kReserved = 64;

bool byGlobalOrder(const QueuedCommand& a, const QueuedCommand& b) {
    return a.command->getGlobalOrder() < b.command->getGlobalOrder();
}

}  // namespace

myRenderQueue::myRenderQueue() {
    m_negative.reserve(kReserved);
    m_zero.reserve(kReserved);
    m_positive.reserve(kReserved);
}

void myRenderQueue::sort() {
    // The outer buckets hold no NaN, so the order is strict; the sorts move no memory of their own.
    std::sort(m_negative.begin(), m_negative.end(), byGlobalOrder);
    std::sort(m_positive.begin(), m_positive.end(), byGlobalOrder);
}

void myRenderQueue::clear() {
    m_negative.clear();
    m_zero.clear();
    m_positive.clear();
}

}  // namespace quellix
