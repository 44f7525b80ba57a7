#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "quellix/renderer/render_queue.h"

namespace quellix {

class CustomCommand;
class RenderCommand;
class myQuadCommand;
class myTrianglesCommand;

/// Executes the commands queued during the visit: orders them, copies consecutive quad or triangles commands into
/// one vertex upload, draws each run of equal material with one call and runs custom commands between the batches.
/// The queue keeps what the batches need of each command (`QueuedCommand`), copied when the command is queued.
/// The render groups' markers switch on sorting a batch by material and re-ordering commands by weight.
///
/// One instance, the director's. GL thread only. It holds pointers to the commands, never ownership.
class myRenderer {
public:
    /// Quads in one batch: 6 indices each must fit the 65,536 of the quad index store.
    static constexpr uint32_t kQuadCapacity = 65536 / 6;
    static constexpr uint32_t kVertexCapacity = 65536;
    static constexpr uint32_t kIndexCapacity = 98304;
    static constexpr size_t kQuadVertexStoreBytes = 1048576;

    myRenderer();
    myRenderer(const myRenderer&) = delete;
    myRenderer& operator=(const myRenderer&) = delete;
    ~myRenderer();

    /// Fills the index templates and creates the buffers; until then `render` draws nothing. Needs a GL context.
    void initGLView();

    /// Into the queue on top of the group stack.
    void addCommand(RenderCommand* command) { addCommand(command, m_groupStack.back()); }
    /// Inline, as every drawn node queues a command: the checks are made once together first.
    void addCommand(RenderCommand* command, int queue) {
        if (!m_bRendering && queue >= 0 && static_cast<size_t>(queue) < m_renderGroups.size() && command &&
            command->getType() != RenderCommand::Type::UNKNOWN_COMMAND) [[likely]] {
            m_renderGroups[static_cast<size_t>(queue)].push_back(command);
            return;
        }
        addMisusedCommand(command, queue);
    }
    void pushGroup(int queue);
    void popGroup();
    int createRenderQueue();

    /// Draws and empties the queue; once per frame, after the visit.
    void render();

    /// Both batches, and forgets the material last applied.
    void flush();
    void flush2D();
    void flushQuads();
    void flushTriangles();
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void clean();

    // The render groups' markers.
    void sortByWeightStart();
    void sortByWeightEnd();
    void setMaterialSort(bool sort) { m_bMaterialSort = sort; }
    bool isMaterialSort() const { return m_bMaterialSort; }
    void statPerformaceStart(int groupId, const std::string& name);
    void statPerformaceEnd();

    /// Whether the rectangle (0, 0) to `size`, moved by the matrix, overlaps the window.
    bool checkVisibility(const kmMat4& matrix, const CCSize& size) const;
    /// `from` with each vertex position moved by the matrix: the sums that the batches apply to quads moved on the
    /// CPU, so that a quad moved by its node draws the same pixels. `to` may be `from`.
    static void transformQuad(ccV3F_C4B_T2F_Quad& to, const ccV3F_C4B_T2F_Quad& from, const kmMat4& matrix) {
        // The matrix's columns, four lanes each: a position is column 0 times x, plus column 1 times y, plus
        // column 2 times z, plus column 3, each lane summed in the order of the scalar product, with the same
        // single-precision products and sums. The fourth lane is dropped.
        FloatLanes column[4];
        std::memcpy(column, matrix.mat, sizeof column);
        const auto move = [&column](ccV3F_C4B_T2F& out, const ccV3F_C4B_T2F& in) {
            const float x = in.vertices.x, y = in.vertices.y, z = in.vertices.z;
            const ccColor4B colors = in.colors;
            const ccTex2F texCoords = in.texCoords;
            const FloatLanes moved = column[0] * FloatLanes{x, x, x, x} + column[1] * FloatLanes{y, y, y, y} +
                                     column[2] * FloatLanes{z, z, z, z} + column[3];
            // Written whole, the fourth lane over the colours, which follow it.
            static_assert(offsetof(ccV3F_C4B_T2F, colors) == sizeof(kmVec3));
            std::memcpy(static_cast<void*>(&out), &moved, sizeof moved);
            out.colors = colors;
            out.texCoords = texCoords;
        };
        move(to.tl, from.tl);
        move(to.bl, from.bl);
        move(to.tr, from.tr);
        move(to.br, from.br);
    }
    /// Room for `count` quads that live until the end of this frame's render, in one store for the frame, so that
    /// consecutive quads drawn together need no copy; null when the store is full (it grows before the next frame).
    ccV3F_C4B_T2F_Quad* frameQuads(uint32_t count) {
        m_nFrameQuadsWanted += count;
        if (m_bRendering || m_nFrameQuads + count > m_frameQuads.size()) return nullptr;
        ccV3F_C4B_T2F_Quad* quads = m_frameQuads.data() + m_nFrameQuads;
        m_nFrameQuads += count;
        return quads;
    }

    /// Moves the positions of the quads' vertices by the matrix.
    static void convertToWorldCoordinates(ccV3F_C4B_T2F_Quad* quads, uint32_t count, const kmMat4& matrix);
    const uint16_t* getQuadIndices() const { return m_quadIndices.data(); }
    const uint16_t* getTrianglesIndices() const { return m_triangleIndices.data(); }

    /// Of the frame being drawn, or of the last one: what the director's statistics show.
    int getDrawnBatches() const { return m_nDrawnBatches; }
    int getDrawnIndices() const { return m_nDrawnIndices; }
    bool isRendering() const { return m_bRendering; }

private:
    /// Logs what is wrong with queuing the command, and queues it where it still may be.
    void addMisusedCommand(RenderCommand* command, int queue);
    void visitRenderQueue(const myRenderQueue& queue);
    void visitRenderCommand(const QueuedCommand& entry);
    void visitWeightCommand(const QueuedCommand& entry);
    void visitQuadCommand(const QueuedCommand& entry);
    void visitTrianglesCommand(myTrianglesCommand* command);
    void visitCustomCommand(CustomCommand* command);
    /// Counts one draw call of `count` indices.
    void drawElements(GLsizei count, size_t byteOffset);
    /// Points the attributes at vertices from `base`: an offset into the bound buffer, or client memory.
    void bindVertexLayout(const uint8_t* base = nullptr);

    std::vector<int> m_groupStack;
    std::vector<myRenderQueue> m_renderGroups;
    uint32_t m_uLastMaterialID = 0;

    std::vector<myTrianglesCommand*> m_batchedTriangles;
    std::vector<ccV3F_C4B_T2F> m_triangleVertices;
    std::vector<uint16_t> m_triangleIndices;
    std::vector<uint16_t> m_stripIndices;
    GLuint m_triangleBuffers[2] = {0, 0};  // vertices, indices
    int32_t m_nPendingTriangleVertices = 0;
    int32_t m_nPendingTriangleIndices = 0;

    std::vector<QueuedCommand> m_batchedQuads;
    std::vector<ccV3F_C4B_T2F_Quad> m_quadVertices;
    std::vector<uint16_t> m_quadIndices;
    // The quads' vertices are drawn from client memory, which the GL reads during the draw call: no upload ever
    // re-specifies a buffer that a pending draw still reads, and the store may be refilled right after.
    GLuint m_quadIndexBuffer = 0;
    int32_t m_nPendingQuads = 0;

    bool m_bGLReady = false;
    int32_t m_nDrawnBatches = 0;
    int32_t m_nDrawnIndices = 0;
    bool m_bRendering = false;

    // Nothing switches the statistics on; the markers still name the group being drawn.
    bool m_bStatisticsOn = false;
    int m_nStatGroupId = 0;
    std::string m_statGroupName;

    bool m_bMaterialSort = false;
    bool m_bWeightMode = false;
    std::vector<QueuedCommand> m_weightList;
    std::vector<QueuedCommand> m_weightExecuting;  // the list being drawn, which a callback may not disturb

    // Quads that their nodes moved into world space during the visit; the store's size changes only between frames.
    std::vector<ccV3F_C4B_T2F_Quad> m_frameQuads;
    size_t m_nFrameQuads = 0;
    size_t m_nFrameQuadsWanted = 0;

    // Kept between frames so that sorting allocates nothing once they have grown.
    std::vector<uint64_t> m_sortKeys;
    std::vector<QueuedCommand> m_quadScratch;
    std::vector<myTrianglesCommand*> m_triangleScratch;
};

}  // namespace quellix
