/*
 * Grows, ages and draws the trails behind visual particles. Draw claims chains for particles while
 * free ones last, notes their world positions and runs UpdateData, which lays elements along the
 * path, spreads the texture, decays colour and width and writes two vertices an element for the
 * render buffer to queue. The chains share one element pool cut into equal rings, so slot
 * arithmetic depends on m_maxElements, and the pool is laid out again after that or the chain
 * count changes; setters only mark this in m_rebuildPending. A chain stays claimed until
 * ClearChain, ParticleExpired or ResetData frees it.
 */
#include "effects/particles/ribbon_renderer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "effects/particles/attribute_chain.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_technique.h"
#include "foundation/math/saturate.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

using H = myCCParticleHelper;

/// The running distances along one chain, shared by every ribbon renderer: the GL thread draws one at a time.
std::array<float, myCCRibbonParticleRenderer::kMaxElements> g_distances;

// The mask wraps instead of limiting: 2 * 255 = 510 would come out as 254. It relies on
// UpdateColour having clamped the components to 0 to 1, which it does for the chains UpdateBuffer
// writes: those in use with two elements or more.
uint8_t colourByte(float component) { return static_cast<uint8_t>(saturate<uint32_t>(component * 255) & 0xFF); }

}  // namespace

// A friend of the renderer, so that rows can name its private fields and setters. Length and
// element count go through setters because both have limits and feed m_elementLength. A negative
// count becomes 0 and then the minimum 5; cast as it is, -1 would turn into 4294967295 and end as
// the maximum 200.
struct RibbonAttributes {
    using R = myCCRibbonParticleRenderer;
    static const ScriptAttributeTable<R>& table() {
        static const ScriptAttributeTable<R> rows{
            ScriptValue("ribbon_width", &R::m_width, R::DEFAULT_WIDTH),
            ScriptAccessor<R>(
                "ribbon_length", [](R& r) { return r.m_trailLength; }, [](R& r, float v) { r.SetTrailLength(v); }, 0.f,
                R::DEFAULT_TRAIL_LEN),
            ScriptAccessor<R>(
                "ribbon_max_element", [](R& r) { return static_cast<int>(r.m_maxElements); },
                [](R& r, int v) { r.SetMaxElements(static_cast<uint32_t>(std::max(v, 0))); }, 0,
                static_cast<int>(R::DEFAULT_MAX_ELEMENT)),
            ScriptValue("ribbon_uv_dir", &R::m_uvDirection, R::DEFAULT_UV_DIR),
            // Spelt so in stored scripts.
            ScriptValue("ribbon_colour", &R::m_colour, R::DEFAULT_COLOR),
            ScriptValue("ribbon_change_color", &R::m_changeColour, R::DEFAULT_CHANGE_COLOR),
            ScriptValue("ribbon_change_width", &R::m_changeWidth, R::DEFAULT_CHANGE_WIDTH),
        };
        return rows;
    }
};

using RibbonChain = AttributeChain<myCCRibbonParticleRenderer, myCCParticleRenderer, RibbonAttributes>;

myCCRibbonParticleRenderer::myCCRibbonParticleRenderer(myCCParticleTechnique* technique)
    : myCCParticleRenderer(technique) {
    m_typeName = "RibbonTrail";
    // Without a buffer Draw returns at once and UpdateBuffer reports false, so a template holds
    // attributes but draws nothing. This is why m_buffer is tested for null throughout.
    if (!IsTemplate()) m_buffer = std::make_unique<myCCParticleRenderBuffer>();
}

myCCRibbonParticleRenderer::~myCCRibbonParticleRenderer() = default;

// The defaults give 128 / 50 = 2.56 between elements. The rings wrap at this count, so a change
// needs the pool laid out afresh; UpdateData does that before it extends a trail.
void myCCRibbonParticleRenderer::SetMaxElements(uint32_t count) {
    m_maxElements = std::clamp(count, kMinElements, kMaxElements);
    m_elementLength = m_trailLength / static_cast<float>(m_maxElements);
    m_rebuildPending = true;
}

// Needs no rebuild, as the pool's size does not depend on the length: elements already laid stay
// put and later ones take the new spacing. The minimum 32 over at most 200 elements is 0.16, which
// keeps the divisor in UpdateTrail above 0.
void myCCRibbonParticleRenderer::SetTrailLength(float length) {
    m_trailLength = std::max(length, kMinTrailLength);
    m_elementLength = m_trailLength / static_cast<float>(m_maxElements);
}

void myCCRibbonParticleRenderer::NotifyParticleQuota(uint32_t quota) {
    quota = std::min(quota, kMaxChains);
    // A rebuild empties every trail, so an unchanged quota must not cause one. The limit is
    // applied first: going from 60 to 80 is 50 both times and returns here.
    if (quota == m_particleQuota) return;
    m_particleQuota = m_chainCount = quota;
    m_rebuildPending = true;
}

void myCCRibbonParticleRenderer::SetMaterialType(MaterialType type) {
    myCCParticleRenderer::SetMaterialType(type);
    if (m_buffer) m_buffer->SetMaterialType(type);
}

void myCCRibbonParticleRenderer::SetMaterialTexture(const std::string& name) {
    myCCParticleRenderer::SetMaterialTexture(name);
    // The path is the inherited m_fullTextureName, not the name passed in, so the base class has
    // to run first. An empty name leaves the buffer's texture as it is.
    if (m_buffer && !name.empty()) m_buffer->SetTexturePath(m_fullTextureName);
}

void myCCRibbonParticleRenderer::CopyAttributesTo(myCCParticleRenderer* target) const {
    RibbonChain::Copy(*this, target);
    // The target's pool must match the copied element count, so its trails start over at its next
    // UpdateData. A target of another renderer type has no pool to rebuild.
    if (auto* ribbon = dynamic_cast<myCCRibbonParticleRenderer*>(target)) ribbon->m_rebuildPending = true;
}

// The index is reset along with the chain: the freed chain can go to another particle, and a stale
// index would let two particles feed one trail.
void myCCRibbonParticleRenderer::ParticleExpired(myCCParticle* particle) {
    if (particle->m_visualIndex >= 0) ClearChain(static_cast<uint32_t>(particle->m_visualIndex));
    particle->m_visualIndex = -1;
}

// Returns false once the fade is over. From a time to live of 0 with steps of 0.125, the calls
// leave -0.125 and -0.25 and return true, then -0.375 and return false.
bool myCCRibbonParticleRenderer::FadeOutParticle(myCCParticle* particle, float dt) {
    if (particle->m_visualIndex >= 0) {
        RemoveCountChian(static_cast<uint32_t>(particle->m_visualIndex),
                         saturate<uint32_t>(std::floor(static_cast<float>(m_fadeCount) * dt / kFadeTime)));
    }
    particle->m_timeToLive -= dt;
    return particle->m_timeToLive >= -kFadeTime;
}

void myCCRibbonParticleRenderer::ResetData() {
    // An emptied chain starts no streak from its old trail.
    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) ClearChain(chain);
    std::fill(m_chainInUse.begin(), m_chainInUse.end(), 0);
}

void myCCRibbonParticleRenderer::AddChainElement(uint32_t chain, const kmVec3& position) {
    if (chain >= m_chainCount || chain >= m_segments.size()) return;
    ChainSegment& segment = m_segments[chain];
    if (segment.head == SEGMENT_EMPTY) {
        segment.head = segment.tail = m_maxElements - 1;
    } else {
        // The head moves down through the ring, so walking from head to tail goes up. With 5 slots
        // the first element takes slot 4 and the next four 3, 2, 1 and 0; the sixth wraps the head
        // to 4, meets the tail and pushes it to 3, leaving five elements.
        segment.head = segment.head == 0 ? m_maxElements - 1 : segment.head - 1;
        // A full chain drops its oldest element.
        if (segment.head == segment.tail) segment.tail = segment.tail == 0 ? m_maxElements - 1 : segment.tail - 1;
    }
    m_elements[segment.start + segment.head] = {m_colour, position, {}, {}, m_width};
}

// The last element is never taken, so UpdateTrail still has a head to measure from. Emptying a
// chain is left to ClearChain.
bool myCCRibbonParticleRenderer::RemoveChainElement(uint32_t chain) {
    if (chain >= m_segments.size() || GetNumChainElements(chain) < 2) return false;
    ChainSegment& segment = m_segments[chain];
    segment.tail = segment.tail == 0 ? m_maxElements - 1 : segment.tail - 1;
    return true;
}

void myCCRibbonParticleRenderer::RemoveCountChian(uint32_t chain, uint32_t count) {
    for (uint32_t i = 0; i < count && RemoveChainElement(chain); ++i) {
    }
}

uint32_t myCCRibbonParticleRenderer::GetNumChainElements(uint32_t chain) const {
    if (chain >= m_segments.size()) return 0;
    const ChainSegment& segment = m_segments[chain];
    if (segment.head == SEGMENT_EMPTY) return 0;
    // With 5 slots, head 1 and tail 4 give 4 elements; head 4 and tail 1 have wrapped and give 1 +
    // 5 - 4 + 1 = 3. A full ring needs no spare slot, because emptiness is marked by SEGMENT_EMPTY
    // and not by head meeting tail.
    return segment.tail >= segment.head ? segment.tail - segment.head + 1
                                        : segment.tail + m_maxElements - segment.head + 1;
}

void myCCRibbonParticleRenderer::ClearChain(uint32_t chain) {
    if (chain < m_segments.size()) m_segments[chain].head = m_segments[chain].tail = SEGMENT_EMPTY;
    if (chain < m_chainInUse.size()) m_chainInUse[chain] = 0;
}

int myCCRibbonParticleRenderer::FindFirstNoneVisible() const {
    for (uint32_t chain = 0; chain < m_chainInUse.size(); ++chain) {
        if (!m_chainInUse[chain]) return static_cast<int>(chain);
    }
    return -1;
}

std::vector<myCCRibbonParticleRenderer::RibbonElement> myCCRibbonParticleRenderer::GetChainElements(
    uint32_t chain) const {
    std::vector<RibbonElement> elements;
    const uint32_t count = GetNumChainElements(chain);
    // The head is read only when there are elements: a chain out of range counts 0 and must not
    // index m_segments.
    for (uint32_t i = 0, slot = count ? m_segments[chain].head : 0; i < count; ++i, slot = NextSlot(slot)) {
        elements.push_back(m_elements[m_segments[chain].start + slot]);
    }
    return elements;
}

void myCCRibbonParticleRenderer::Draw(std::list<myCCParticle*>& particles) {
    if (!m_buffer || !m_buffer->getTexture() || !m_technique) return;
    const bool local = m_technique->IsLocalSpace();
    const kmMat4& world = m_technique->GetWorldMatrix();

    for (myCCParticle* particle : particles) {
        if (particle->m_type != myCCParticle::PT_VISUAL) continue;
        if (particle->m_visualIndex < 0) {
            // m_chainInUse is empty until the first rebuild, so a Draw before it finds no chain
            // and only gets the pool laid out; particles claim theirs from the following Draw.
            const int chain = FindFirstNoneVisible();
            if (chain < 0) break;
            particle->m_visualIndex = chain;
        }
        const auto chain = static_cast<uint32_t>(particle->m_visualIndex);
        if (chain >= m_chainCount || chain >= m_chainPositions.size()) continue;
        // Laid elements are never moved, so they are kept in world space. In local space a
        // particle at rest inside a moving technique would stay at one position and leave no
        // trail.
        m_chainPositions[chain] = local ? kmVec3Transform(particle->m_position, world) : particle->m_position;
        // Marked within the loop, so that the next particle's search does not return the same
        // chain.
        m_chainInUse[chain] = 1;
    }
    ClearAllNodeVisible();
    // UpdateData can return true with nothing written, for instance when each trail has a single
    // element, hence the tests of both counts.
    if (UpdateData(m_technique->GetLastFrameTime()) && m_vertexCount != 0 && m_indexCount != 0) {
        m_buffer->DrawRibbonBuffer(m_vertexCount, m_indexCount, m_addPowerRatio, m_strips);
    }
}

void myCCRibbonParticleRenderer::ClearAllNodeVisible() {
    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) {
        if (!IsChainInUse(chain)) m_segments[chain].head = m_segments[chain].tail = SEGMENT_EMPTY;
    }
}

// The order matters: the rebuild sets the ring size the rest relies on, new elements change the
// distances UpdateUV measures, and UpdateBuffer copies the finished coordinates and colours.
bool myCCRibbonParticleRenderer::UpdateData(float dt) {
    if (m_rebuildPending) UpdateElementCount();
    UpdateAllTrail();
    UpdateUV();
    UpdateColour(dt);
    return UpdateBuffer();
}

// Two vertices and up to six indices an element: 50 chains of 50 elements make a pool of 2500,
// 5000 vertices and 15000 indices. All trails are dropped, since their slots no longer mean the
// same.
void myCCRibbonParticleRenderer::UpdateElementCount() {
    const uint32_t poolSize = m_chainCount * m_maxElements;
    m_elements.assign(poolSize, RibbonElement{});
    m_segments.assign(m_chainCount, ChainSegment{});
    for (uint32_t chain = 0; chain < m_chainCount; ++chain) m_segments[chain].start = chain * m_maxElements;
    m_chainPositions.resize(m_chainCount);
    // Resized and not cleared: particles keep the chains they own, and those still in range start
    // a new trail at their current position.
    m_chainInUse.resize(m_chainCount, 0);
    m_strips.reserve(m_chainCount);
    // Vertex memory depends on the product alone, so going from 10 chains of 50 to 5 chains of 100
    // keeps it.
    if (m_buffer && (2 * poolSize != m_vertexCapacity || 6 * poolSize != m_indexCapacity)) {
        m_vertexCapacity = 2 * poolSize;
        m_indexCapacity = 6 * poolSize;
        m_buffer->NotitySizeChange(m_vertexCapacity, m_indexCapacity);
    }
    m_rebuildPending = false;
}

void myCCRibbonParticleRenderer::UpdateAllTrail() {
    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) {
        if (IsChainInUse(chain)) UpdateTrail(chain);
    }
}

void myCCRibbonParticleRenderer::UpdateTrail(uint32_t chain) {
    const kmVec3& p = m_chainPositions[chain];
    const ChainSegment& segment = m_segments[chain];
    if (segment.head == SEGMENT_EMPTY) {
        AddChainElement(chain, p);
        return;
    }
    const kmVec3 d = p - m_elements[segment.start + segment.head].position;
    const float distance = kmVec3Length(d);
    const float length = m_elementLength;
    if (distance < length) return;
    // Elements one length apart on the line from the head toward the particle, the newest one to two lengths
    // behind it.
    const kmVec3 u = kmVec3Normalize(d);
    // An endless distance takes every element there is room for, one that is not a number none.
    const int64_t steps = saturate<int64_t>(std::floor(distance / length)) - 1;
    // One less than the ring holds, so the old head survives as the oldest element and the new
    // stretch stays joined to it.
    const int64_t n = std::min<int64_t>(steps, m_maxElements - 1);
    // Farthest first, as each call makes its element the head. With a length of 2 and the particle
    // 7 from the head, floor(3.5) - 1 = 2 elements go in, at 3 and then 5 from the old head. A
    // distance of 3 gives none yet.
    for (int64_t k = n; k >= 1; --k) AddChainElement(chain, p - u * (static_cast<float>(k) * length));
}

void myCCRibbonParticleRenderer::UpdateUV() {
    CCTexture2D* texture = m_buffer ? m_buffer->getTexture() : nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    const CCRect& frame = m_buffer ? m_buffer->getRect() : CCRect();
    if (texture && frame.size.width > 0 && frame.size.height >= 0) {
        const auto width = static_cast<float>(texture->getPixelsWide());
        const auto height = static_cast<float>(texture->getPixelsHigh());
        const bool rotated = m_buffer->IsFrameRotated();
        // A rotated frame covers its height across and its width down. At origin (64, 32) with
        // size 128 x 64 in a 512 x 512 texture, u runs from 0.125 to 0.25 and v from 0.0625 to
        // 0.3125.
        const float a = rotated ? frame.size.height : frame.size.width;
        const float b = rotated ? frame.size.width : frame.size.height;
        u0 = frame.origin.x / width;
        u1 = (frame.origin.x + a) / width;
        v0 = frame.origin.y / height;
        v1 = (frame.origin.y + b) / height;
        if (m_buffer->IsFrameFlippedX()) std::swap(u0, u1);
    }

    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) {
        const uint32_t count = GetNumChainElements(chain);
        if (!IsChainInUse(chain) || count < 2) continue;
        const ChainSegment& segment = m_segments[chain];
        float total = 0;
        // The total is known only after the whole walk, so the distances are stored first and
        // scaled in a second pass. Elements 3 and then 2 apart give 0, 3 and 5, scaled to 0, 0.6
        // and 1. The array has kMaxElements entries, which no ring exceeds.
        for (uint32_t i = 0, slot = segment.head; i < count; ++i) {
            const uint32_t next = NextSlot(slot);
            g_distances[i] = total;
            if (i + 1 < count)
                total +=
                    kmVec3Length(m_elements[segment.start + next].position - m_elements[segment.start + slot].position);
            slot = next;
        }
        // For a trail of almost no length this avoids dividing by 0: multiplying by the tiny total
        // leaves every share close to 0.
        const float scale = total > 0.001f ? 1 / total : total;
        for (uint32_t i = 0, slot = segment.head; i < count; ++i, slot = NextSlot(slot)) {
            RibbonElement& element = m_elements[segment.start + slot];
            const float g = g_distances[i] * scale;
            if (m_uvDirection == 0) {
                const float v = v0 + (v1 - v0) * g;
                element.firstEdgeTexCoord = {u0, v};
                element.secondEdgeTexCoord = {u1, v};
            } else if (m_uvDirection == 1) {
                const float u = u0 + (u1 - u0) * g;
                element.firstEdgeTexCoord = {u, v0};
                element.secondEdgeTexCoord = {u, v1};
            }
        }
    }
}

// The decay adds up in the elements themselves, so older ones have lost more and the trail fades
// toward its tail. A lone element is skipped and keeps its starting colour until a second one
// joins it.
void myCCRibbonParticleRenderer::UpdateColour(float dt) {
    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) {
        const uint32_t count = GetNumChainElements(chain);
        if (!IsChainInUse(chain) || count < 2) continue;
        for (uint32_t i = 0, slot = m_segments[chain].head; i < count; ++i, slot = NextSlot(slot)) {
            RibbonElement& element = m_elements[m_segments[chain].start + slot];
            ccColor4F& c = element.colour;
            c = {std::clamp(c.r - m_changeColour.r * dt, 0.f, 1.f), std::clamp(c.g - m_changeColour.g * dt, 0.f, 1.f),
                 std::clamp(c.b - m_changeColour.b * dt, 0.f, 1.f), std::clamp(c.a - m_changeColour.a * dt, 0.f, 1.f)};
            // Not clamped: a negative width turns the ribbon over.
            element.width -= m_changeWidth * dt;
        }
    }
}

bool myCCRibbonParticleRenderer::UpdateBuffer() {
    // Cleared before any return, so that a missing buffer leaves no strips or counts from the
    // frame before.
    m_vertexCount = m_indexCount = 0;
    m_strips.clear();
    ccV3F_C4B_T2F* vertices = m_buffer ? m_buffer->GetVertices() : nullptr;
    if (!vertices) return false;
    if (m_segments.empty()) return true;
    const uint32_t capacity = m_buffer->GetVertexCapacity();

    for (uint32_t chain = 0; chain < m_segments.size(); ++chain) {
        const uint32_t count = GetNumChainElements(chain);
        // A chain that does not fit is left out whole, so a strip never ends partway. This also
        // covers a capacity of 0.
        if (!IsChainInUse(chain) || count < 2 || m_vertexCount + 2 * count > capacity) continue;
        const ChainSegment& segment = m_segments[chain];
        m_strips.push_back({m_vertexCount, 2 * count});
        uint32_t previous = segment.head;
        for (uint32_t i = 0, slot = segment.head; i < count; ++i) {
            const uint32_t next = NextSlot(slot);
            const RibbonElement& e = m_elements[segment.start + slot];
            kmVec3 along;
            if (count >= 3) {
                const kmVec3& before = m_elements[segment.start + previous].position;
                const kmVec3& after = m_elements[segment.start + next].position;
                // Runs from newer to older: toward the neighbour at either end, and between both
                // neighbours elsewhere, so that adjoining quads share a slanted edge at a bend.
                along = i == 0 ? after - e.position : i + 1 == count ? e.position - before : after - before;
            }
            // For a direction of (1, 0, 0) and a width of 16 the side is (0, -8, 0), so an element
            // at (10, 5) gets its first vertex at (10, 13) and its second at (10, -3).
            const kmVec3 side = kmVec3Normalize(kmVec3Cross(along, kmVec3{0, 0, 1})) * (e.width * 0.5f);
            const ccColor4B colour{colourByte(e.colour.r), colourByte(e.colour.g), colourByte(e.colour.b),
                                   colourByte(e.colour.a)};
            vertices[m_vertexCount++] = {e.position - side, colour, {e.firstEdgeTexCoord.x, e.firstEdgeTexCoord.y}};
            vertices[m_vertexCount++] = {e.position + side, colour, {e.secondEdgeTexCoord.x, e.secondEdgeTexCoord.y}};
            // Two triangles join each element to the one before: 4 elements give 8 vertices and 18
            // indices.
            if (i > 0) m_indexCount += 6;
            previous = slot;
            slot = next;
        }
    }
    return true;
}

bool myCCRibbonParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return RibbonChain::Set(*this, name, text);
}
bool myCCRibbonParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return RibbonChain::Get(*this, name, buffer, size);
}
void myCCRibbonParticleRenderer::SaveScript(TiXmlElement* element) { RibbonChain::Save(*this, element); }

}  // namespace quellix
