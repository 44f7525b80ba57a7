#include "quellix/renderer/render_queue.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "quellix/renderer/render_command.h"

namespace quellix {
namespace {

constexpr size_t kReserved = 64;

bool byGlobalOrder(const RenderCommand* a, const RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); }

}  // namespace

myRenderQueue::myRenderQueue() {
    m_negative.reserve(kReserved);
    m_zero.reserve(kReserved);
    m_positive.reserve(kReserved);
}

void myRenderQueue::push_back(RenderCommand* command) {
    const float order = command->getGlobalOrder();
    if (order < 0) {
        m_negative.push_back(command);
    } else if (order > 0) {
        m_positive.push_back(command);
    } else {
        m_zero.push_back(command);
    }
}

void myRenderQueue::sort() {
    // The outer buckets hold no NaN, so the order is strict; the sorts move no memory of their own.
    std::sort(m_negative.begin(), m_negative.end(), byGlobalOrder);
    std::sort(m_positive.begin(), m_positive.end(), byGlobalOrder);
}

RenderCommand* myRenderQueue::operator[](size_t index) const {
    if (index < m_negative.size()) return m_negative[index];
    index -= m_negative.size();
    if (index < m_zero.size()) return m_zero[index];
    index -= m_zero.size();
    if (index < m_positive.size()) return m_positive[index];
    logFailedAssertion("false", "invalid index");
    return nullptr;
}

void myRenderQueue::clear() {
    m_negative.clear();
    m_zero.clear();
    m_positive.clear();
}

}  // namespace quellix
