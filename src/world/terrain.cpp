/*
 * Keeps the ground cells around the camera loaded, draws them, and lets tools edit how their brush
 * layers blend. On each visit the terrain turns the camera box into a window of cells, creates
 * nodes for cells entering it and drops those leaving it, then collects slices and chunks from the
 * nodes and draws them. A node loads its slice image and its draw chunk separately, and either may
 * arrive later through a listener, so what is not ready is left out of the drawing. Chunk edits
 * change the layer list and the channels of a CPU blend buffer together, then write the brush ids
 * back into the grid cell. The far layer reuses a node for its single image and pans it through
 * its own camera.
 */
#include "world/terrain.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/scene/camera.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

// Null when the object is null, is not a csprite, or has a first texture of another type; callers
// store or test that null.
CCTexture2D* firstTexture(myResObj* object) {
    auto* csprite = dynamic_cast<myCCResCsprite*>(object);
    return csprite ? dynamic_cast<CCTexture2D*>(csprite->GetFirstTexture2D()) : nullptr;
}

// The row is the layer count less one and the column is 1 with a bright map: three layers with a
// bright map pick row 2, column 1, "ShaderTerrainLayer3_s".
constexpr const char* kLayerPrograms[myCCDrawChunk::kMaxLayers][2] = {
    {"ShaderTerrainLayer1", "ShaderTerrainLayer1_s"},
    {"ShaderTerrainLayer2", "ShaderTerrainLayer2_s"},
    {"ShaderTerrainLayer3", "ShaderTerrainLayer3_s"},
    {"ShaderTerrainLayer4", "ShaderTerrainLayer4_s"},
};

/// A zeroed blend buffer of 64 x 64 pixels of 4 bytes.
std::unique_ptr<PixelBox> newBlendBuffer() {
    constexpr int kSize = myCCDrawChunk::kBlendTextureSize;
    // The trailing parentheses zero the array. A texture made from this buffer, and channels not
    // yet painted, rely on starting at 0.
    std::shared_ptr<uint8_t[]> storage(new uint8_t[kSize * kSize * 4]());
    return std::make_unique<PixelBox>(Box{0, 0, kSize, kSize}, kPixelFormatRGBA8888, storage, storage.get(), kSize);
}

Ref<CCTexture2D> textureOfBuffer(const PixelBox& buffer) {
    auto texture = makeRef<CCTexture2D>();
    if (!texture->initWithData(buffer.data, kPixelFormatRGBA8888, static_cast<unsigned>(buffer.getWidth()),
                               static_cast<unsigned>(buffer.getHeight()),
                               CCSize(float(buffer.getWidth()), float(buffer.getHeight())))) {
        return nullptr;
    }
    return texture;
}

}  // namespace

// Equal chunks compare false both ways, as std::sort requires, and so are drawn in no fixed order
// among themselves.
bool ChunkCompare::operator()(const myCCDrawChunk* a, const myCCDrawChunk* b) const {
    if (a->getLayers().size() != b->getLayers().size()) return a->getLayers().size() < b->getLayers().size();
    return a->firstBrush() < b->firstBrush();
}

// One missing or failed object abandons the whole set. After a first load that fails this way the
// alpha map is still null, and the cell's visit leaves the chunk out.
void TerrainBatchLoad::batchLoadFinish(myResObj** objects, int count) {
    for (int i = 0; i < count; ++i) {
        if (!objects[i] || !objects[i]->IsOk()) return;
    }
    m_chunk->prepare(objects, count);
}

// The draw chunk.

myCCDrawChunk* myCCDrawChunk::create(myCCTerrainNode* owner) {
    auto* chunk = new myCCDrawChunk;
    chunk->m_owner = owner;
    if (!chunk->init()) {
        delete chunk;
        return nullptr;
    }
    chunk->autorelease();
    return chunk;
}

myCCDrawChunk::~myCCDrawChunk() {
    modifiedSave();
    // The loader was given a plain pointer to m_batchListener. Members are destroyed only after
    // this body, so the loader is let go while its listener still exists.
    if (m_loader) {
        m_loader->clear();
        m_loader->release();
    }
}

bool myCCDrawChunk::init() {
    m_dirty = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_offset = CCPoint(0, 0);
    for (ccV3F_C4B_T2F& vertex : m_quad) vertex.colors = {255, 255, 255, 255};
    setTextureRect(CCRect(0, 0, kChunkSize, kChunkSize));
    return true;
}

void myCCDrawChunk::setTextureRect(const CCRect& rect) {
    m_vertexRect = rect;
    setContentSize(rect.size);
    m_offset =
        CCPoint((getContentSize().width - rect.size.width) / 2, (getContentSize().height - rect.size.height) / 2);
    const float x = m_offset.x, y = m_offset.y, w = rect.size.width, h = rect.size.height;
    // Top left, bottom left, top right, bottom right: a strip of two triangles.
    const float corners[4][4] = {{x, y + h, 0, 0}, {x, y, 0, 1}, {x + w, y + h, 1, 0}, {x + w, y, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        m_quad[i].vertices = {corners[i][0], corners[i][1], 0};
        m_quad[i].texCoords = {corners[i][2], corners[i][3]};
    }
    m_dirty = true;
}

// Builds the file list and m_layers in step, with the alpha map last, so the finished objects can
// be matched by position. Layers {7, 9, 0, 0} with both brushes named give two brush files and the
// alpha map: objects 0 and 1 are the layers, object 2 the alpha map.
void myCCDrawChunk::prepare(const SGridInfo& cell, const SGlobalTerrainData& terrain) {
    std::vector<std::string> files;
    m_layers.clear();
    for (const uint16_t id : cell.layer) {
        // Id 0 ends the list, so ids after a gap are not read.
        if (id == 0) break;
        const std::string brush = terrain.getTexbrushName(id);
        if (brush.empty()) continue;
        files.push_back(brush);
        m_layers.push_back({id, nullptr});
    }
    files.push_back(terrain.alphamapPath(cell.column, cell.row));
    // The old loader goes before the listener it was given is replaced below.
    if (m_loader) {
        m_loader->clear();
        m_loader->release();
    }
    m_loader = new BatchLoader(files, false);
    m_batchListener = std::make_unique<TerrainBatchLoad>(this);
    // Started last, so that m_layers, m_loader and the listener are complete whenever the result
    // comes in.
    m_loader->startBatchLoad(m_batchListener.get());
}

void myCCDrawChunk::prepare(myResObj** objects, int count) {
    if (count < 2) return;
    m_alphamap = firstTexture(objects[count - 1]);
    // The smaller count wins, since m_layers may have been edited while the load was running.
    const size_t layers = std::min<size_t>(static_cast<size_t>(count - 1), m_layers.size());
    for (size_t i = 0; i < layers; ++i) m_layers[i].texture = firstTexture(objects[i]);
    m_materialDirty = true;
    updateMaterial();
}

// These layers carry brush id 0, as they come from textures and not from the terrain's brush
// table. Textures past the fourth are dropped.
void myCCDrawChunk::prepare(CCTexture2D** textures, int count, CCTexture2D* alpha) {
    m_layers.clear();
    for (int i = 0; i < std::min(count, kMaxLayers); ++i) m_layers.push_back({0, textures[i]});
    m_alphamap = alpha;
    if (!m_layers.empty() && m_layers.front().texture) {
        const CCSize size = m_layers.front().texture->getContentSize();
        setTextureRect(CCRect(0, 0, size.width, size.height));
    }
    // This program only stands in: with layers present, the dirty flag makes the next draw swap it
    // for the terrain program that fits their number.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor", true));
    m_materialDirty = true;
}

// Leaves the material alone, because the program depends on the number of layers and the bright
// map, not on which textures are bound.
void myCCDrawChunk::setTexture(int layer, CCTexture2D* texture) {
    if (layer >= 0 && static_cast<size_t>(layer) < m_layers.size())
        m_layers[static_cast<size_t>(layer)].texture = texture;
}

void myCCDrawChunk::setAlphamap(CCTexture2D* alpha) { m_alphamap = alpha; }

// Picks the program again only after a change. With no layers the flag stays set, so the choice is
// made once layers exist; the row index below needs at least one.
void myCCDrawChunk::updateMaterial() {
    if (!m_materialDirty || m_layers.empty()) return;
    const size_t layers = std::min<size_t>(m_layers.size(), kMaxLayers);
    m_programKey = kLayerPrograms[layers - 1][m_brightTexture ? 1 : 0];
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(m_programKey, true);
    setShaderProgram(program);
    // A location of -1 makes draw skip the colour uniform.
    m_specColorLocation = m_brightTexture && program ? program->getUniformLocationForName("spec_color") : -1;
    m_materialDirty = false;
}

void myCCDrawChunk::draw() {
    if (m_layers.empty() || !m_alphamap) return;
    updateMaterial();
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(kmGLGetMatrix(KM_GL_MODELVIEW));
    if (m_brightTexture && m_specColorLocation >= 0) glUniform4fv(m_specColorLocation, 1, m_specColor);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Units as the terrain programs read them: the alpha map, layer 0, the bright map, layers 1 to 3.
    constexpr GLenum kLayerUnits[kMaxLayers] = {GL_TEXTURE1, GL_TEXTURE3, GL_TEXTURE4, GL_TEXTURE5};
    for (size_t i = 0; i < m_layers.size() && i < kMaxLayers; ++i) {
        glActiveTexture(kLayerUnits[i]);
        // A layer without a texture binds 0, so its unit does not keep the texture of the chunk
        // drawn before.
        glBindTexture(GL_TEXTURE_2D, m_layers[i].texture ? m_layers[i].texture->getName() : 0);
    }
    if (m_brightTexture) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m_brightTexture->getName());
    }
    // Unit 0 comes last, which leaves it the active unit when draw returns.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_alphamap->getName());
    // The cache no longer knows what unit 0 holds.
    GLStateCache::forgetTexture(m_alphamap->getName());
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
    // The attribute pointers below are addresses in m_quad itself, not offsets into a buffer
    // object, so they need no vertex buffer to be bound at this point.
    const auto* base = reinterpret_cast<const char*>(m_quad);
    constexpr GLsizei kStride = sizeof(ccV3F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLStateCache::addDraws(1);
}

// Editing a chunk.

void myCCDrawChunk::createGPUBlendTextures() {
    if (!m_blendBuffer) {
        m_blendBuffer = newBlendBuffer();
        if (m_alphamap) m_alphamap->download(*m_blendBuffer);
    }
    if (!m_alphamap) m_alphamap = textureOfBuffer(*m_blendBuffer);
}

// Resizing keeps the maps already made and adds null entries, which getLayerBlendMap fills on
// demand.
void myCCDrawChunk::createLayerBlendMaps() { m_blendMaps.resize(m_layers.size()); }

void myCCDrawChunk::checkLayers(bool create) {
    if (!create) return;
    createGPUBlendTextures();
    createLayerBlendMaps();
}

myCCLayerBlendMap* myCCDrawChunk::getLayerBlendMap(int layer) {
    // Must precede the range check, since it sizes m_blendMaps to the layers and makes the buffer
    // that a new map is given.
    checkLayers(true);
    if (layer < 0 || static_cast<size_t>(layer) >= m_blendMaps.size()) return nullptr;
    Ref<myCCLayerBlendMap>& map = m_blendMaps[static_cast<size_t>(layer)];
    if (!map) map = makeRef<myCCLayerBlendMap>(m_blendBuffer.get(), m_alphamap.get(), static_cast<uint8_t>(layer));
    return map.get();
}

void myCCDrawChunk::uploadBlendBuffer() {
    if (m_blendBuffer && m_alphamap) m_alphamap->upload(*m_blendBuffer, *m_blendBuffer);
}

// The range check also takes the -1 that a layer count of 0 would produce. A channel is the byte
// index within a pixel.
void myCCDrawChunk::clearGPUBlendChannel(int channel) {
    if (!channelInRange(channel) || !m_blendBuffer) return;
    for (int y = 0; y < kBlendTextureSize; ++y) {
        for (int x = 0; x < kBlendTextureSize; ++x) m_blendBuffer->getColourAt(x, y)[channel] = 0;
    }
    uploadBlendBuffer();
}

void myCCDrawChunk::copyBlendTextureChannel(int from, int to) {
    if (!channelInRange(from) || !channelInRange(to)) return;
    checkLayers(true);
    for (int y = 0; y < kBlendTextureSize; ++y) {
        for (int x = 0; x < kBlendTextureSize; ++x) {
            uint8_t* pixel = m_blendBuffer->getColourAt(x, y);
            pixel[to] = pixel[from];
        }
    }
    uploadBlendBuffer();
}

// Closes the gap left by a layer, and must run while m_layers still counts that layer. With three
// layers and from 0, channel 1 goes to 0, 2 goes to 1, and 2 is cleared. Rising order matters:
// each channel is read before it is overwritten.
void myCCDrawChunk::shiftDownGPUBlendChannels(int from) {
    const int count = static_cast<int>(m_layers.size());
    if (from < 0 || count == 0) return;
    for (int channel = from; channel + 1 < count; ++channel) copyBlendTextureChannel(channel + 1, channel);
    clearGPUBlendChannel(count - 1);
}

// Opens a gap for a layer already inserted in m_layers. With four layers and from 1, channel 2
// goes to 3, 1 goes to 2, and 1 is cleared. Running upwards instead would spread channel 1 over
// all the later ones.
void myCCDrawChunk::shiftUpGPUBlendChannels(int from) {
    const int count = static_cast<int>(m_layers.size());
    if (from < 0) return;
    for (int channel = count - 1; channel > from; --channel) copyBlendTextureChannel(channel - 1, channel);
    clearGPUBlendChannel(from);
}

// Entries are emptied, not erased, so the vector keeps matching the layers; the next request
// builds a map from the channel's new contents.
void myCCDrawChunk::deleteBlendMaps(int from) {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < m_blendMaps.size(); ++i) m_blendMaps[i] = nullptr;
}

// Writes the brushes back to the cell, and has the program chosen again because the layer count
// may differ.
void myCCDrawChunk::layersChanged() {
    if (m_owner) m_owner->updateGridData();
    m_materialDirty = true;
}

void myCCDrawChunk::addLayer(int index, const char* file) {
    if (!file || m_layers.size() >= kMaxLayers) return;
    SGlobalTerrainData* terrain = m_owner ? m_owner->terrain() : nullptr;
    const uint16_t brush = terrain ? static_cast<uint16_t>(terrain->getOrCreateTexResId(file)) : 0;
    // A negative index or one past the end appends: index 5 on two layers becomes layer 2.
    const bool last = index < 0 || static_cast<size_t>(index) >= m_layers.size();
    const size_t at = last ? m_layers.size() : static_cast<size_t>(index);
    // The layer goes in before the channels move, because checkLayers and the shift both work from
    // the new layer count.
    m_layers.insert(m_layers.begin() + static_cast<ptrdiff_t>(at),
                    {brush, CCTextureCache::sharedTextureCache()->addImage(file)});
    checkLayers(true);
    if (!last) {
        shiftUpGPUBlendChannels(static_cast<int>(at));
        deleteBlendMaps(static_cast<int>(at));
    } else {
        // The channel may still hold values from before, so a new last layer starts unpainted.
        clearGPUBlendChannel(static_cast<int>(at));
    }
    layersChanged();
}

// With three layers, removing layer 1 copies channel 2 to 1 and clears 2, and only then erases the
// layer; erasing first would make the shift stop one channel short.
void myCCDrawChunk::removeLayer(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_layers.size()) return;
    checkLayers(true);
    shiftDownGPUBlendChannels(index);
    m_layers.erase(m_layers.begin() + index);
    if (static_cast<size_t>(index) < m_blendMaps.size()) m_blendMaps.erase(m_blendMaps.begin() + index);
    checkLayers(true);
    // The maps behind the removed layer moved down one place but were built for their old channel,
    // so they are dropped and rebuilt when asked for.
    deleteBlendMaps(index);
    layersChanged();
}

void myCCDrawChunk::replaceLayer(int index, bool keepBlend, const char* file) {
    if (m_layers.empty() || !file) return;
    // Out-of-range indices are pulled in, not refused: with three layers, 9 means layer 2 and -1
    // means layer 0.
    index = std::clamp(index, 0, static_cast<int>(m_layers.size()) - 1);
    SGlobalTerrainData* terrain = m_owner ? m_owner->terrain() : nullptr;
    LayerInstance& layer = m_layers[static_cast<size_t>(index)];
    layer.brush = terrain ? static_cast<uint16_t>(terrain->getOrCreateTexResId(file)) : 0;
    layer.texture = CCTextureCache::sharedTextureCache()->addImage(file);
    // Layer 0 keeps its channel whatever keepBlend says. For the others the blend map goes too, as
    // it would show the channel from before clearing.
    if (!keepBlend && index > 0) {
        if (static_cast<size_t>(index) < m_blendMaps.size()) m_blendMaps[static_cast<size_t>(index)] = nullptr;
        checkLayers(true);
        clearGPUBlendChannel(index);
    }
    layersChanged();
}

// Switching on again keeps the buffer, texture and map that exist. Either way the material is
// marked, since the bright map decides the program column.
void myCCDrawChunk::enableBrightColor(bool on) {
    if (on) {
        if (!m_brightBuffer) {
            m_brightBuffer = newBlendBuffer();
            if (m_brightTexture) m_brightTexture->download(*m_brightBuffer);
        }
        if (!m_brightTexture) m_brightTexture = textureOfBuffer(*m_brightBuffer);
        if (!m_brightBlendMap)
            m_brightBlendMap = makeRef<myCCLayerBlendMap>(m_brightBuffer.get(), m_brightTexture.get(), 0);
    } else {
        // The map goes first, because it was built on the texture and the buffer released after
        // it.
        m_brightBlendMap = nullptr;
        m_brightTexture = nullptr;
        m_brightBuffer.reset();
    }
    m_materialDirty = true;
}

// Replaces any blend buffer with one that the alpha map allocates and fills; nothing is carried
// over from the old buffer.
void myCCDrawChunk::allocateBuffer() {
    if (!m_alphamap) return;
    m_blendBuffer = std::make_unique<PixelBox>(m_alphamap->allocateBuffer());
    m_alphamap->download(*m_blendBuffer);
}

// Maps are released before the buffers they were given. The alpha map and bright texture stay, so
// the chunk still draws, and the next edit downloads a fresh buffer.
void myCCDrawChunk::freeTemporaryResources() {
    m_blendMaps.clear();
    m_blendBuffer.reset();
    m_brightBlendMap = nullptr;
    m_brightBuffer.reset();
}

std::string myCCDrawChunk::getLayerTextureName(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= m_layers.size() || !m_owner || !m_owner->terrain()) return {};
    return m_owner->terrain()->getTexbrushName(m_layers[static_cast<size_t>(layer)].brush);
}

void myCCDrawChunk::modifiedSave() {
    if (!m_blendBuffer || !m_modified || !m_owner) return;
    auto image = makeRef<CCImage>();
    if (image->myinitWithImageData(m_blendBuffer->data, static_cast<int>(m_blendBuffer->getConsecutiveSize()),
                                   kImageFormatRawData, m_blendBuffer->getWidth(), m_blendBuffer->getHeight())) {
        image->saveToFile(m_owner->getBlendTexName().c_str(), false);
    }
}

// A terrain cell.

/// Hands the slice's texture to its cell once the csprite is ready; cut loose when the cell unloads first.
class myCCTerrainNode::SliceLoadListner final : public myResObj::Listner {
public:
    explicit SliceLoadListner(myCCTerrainNode* node) : m_node(node) {}
    void detach() { m_node = nullptr; }
    void OnPreparedCompleted(myResObj* object) override {
        if (!m_node) return;
        // The node forgets the listener here, so a later unload does not touch one that has
        // already been freed.
        m_node->m_sliceListener = nullptr;
        object->SetDelayReleaseTime(kSliceLingerMs);
        if (object->IsOk()) {
            if (CCTexture2D* texture = firstTexture(object))
                std::exchange(m_node, nullptr)->loadingSliceCallBack(texture);
        }
        m_node = nullptr;
    }
    // The listener must live on the heap and not be touched after this. Clearing the node's
    // pointer covers a load that ends without completing.
    void Free() override {
        if (m_node) m_node->m_sliceListener = nullptr;
        delete this;
    }

private:
    myCCTerrainNode* m_node;
};

// The node is autoreleased, so a caller that keeps it must retain it. The terrain data is held by
// plain pointer and must outlive the node.
myCCTerrainNode* myCCTerrainNode::create(const SGlobalTerrainData* terrain, myCCNode* owner) {
    auto* node = new myCCTerrainNode;
    node->m_terrain = terrain;
    node->m_owner = owner;
    node->autorelease();
    return node;
}

myCCTerrainNode::~myCCTerrainNode() { unload(); }

// Columns and rows count from 1: with origin 0 and tile size 256, column 1 is centred at 128 and
// column 3 at 640.
CCPoint myCCTerrainNode::centre() const {
    if (!m_cell || !m_terrain) return CCPoint(0, 0);
    const double size = m_terrain->tileSize;
    return CCPoint(static_cast<float>(m_terrain->originX + (m_cell->column - 0.5) * size),
                   static_cast<float>(m_terrain->originY + (m_cell->row - 0.5) * size));
}

void myCCTerrainNode::load(const SGridInfo* cell) {
    // The const is dropped because updateGridData writes edited brushes back into this cell.
    m_cell = const_cast<SGridInfo*>(cell);
    if (!cell) return;
    if (cell->flags & SGridInfo::kHasSlice)
        load(cell, m_terrain->generateSliceName(cell->column, cell->row, cell->flags));
    // A first layer of 0 means no layers at all, the same end mark that the chunk's prepare uses,
    // so no chunk is made.
    if (cell->layer[0] != 0) {
        createDrawChunk();
        if (m_chunk) m_chunk->prepare(*cell, *m_terrain);
    }
}

void myCCTerrainNode::load(const SGridInfo* cell, const std::string& image) {
    m_cell = const_cast<SGridInfo*>(cell);
    // An earlier load still under way is cut loose, so its image cannot replace the one asked for
    // now.
    if (m_sliceListener) m_sliceListener->detach();
    m_sliceListener = new SliceLoadListner(this);
    // A resource that is ready tells its listener at once.
    SliceLoadListner* listener = m_sliceListener;
    // Completion inside this constructor sets m_sliceListener to null, and make_unique forwards
    // its arguments by reference; the local copy keeps the pointer intact.
    m_sliceLoader = std::make_unique<myCCResCspriteLoader>(image, listener, kSlicePriority);
}

void myCCTerrainNode::loadingSliceCallBack(CCTexture2D* texture) {
    m_slice = myCCSprite::createWithTexture(texture);
    if (m_slice) m_slice->setPosition(centre());
}

// Detaching comes before the loader is destroyed, so nothing it sets off can call back into this
// node. A second call finds everything null and does nothing.
void myCCTerrainNode::unload() {
    if (m_sliceListener) {
        m_sliceListener->detach();
        m_sliceListener = nullptr;
    }
    m_sliceLoader.reset();
    m_slice = nullptr;
    m_chunk = nullptr;
}

// Hands out plain pointers, good only while this node keeps its slice and chunk. A chunk counts as
// ready once it has an alpha map.
void myCCTerrainNode::visit(std::vector<myCCNode*>& slices, std::vector<myCCDrawChunk*>& chunks) {
    if (m_slice) slices.push_back(m_slice.get());
    if (m_chunk && m_chunk->getAlphamap()) chunks.push_back(m_chunk.get());
}

void myCCTerrainNode::createDrawChunk() {
    m_chunk = myCCDrawChunk::create(this);
    if (m_chunk) m_chunk->setPosition(centre());
}

void myCCTerrainNode::updateGridData() {
    if (!m_cell || !m_chunk) return;
    const auto& layers = m_chunk->getLayers();
    // Unused places become 0, which ends the list at the next load: brushes 7 and 9 are stored as
    // {7, 9, 0, 0}. As the cell outlives the node, edits return when the cell is loaded again.
    for (size_t i = 0; i < 4; ++i) m_cell->layer[i] = i < layers.size() ? layers[i].brush : 0;
}

std::string myCCTerrainNode::getBlendTexName() const {
    return m_cell && m_terrain ? m_terrain->generateAlphamap(m_cell->column, m_cell->row) : std::string();
}

// The terrain.

myCCTerrain* myCCTerrain::create() { return createObject<myCCTerrain>(); }

myCCTerrain::~myCCTerrain() { unloadAll(); }

void myCCTerrain::setup(const SGlobalTerrainData& terrain) {
    // Nodes point at m_terrain and are owned through the grid. They must go before the data
    // changes and before Allocate overwrites their pointers.
    unloadAll();
    m_terrain = terrain;
    m_nodes.Allocate(terrain.columns, terrain.rows);
    m_cellIndex.Allocate(terrain.columns, terrain.rows);
    setContentSize(CCSize(10000, 10000));
}

// Copies the cells and indexes them by position. The index and the nodes point into m_cells, so it
// must not be resized while they are in use, which is why the nodes are unloaded first.
void myCCTerrain::loadgrid(const SGridInfo* cells, int count) {
    unloadAll();
    m_cells.assign(cells, cells + std::max(count, 0));
    m_cellIndex.Allocate(m_terrain.columns, m_terrain.rows);
    for (SGridInfo& cell : m_cells) {
        // Cell (1, 1) goes to index (0, 0). Cells outside the grid are not indexed, and of two
        // cells at one position the later wins.
        if (m_cellIndex.contains(cell.column - 1, cell.row - 1)) m_cellIndex.at(cell.column - 1, cell.row - 1) = &cell;
    }
    m_previous = {};
    removeAllChildrenWithCleanup(true);
}

void myCCTerrain::unloadAll() {
    for (int y = 0; y < m_nodes.rows(); ++y) {
        for (int x = 0; x < m_nodes.columns(); ++x) {
            if (myCCTerrainNode* node = std::exchange(m_nodes.at(x, y), nullptr)) {
                // Release alone may not destroy the node if another reference remains, so unload
                // stops its loading at once.
                node->unload();
                node->release();
            }
        }
    }
    m_previous = {};
}

int myCCTerrain::loadedCount() const {
    int count = 0;
    auto& nodes = const_cast<Array2d<myCCTerrainNode>&>(m_nodes);
    for (int y = 0; y < nodes.rows(); ++y) {
        for (int x = 0; x < nodes.columns(); ++x) count += nodes.at(x, y) != nullptr;
    }
    return count;
}

// Gives the first and last cell indices, both inclusive, of the box widened by the load extent.
// Without a tile size or a grid it gives the default window, whose last index lies below its
// first, so loops over it do not run.
myCCTerrain::Window myCCTerrain::windowFor(const kmAABB& box) const {
    const int t = m_terrain.tileSize;
    if (t <= 0 || m_nodes.columns() == 0 || m_nodes.rows() == 0) return {};
    const double e = m_loadExtent;
    auto index = [t](double value, int count) {
        // Rounds up to whole tiles and subtracts one: with tiles of 256, 300 gives 555 / 256 = 2,
        // so index 1, while exactly 256 gives index 0. Clamping means a camera beyond the map
        // still selects the border cells.
        return std::clamp(saturate<int>(std::trunc(value + t - 1)) / t - 1, 0, count - 1);
    };
    return {index(box.min.x - m_terrain.originX - e, m_nodes.columns()),
            index(box.min.y - m_terrain.originY - e, m_nodes.rows()),
            index(box.max.x - m_terrain.originX + e, m_nodes.columns()),
            index(box.max.y - m_terrain.originY + e, m_nodes.rows())};
}

myCCTerrainNode* myCCTerrain::getOrCreateNode(int x, int y) {
    if (!isValidIndex(x, y)) return nullptr;
    myCCTerrainNode*& node = m_nodes.at(x, y);
    if (!node && m_cellIndex.at(x, y)) {
        node = myCCTerrainNode::create(&m_terrain, this);
        // The grid's own reference, given back by the release in unloadAll or visit. Without it
        // the autoreleased node would be destroyed while the grid still points at it.
        node->retain();
        node->load(m_cellIndex.at(x, y));
    }
    return node;
}

myCCTerrainNode* myCCTerrain::pointIntersects(float x, float y) {
    const int t = m_terrain.tileSize;
    if (t <= 0) return nullptr;
    // Rounding down sends a point at -10 to index -1, which getNode rejects; truncation would put
    // it in cell 0. A point in a cell that is not loaded gives null too.
    const double column = std::floor((x - m_terrain.originX) / t), row = std::floor((y - m_terrain.originY) / t);
    return getNode(saturate<int>(column), saturate<int>(row));
}

// Appends the loaded nodes only and does not clear out first. The upper edge is inclusive, so a
// box ending exactly on a tile border also takes the next cell.
void myCCTerrain::boxIntersects(const kmAABB& box, std::vector<myCCTerrainNode*>& out) {
    const int t = m_terrain.tileSize;
    if (t <= 0) return;
    const int x0 = saturate<int>(std::floor((box.min.x - m_terrain.originX) / t));
    const int x1 = saturate<int>(std::floor((box.max.x - m_terrain.originX) / t));
    const int y0 = saturate<int>(std::floor((box.min.y - m_terrain.originY) / t));
    const int y1 = saturate<int>(std::floor((box.max.y - m_terrain.originY) / t));
    for (int y = std::max(y0, 0); y <= std::min(y1, m_nodes.rows() - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, m_nodes.columns() - 1); ++x) {
            if (myCCTerrainNode* node = m_nodes.at(x, y)) out.push_back(node);
        }
    }
}

void myCCTerrain::visit() {
    if (m_cells.empty()) return myCCNode::visit();
    const Window window = windowFor(m_cameraBox);
    for (int y = window.firstRow; y <= window.lastRow; ++y) {
        for (int x = window.firstColumn; x <= window.lastColumn; ++x) {
            // Only cells entering the window are asked for: moving from columns 2 to 5 to columns
            // 3 to 6 loads column 6, and the next loop drops column 2.
            if (!m_previous.contains(x, y)) getOrCreateNode(x, y);
        }
    }
    for (int y = m_previous.firstRow; y <= m_previous.lastRow; ++y) {
        for (int x = m_previous.firstColumn; x <= m_previous.lastColumn; ++x) {
            if (window.contains(x, y) || !isValidIndex(x, y)) continue;
            if (myCCTerrainNode* node = std::exchange(m_nodes.at(x, y), nullptr)) {
                node->unload();
                node->release();
            }
        }
    }
    // Stored only after both loops, which compare the old window with the new one.
    m_previous = window;

    {
        // The block ends before the base visit, so this node's transform applies to the ground
        // drawn here and is not still in force when that visit begins.
        const MatrixScope scope;
        transform();
        m_slices.clear();
        m_chunks.clear();
        for (int y = window.firstRow; y <= window.lastRow; ++y) {
            for (int x = window.firstColumn; x <= window.lastColumn; ++x) {
                // No bounds check is needed, since windowFor clamps to the grid or returns an
                // empty window.
                if (myCCTerrainNode* node = m_nodes.at(x, y)) node->visit(m_slices, m_chunks);
            }
        }
        for (myCCNode* slice : m_slices) slice->visit();
        std::sort(m_chunks.begin(), m_chunks.end(), ChunkCompare());
        for (myCCDrawChunk* chunk : m_chunks) chunk->visit();
    }
    myCCNode::visit();
}

// The far layer.

CCTerrainDown* CCTerrainDown::create() { return createObject<CCTerrainDown>(); }

// The node points at m_emptyTerrain and m_emptyCell. Unloading here ends its load while both still
// exist, even if something else holds a reference to the node.
CCTerrainDown::~CCTerrainDown() {
    if (m_node) m_node->unload();
}

// The image is read once, when a visit makes the node, so it must be set before then; the scene
// size is read at each camera update.
void CCTerrainDown::setSceneInfo(int width, int height, std::string image) {
    m_sceneWidth = width;
    m_sceneHeight = height;
    m_image = std::move(image);
}

void CCTerrainDown::visit() {
    if (!m_node && !m_image.empty()) {
        m_node = myCCTerrainNode::create(&m_emptyTerrain, this);
        m_node->load(&m_emptyCell, m_image);
    }
    myCCSprite* sprite = m_node ? m_node->getSlice() : nullptr;
    if (!sprite) return;
    // Placed once, when the slice has arrived, because its size is not known earlier. Until then
    // the overflows are 0 and the camera stays at the origin.
    if (!m_placed) {
        m_placed = true;
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        sprite->setPosition(0, 0);
        const CCSize size = sprite->getContentSize();
        const int w = saturate<int>(size.width), h = saturate<int>(size.height);
        const CCSize& window = myCCDirector::sharedWinSize();
        float scale = 1;
        // Only enlarges, by the larger ratio, so both axes are covered: a 1024 x 512 image in a
        // 1280 x 720 window scales by 1.40625 to 1440 x 720, leaving overflows of 160 and 0. The
        // size tests come first to avoid dividing by zero.
        if (w > 0 && h > 0 && (window.width / w > 1 || window.height / h > 1)) {
            scale = std::max(window.width / w, window.height / h);
        }
        sprite->setScale(scale);
        m_overflowX = saturate<int>(std::trunc(scale * w)) - saturate<int>(window.width);
        m_overflowY = saturate<int>(std::trunc(scale * h)) - saturate<int>(window.height);
    }
    sprite->visit();
}

void CCTerrainDown::updateCameraXYZ(float x, float y, float z) {
    if (!m_camera) return;
    if (!m_windowKnown) {
        m_windowKnown = true;
        const CCSize& window = myCCDirector::sharedWinSize();
        m_windowWidth = window.width;
        m_windowHeight = window.height;
    }
    const float spanX = m_sceneWidth - m_windowWidth, spanY = m_sceneHeight - m_windowHeight;
    // Maps the camera's range over the scene to half the overflow either way. With a scene 2280
    // wide, a window of 1280 and an overflow of 160, x 640 gives -80, 1140 gives 0 and 1640 gives
    // 80. A scene no wider than the window does not pan.
    const float ex = spanX > 0 ? ((x - m_windowWidth / 2) / spanX - 0.5f) * m_overflowX : 0;
    const float ey = spanY > 0 ? ((y - m_windowHeight / 2) / spanY - 0.5f) * m_overflowY : 0;
    m_camera->setEyeXYZ(ex, ey, z);
    // The centre shares the eye's x and y, so the camera slides without tilting.
    m_camera->setCenterXYZ(ex, ey, 0);
}

}  // namespace quellix
