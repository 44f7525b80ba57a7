#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/model3d/serializer.h"
#include "foundation/io/bytes.h"

namespace quellix {

/// Up to four bone influences of one vertex. A weight below `kEmptyWeight` marks an empty slot; slots fill from the
/// first, so a vertex keeps the first four distinct bones assigned to it.
struct VertexWeights {
    static constexpr size_t kSlots = 4;
    static constexpr float kEmptyWeight = 0.000001f;

    std::array<uint32_t, kSlots> bones{};
    std::array<float, kSlots> weights{};

    /// Takes the first empty slot, unless a slot already gives this bone a weight. Beyond four bones it drops it.
    void add(uint32_t bone, float weight);

    friend bool operator==(const VertexWeights&, const VertexWeights&) = default;
};

/// The geometry of one sub-mesh, as its chunks hold it, before the mesh interleaves it.
struct SubMeshData {
    struct Source {
        uint16_t vertexSize = 0;
        /// vertex count x vertex size bytes; empty when the sub-mesh has no vertices or no buffer for this source.
        Bytes vertices;
    };

    uint32_t vertexCount = 0;
    /// By bind index.
    std::vector<Source> sources;
    /// Triangle list, relative to the sub-mesh's first vertex.
    std::vector<uint16_t> indices;
    /// By vertex within the sub-mesh, as stored: the vertex may lie outside the sub-mesh.
    std::map<uint32_t, VertexWeights> weights;

    /// A bone assignment, which the vertex's influences take as `VertexWeights::add` says.
    void AddWeight(uint32_t vertex, uint32_t bone, float weight) { weights[vertex].add(bone, weight); }
};

/// A mesh file, version 1.41: chunks of a u16 id and a u32 length that counts the 6 header bytes.
///
///     0x1000 u16, then "[MeshSerializer_v1.41]\n"
///     0x3000 mesh: 1 unused byte, then sub-chunks
///       0x4000 sub-mesh: material line, bool shared vertices, u32 index count, bool 32-bit indices (indices are
///              u16 regardless), the indices, then a geometry chunk and optional 0x4010 / 0x4100 chunks
///         0x5000 geometry: u32 vertex count, then 0x5100 declarations and 0x5200 buffers in any order
///           0x5100 declaration: 0x5110 elements of u16 source, type, semantic, offset, index
///           0x5200 buffer: u16 bind index, u16 vertex size, a 0x5210 header, vertex count x size bytes
///         0x4010 operation (skipped); 0x4100 bone assignment: u32 vertex, u16 bone, f32 weight
///       0x6000 skeleton link: the skeleton file name, a line
///       0x5000, 0x7000, 0x9000, 0xA000 skipped by their length
///
/// An id that a level does not take ends that level and goes back to the one above.
struct MeshFile {
    static constexpr std::string_view kVersion = "[MeshSerializer_v1.41]";

    /// One vertex element. Type sizes: `vertexElementTypeSize`. Semantic 1 is the position, 5 the diffuse colour.
    struct Element {
        uint16_t source = 0;
        uint16_t type = 0;
        uint16_t semantic = 0;
        uint16_t offset = 0;
        uint16_t index = 0;
    };

    /// The first declaration that holds elements; later ones are skipped.
    std::vector<Element> elements;
    /// The name the last skeleton link gives, as stored; none without a link.
    std::optional<std::string> skeletonLink;
    /// The complete sub-meshes, in file order.
    std::vector<SubMeshData> subMeshes;

    /// 2 once a sub-mesh has indices, otherwise 0.
    uint16_t indexSize() const;
};

/// How a vertex element is stored, 32 bits in the mesh's declaration.
enum VertexElementType : uint32_t {
    VET_FLOAT1,
    VET_FLOAT2,
    VET_FLOAT3,
    VET_FLOAT4,
    VET_COLOUR,
    VET_SHORT1,
    VET_SHORT2,
    VET_SHORT3,
    VET_SHORT4,
    VET_UBYTE4,
    VET_COLOUR_ARGB,
    VET_COLOUR_ABGR,
};

/// Bytes per vertex of an element type; any type beyond those above takes none.
uint16_t vertexElementTypeSize(uint32_t type);

class CCMesh;

/// The reader of mesh files. One is made for one import.
class MeshSerializer : public Serializer {
public:
    MeshSerializer() : Serializer(ByteView{}) {}

    /// Reads the file into the mesh, which builds its buffers from it. False, with nothing loaded, for a null mesh or
    /// a wrong header id or version text; true otherwise, with what the file held in full.
    bool importMesh(ByteView buffer, CCMesh* mesh);
    /// The file as a record. Null for a wrong header id or version text. A file cut short or a count larger than the
    /// bytes left ends the reading, logged, with the sub-meshes read in full; a mesh chunk that never comes gives an
    /// empty mesh.
    std::optional<MeshFile> importMesh(ByteView buffer);

private:
    void readMesh(MeshFile& mesh);
    void readSubMesh(MeshFile& mesh);
    void readSubMeshBoneAssignment(SubMeshData& subMesh);
    void readGeometry(MeshFile& mesh, SubMeshData& subMesh);
    void readGeometryVertexDeclaration(MeshFile& mesh);
    void readGeometryVertexBuffer(SubMeshData& subMesh);
    void readSkeletonLink(MeshFile& mesh);
};

/// `MeshSerializer().importMesh(bytes)`.
std::optional<MeshFile> importMesh(ByteView bytes);

}  // namespace quellix
