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
///
/// Quad commands of one quad each that follow one another in the zero bucket, with their quads in world space one after
/// another in memory, one material and one weight, share an entry, which holds their quads: sprites drawn in a row
/// queue one entry, not one each. Such an entry names the first command, whose material, the program's model-view the
/// identity, is that of them all.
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
    /// Of quad commands of one quad each, in world space: the batch takes the quads as it would take them one command
    /// at a time.
    bool singleQuads = false;
};

/// The commands of a frame in three buckets by global order: below 0, 0 (and NaN), above 0. Index i runs through
/// them in that order.
class myRenderQueue {
public:
    myRenderQueue();

    /// Inline, as every drawn node queues a command.
    void push_back(RenderCommand* command) {
        const float order = command->getGlobalOrder();
        if (order < 0) {
            fillEntry(m_negative.emplace_back(), command);
        } else if (order > 0) {
            fillEntry(m_positive.emplace_back(), command);
        } else if (!joinsLastQuads(command)) {
            fillEntry(m_zero.emplace_back(), command);
        }
    }
    /// Entries, not commands: commands that share an entry count once.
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
            entry.singleQuads = entry.quadCount == 1 && !entry.flush && !entry.transformOnCPU && quad->isInWorld();
        }
    }
    /// Adds the command's quad to the zero bucket's last entry, where the two may share it. Not in the outer buckets,
    /// whose sort need not keep commands of equal order together.
    bool joinsLastQuads(const RenderCommand* command) {
        if (m_zero.empty() || command->getType() != RenderCommand::Type::QUAD_COMMAND) return false;
        QueuedCommand& last = m_zero.back();
        const auto* quad = static_cast<const myQuadCommand*>(command);
        if (!last.singleQuads || quad->getQuadCount() != 1 || quad->isFlush() || quad->isTransformOnCPU() ||
            !quad->isInWorld() || quad->getQuads() != last.quads + last.quadCount ||
            quad->getMaterialID() != last.materialID || quad->getWeight() != last.weight ||
            quad->isWeightSort() != last.weightSort) {
            return false;
        }
        ++last.quadCount;
        return true;
    }

    std::vector<QueuedCommand> m_negative;
    std::vector<QueuedCommand> m_zero;
    std::vector<QueuedCommand> m_positive;
};

}  // namespace quellix
