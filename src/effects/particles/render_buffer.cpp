/*
 * Owns the vertex memory of a particle drawer and passes it to the renderer as one quad command or
 * as one triangle command per strip, together with texture, shader and blending. NotitySizeChange
 * has to provide the room before vertices are written; a draw that asks for more than that does
 * nothing. Textures come through a request: SetTexturePath starts it, and its listener sets frame
 * and texture when the csprite is ready. Buffer and listener point at each other, and the one that
 * goes first clears the other's pointer.
 */
#include "effects/particles/render_buffer.h"

#include <GLES2/gl2.h>

#include <limits>

#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

/// Csprite requests of particle textures.
constexpr uint16_t kTexturePriority = 65500;

// Null when the animation or its frame list is null, or when the first entry is not an animation
// frame.
myCCSpriteFrame* firstFrameOf(myCCAnimation* animation) {
    CCArray* frames = animation ? animation->getFrames() : nullptr;
    auto* frame = frames ? dynamic_cast<myCCAnimationFrame*>(frames->objectAtIndex(0)) : nullptr;
    return frame ? frame->getSpriteFrame() : nullptr;
}

}  // namespace

void myParticleTexListner::OnPreparedCompleted(myResObj* object) {
    // After Release the buffer is being destroyed or waits for a newer request, so a late delivery
    // must not reach it.
    if (!m_alive) {
        m_buffer = nullptr;
        return;
    }
    auto* csprite = dynamic_cast<myCCResCsprite*>(object);
    // A failed load leaves the buffer's present texture and frame in place.
    if (!csprite || !csprite->IsOk() || !m_buffer) return;
    if (!m_animationName.empty()) {
        myCCSpriteFrame* frame = firstFrameOf(csprite->GetAnimationByName(m_animationName));
        // An animation that is missing or has no frames sets no texture.
        if (!frame || !frame->getTexture()) return;
        m_buffer->SetFrame(frame->getRectInPixels(), frame->isRotated(), frame->isMirror());
        m_buffer->setTexture(frame->getTexture());
    } else {
        CCTexture2D* texture = csprite->GetFirstTexture2D();
        if (!texture) return;
        // The whole texture: a frame of an earlier delivery no longer applies.
        m_buffer->SetFrame(CCRect(), false, false);
        m_buffer->setTexture(texture);
    }
    // Reached after a texture was set; the early returns above leave the release time as it was.
    csprite->SetDelayReleaseTime(m_delayReleaseMs);
}

// Deletes the listener, so it has to come from `new` and must not be used afterwards. The buffer's
// pointer is cleared if it still leads here, so that a newer listener is not cut off.
void myParticleTexListner::Free() {
    if (m_buffer && m_buffer->m_listener == this) m_buffer->m_listener = nullptr;
    delete this;
}

// Cuts the tie without deleting, since the request may still hold this pointer; the deletion is
// left to Free.
void myParticleTexListner::Release() {
    m_alive = false;
    m_buffer = nullptr;
}

// SetMaterialType returns early for the type already set, so without this call the initial
// material would get no shader or blending.
myCCParticleRenderBuffer::myCCParticleRenderBuffer() { UpdateMaterial(); }

myCCParticleRenderBuffer::~myCCParticleRenderBuffer() {
    // Told first: cancelling the request below may free the listener.
    if (m_listener) m_listener->Release();
    m_listener = nullptr;
    m_loader.reset();
}

void myCCParticleRenderBuffer::setTexture(CCTexture2D* texture) {
    if (texture != m_texture.get()) m_texture = texture;
}

void myCCParticleRenderBuffer::SetMaterialType(MaterialType type) {
    if (type == m_materialType) return;
    m_materialType = type;
    UpdateMaterial();
}

void myCCParticleRenderBuffer::UpdateMaterial() {
    switch (m_materialType) {
    case MT_ALPHA:
        SetShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorNoMVP"));
        m_blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        break;
    case MT_ADD:
        SetShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderParticleAddBlend"));
        // The source is added in full and the background fades with source alpha: 0.5 over 0.4
        // gives 0.9 at alpha 0 and 0.5 at alpha 1.
        m_blend = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        break;
    // Other types change the blending but keep the program that was set before.
    default: m_blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}; break;
    }
}

void myCCParticleRenderBuffer::SetShaderProgram(CCGLProgram* program) {
    if (program != m_program.get()) m_program = program;
}

void myCCParticleRenderBuffer::NotitySizeChange(uint32_t vertexCapacity, uint32_t indexCapacity) {
    // Old vertices are not carried over. The capacities go to 0 before anything can fail, so after
    // a failure TransformVertices refuses to draw instead of using memory that is not there.
    m_vertices.reset();
    m_byteSize = 0;
    m_vertexCapacity = m_indexCapacity = 0;
    // Matters where size_t has 32 bits: at 24 bytes a vertex, more than 178956970 vertices would
    // wrap to a small allocation.
    if (vertexCapacity > std::numeric_limits<size_t>::max() / sizeof(ccV3F_C4B_T2F)) return;
    const size_t bytes = size_t{vertexCapacity} * sizeof(ccV3F_C4B_T2F);
    if (bytes > 0) {
        // The memory is uninitialised, so the vertices have to be written before they are drawn.
        m_vertices.reset(static_cast<ccV3F_C4B_T2F*>(std::malloc(bytes)));
        if (!m_vertices) return;
    }
    m_byteSize = bytes;
    m_vertexCapacity = vertexCapacity;
    m_indexCapacity = indexCapacity;
}

void myCCParticleRenderBuffer::SetTexturePath(const std::string& path) {
    // Only the newest request may set the texture.
    if (m_listener) m_listener->Release();
    // Made and given its animation name before the loader exists, so that it is ready however
    // early the delivery comes.
    m_listener = new myParticleTexListner(this);
    m_loader.reset();
    // "smoke#burn" loads "smoke" and takes the animation "burn". Without "#" the whole path is
    // loaded and the empty name selects the csprite's first texture.
    const size_t hash = path.find('#');
    m_listener->SetAnimName(hash == std::string::npos ? std::string() : path.substr(hash + 1));
    m_loader = std::make_unique<myCCResCspriteLoader>(path.substr(0, hash), m_listener, kTexturePriority);
}

void myCCParticleRenderBuffer::SetFrame(const CCRect& rect, bool rotated, bool flippedX) {
    m_frameRect = rect;
    m_frameRotated = rotated;
    m_frameFlippedX = flippedX;
}

// Checks program, memory and capacities, then moves the vertices in place by the current
// model-view matrix. A second run over the same vertices would apply the matrix twice, so they
// must be written anew for each draw, or `move` must be false.
bool myCCParticleRenderBuffer::TransformVertices(uint32_t vertexCount, uint32_t indexCount, bool move) {
    if (!m_program || !m_vertices || m_vertexCapacity < vertexCount || m_indexCapacity < indexCount) return false;
    if (!move) return true;
    const kmMat4& modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    ccV3F_C4B_T2F* vertices = m_vertices.get();
    for (uint32_t i = 0; i < vertexCount; ++i) vertices[i].vertices = kmVec3Transform(vertices[i].vertices, modelView);
    return true;
}

void myCCParticleRenderBuffer::DrawBillboardBuffer(uint32_t vertexCount, uint32_t indexCount, float push, bool placed) {
    if (!TransformVertices(vertexCount, indexCount, !placed)) return;
    ccV3F_C4B_T2F* vertices = m_vertices.get();
    if (!placed && m_materialType == MT_ADD) {
        for (uint32_t i = 0; i < vertexCount; ++i) {
            float& z = vertices[i].vertices.z;
            // Moves the vertex away from z = 0 on its own side: with a push of 1, -5 becomes -6
            // and 5 becomes 6, while 0 becomes 1.
            z = z < 0 ? z - push : z + push;
        }
    }
    // Four vertices of the 24-byte layout are one quad.
    static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 4 * sizeof(ccV3F_C4B_T2F));
    // One to three vertices left over after the last full quad are not drawn. The buffer has a
    // single quad command, which the next call initialises again.
    m_quadCommand.init(0, m_texture ? m_texture->getName() : 0, m_program.get(), m_blend,
                       reinterpret_cast<const ccV3F_C4B_T2F_Quad*>(vertices), vertexCount / 4,
                       kmGLGetMatrix(KM_GL_MODELVIEW), false);
    myCCDirector::sharedDirector()->getRenderer()->addCommand(&m_quadCommand);
}

// Uses one command per strip and keeps them for later calls. They are held by pointer, so growing
// the list does not move a command whose address the renderer was given.
void myCCParticleRenderBuffer::DrawRibbonBuffer(uint32_t vertexCount, uint32_t indexCount, float push,
                                                std::span<const Strip> strips) {
    if (!TransformVertices(vertexCount, indexCount)) return;
    ccV3F_C4B_T2F* vertices = m_vertices.get();
    if (m_materialType == MT_ADD) {
        // Replaces the depth instead of shifting it, so all ribbon vertices end up at the same z.
        for (uint32_t i = 0; i < vertexCount; ++i) vertices[i].vertices.z = push;
    }
    while (m_stripCommands.size() < strips.size()) m_stripCommands.push_back(std::make_unique<myTrianglesCommand>());
    const kmMat4& modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    myRenderer* renderer = myCCDirector::sharedDirector()->getRenderer();
    for (size_t i = 0; i < strips.size(); ++i) {
        const Strip& strip = strips[i];
        // A segment needs two vertex pairs, so fewer than 4 vertices draw nothing; 4 give 6
        // indices and 6 give 12. A strip that reaches past vertexCount would show vertices not
        // meant for this draw.
        if (strip.vertexCount < 4 || strip.firstVertex + strip.vertexCount > vertexCount) continue;
        // Each segment between two vertex pairs of the chain is one quad of six indices.
        const myTrianglesCommand::Triangles triangles{vertices + strip.firstVertex, strip.vertexCount,
                                                      (strip.vertexCount / 2 - 1) * 6};
        myTrianglesCommand& command = *m_stripCommands[i];
        command.init(0, m_texture ? m_texture->getName() : 0, m_program.get(), m_blend, triangles, modelView);
        renderer->addCommand(&command);
    }
}

}  // namespace quellix
