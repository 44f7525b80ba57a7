#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/model3d/mesh_format.h"
#include "foundation/math/matrix.h"
#include "resources/service/res_obj.h"
#include "resources/service/res_obj_manager.h"

namespace quellix {

enum VertexElementSemantic : uint32_t { VES_POSITION = 1, VES_DIFFUSE = 5 };

/// One element of the mesh's vertex. After loading every element is in source 0, at the offset its predecessors
/// leave, since the mesh interleaves its sources into one block.
struct VertexElement {
    uint16_t source = 0;
    uint16_t offset = 0;
    VertexElementType type = VET_FLOAT1;
    uint32_t semantic = 0;
    uint8_t index = 0;
};

/// A model's geometry: every sub-mesh's vertices in one interleaved block and one block of 16-bit indices, the bone
/// influences by vertex and the name of its skeleton file. It skins its vertices on the CPU. GL thread only.
///
/// A mesh that its own declaration does not describe — sources that do not add up to the vertex, a vertex without
/// room for position and texture coordinates (and colour), more than 65536 vertices, an index past the vertices —
/// is logged and presented empty, so that nothing reads past its blocks.
class CCMesh : public myResObj {
public:
    static constexpr uint32_t kMaxVertices = 65536;

    CCMesh(const std::string& path, myResObjManager* manager);
    ~CCMesh() override;

    void PresentImpl() override;
    void DepresentImpl() override;

    uint16_t GetVertexSize(uint16_t source) const;
    const VertexElement* GetVertexElement(uint32_t semantic, uint8_t index) const;
    void AddVertexElement(uint16_t source, uint16_t offset, uint32_t type, uint32_t semantic, uint8_t index);
    void CreateVeretexMemBuffer(size_t size) { m_vertices.assign(size, std::byte{0}); }
    void CreateIndexMemBuffer(size_t size) { m_indices.assign(size, std::byte{0}); }
    void DestroyVertexMemBuffer() { Bytes().swap(m_vertices); }
    void DestroyIndexMemBuffer() { Bytes().swap(m_indices); }

    /// The skeleton file lies beside the mesh: the name is taken relative to the mesh's folder. A mesh whose path
    /// has no folder keeps the name it had.
    void SetSkeletonName(const std::string& name);
    const std::string& GetSkeletonName() const { return m_skeleton_name; }
    bool HasSkeleton() const { return !m_skeleton_name.empty(); }

    /// Gives the vertex one more influence: a bone it already has, or a fifth bone, changes nothing.
    void AddBoneAssignment(uint32_t vertex, uint32_t bone, float weight);
    /// Writes each influenced vertex's skinned position over the first three floats of that vertex in `out`, which
    /// must be exactly as large as the vertex memory; the rest of `out` is left as it is.
    bool AnimateVertices(const kmMat4* matrices, size_t matrixCount, std::byte* out, size_t outSize) const;

    uint32_t GetVertexCount() const { return m_vertex_count; }
    uint16_t GetVertexSize() const { return m_vertex_size; }
    uint32_t GetIndexCount() const { return m_index_count; }
    uint16_t GetIndexSize() const { return m_index_size; }
    const Bytes& GetVertexMemory() const { return m_vertices; }
    const Bytes& GetIndexMemory() const { return m_indices; }
    const std::vector<VertexElement>& GetVertexElements() const { return m_elements; }
    const std::vector<VertexWeights>& GetBoneInfluences() const { return m_influences; }
    bool IsColored() const { return m_colored; }

private:
    /// Builds the interleaved blocks from what the reader assembled, or leaves the mesh empty.
    friend class MeshSerializer;
    void FinishLoad(const MeshFile& file);
    /// Why the sub-meshes cannot be laid out by the declaration; empty when they can.
    std::string layoutFault(const MeshFile& file) const;
    void clear();

    uint32_t m_vertex_count = 0;
    uint16_t m_vertex_size = 0;
    Bytes m_vertices;
    std::vector<VertexElement> m_elements;
    uint32_t m_index_count = 0;
    uint16_t m_index_size = 0;
    Bytes m_indices;
    std::vector<VertexWeights> m_influences;
    std::string m_skeleton_name;
    bool m_colored = false;
};

/// The meshes by path; the director creates it at start-up.
class CCMeshManager : public myResObjManager {
public:
    /// Created on first use.
    static CCMeshManager* sharedCCMeshManger();
    /// The singleton, or null when there is none.
    static CCMeshManager* existingManager();
    /// Unloads every resource, gives up the manager's reference to each and forgets the singleton: for shutdown. A
    /// resource that something still holds goes when its last holder lets it go.
    static void purgeSharedManager();

    CCMeshManager();
    ~CCMeshManager() override;

    myResObj* Create(const std::string& path) override;
};

}  // namespace quellix
