#include "effects/model3d/mesh_format.h"

#include "effects/model3d/serializer.h"

namespace quellix {
namespace {

enum MeshChunk : uint16_t {
    kMesh = 0x3000,
    kSubMesh = 0x4000,
    kSubMeshOperation = 0x4010,
    kSubMeshBoneAssignment = 0x4100,
    kGeometry = 0x5000,
    kVertexDeclaration = 0x5100,
    kVertexElement = 0x5110,
    kVertexBuffer = 0x5200,
    kMeshSkeletonLink = 0x6000,
    kMeshBoneAssignment = 0x7000,
    kMeshBounds = 0x9000,
    kSubMeshNameTable = 0xA000,
};

/// After a mesh sub-chunk, fewer bytes than this end the mesh chunk.
constexpr size_t kMeshSubChunkMinimum = Serializer::STREAM_OVERHEAD_SIZE + 1;

class MeshSerializer {
public:
    explicit MeshSerializer(ByteView bytes) : m_in(bytes) {}

    std::optional<MeshFile> importMesh() {
        if (!m_in.readFileHeader(MeshFile::kVersion)) return std::nullopt;
        MeshFile mesh;
        while (const auto id = m_in.readChunk()) {
            if (*id == kMesh) {
                readMesh(mesh);
                break;
            }
        }
        return mesh;
    }

private:
    void readMesh(MeshFile& mesh) {
        m_in.skipClamped(1);
        for (bool first = true; first || m_in.remaining() >= kMeshSubChunkMinimum; first = false) {
            const auto id = m_in.readChunk();
            if (!id) return;
            switch (*id) {
            case kSubMesh: readSubMesh(mesh); break;
            case kMeshSkeletonLink: readSkeletonLink(mesh); break;
            case kGeometry:
            case kMeshBoneAssignment:
            case kMeshBounds:
            case kSubMeshNameTable: m_in.skipChunkBody(); break;
            default: m_in.unreadChunk(); return;
            }
        }
    }

    void readSkeletonLink(MeshFile& mesh) {
        if (m_in.chunkFits()) mesh.skeletonLink = m_in.readString();
    }

    // The data ending inside a sub-mesh can leave every field read, with vertices missing; its length tells.
    void readSubMesh(MeshFile& mesh) {
        if (!m_in.chunkFits()) return;
        SubMeshData subMesh;
        m_in.readString();  // the material, which the model's entity sets by itself
        m_in.readBool();    // shared vertices: a geometry chunk follows all the same
        const auto indexCount = m_in.read<uint32_t>();
        m_in.readBool();  // 32-bit indices: stored files hold u16 whatever it says
        // The count is the file's: the indices must be there before they are given room.
        if (indexCount <= m_in.remaining() / sizeof(uint16_t)) subMesh.indices.resize(indexCount);
        if (!m_in.readShorts(subMesh.indices.data(), indexCount)) subMesh.indices.clear();

        m_in.readUncheckedChunk();
        readGeometry(mesh, subMesh);
        while (const auto id = m_in.readChunk()) {
            if (*id == kSubMeshOperation) {
                m_in.skipChunkBody();
            } else if (*id == kSubMeshBoneAssignment) {
                readSubMeshBoneAssignment(subMesh);
            } else {
                m_in.unreadChunk();
                break;
            }
        }
        if (m_in.ok()) mesh.subMeshes.push_back(std::move(subMesh));
    }

    void readSubMeshBoneAssignment(SubMeshData& subMesh) {
        const auto vertex = m_in.read<uint32_t>();
        const auto bone = m_in.read<uint16_t>();
        const auto weight = m_in.read<float>();
        if (m_in.ok()) subMesh.AddWeight(vertex, bone, weight);
    }

    void readGeometry(MeshFile& mesh, SubMeshData& subMesh) {
        subMesh.vertexCount = m_in.read<uint32_t>();
        while (const auto id = m_in.readChunk()) {
            if (*id == kVertexDeclaration) {
                readGeometryVertexDeclaration(mesh);
            } else if (*id == kVertexBuffer) {
                readGeometryVertexBuffer(subMesh);
            } else {
                m_in.unreadChunk();
                break;
            }
        }
    }

    void readGeometryVertexDeclaration(MeshFile& mesh) {
        const bool taken = !mesh.elements.empty();
        while (const auto id = m_in.readChunk()) {
            if (*id != kVertexElement) {
                m_in.unreadChunk();
                break;
            }
            if (taken) {
                m_in.skipChunkBody();
                continue;
            }
            MeshFile::Element element;
            element.source = m_in.read<uint16_t>();
            element.type = m_in.read<uint16_t>();
            element.semantic = m_in.read<uint16_t>();
            element.offset = m_in.read<uint16_t>();
            element.index = m_in.read<uint16_t>();
            if (m_in.ok()) mesh.elements.push_back(element);
        }
    }

    void readGeometryVertexBuffer(SubMeshData& subMesh) {
        const auto bindIndex = m_in.read<uint16_t>();
        const auto vertexSize = m_in.read<uint16_t>();
        m_in.readUncheckedChunk();
        const ByteView vertices = m_in.readBlock(subMesh.vertexCount, vertexSize);
        if (!m_in.ok()) return;
        if (bindIndex >= subMesh.sources.size()) subMesh.sources.resize(size_t{bindIndex} + 1);
        subMesh.sources[bindIndex] = {vertexSize, toBytes(vertices)};
    }

    Serializer m_in;
};

}  // namespace

void VertexWeights::add(uint32_t bone, float weight) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        if (weights[slot] < kEmptyWeight) {
            bones[slot] = bone;
            weights[slot] = weight;
            return;
        }
        if (bones[slot] == bone && weights[slot] > kEmptyWeight) return;
    }
}

uint16_t MeshFile::indexSize() const {
    for (const SubMeshData& subMesh : subMeshes) {
        if (!subMesh.indices.empty()) return sizeof(uint16_t);
    }
    return 0;
}

uint16_t vertexElementTypeSize(uint32_t type) {
    static constexpr uint16_t kSizes[] = {4, 8, 12, 16, 4, 2, 4, 6, 8, 4, 4, 4};
    static_assert(std::size(kSizes) == VET_COLOUR_ABGR + 1);
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

std::optional<MeshFile> importMesh(ByteView bytes) { return MeshSerializer(bytes).importMesh(); }

}  // namespace quellix
