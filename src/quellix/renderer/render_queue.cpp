#include "quellix/renderer/render_queue.h"

#include <algorithm>

#include "quellix/renderer/quad_command.h"

namespace quellix {
namespace {

constexpr size_t kReserved = 64;

bool byGlobalOrder(const QueuedCommand& a, const QueuedCommand& b) {
    return a.command->getGlobalOrder() < b.command->getGlobalOrder();
}

// Fills the entry where it lies in its bucket: an entry made apart and copied in was read back whole while its
// fields' stores were still on their way, which the processor cannot forward, and every push waited on it.
void fillEntry(QueuedCommand& entry, RenderCommand* command) {
    entry.command = command;
    entry.materialID = command->getMaterialID();
    entry.weight = command->getWeight();
    entry.type = command->getType();
    entry.flush = command->isFlush();
    entry.weightSort = command->isWeightSort();
    if (entry.type == RenderCommand::Type::QUAD_COMMAND) {
        const auto* quad = static_cast<const myQuadCommand*>(command);
        entry.quads = quad->getQuads();
        entry.quadCount = quad->getQuadCount();
        entry.transformOnCPU = quad->isTransformOnCPU();
    }
}

}  // namespace

myRenderQueue::myRenderQueue() {
    m_negative.reserve(kReserved);
    m_zero.reserve(kReserved);
    m_positive.reserve(kReserved);
}

void myRenderQueue::push_back(RenderCommand* command) {
    const float order = command->getGlobalOrder();
    std::vector<QueuedCommand>& bucket = order < 0 ? m_negative : order > 0 ? m_positive : m_zero;
    fillEntry(bucket.emplace_back(), command);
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
