/*
 * Turns the commands queued for a frame into batched GL draw calls. Commands gather in numbered
 * queues until `render` sorts the queues, walks queue 0 and then empties them. Quads and triangles
 * wait in two batches, and a command of one kind first draws what waits of the other, so the
 * painting order holds between the kinds. A batch is cut into runs of equal material by comparing
 * ids with `m_uLastMaterialID`, which goes back to 0 to have the next material applied afresh.
 * `initGLView` must have run before a `render` can draw.
 */
#include "quellix/renderer/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/renderer/triangles_command.h"

namespace quellix {
namespace {

constexpr size_t kReserved = 64;

/// Orders the items by a 32-bit key, keeping equal keys in their order, without allocating once the scratch lists
/// have grown: each key is sorted with its position below it.
template <class Item, class Key>
void stableSortBy(std::vector<Item>& items, size_t begin, size_t end, Key key, std::vector<uint64_t>& keys,
                  std::vector<Item>& scratch) {
    if (end - begin < 2) return;
    keys.clear();
    scratch.clear();
    for (size_t i = begin; i < end; ++i) {
        // The key takes the upper 32 bits and the position the lower. Keys 7, 3, 7 at positions 0,
        // 1, 2 sort as (3, 1), (7, 0), (7, 2), so the items come out in the order 1, 0, 2.
        keys.push_back(uint64_t{key(items[i])} << 32 | (i - begin));
        scratch.push_back(items[i]);
    }
    // `std::sort` alone is not stable, but the positions make the keys distinct, so no ties are
    // left for it to reorder.
    std::sort(keys.begin(), keys.end());
    // Read from the copy, because writing into `items` overwrites entries that later positions
    // still need.
    for (size_t i = 0; i < keys.size(); ++i) items[begin + i] = scratch[keys[i] & 0xFFFFFFFF];
}

uint32_t materialKey(const QueuedCommand& entry) { return entry.materialID; }
uint32_t triangleMaterialKey(const myTrianglesCommand* command) { return command->getMaterialID(); }
/// Signed weights in the order of unsigned keys.
uint32_t weightKey(const QueuedCommand& entry) { return static_cast<uint32_t>(entry.weight) ^ 0x80000000u; }

/// Moves each vertex position of the quads by the matrix where it lies. The matrix is copied first, as the store may
/// not alias it.
void transformQuads(ccV3F_C4B_T2F_Quad* quads, uint32_t count, const kmMat4& matrix) {
    const kmMat4 local = matrix;
    for (uint32_t i = 0; i < count; ++i) myRenderer::transformQuad(quads[i], quads[i], local);
}

/// Copies the quads, each vertex position moved by the matrix on the way, in one pass over the store. The matrix is
/// copied first, as the store may not alias it.
void copyTransformedQuads(ccV3F_C4B_T2F_Quad* to, const ccV3F_C4B_T2F_Quad* from, uint32_t count,
                          const kmMat4& matrix) {
    const kmMat4 local = matrix;
    for (uint32_t i = 0; i < count; ++i) myRenderer::transformQuad(to[i], from[i], local);
}

}  // namespace

// Queue 0 exists and lies on the group stack from the start, so `addCommand` has a target before
// any group is pushed. The vertex and index stores get their full size here and are indexed
// directly afterwards. No GL call is made, so an instance can exist before there is a context.
myRenderer::myRenderer()
    : m_groupStack{0},
      m_renderGroups(1),
      m_triangleVertices(kVertexCapacity),
      m_triangleIndices(kIndexCapacity),
      m_stripIndices(kIndexCapacity),
      m_quadVertices(kQuadCapacity),
      m_quadIndices(65536) {
    // A quad is four vertices of 24 bytes: 10922 * 96 = 1048512, plus 64 makes 1048576. A change
    // to the vertex layout or the capacity stops the build here.
    static_assert(kQuadCapacity * sizeof(ccV3F_C4B_T2F_Quad) + 64 == kQuadVertexStoreBytes);
    m_batchedTriangles.reserve(kReserved);
    m_batchedQuads.reserve(kReserved);
    m_weightList.reserve(kReserved);
    m_weightExecuting.reserve(kReserved);
}

myRenderer::~myRenderer() {
    // The buffer names are valid only once `initGLView` has run, and without it there may be no
    // context to call.
    if (!m_bGLReady) return;
    glDeleteBuffers(2, m_triangleBuffers);
    glDeleteBuffers(1, &m_quadIndexBuffer);
}

void myRenderer::initGLView() {
    if (m_bGLReady) return;
    // Two triangles a quad, sharing the corners at offsets 1 and 2: quad 1 gives 4, 5, 6 and 7, 6,
    // 5. The highest vertex is 4 * 10921 + 3 = 43687, which fits 16 bits. The last four of the
    // 65536 entries belong to no quad and stay 0.
    for (uint32_t q = 0; q < kQuadCapacity; ++q) {
        const auto v = static_cast<uint16_t>(4 * q);
        const uint16_t quad[6] = {
            v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3), uint16_t(v + 2), uint16_t(v + 1)};
        std::copy(quad, quad + 6, &m_quadIndices[6 * q]);
    }
    // Six indices step two vertices along the strip: k = 0 gives 0, 1, 2, 1, 3, 2 and k = 1 gives
    // 2, 3, 4, 3, 5, 4. The second triangle of each pair swaps its corners so that both wind the
    // same way. The highest index is 2 * 16383 + 3 = 32769.
    for (uint32_t k = 0; k < kIndexCapacity / 6; ++k) {
        const auto v = static_cast<uint16_t>(2 * k);
        const uint16_t strip[6] = {
            v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 2)};
        std::copy(strip, strip + 6, &m_stripIndices[6 * k]);
    }

    glGenBuffers(2, m_triangleBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, m_triangleBuffers[0]);
    // Full-size storage without contents, as `drawBatchedTriangles` only replaces parts of it with
    // `glBufferSubData`. The index buffer beside it gets its storage at each draw instead.
    glBufferData(GL_ARRAY_BUFFER, kVertexCapacity * sizeof(ccV3F_C4B_T2F), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &m_quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices.size() * sizeof(uint16_t), m_quadIndices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Set last: `render` and the destructor take it as the sign that the buffers exist.
    m_bGLReady = true;
}

// Queuing

void myRenderer::addMisusedCommand(RenderCommand* command, int queue) {
    // Queued while rendering, a command is not drawn: the visit has read the queue's size, and the queue is cleared.
    checkThat(!m_bRendering, "!_isRendering", "Cannot add command while rendering");
    if (!checkThat(queue >= 0, "renderQueue >=0", "Invalid render queue")) return;
    // Only after the test for negative numbers, since -1 cast to `size_t` would be a huge index
    // and be reported as the wrong mistake.
    if (!checkThat(static_cast<size_t>(queue) < m_renderGroups.size(), "renderQueue < _renderGroups.size()",
                   "Invalid render queue")) {
        return;
    }
    if (!checkThat(command, "command != NULL", "Invalid Command")) return;
    // The result is not used: such a command is queued all the same, and `visitRenderCommand` logs
    // it again when it meets it.
    checkThat(command->getType() != RenderCommand::Type::UNKNOWN_COMMAND,
              "command->getType() != RenderCommand::Type::UNKNOWN_COMMAND", "Invalid Command Type");
    m_renderGroups[static_cast<size_t>(queue)].push_back(command);
}

// The number is not checked here. A queue that does not exist is reported by the first command
// added to it.
void myRenderer::pushGroup(int queue) {
    if (!checkThat(!m_bRendering, "!_isRendering", "Cannot change render queue while rendering")) return;
    m_groupStack.push_back(queue);
}

void myRenderer::popGroup() {
    if (!checkThat(!m_bRendering, "!_isRendering", "Cannot change render queue while rendering")) return;
    // The bottom queue stays, so that there is always one to queue into.
    if (m_groupStack.size() > 1) m_groupStack.pop_back();
}

// The result is an index, which stays valid when the vector grows and moves its queues, as a
// pointer to a queue would not. The first call returns 1, because queue 0 is there from the start.
int myRenderer::createRenderQueue() {
    m_renderGroups.emplace_back();
    return static_cast<int>(m_renderGroups.size() - 1);
}

// The frame

void myRenderer::render() {
    // Set before any callback can run, so that commands queued from one take the path of
    // `addMisusedCommand` and `frameQuads` hands out no room.
    m_bRendering = true;
    // Without the buffers nothing is drawn, but `clean` still runs, so that commands do not pile
    // up from frame to frame.
    if (m_bGLReady) {
        m_nDrawnBatches = 0;
        m_nDrawnIndices = 0;
        for (myRenderQueue& queue : m_renderGroups) queue.sort();
        visitRenderQueue(m_renderGroups[0]);
        // The last batch has no following command to push it out, so it is drawn here.
        flush();
    }
    clean();
    m_bRendering = false;
}

void myRenderer::clean() {
    for (myRenderQueue& queue : m_renderGroups) queue.clear();
    m_batchedQuads.clear();
    m_batchedTriangles.clear();
    m_nPendingQuads = 0;
    m_nPendingTriangleVertices = 0;
    m_nPendingTriangleIndices = 0;
    m_uLastMaterialID = 0;
    // The store may move only here, when the draws are done and the queues that point into it are
    // cleared. The wanted count includes requests that were refused, so one frame shows the whole
    // need: with room for 100 and 200 wanted, it grows to 250.
    if (m_nFrameQuadsWanted > m_frameQuads.size()) m_frameQuads.resize(m_nFrameQuadsWanted + m_nFrameQuadsWanted / 4);
    m_nFrameQuads = 0;
    m_nFrameQuadsWanted = 0;
    // A weight sort that was never ended holds commands of this frame only.
    m_bWeightMode = false;
    m_weightList.clear();
}

void myRenderer::visitRenderQueue(const myRenderQueue& queue) {
    queue.forEach([this](const QueuedCommand& entry) {
        // Asked for each entry, because a custom command's callback may start or end the
        // collecting halfway through the queue.
        if (m_bWeightMode) {
            visitWeightCommand(entry);
        } else {
            visitRenderCommand(entry);
        }
    });
}

void myRenderer::visitRenderCommand(const QueuedCommand& entry) {
    // The type decides the cast, so a command's type must match its class.
    switch (entry.type) {
    case RenderCommand::Type::QUAD_COMMAND: visitQuadCommand(entry); break;
    case RenderCommand::Type::TRIANGLES_COMMAND:
        visitTrianglesCommand(static_cast<myTrianglesCommand*>(entry.command));
        break;
    case RenderCommand::Type::CUSTOM_COMMAND: visitCustomCommand(static_cast<CustomCommand*>(entry.command)); break;
    default: CCLog(kLogError, "Unknown commands in renderQueue"); break;
    }
}

void myRenderer::visitQuadCommand(const QueuedCommand& entry) {
    // Triangles queued earlier must be painted first, so they are drawn before a quad joins its
    // batch.
    flushTriangles();
    if (entry.singleQuads) {
        // As one command a quad: the batch is drawn when it is full, and the rest starts the next one.
        QueuedCommand part = entry;
        for (uint32_t left = entry.quadCount; left > 0; left -= part.quadCount) {
            // Drawn only when another quad needs the room. With 10920 waiting and 5 to add, 2 fill
            // the batch, it is drawn, and the other 3 open the next one.
            if (m_nPendingQuads >= static_cast<int32_t>(kQuadCapacity)) drawBatchedQuads();
            part.quadCount = std::min(left, kQuadCapacity - static_cast<uint32_t>(m_nPendingQuads));
            m_batchedQuads.push_back(part);
            m_nPendingQuads += static_cast<int32_t>(part.quadCount);
            part.quads += part.quadCount;
        }
        return;
    }
    const uint32_t count = entry.quadCount;
    // A command that asks for a flush gets a batch of its own: what waits is drawn here, and the
    // command itself at the end of the method.
    if (entry.flush || m_nPendingQuads + count > kQuadCapacity) drawBatchedQuads();
    // Exactly 10922 quads are logged but still fit the emptied batch and are drawn. From 10923 on
    // the command is dropped, as the store and the indices have no room for it.
    if (count >= kQuadCapacity) {
        logFailedAssertion("cmd->getQuadCount()>= 0 && cmd->getQuadCount() < VBO_SIZE/6",
                           "VBO is not big enough for quad data, please break the quad data down or use customized "
                           "render command");
        if (count > kQuadCapacity) return;
    }
    m_batchedQuads.push_back(entry);
    m_nPendingQuads += static_cast<int32_t>(count);
    if (entry.flush) drawBatchedQuads();
}

void myRenderer::visitTrianglesCommand(myTrianglesCommand* command) {
    flushQuads();
    const uint32_t vertices = command->getVertexCount();
    const uint32_t indices = command->getIndexCount();
    // Either limit alone ends the batch, because vertices and indices fill separate stores.
    if (command->isFlush() || m_nPendingTriangleVertices + vertices > kVertexCapacity ||
        m_nPendingTriangleIndices + indices > kIndexCapacity) {
        drawBatchedTriangles();
    }
    if (vertices >= kVertexCapacity) {
        logFailedAssertion("cmd->getVertexCount()>= 0 && cmd->getVertexCount() < VBO_SIZE",
                           "VBO for vertex is not big enough, please break the data down or use customized render "
                           "command");
    }
    if (indices >= kIndexCapacity) {
        logFailedAssertion("cmd->getIndexCount()>= 0 && cmd->getIndexCount() < INDEX_VBO_SIZE",
                           "VBO for index is not big enough, please break the data down or use customized render "
                           "command");
    }
    // A command that just fills a store is logged above and still drawn; one that is larger is
    // left out, as copying it would run past the store.
    if (vertices > kVertexCapacity || indices > kIndexCapacity) return;
    m_batchedTriangles.push_back(command);
    m_nPendingTriangleVertices += static_cast<int32_t>(vertices);
    m_nPendingTriangleIndices += static_cast<int32_t>(indices);
    if (command->isFlush()) drawBatchedTriangles();
}

void myRenderer::visitCustomCommand(CustomCommand* command) {
    // What was queued before must be drawn before the callback draws. The flush also forgets the
    // material, so the batch after the callback applies its own, whatever program or texture the
    // callback left behind.
    flush();
    if (command->func) command->func();
}

void myRenderer::visitWeightCommand(const QueuedCommand& entry) {
    // A callback that is to call `sortByWeightEnd` has to run at once: put in the list, it would
    // wait for the very call that it makes. The others wait and are drawn in their sorted place.
    if (entry.type == RenderCommand::Type::CUSTOM_COMMAND &&
        static_cast<CustomCommand*>(entry.command)->isRunAtOnce()) {
        visitRenderCommand(entry);
    } else {
        m_weightList.push_back(entry);
    }
}

// Batches

void myRenderer::flush() {
    flush2D();
    // Needed even after `flush2D`: a command with its own flush leaves its batch empty but its
    // material remembered, and with nothing pending `flushQuads` and `flushTriangles` return
    // before their reset.
    m_uLastMaterialID = 0;
}

void myRenderer::flush2D() {
    flushQuads();
    flushTriangles();
}

void myRenderer::flushQuads() {
    if (m_nPendingQuads <= 0) return;
    drawBatchedQuads();
    m_uLastMaterialID = 0;
}

void myRenderer::flushTriangles() {
    if (m_nPendingTriangleIndices <= 0) return;
    drawBatchedTriangles();
    m_uLastMaterialID = 0;
}

// A vertex is 24 bytes: three floats of position, four colour bytes at 12, two floats of texture
// coordinates at 16. Colour bytes are normalised, so 255 reaches the shader as 1. The GL notes the
// array buffer bound during these calls, so the caller must bind its buffer, or 0 for client
// memory, beforehand.
void myRenderer::bindVertexLayout(const uint8_t* base) {
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base);
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + 16);
}

void myRenderer::drawElements(GLsizei count, size_t byteOffset) {
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(byteOffset));
    ++m_nDrawnBatches;
    m_nDrawnIndices += count;
    GLStateCache::addDraws(1);
}

void myRenderer::drawBatchedQuads() {
    if (m_nPendingQuads <= 0 || m_batchedQuads.empty()) return;
    // Brings equal materials together so that they share a draw call, at the price of the painting
    // order between different ones. It must come before the search for adjacent quads, which
    // depends on the final order.
    if (m_bMaterialSort) stableSortBy(m_batchedQuads, 0, m_batchedQuads.size(), materialKey, m_sortKeys, m_quadScratch);

    // Commands whose quads follow one another in memory and need no moving are drawn from where they lie.
    const ccV3F_C4B_T2F_Quad* source = m_batchedQuads.front().quads;
    const ccV3F_C4B_T2F_Quad* next = source;
    for (const QueuedCommand& entry : m_batchedQuads) {
        // `next` is where the coming command's quads must start: after 3 quads at p, the next ones
        // must lie at p + 3. One gap or one quad still to be moved sends the whole batch through
        // the copy.
        if (entry.transformOnCPU || entry.quads != next) {
            source = nullptr;
            break;
        }
        next += entry.quadCount;
    }
    uint32_t copied = 0;
    // The span is empty when the quads are drawn in place. Otherwise the copies end up packed in
    // batch order, so quad n of the batch is quad n of the index buffer either way.
    for (const QueuedCommand& entry : source ? std::span<QueuedCommand>() : std::span(m_batchedQuads)) {
        ccV3F_C4B_T2F_Quad* to = &m_quadVertices[copied];
        const uint32_t count = entry.quadCount;
        if (entry.transformOnCPU) {
            copyTransformedQuads(to, entry.quads, count,
                                 static_cast<const myQuadCommand*>(entry.command)->getModelView());
        } else if (count > 0) {
            std::memcpy(to, entry.quads, count * sizeof(ccV3F_C4B_T2F_Quad));
        }
        copied += count;
    }

    // With no array buffer bound, the pointers below are read as addresses in client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    bindVertexLayout(reinterpret_cast<const uint8_t*>(source ? source : m_quadVertices.data()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);

    // Both count quads. Commands of 2 and 1 quads with one material and 4 with another give two
    // calls: 18 indices from byte 0, then 24 from byte 3 * 6 * 2 = 36.
    uint32_t run = 0, start = 0;
    for (const QueuedCommand& entry : m_batchedQuads) {
        if (entry.materialID != m_uLastMaterialID) {
            // The waiting run belongs to the old material, so it is drawn before the new one is
            // applied.
            if (run > 0) {
                drawElements(static_cast<GLsizei>(run * 6), start * 6 * sizeof(uint16_t));
                start += run;
                run = 0;
            }
            static_cast<const myQuadCommand*>(entry.command)->useMaterial();
            m_uLastMaterialID = entry.materialID;
        }
        run += entry.quadCount;
    }
    if (run > 0) drawElements(static_cast<GLsizei>(run * 6), start * 6 * sizeof(uint16_t));

    // Unbound again, so that client-memory pointers given to the GL afterwards are not taken as
    // offsets into these buffers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_batchedQuads.clear();
    m_nPendingQuads = 0;
}

void myRenderer::drawBatchedTriangles() {
    if (m_nPendingTriangleVertices <= 0 || m_nPendingTriangleIndices <= 0 || m_batchedTriangles.empty()) return;
    if (m_bMaterialSort) {
        stableSortBy(m_batchedTriangles, 0, m_batchedTriangles.size(), triangleMaterialKey, m_sortKeys,
                     m_triangleScratch);
    }

    uint32_t base = 0, position = 0;
    for (const myTrianglesCommand* command : m_batchedTriangles) {
        const uint32_t vertices = command->getVertexCount();
        const uint32_t indices = command->getIndexCount();
        if (vertices > 0)
            std::memcpy(&m_triangleVertices[base], command->getVertices(), vertices * sizeof(ccV3F_C4B_T2F));
        // Each command's strip is numbered from 0 and shifted by the vertices copied before it:
        // after a command of 4 vertices, the next one's 0, 1, 2, 1, 3, 2 become 4, 5, 6, 5, 7, 6.
        // An index count of n reaches n / 3 + 2 vertices, which the command must supply.
        for (uint32_t j = 0; j < indices; ++j) {
            m_triangleIndices[position + j] = static_cast<uint16_t>(m_stripIndices[j] + base);
        }
        base += vertices;
        position += indices;
    }

    glBindBuffer(GL_ARRAY_BUFFER, m_triangleBuffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(base * sizeof(ccV3F_C4B_T2F)),
                    m_triangleVertices.data());
    bindVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_triangleBuffers[1]);
    // Gives the buffer new storage of just the size used, so nothing depends on its former size.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(position * sizeof(uint16_t)),
                 m_triangleIndices.data(), GL_DYNAMIC_DRAW);

    // Here both count indices, not quads, so the byte offset is `start` times 2: a run after 6
    // indices starts at byte 12.
    uint32_t run = 0, start = 0;
    for (const myTrianglesCommand* command : m_batchedTriangles) {
        if (command->getMaterialID() != m_uLastMaterialID) {
            if (run > 0) {
                drawElements(static_cast<GLsizei>(run), start * sizeof(uint16_t));
                start += run;
                run = 0;
            }
            command->useMaterial();
            m_uLastMaterialID = command->getMaterialID();
        }
        run += command->getIndexCount();
    }
    if (run > 0) drawElements(static_cast<GLsizei>(run), start * sizeof(uint16_t));

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_batchedTriangles.clear();
    m_nPendingTriangleVertices = 0;
    m_nPendingTriangleIndices = 0;
}

// The markers

void myRenderer::sortByWeightStart() {
    m_bWeightMode = true;
    m_weightList.clear();
}

void myRenderer::sortByWeightEnd() {
    if (!m_bWeightMode) return;
    // Switched off before the list is drawn, not after it, so that a callback that starts a new
    // collection is not undone.
    m_bWeightMode = false;
    // Drawn from a list of its own: a command's callback may start collecting again.
    m_weightExecuting.swap(m_weightList);
    m_weightList.clear();
    std::vector<QueuedCommand>& list = m_weightExecuting;
    // Only neighbours marked for weight sorting trade places; the others stay where they are and
    // divide the runs. Weights 5, -1, an unmarked command, 2, 1 become -1, 5, the unmarked
    // command, 1, 2.
    for (size_t begin = 0; begin < list.size();) {
        if (!list[begin].weightSort) {
            ++begin;
            continue;
        }
        size_t end = begin;
        while (end < list.size() && list[end].weightSort) ++end;
        stableSortBy(list, begin, end, weightKey, m_sortKeys, m_quadScratch);
        begin = end;
    }
    for (size_t i = 0; i < list.size(); ++i) visitRenderCommand(list[i]);
    // The batches hold copies of the quad entries and pointers to the triangles commands, so the
    // list can be emptied while they still wait to be drawn.
    list.clear();
}

void myRenderer::statPerformaceStart(int groupId, const std::string& name) {
    m_nStatGroupId = groupId;
    m_statGroupName = name;
}

void myRenderer::statPerformaceEnd() { m_bStatisticsOn = false; }

// Helpers for nodes

bool myRenderer::checkVisibility(const kmMat4& matrix, const CCSize& size) const {
    const CCSize& window = myCCDirector::sharedWinSize();
    const float halfWidth = window.width / 2, halfHeight = window.height / 2;
    const float* m = matrix.mat;
    const float w = size.width / 2, h = size.height / 2;
    const kmVec3 center = kmVec3Transform({w, h, 0}, matrix);
    const float cx = center.x - halfWidth, cy = center.y - halfHeight;
    // Half the width of the upright box around the moved rectangle, taken from the larger of its
    // two half diagonals. For 100 by 50 it is 50 unrotated and 25 after a quarter turn.
    const float ex = std::max(std::abs(w * m[0] + h * m[4]), std::abs(w * m[0] - h * m[4]));
    const float ey = std::max(std::abs(w * m[1] + h * m[5]), std::abs(w * m[1] - h * m[5]));
    // In a window 800 wide, the unrotated 100 by 50 rectangle passes while its centre x lies
    // between -50 and 850, both ends excluded, so merely touching the edge is not visible. As the
    // box is tested and not the rectangle, a rotated one just outside a corner may still pass.
    return std::abs(cx) - ex < halfWidth && std::abs(cy) - ey < halfHeight;
}

void myRenderer::convertToWorldCoordinates(ccV3F_C4B_T2F_Quad* quads, uint32_t count, const kmMat4& matrix) {
    transformQuads(quads, count, matrix);
}

}  // namespace quellix
