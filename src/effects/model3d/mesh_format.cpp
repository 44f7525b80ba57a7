/*
 * Reads a mesh file by descending through its nested chunks, one method to a level. Each level
 * loops on `readChunk`, handles the ids it knows and puts back the header of any other, so that
 * the level above can read it again. The methods share the read position and the last chunk
 * length, so fields must be read in file order. A failed read makes `ok()` false for good, which
 * ends the loops and keeps half-read records out of the result.
 */
#include "effects/model3d/mesh_format.h"

#include <algorithm>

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

}  // namespace

// Only the first mesh chunk is read, and a failure inside it still returns the sub-meshes
// completed before it.
std::optional<MeshFile> MeshSerializer::importMesh(ByteView buffer) {
    rebind(buffer);
    if (!readFileHeader(MeshFile::kVersion)) return std::nullopt;
    MeshFile mesh;
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id == kMesh) {
            readMesh(mesh);
            break;
        }
    }
    return mesh;
}

void MeshSerializer::readMesh(MeshFile& mesh) {
    skip(1);
    // The first sub-chunk is tried whatever is left; later ones need at least 7 bytes, a 6-byte
    // header and one more, so a bare header at the end is not read.
    for (bool first = true; first || remaining() >= kMeshSubChunkMinimum; first = false) {
        const uint16_t id = readChunk();
        if (id == 0) return;
        switch (id) {
        case kSubMesh: readSubMesh(mesh); break;
        case kMeshSkeletonLink: readSkeletonLink(mesh); break;
        case kGeometry:
        case kMeshBoneAssignment:
        case kMeshBounds:
        case kSubMeshNameTable: skipChunkBody(); break;
        // Puts the header back for the caller, since the id belongs to no sub-chunk of a mesh.
        default: unreadChunk(); return;
        }
    }
}

void MeshSerializer::readSkeletonLink(MeshFile& mesh) {
    std::string link = readString();
    if (ok()) mesh.skeletonLink = std::move(link);
}

// A sub-mesh is kept when every field of it was read; its chunk's length is not asked.
void MeshSerializer::readSubMesh(MeshFile& mesh) {
    SubMeshData subMesh;
    // The unused fields must still be read, as the next one starts where they end.
    readString();  // the material, which the model's entity sets by itself
    readBool();    // shared vertices: a geometry chunk follows all the same
    const auto indexCount = read<uint32_t>();
    readBool();  // 32-bit indices: stored files hold u16 whatever it says
    // The count is the file's: the indices must be there before they are given room.
    if (indexCount <= remaining() / sizeof(uint16_t)) subMesh.indices.resize(indexCount);
    // A count too large for the file left the vector empty and is refused here: 10 indices with 12
    // bytes left fail, since only 6 fit. Later reads then do nothing.
    if (!readShorts(subMesh.indices.data(), indexCount)) subMesh.indices.clear();

    // The id of this header is not looked at: whatever follows the indices is read as geometry.
    readUncheckedChunk();
    readGeometry(mesh, subMesh);
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id == kSubMeshOperation) {
            skipChunkBody();
        } else if (id == kSubMeshBoneAssignment) {
            readSubMeshBoneAssignment(subMesh);
        } else {
            unreadChunk();
            break;
        }
    }
    // Complete when every read found its bytes and the geometry has the vertices it counts.
    const bool hasVertices = subMesh.vertexCount == 0 || std::ranges::any_of(subMesh.sources, [](const auto& source) {
                                 return !source.vertices.empty();
                             });
    // One filled source is enough here; whether the sources add up to the declared vertex is
    // checked when the mesh is built. A file cut within its third sub-mesh keeps the first two.
    if (ok() && hasVertices) mesh.subMeshes.push_back(std::move(subMesh));
}

void MeshSerializer::readSubMeshBoneAssignment(SubMeshData& subMesh) {
    const auto vertex = read<uint32_t>();
    const auto bone = read<uint16_t>();
    const auto weight = read<float>();
    if (ok()) subMesh.AddWeight(vertex, bone, weight);
}

// The vertex count must come first, since every buffer that follows is sized by it.
void MeshSerializer::readGeometry(MeshFile& mesh, SubMeshData& subMesh) {
    subMesh.vertexCount = read<uint32_t>();
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id == kVertexDeclaration) {
            readGeometryVertexDeclaration(mesh);
        } else if (id == kVertexBuffer) {
            readGeometryVertexBuffer(subMesh);
        } else {
            unreadChunk();
            break;
        }
    }
}

void MeshSerializer::readGeometryVertexDeclaration(MeshFile& mesh) {
    // Decided once on entry. Testing inside the loop would make a declaration skip its own
    // elements after the first.
    const bool taken = !mesh.elements.empty();
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id != kVertexElement) {
            unreadChunk();
            break;
        }
        if (taken) {
            skipChunkBody();
            continue;
        }
        MeshFile::Element element;
        element.source = read<uint16_t>();
        element.type = read<uint16_t>();
        element.semantic = read<uint16_t>();
        element.offset = read<uint16_t>();
        element.index = read<uint16_t>();
        // Tested after all five fields, so an element cut short is not added.
        if (ok()) mesh.elements.push_back(element);
    }
}

void MeshSerializer::readGeometryVertexBuffer(SubMeshData& subMesh) {
    const auto bindIndex = read<uint16_t>();
    const auto vertexSize = read<uint16_t>();
    readUncheckedChunk();
    // 100 vertices of 20 bytes take 2000 bytes; if fewer are left the reader fails and no source
    // is stored.
    const ByteView vertices = readBlock(subMesh.vertexCount, vertexSize);
    if (!ok()) return;
    // Bind indices may come in any order or leave gaps. A buffer for index 2 alone leaves sources
    // 0 and 1 empty, which interleaving passes over; a repeated index replaces the earlier buffer.
    if (bindIndex >= subMesh.sources.size()) subMesh.sources.resize(size_t{bindIndex} + 1);
    subMesh.sources[bindIndex] = {vertexSize, toBytes(vertices)};
}

// With bones 3 and 7 in place, adding 3 again changes nothing and adding 9 takes the third slot. A
// weight below `kEmptyWeight` is written but leaves its slot counted as empty, so the next call
// overwrites it.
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
    // Indexed by `VertexElementType`, so the order must follow the enum; the assertion catches
    // only a difference in length.
    static constexpr uint16_t kSizes[] = {4, 8, 12, 16, 4, 2, 4, 6, 8, 4, 4, 4};
    static_assert(std::size(kSizes) == VET_COLOUR_ABGR + 1);
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

std::optional<MeshFile> importMesh(ByteView bytes) { return MeshSerializer().importMesh(bytes); }

}  // namespace quellix
