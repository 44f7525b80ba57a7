#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/vertex.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/renderer/render_command.h"

namespace quellix {

/// What the render pass reads of a queued command, copied from it when it is queued: quad commands are batched,
/// sorted and drawn from these alone, in one sequential walk, without reading the commands again, which lie apart
/// in their nodes. The command itself is read again only to apply its material, once per run of equal material.
struct QueuedCommand {
    RenderCommand* command = nullptr;
    const ccV3F_C4B_T2F_Quad* quads = nullptr;  // of a quad command
    uint32_t materialID = 0;
    uint32_t quadCount = 0;  // of a quad command
    int32_t weight = 0;
    RenderCommand::Type type = RenderCommand::Type::UNKNOWN_COMMAND;
    bool flush = false;
    bool weightSort = false;
    bool transformOnCPU = false;  // of a quad command: the batch moves the vertices by the command's model-view
};

/// The commands of a frame in three buckets by global order: below 0, 0 (and NaN), above 0. Index i runs through
/// them in that order.
class myRenderQueue {
public:
    myRenderQueue();

    /// Inline, as every drawn node queues a command.
    void push_back(RenderCommand* command) {
        const float order = command->getGlobalOrder();
        std::vector<QueuedCommand>& bucket = order < 0 ? m_negative : order > 0 ? m_positive : m_zero;
        fillEntry(bucket.emplace_back(), command);
    }
    size_t size() const { return m_negative.size() + m_zero.size() + m_positive.size(); }
    /// Orders the outer buckets by global order; the zero bucket keeps the order of queuing.
    void sort();
    /// Calls `f` on each entry in order.
    template <class F>
    void forEach(F&& f) const {
        for (const std::vector<QueuedCommand>* bucket : {&m_negative, &m_zero, &m_positive}) {
            for (const QueuedCommand& entry : *bucket) f(entry);
        }
    }
    /// Keeps the storage.
    void clear();

private:
    // Fills the entry where it lies in its bucket: an entry made apart and copied in was read back whole while its
    // fields' stores were still on their way, which the processor cannot forward, and every push waited on it.
    static void fillEntry(QueuedCommand& entry, RenderCommand* command) {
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

    std::vector<QueuedCommand> m_negative;
    std::vector<QueuedCommand> m_zero;
    std::vector<QueuedCommand> m_positive;
};

}  // namespace quellix
