/*
 * Checks how CCMesh turns a mesh file into one model: sub-meshes joined, bone assignments gathered
 * by vertex, and positions moved by bone matrices. Most tests describe their geometry with
 * subMesh(), turn it into bytes with writeMesh() and hand these to present(), which returns a mesh
 * that has already read them. A model that fails the checks is still presented, but empty, so the
 * tests look at counts, memory and log and not at the load state alone.
 */
#include "effects/model3d/mesh.h"

#include <gmock/gmock.h>

#include <cstring>

#include "support/log_capture.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Bytes writeMesh(const std::string& description) { return sampleBytes("mesh", description); }

/// A mesh presented from bytes, as the resource service's answer would present it.
Ref<CCMesh> present(const Bytes& bytes, const std::string& path = "/models/a/b.mesh") {
    auto mesh = makeRef<CCMesh>(path, nullptr);
    // The bytes have to be set before Present(), which reads them. The path counts as well: a
    // skeleton named in the file is placed in the mesh's own directory, /models/a/ by default.
    mesh->SetAsEmbeded(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    mesh->Present();
    return mesh;
}

/// Position and texture coordinates; `count` vertices at x = 0, 1, 2, ...
std::string subMesh(int count, const std::string& indices, const std::string& extra = "") {
    // A count of 2 gives [0, 0, 0, 0, 0], [1, 0, 0, 0, 0]. Five floats make 20 bytes a vertex.
    std::string vertices;
    for (int i = 0; i < count; ++i) {
        vertices += (i ? ", [" : "[") + std::to_string(i) + ", 0, 0, 0, 0]";
    }
    // The extra text lands inside the sub-mesh's object, right after its buffers, so it has to
    // begin with a comma.
    return R"({"indices": )" + indices +
           R"(, "elements": [{"type": 2, "semantic": 1}, {"type": 1, "semantic": 7, "offset": 12}],
               "buffers": [{"format": "3f2f", "vertices": [)" +
           vertices + "]}]" + extra + "}";
}

TEST(Mesh, SubMeshesJoinIntoOneInterleavedModel) {
    // The second sub-mesh's indices and bone assignments move up by the first one's 100 vertices; an assignment
    // outside its sub-mesh is dropped.
    const Ref<CCMesh> mesh = present(
        writeMesh(R"({"skeleton": "hero.skeleton", "sub_meshes": [)" + subMesh(100, "[0, 99, 1]") + ", " +
                  subMesh(50, "[0, 49, 2]", R"(, "assignments": [[0, 3, 1], [49, 7, 0.5], [50, 1, 1]])") + "]}"));
    ASSERT_EQ(mesh->GetVertexCount(), 150u);
    EXPECT_EQ(mesh->GetVertexSize(), 20u);
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    std::vector<uint16_t> indices(6);
    std::memcpy(indices.data(), mesh->GetIndexMemory().data(), 12);
    // The second list, 0, 49, 2, has become 100, 149, 102.
    EXPECT_THAT(indices, ElementsAre(0, 99, 1, 100, 149, 102));
    float x = 0;
    // Vertex 120 is number 20 of the second sub-mesh counted from 0, and subMesh() gives that one
    // x = 20.
    std::memcpy(&x, mesh->GetVertexMemory().data() + 120 * 20, sizeof x);
    EXPECT_EQ(x, 20) << "the 21st vertex of the second sub-mesh";
    // There is one entry per vertex. The assignment to vertex 50 of the second sub-mesh, whose
    // vertices are 0 to 49, would have made an entry 150.
    ASSERT_EQ(mesh->GetBoneInfluences().size(), 150u);
    EXPECT_EQ(mesh->GetBoneInfluences()[100].bones[0], 3u);
    EXPECT_EQ(mesh->GetBoneInfluences()[149].bones[0], 7u);
    EXPECT_EQ(mesh->GetVertexElement(7, 0)->offset, 12u);
    EXPECT_EQ(mesh->GetSkeletonName(), "/models/a/hero.skeleton");

    mesh->Depresent(true);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_FALSE(mesh->HasSkeleton()) << "a reload starts from nothing";
}

TEST(Mesh, ModelsThatTheirDeclarationDoesNotDescribeArePresentedEmpty) {
    struct Case {
        const char* why;
        std::string description;
        const char* logged;
    };
    const std::string position = R"({"type": 2, "semantic": 1})";
    // The first case names vertex 3 where the vertices are 0 to 2. In the second, the elements
    // take 12 and 8 bytes but the source gives 12. In the third, both sides agree on 12 bytes,
    // which is still too little. In the last they agree on 20, a size that the uncoloured vertices
    // of subMesh() load with, but a coloured vertex needs more.
    const Case cases[] = {
        {"an index past the vertices", R"({"sub_meshes": [)" + subMesh(3, "[0, 1, 3]") + "]}", "index"},
        {"the sources give another vertex size",
         R"({"sub_meshes": [{"indices": [0], "elements": [{"type": 2, "semantic": 1}, {"type": 1, "semantic": 7}],
             "buffers": [{"format": "3f", "vertices": [[0, 0, 0]]}]}]})",
         "sources give 12 bytes"},
        {"a vertex too small to draw",
         R"({"sub_meshes": [{"indices": [0], "elements": [)" + position +
             R"(], "buffers": [{"format": "3f", "vertices": [[0, 0, 0]]}]}]})",
         "too small"},
        {"a coloured vertex without room for its colour",
         R"({"sub_meshes": [{"indices": [0], "elements": [{"type": 2, "semantic": 1}, {"type": 0, "semantic": 7},
             {"type": 4, "semantic": 5}], "buffers": [{"format": "3ff", "vertices": [[0, 0, 0, 0]]},
             {"source": 1, "format": "I", "vertices": [[0]]}]}]})",
         "too small"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Ref<CCMesh> mesh = present(writeMesh(c.description));
        // The load state does not show the refusal; the empty model and the log do.
        EXPECT_EQ(mesh->GetLoadState(), myResObj::kLoaded) << c.why;
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << c.why;
        EXPECT_TRUE(mesh->GetVertexMemory().empty()) << c.why;
        EXPECT_TRUE(mesh->GetVertexElements().empty()) << c.why;
        EXPECT_THAT(log.take(), HasSubstr(c.logged)) << c.why;
    }
}

TEST(Mesh, EveryCutOfAFileLoadsWithoutReadingPastIt) {
    const Bytes whole = writeMesh(R"({"skeleton": "hero.skeleton", "sub_meshes": [)" +
                                  subMesh(4, "[0, 1, 2, 2, 1, 3]", R"(, "assignments": [[0, 1, 1], [3, 2, 0.5]])") +
                                  ", " + subMesh(3, "[0, 1, 2]") + "]}");
    for (size_t length = 0; length < whole.size(); ++length) {
        // The mesh gets a copy of exactly this many bytes, so a read past the cut would leave the
        // buffer and not land in the rest of the whole file.
        const Ref<CCMesh> mesh = present(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        // Widening the count first keeps the multiplication in size_t.
        EXPECT_EQ(mesh->GetVertexMemory().size(), size_t{mesh->GetVertexCount()} * mesh->GetVertexSize()) << length;
        EXPECT_THAT(mesh->GetVertexCount(), testing::AnyOf(0u, 4u, 7u)) << length << ": only whole sub-meshes count";
        std::vector<std::byte> out(mesh->GetVertexMemory().size());
        const kmMat4 identity[4];
        // A mesh without vertices has an output of 0 bytes, and the call has to succeed for that
        // one too.
        EXPECT_TRUE(mesh->AnimateVertices(identity, 4, out.data(), out.size())) << length;
    }
    EXPECT_EQ(present(whole)->GetVertexCount(), 7u);
}

TEST(Mesh, ChunkLengthsServeOnlyToSkipSoOverstatedOnesStillReadWhole) {
    const Bytes whole = writeMesh(R"({"skeleton": "hero.skeleton", "sub_meshes": [)" +
                                  subMesh(4, "[0, 1, 2, 2, 1, 3]") + ", " + subMesh(3, "[0, 1, 2]") + "]}");
    // The lengths of the mesh chunk (after the 25 bytes of the file header) and of its first sub-mesh.
    Bytes overstated = whole;
    // Each length follows a two-byte chunk id. The first is at byte 27. The second is at 34, past
    // the mesh chunk's six-byte header, one byte of its body and the sub-mesh's id.
    for (const size_t at : {25 + 2, 25 + 6 + 1 + 2}) {
        const uint32_t length = 0x7FFFFFFF;
        std::memcpy(overstated.data() + at, &length, sizeof length);
    }
    const Ref<CCMesh> mesh = present(overstated);
    EXPECT_EQ(mesh->GetVertexCount(), 7u);
    EXPECT_EQ(mesh->GetIndexCount(), 9u);
    EXPECT_EQ(mesh->GetVertexMemory(), present(whole)->GetVertexMemory());
    EXPECT_EQ(mesh->GetSkeletonName(), "/models/a/hero.skeleton");
    // With no mesh to fill, the import returns false even for a file that loads elsewhere in this
    // test.
    EXPECT_FALSE(MeshSerializer().importMesh(whole, nullptr));
}

TEST(Mesh, BoneAssignmentsAndSkinning) {
    auto mesh = makeRef<CCMesh>("/plain.mesh", nullptr);
    mesh->AddBoneAssignment(2, 3, 0.25f);
    // Naming the same bone again changes nothing: its weight stays 0.25.
    mesh->AddBoneAssignment(2, 3, 0.5f);
    mesh->AddBoneAssignment(2, 7, 0.75f);
    // Assigning to vertex 2 makes entries for vertices 0 to 2, although this mesh has no vertex
    // data.
    ASSERT_EQ(mesh->GetBoneInfluences().size(), 3u);
    const VertexWeights& weights = mesh->GetBoneInfluences()[2];
    EXPECT_THAT(weights.bones, ElementsAre(3, 7, 0, 0));
    EXPECT_THAT(weights.weights, ElementsAre(0.25f, 0.75f, 0, 0));

    const Ref<CCMesh> model =
        present(writeMesh(R"({"sub_meshes": [)" +
                          subMesh(2, "[0, 1, 1]", R"(, "assignments": [[0, 0, 0.5], [0, 1, 0.5], [1, 5, 1]])") + "]}"));
    // Vertex 0 lies at the origin and hangs half on each bone: half of (0, 10, 0) plus half of (0,
    // 0, 10) is (0, 5, 5).
    const kmMat4 matrices[2] = {kmMat4Translation({0, 10, 0}), kmMat4Translation({0, 0, 10})};
    Bytes out(model->GetVertexMemory().size(), std::byte{0xAB});
    EXPECT_FALSE(model->AnimateVertices(matrices, 2, out.data(), out.size() - 1));
    EXPECT_EQ(out[0], std::byte{0xAB}) << "a refused output is left alone";
    ASSERT_TRUE(model->AnimateVertices(matrices, 2, out.data(), out.size()));
    float first[3];
    std::memcpy(first, out.data(), sizeof first);
    EXPECT_THAT(first, ElementsAre(0, 5, 5));
    float second[3];
    // Vertex 1 begins at byte 20 and rests at x = 1. Its only bone is 5 and just two matrices are
    // given, so it ends at the origin and not at its rest position.
    std::memcpy(second, out.data() + 20, sizeof second);
    EXPECT_THAT(second, ElementsAre(0, 0, 0)) << "a bone past the matrices ends the sum at nothing";
    // Byte 12 is where the texture coordinates begin, and it still has the fill value.
    EXPECT_EQ(out[12], std::byte{0xAB}) << "only positions are written";
}

}  // namespace
}  // namespace quellix
