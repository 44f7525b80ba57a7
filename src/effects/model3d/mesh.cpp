/*
 * Builds a mesh's interleaved vertex block and 16-bit index block from a parsed file, skins
 * positions on the CPU and keeps meshes by path. Presenting a mesh parses its bytes into a
 * `MeshFile`; `FinishLoad` then takes the declaration, checks the sub-meshes against it and only
 * after that allocates and copies. The vertex block stays in its loaded pose, because
 * `AnimateVertices` writes to the caller's buffer. Anything that adds elements must start from a
 * cleared mesh, since the vertex size is a running sum.
 */
#include "effects/model3d/mesh.h"

#include <cstring>
#include <utility>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "resources/packs/path_tool.h"

namespace quellix {
namespace {

SharedInstance<CCMeshManager> g_sharedMeshManger;

/// Position and texture coordinates, then the colour of a coloured mesh: what drawing reads of every vertex.
constexpr uint16_t kDrawnVertexBytes = 20;
constexpr uint16_t kDrawnColoredVertexBytes = 24;

}  // namespace

CCMesh::CCMesh(const std::string& path, myResObjManager* manager) : myResObj(path, manager) { SetHeldReferences(1); }

CCMesh::~CCMesh() {
    // The base's destructor could no longer reach the override that drops the geometry.
    Unload();
}

void CCMesh::PresentImpl() {
    const Bytes* bytes = GetResStream();
    if (!bytes || bytes->empty()) return;
    MeshSerializer().importMesh(*bytes, this);
}

// Parsing finishes before the mesh is touched, so a refused header leaves the mesh as it was. True
// means that the file was read: `FinishLoad` may still have emptied the mesh over a layout fault.
bool MeshSerializer::importMesh(ByteView buffer, CCMesh* mesh) {
    if (!mesh) return false;
    const std::optional<MeshFile> file = importMesh(buffer);
    if (!file) return false;
    mesh->FinishLoad(*file);
    return true;
}

void CCMesh::DepresentImpl() { clear(); }

// Serves both unloading and a failed load. The vertex size and the elements must go together:
// `AddVertexElement` adds to both, and a leftover size would make the next load fail its layout
// check.
void CCMesh::clear() {
    m_elements.clear();
    m_influences.clear();
    DestroyVertexMemBuffer();
    DestroyIndexMemBuffer();
    m_vertex_count = 0;
    m_vertex_size = 0;
    m_index_count = 0;
    m_index_size = 0;
    m_skeleton_name.clear();
    m_colored = false;
}

// Once loading has moved every element to source 0, that source gives the whole vertex and any
// other gives 0.
uint16_t CCMesh::GetVertexSize(uint16_t source) const {
    uint16_t size = 0;
    for (const VertexElement& element : m_elements) {
        if (element.source == source) size += vertexElementTypeSize(element.type);
    }
    return size;
}

const VertexElement* CCMesh::GetVertexElement(uint32_t semantic, uint8_t index) const {
    for (const VertexElement& element : m_elements) {
        if (element.semantic == semantic && element.index == index) return &element;
    }
    return nullptr;
}

// Keeps the vertex size in step with the elements: a FLOAT3, a FLOAT2 and a colour give 12 + 8 + 4
// = 24 bytes. An unknown type is recorded but adds nothing.
void CCMesh::AddVertexElement(uint16_t source, uint16_t offset, uint32_t type, uint32_t semantic, uint8_t index) {
    m_elements.push_back({source, offset, static_cast<VertexElementType>(type), semantic, index});
    m_vertex_size += vertexElementTypeSize(type);
    if (semantic == VES_DIFFUSE) m_colored = true;
}

// Mesh `a/b/c.mesh` with the name `d.skel` gives `a/b/d.skel`.
void CCMesh::SetSkeletonName(const std::string& name) {
    const size_t slash = GetName().rfind('/');
    if (slash != std::string::npos) m_skeleton_name = GetName().substr(0, slash + 1) + name;
}

// The list grows only as far as the highest vertex assigned so far, so it can be shorter than the
// vertex count; vertices passed over get entries with empty slots.
void CCMesh::AddBoneAssignment(uint32_t vertex, uint32_t bone, float weight) {
    if (m_influences.size() <= vertex) m_influences.resize(size_t{vertex} + 1);
    m_influences[vertex].add(bone, weight);
}

// Linear blend skinning: each position is transformed by up to four bone matrices and the results
// are summed by weight. The weights are used as stored, without being normalised. The position is
// taken from the first three floats of a vertex, and `memcpy` is used because the block is plain
// bytes.
bool CCMesh::AnimateVertices(const kmMat4* matrices, size_t matrixCount, std::byte* out, size_t outSize) const {
    if (outSize != m_vertices.size()) return false;
    if (m_vertex_count == 0) return true;
    for (size_t vertex = 0; vertex < m_influences.size() && vertex < m_vertex_count; ++vertex) {
        const VertexWeights& influence = m_influences[vertex];
        kmVec3 position;
        std::memcpy(&position, m_vertices.data() + vertex * m_vertex_size, sizeof position);
        kmVec3 skinned;
        for (size_t slot = 0; slot < VertexWeights::kSlots; ++slot) {
            const uint32_t bone = influence.bones[slot];
            const float weight = influence.weights[slot];
            // Slots fill from the first, so an empty one ends the list. The negated comparison
            // also stops at a NaN weight, and a bone without a matrix ends the sum before the
            // matrix array is read.
            if (bone >= matrixCount || !(weight > VertexWeights::kEmptyWeight)) break;
            skinned = skinned + kmVec3Transform(position, matrices[bone]) * weight;
        }
        std::memcpy(out + vertex * m_vertex_size, &skinned, sizeof skinned);
    }
    return true;
}

// Needs the elements to be added already, as it compares against the summed vertex size and the
// colour flag. Sources of 12 and 8 bytes under a declaration of 24 are a fault, while a sub-mesh
// without vertices is not measured.
std::string CCMesh::layoutFault(const MeshFile& file) const {
    uint64_t vertices = 0;
    for (const SubMeshData& subMesh : file.subMeshes) {
        uint32_t sourceBytes = 0;
        for (const SubMeshData::Source& source : subMesh.sources) {
            if (!source.vertices.empty()) sourceBytes += source.vertexSize;
        }
        if (subMesh.vertexCount != 0 && sourceBytes != m_vertex_size) {
            return "its sources give " + std::to_string(sourceBytes) + " bytes a vertex and its declaration " +
                   std::to_string(m_vertex_size);
        }
        vertices += subMesh.vertexCount;
    }
    if (vertices == 0) return {};
    const uint16_t drawn = m_colored ? kDrawnColoredVertexBytes : kDrawnVertexBytes;
    if (m_vertex_size < drawn) return "its vertex of " + std::to_string(m_vertex_size) + " bytes is too small to draw";
    if (vertices > kMaxVertices) return "it has " + std::to_string(vertices) + " vertices";
    uint32_t base = 0;
    for (const SubMeshData& subMesh : file.subMeshes) {
        for (const uint16_t index : subMesh.indices) {
            // Wraps to 16 bits just as `FinishLoad` does, so the value tested is the value stored.
            // The limit is the whole mesh's vertex count, not that of the sub-mesh.
            if (static_cast<uint16_t>(index + base) >= vertices) return "an index lies past its vertices";
        }
        base += subMesh.vertexCount;
    }
    return {};
}

void CCMesh::FinishLoad(const MeshFile& file) {
    for (const MeshFile::Element& element : file.elements) {
        AddVertexElement(element.source, element.offset, element.type, element.semantic,
                         static_cast<uint8_t>(element.index));
    }
    if (file.skeletonLink) SetSkeletonName(*file.skeletonLink);
    // Must come before any allocation: the copy loops below do no bounds checks and rely on each
    // vertex filling exactly `m_vertex_size` bytes. `clear` also takes back the elements and
    // skeleton name set above.
    if (const std::string fault = layoutFault(file); !fault.empty()) {
        CCLog(kLogError, "Mesh %s is presented empty: %s", GetName().c_str(), fault.c_str());
        clear();
        return;
    }

    for (const SubMeshData& subMesh : file.subMeshes) {
        m_vertex_count += subMesh.vertexCount;
        m_index_count += static_cast<uint32_t>(subMesh.indices.size());
    }
    m_index_size = file.indexSize();
    if (m_vertex_count != 0) CreateVeretexMemBuffer(size_t{m_vertex_size} * m_vertex_count);
    if (m_index_count != 0) CreateIndexMemBuffer(size_t{m_index_size} * m_index_count);

    std::byte* vertexOut = m_vertices.data();
    auto* indexOut = reinterpret_cast<uint16_t*>(m_indices.data());
    uint32_t base = 0;
    for (const SubMeshData& subMesh : file.subMeshes) {
        // Interleaves by bind index: with sources of 12 and 8 bytes, vertex 0 takes bytes 0-11
        // from the first and 12-19 from the second, and vertex 1 starts at 20.
        for (uint32_t vertex = 0; vertex < subMesh.vertexCount; ++vertex) {
            for (const SubMeshData::Source& source : subMesh.sources) {
                if (source.vertices.empty()) continue;
                std::memcpy(vertexOut, source.vertices.data() + size_t{vertex} * source.vertexSize, source.vertexSize);
                vertexOut += source.vertexSize;
            }
        }
        // Indices are relative to their sub-mesh: after a sub-mesh of 100 vertices, index 3
        // becomes 103.
        for (const uint16_t index : subMesh.indices) *indexOut++ = static_cast<uint16_t>(index + base);
        for (const auto& [vertex, weights] : subMesh.weights) {
            // Once `base` is added, an assignment outside its sub-mesh could land on a vertex of a
            // later one, so it is dropped.
            if (vertex >= subMesh.vertexCount) continue;
            for (size_t slot = 0; slot < VertexWeights::kSlots; ++slot) {
                if (weights.weights[slot] < VertexWeights::kEmptyWeight) break;
                AddBoneAssignment(base + vertex, weights.bones[slot], weights.weights[slot]);
            }
        }
        base += subMesh.vertexCount;
    }

    // The copy above left one source, so offsets are recomputed by adding up sizes in declaration
    // order: 12, 8 and 4 bytes give offsets 0, 12 and 20. They match the copied bytes when the
    // declaration lists its elements in the order the sources store them.
    uint16_t offset = 0;
    for (VertexElement& element : m_elements) {
        element.source = 0;
        element.offset = offset;
        offset += vertexElementTypeSize(element.type);
    }
}

CCMeshManager* CCMeshManager::sharedCCMeshManger() { return g_sharedMeshManger.get(); }

CCMeshManager* CCMeshManager::existingManager() { return g_sharedMeshManger.existing(); }

void CCMeshManager::purgeSharedManager() {
    g_sharedMeshManger.purge([](CCMeshManager& instance) { instance.DestroyAll(); });
}

CCMeshManager::CCMeshManager() {
    checkThat(g_sharedMeshManger.existing() == nullptr, "g_sharedMeshManger == NULL",
              "MeshManager:Attempted to allocate a second instance of a singleton.");
    g_sharedMeshManger.registerConstructed(this);
}

CCMeshManager::~CCMeshManager() {
    DestroyAll();
    g_sharedMeshManger.forget(this);
}

// Normalising first lets different spellings of one path share a mesh. A new mesh is only
// registered here; its geometry is read when it is presented.
myResObj* CCMeshManager::Create(const std::string& path) {
    const std::string normalised = myPathTool::NormalizePath(path);
    if (myResObj* existing = GetByName(normalised)) return existing;
    auto* mesh = new CCMesh(normalised, this);
    mesh->SetHandle(GetNextResourceHandle());
    mesh->retain();
    mesh->autorelease();
    AddResource(mesh);
    return mesh;
}

}  // namespace quellix
