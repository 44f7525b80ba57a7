/*
 * Checks importMesh() on mesh files that writeMesh() generates from JSON descriptions, whole at
 * first and then cut, padded or damaged. kModel, the richest description, serves the tests that
 * read exact values, cut the file at each size and damage each byte. The cut test holds its
 * results against the whole file's through sameSubMesh() and assignmentsBegin(), which allow for
 * what a cut may leave out. A refused header gives no mesh, while trouble later in the data ends
 * the reading and keeps the sub-meshes completed before it.
 */
#include "effects/model3d/mesh_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/log_capture.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Bytes writeMesh(const std::string& description) { return sampleBytes("mesh", description); }

// Reads a raw block as a list of T, which has to be a trivially copyable type stored in this
// machine's byte order.
template <class T>
std::vector<T> valuesOf(const Bytes& block) {
    // The division rounds down, so bytes after the last whole value are left out: as floats, 20
    // bytes give 5 values and 22 bytes give 5 too.
    std::vector<T> values(block.size() / sizeof(T));
    // Copying avoids reading T through a pointer into a byte buffer that need not be aligned for
    // it.
    std::memcpy(values.data(), block.data(), values.size() * sizeof(T));
    return values;
}

/// Whether each bone assignment of `a` is one of `b`'s, in its place: what the assignments read before a cut give.
bool assignmentsBegin(const std::map<uint32_t, VertexWeights>& a, const std::map<uint32_t, VertexWeights>& b) {
    // Only the vertices of `a` are looked up, so one that `b` alone has makes no difference.
    for (const auto& [vertex, weights] : a) {
        const auto other = b.find(vertex);
        if (other == b.end()) return false;
        for (size_t slot = 0; slot < VertexWeights::kSlots; ++slot) {
            // Slots fill from the front, so the first one below kEmptyWeight ends the list of `a`
            // for this vertex. With two slots filled in `a` and four in `b`, only the first two
            // are compared.
            if (weights.weights[slot] < VertexWeights::kEmptyWeight) break;
            if (weights.bones[slot] != other->second.bones[slot] ||
                weights.weights[slot] != other->second.weights[slot])
                return false;
        }
    }
    return true;
}

/// With `cut`, `a` may lack the vertex buffers and bone assignments that the end of the data fell before: a cut
/// between a sub-mesh's chunks cannot be told from a sub-mesh that has fewer of them.
bool sameSubMesh(const SubMeshData& a, const SubMeshData& b, bool cut = false) {
    if (a.vertexCount != b.vertexCount || a.indices != b.indices) return false;
    if (cut ? !assignmentsBegin(a.weights, b.weights) : a.weights != b.weights) return false;
    // This has to come before the loop, which indexes the sources of `b` by the positions of `a`
    // and so needs `a` to have no more of them.
    if (cut ? a.sources.size() > b.sources.size() : a.sources.size() != b.sources.size()) return false;
    for (size_t i = 0; i < a.sources.size(); ++i) {
        if (a.sources[i].vertexSize != b.sources[i].vertexSize || a.sources[i].vertices != b.sources[i].vertices) {
            return false;
        }
    }
    return true;
}

// Two sub-meshes of a skinned model. The first feeds position and texture coordinates from source 0 and a colour
// from source 2; the second declares other elements, which the mesh skips, and claims 32-bit indices. A bounds
// chunk is skipped, and a second skeleton link, cut by the end of the data, replaces the first.
constexpr const char* kModel = R"({"skeleton": "hero.skeleton",
    "sub_meshes": [
        {"material": "skin", "indices": [0, 1, 2, 2, 1, 0], "operation": true,
         "elements": [{"source": 0, "type": 2, "semantic": 1, "offset": 0},
                      {"source": 0, "type": 1, "semantic": 7, "offset": 12, "index": 1},
                      {"source": 2, "type": 9, "semantic": 5, "offset": 0}],
         "buffers": [{"source": 0, "format": "3f2f",
                      "vertices": [[0, 0, 0, 0, 0], [1, 0, 0, 1, 0], [0, 1, 0, 0, 1]]},
                     {"source": 2, "format": "4B", "vertices": [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 9]]}],
         "assignments": [[0, 1, 1.0], [1, 1, 0.25], [1, 2, 0.75], [2, 3, 0.5], [2, 3, 0.5], [2, 7, 0.2],
                         [2, 4, 0.1], [2, 5, 0.1], [2, 6, 0.1]]},
        {"material": "cloth", "indices": [3, 0, 1], "wide_indices": true,
         "elements": [{"source": 0, "type": 0, "semantic": 4}],
         "buffers": [{"source": 0, "format": "3f2f", "vertices": [[5, 5, 5, 0.5, 0.5], [6, 6, 6, 1, 1],
                                                                   [7, 7, 7, 0, 1], [8, 8, 8, 1, 0]]}],
         "assignments": [[3, 0, 1.0]]}],
    "chunks": [{"id": 36864, "body": [1, 2, 3, 4, 5, 6, 7, 8]}, {"id": 24576, "body": [104, 101, 114, 111, 50]}]})";

TEST(MeshFormat, ReadsBackAGeneratedModelExactly) {
    const auto mesh = importMesh(writeMesh(kModel));
    ASSERT_TRUE(mesh);
    // The body of the last chunk, 104 101 114 111 50, is ASCII for hero2.
    EXPECT_EQ(mesh->skeletonLink, "hero2");
    // Two bytes per index, although the second sub-mesh sets wide_indices.
    EXPECT_EQ(mesh->indexSize(), 2);

    ASSERT_EQ(mesh->elements.size(), 3u);
    const MeshFile::Element& uv = mesh->elements[1];
    // Comparing the fields as one list shows all five values in a single failure message.
    EXPECT_EQ((std::vector<int>{uv.source, uv.type, uv.semantic, uv.offset, uv.index}),
              (std::vector<int>{0, 1, 7, 12, 1}));
    EXPECT_EQ(mesh->elements[2].source, 2);
    EXPECT_EQ(mesh->elements[2].semantic, 5);

    ASSERT_EQ(mesh->subMeshes.size(), 2u);
    const SubMeshData& body = mesh->subMeshes[0];
    EXPECT_EQ(body.vertexCount, 3u);
    EXPECT_THAT(body.indices, ElementsAre(0, 1, 2, 2, 1, 0));
    // Sources are placed by their number, so buffers for 0 and 2 make three places, with an empty
    // one at 1.
    ASSERT_EQ(body.sources.size(), 3u);
    EXPECT_EQ(body.sources[0].vertexSize, 20);
    EXPECT_THAT(valuesOf<float>(body.sources[0].vertices), ElementsAre(0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1));
    EXPECT_TRUE(body.sources[1].vertices.empty());
    EXPECT_EQ(body.sources[2].vertexSize, 4);
    EXPECT_THAT(valuesOf<uint8_t>(body.sources[2].vertices), ElementsAre(255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 9));

    // Vertex 2: bone 3 again is ignored, bone 7 kept, then two more fill the slots and the last is dropped.
    ASSERT_EQ(body.weights.size(), 3u);
    // Vertex 0 has a single assignment, and the slot after it stays at weight 0.
    EXPECT_EQ(body.weights.at(0).bones[0], 1u);
    EXPECT_EQ(body.weights.at(0).weights[1], 0);
    EXPECT_THAT(body.weights.at(1).bones, ElementsAre(1, 2, 0, 0));
    EXPECT_THAT(body.weights.at(1).weights, ElementsAre(0.25f, 0.75f, 0, 0));
    EXPECT_THAT(body.weights.at(2).bones, ElementsAre(3, 7, 4, 5));
    EXPECT_THAT(body.weights.at(2).weights, ElementsAre(0.5f, 0.2f, 0.1f, 0.1f));

    const SubMeshData& cloth = mesh->subMeshes[1];
    EXPECT_EQ(cloth.vertexCount, 4u);
    EXPECT_THAT(cloth.indices, ElementsAre(3, 0, 1));
    // A vertex has five floats here, so value 15 is the first one of the fourth vertex.
    EXPECT_THAT(valuesOf<float>(cloth.sources[0].vertices).at(15), 8);
    // Bone 0 is a real assignment in slot 0, while the other slots show 0 because they are unused.
    // Only the weights tell the two apart.
    EXPECT_THAT(cloth.weights.at(3).bones, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(cloth.weights.at(3).weights, ElementsAre(1, 0, 0, 0));
}

TEST(MeshFormat, RefusesAnotherHeader) {
    const Bytes good = writeMesh(R"({"sub_meshes": [{"indices": [0]}]})");
    // The unchanged file has to load first, or the refusals below could have another cause than
    // the header.
    ASSERT_TRUE(importMesh(good));
    EXPECT_EQ(importMesh(good)->subMeshes.size(), 1u);

    Bytes wrongId = good;
    wrongId[0] = std::byte{0x11};
    EXPECT_FALSE(importMesh(wrongId));
    EXPECT_FALSE(importMesh(writeMesh(R"({"version": "[MeshSerializer_v1.40]"})")));
    EXPECT_FALSE(importMesh(Bytes(1)));
}

TEST(MeshFormat, StopsAtAChunkItDoesNotKnowAndAtStrayBytes) {
    // The 0x8000 chunk ends the mesh chunk; whatever follows it is not read.
    const auto stopped = importMesh(writeMesh(R"({"sub_meshes": [{"indices": [0]}],
        "chunks": [{"id": 32768, "body": [0, 0]}, {"id": 24576, "body": [65, 10]}]})"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->subMeshes.size(), 1u);
    // A chunk with the id 24576 carries a skeleton link, as in kModel. That none is set shows that
    // the reading ended before it.
    EXPECT_FALSE(stopped->skeletonLink);

    const Bytes file = writeMesh(R"({"sub_meshes": [{"indices": [0]}, {"indices": [1]}]})");
    // A chunk header takes six bytes, two for the id and four for the length. One to five stray
    // bytes are less than a header, and six make a full one with the id 0x4040.
    for (size_t stray = 1; stray <= 6; ++stray) {
        Bytes padded = file;
        padded.resize(file.size() + stray, std::byte{0x40});
        const auto mesh = importMesh(padded);
        ASSERT_TRUE(mesh) << stray;
        ASSERT_EQ(mesh->subMeshes.size(), 2u) << stray;
        EXPECT_THAT(mesh->subMeshes[1].indices, ElementsAre(1)) << stray;
    }
}

TEST(MeshFormat, ACutFileKeepsItsCompleteSubMeshes) {
    const Bytes file = writeMesh(kModel);
    const MeshFile whole = *importMesh(file);
    LogCapture log;
    bool cutInsideTheSecond = false;
    // Tries each size from 0 up to one byte short of the whole file.
    for (size_t size = 0; size < file.size(); ++size) {
        const auto mesh = importMesh(ByteView(file).first(size));
        if (!mesh) {
            // From 25 bytes on the header is complete, so a missing mesh fails the test there.
            EXPECT_LT(size, 25u) << "only a cut header is refused";
            continue;
        }
        // Ends the test before the loop below could index past the whole file's sub-meshes.
        ASSERT_LE(mesh->subMeshes.size(), whole.subMeshes.size()) << size;
        for (size_t i = 0; i < mesh->subMeshes.size(); ++i) {
            // The end of the data may fall between a sub-mesh's bone assignments, which cannot tell.
            EXPECT_TRUE(sameSubMesh(mesh->subMeshes[i], whole.subMeshes[i], /*cut=*/true)) << size;
        }
        // Notes that some cut left exactly one sub-mesh. Without this, the loop would also pass if
        // the cut files never gave a sub-mesh at all.
        cutInsideTheSecond |= mesh->subMeshes.size() == 1;
    }
    EXPECT_TRUE(cutInsideTheSecond);
    EXPECT_THAT(log.take(), HasSubstr("Read Len Error:BufferSize="));
}

TEST(MeshFormat, CorruptedCountsAndLengthsEndTheReading) {
    struct Case {
        const char* name;
        const char* description;
        size_t subMeshes;
        const char* logged;
    };
    // An index count of 4294967295 would need 8589934590 bytes at two each, and the log shows the
    // length as 2147483647, the largest 32-bit int. The vertex count asks for 100000000 times 20
    // bytes, or 2000000000, which fits such an int but not the file. The chunk length of 2 is less
    // than the six bytes of the chunk's own header.
    const Case cases[] = {
        {"index count", R"({"sub_meshes": [{"indices": [0]}, {"indices": [1], "index_count": 4294967295}]})", 1,
         "ReadLen=2147483647"},
        {"vertex count",
         R"({"sub_meshes": [{"indices": [0]}, {"vertex_count": 100000000,
             "buffers": [{"format": "3f2f", "vertices": [[1, 2, 3, 4, 5]]}]}]})",
         1, "Read Len Error"},
        {"chunk length below its header",
         R"({"sub_meshes": [{"indices": [0]}], "chunks": [{"id": 36864, "length": 2}, {"id": 24576, "body": [65]}]})",
         1, "shorter than its header"},
    };
    for (const Case& entry : cases) {
        LogCapture log;
        const auto mesh = importMesh(writeMesh(entry.description));
        ASSERT_TRUE(mesh) << entry.name;
        EXPECT_EQ(mesh->subMeshes.size(), entry.subMeshes) << entry.name;
        // This matters for the last case, where a link chunk follows the bad length and must not
        // be read.
        EXPECT_FALSE(mesh->skeletonLink) << entry.name;
        EXPECT_THAT(log.take(), HasSubstr(entry.logged)) << entry.name;
    }
}

TEST(MeshFormat, ADamagedByteAnywhereEndsTheReading) {
    const Bytes file = writeMesh(kModel);
    LogCapture log;
    for (size_t position = 0; position < file.size(); ++position) {
        for (const std::byte damage : {std::byte{0x00}, std::byte{0xFF}}) {
            // A fresh copy keeps the damage to one byte at a time. Where the byte already had the
            // new value, the file stays as it was.
            Bytes damaged = file;
            damaged[position] = damage;
            const auto mesh = importMesh(damaged);
            // Damage to the header may leave no mesh, which counts as 0. The file holds two
            // sub-meshes, and no damaged byte may make more of them appear.
            EXPECT_LE(mesh ? mesh->subMeshes.size() : 0, 2u) << position;
        }
    }
}

TEST(MeshFormat, GivesTheSizeOfEachElementType) {
    std::vector<int> sizes;
    for (uint16_t type = 0; type <= 12; ++type) sizes.push_back(vertexElementTypeSize(type));
    // The place in the list is the type: type 0 takes 4 bytes, type 2 takes 12, and type 12 gives
    // 0.
    EXPECT_EQ(sizes, (std::vector<int>{4, 8, 12, 16, 4, 2, 4, 6, 8, 4, 4, 4, 0}));
}

}  // namespace
}  // namespace quellix
