#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effects/particles/particle_renderer.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/renderer/triangles_command.h"
#include "resources/service/res_obj.h"

namespace quellix {

class CCGLProgram;
class CCTexture2D;
class myCCParticleRenderBuffer;
class myCCResCspriteLoader;

/// Hands a loaded csprite's texture, or the first frame of one of its animations, to a render buffer. Once the
/// buffer lets go of it (it was destroyed, or a newer request superseded this one) the delivery touches nothing.
class myParticleTexListner final : public myResObj::Listner {
public:
    static constexpr unsigned kDelayReleaseMs = 20000;

    explicit myParticleTexListner(myCCParticleRenderBuffer* buffer) : m_buffer(buffer) {}

    void OnPreparedCompleted(myResObj* object) override;
    void Free() override;

    void SetAnimName(std::string name) { m_animationName = std::move(name); }
    const std::string& GetAnimName() const { return m_animationName; }
    /// The buffer no longer wants the result.
    void Release();
    bool IsAlive() const { return m_alive; }

private:
    myCCParticleRenderBuffer* m_buffer;  // not owned; null once released
    unsigned m_delayReleaseMs = kDelayReleaseMs;
    std::string m_animationName;
    bool m_alive = true;
};

/// The vertices of one technique's particles, with the texture, program and blend function they are drawn with.
/// Refilled every frame and queued as one quad command, or as one triangles command a ribbon chain.
class myCCParticleRenderBuffer {
public:
    /// Where one ribbon chain's vertex pairs lie in the vertex memory.
    struct Strip {
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };

    myCCParticleRenderBuffer();
    myCCParticleRenderBuffer(const myCCParticleRenderBuffer&) = delete;
    myCCParticleRenderBuffer& operator=(const myCCParticleRenderBuffer&) = delete;
    ~myCCParticleRenderBuffer();

    void setBlendFunc(const ccBlendFunc& blend) { m_blend = blend; }
    ccBlendFunc getBlendFunc() const { return m_blend; }
    CCTexture2D* getTexture() const { return m_texture.get(); }
    /// Held while the buffer draws with it.
    void setTexture(CCTexture2D* texture);

    /// The program and blend function follow the type.
    void SetMaterialType(MaterialType type);
    MaterialType GetMaterialType() const { return m_materialType; }
    void SetShaderProgram(CCGLProgram* program);
    CCGLProgram* GetShaderProgram() const { return m_program.get(); }
    /// Vertex memory for that many vertices. A size that overflows or cannot be allocated leaves both capacities 0.
    void NotitySizeChange(uint32_t vertexCapacity, uint32_t indexCapacity);
    uint32_t GetVertexCapacity() const { return m_vertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_indexCapacity; }
    /// Null until a capacity is given; its contents are undefined until written.
    ccV3F_C4B_T2F* GetVertices() const { return m_vertices.get(); }

    /// A csprite file, optionally followed by "#" and the animation whose first frame is the texture.
    void SetTexturePath(const std::string& path);
    myParticleTexListner* GetTextureListener() const { return m_listener; }
    /// The atlas frame in texture pixels; all zero for none.
    void setRect(const CCRect& rect) { m_frameRect = rect; }
    const CCRect& getRect() const { return m_frameRect; }
    bool IsFrameRotated() const { return m_frameRotated; }
    bool IsFrameFlippedX() const { return m_frameFlippedX; }
    void SetFrame(const CCRect& rect, bool rotated, bool flippedX);

    /// Moves the first vertices by the current model-view and pushes the depth of additive ones away from 0, unless
    /// `placed` says their writer did both, and queues them as quads.
    void DrawBillboardBuffer(uint32_t vertexCount, uint32_t indexCount, float push, bool placed = false);
    /// Moves the first vertices by the current model-view and queues each strip as pairs of vertices. Additive
    /// vertices take the push as their depth.
    void DrawRibbonBuffer(uint32_t vertexCount, uint32_t indexCount, float push, std::span<const Strip> strips);

private:
    friend class myParticleTexListner;

    struct FreeMemory {
        void operator()(ccV3F_C4B_T2F* memory) const { std::free(memory); }
    };

    void UpdateMaterial();
    /// False when nothing can be drawn: no program, or more than the capacities.
    bool TransformVertices(uint32_t vertexCount, uint32_t indexCount, bool move = true);

    Ref<CCTexture2D> m_texture;
    ccBlendFunc m_blend{770, 771};
    std::unique_ptr<ccV3F_C4B_T2F, FreeMemory> m_vertices;
    Ref<CCGLProgram> m_program;
    uint32_t m_vertexCapacity = 0;
    uint32_t m_indexCapacity = 0;
    MaterialType m_materialType = MT_ALPHA;
    std::unique_ptr<myCCResCspriteLoader> m_loader;
    size_t m_byteSize = 0;
    CCRect m_frameRect;
    bool m_frameRotated = false;
    bool m_frameFlippedX = false;
    myParticleTexListner* m_listener = nullptr;  // deleted by its own Free
    myQuadCommand m_quadCommand;
    /// One for each ribbon chain drawn; grown, never shrunk, so that a playing effect allocates nothing.
    std::vector<std::unique_ptr<myTrianglesCommand>> m_stripCommands;
};

}  // namespace quellix
