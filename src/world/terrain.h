#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/vertex.h"
#include "foundation/math/vector.h"
#include "foundation/object/ref.h"
#include "quellix/scene/node.h"
#include "resources/service/batch_loader.h"
#include "world/layer_blend_map.h"
#include "world/terrain_data.h"

namespace quellix {

class CCTexture2D;
class myCCSprite;
class myCCCamera;
class myCCResCspriteLoader;
class myCCTerrainNode;

/// A columns x rows array of pointers, cell (x, y) at x + y * columns.
template <class T>
class Array2d {
public:
    /// Zeroed; the storage is reused when the size is unchanged.
    void Allocate(int columns, int rows) {
        m_columns = std::max(columns, 0);
        m_rows = std::max(rows, 0);
        m_cells.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), nullptr);
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_columns && y < m_rows; }
    T*& at(int x, int y) { return m_cells[static_cast<size_t>(x) + static_cast<size_t>(y) * m_columns]; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

private:
    int m_columns = 0;
    int m_rows = 0;
    std::vector<T*> m_cells;
};

class myCCDrawChunk;

/// A chunk's listener on its batch load; the chunk owns it with the loader, which does not own its listener.
class TerrainBatchLoad final : public IBatchLoadListner {
public:
    explicit TerrainBatchLoad(myCCDrawChunk* chunk) : m_chunk(chunk) {}
    /// Prepares the chunk only when every object is ready.
    void batchLoadFinish(myResObj** objects, int count) override;

private:
    myCCDrawChunk* m_chunk;
};

/// Orders chunks by layer count, then by the brush of their first layer, so that neighbours in the drawing tend to
/// share programs and textures.
struct ChunkCompare {
    bool operator()(const myCCDrawChunk* a, const myCCDrawChunk* b) const;
};

/// The ground of one cell mixed from up to four brush textures by the channels of an alpha map (red the first
/// layer, green the second, blue the third, alpha the fourth). It draws at once, with GL calls, when visited.
///
/// Map tools edit it through a CPU copy of the alpha map: layers are added, removed and replaced with their
/// channels, each channel seen as floats through a blend map. Texture uploads move no pixels here, so the edits
/// show in the CPU buffers.
class myCCDrawChunk : public myCCNode {
public:
    static constexpr int kMaxLayers = 4;
    static constexpr int kChunkSize = 256;
    static constexpr int kBlendTextureSize = 64;

    struct LayerInstance {
        uint16_t brush = 0;
        Ref<CCTexture2D> texture;
    };

    static myCCDrawChunk* create(myCCTerrainNode* owner);
    ~myCCDrawChunk() override;
    virtual bool init();
    virtual bool isDirty() const { return m_dirty; }
    virtual void setDirty(bool dirty) { m_dirty = dirty; }

    void setTextureRect(const CCRect& rect);
    /// Loads the brushes of the cell's layers and its alpha map together.
    void prepare(const SGridInfo& cell, const SGlobalTerrainData& terrain);
    /// The objects of a finished load: the layers' brushes, then the alpha map. Nothing for fewer than two.
    void prepare(myResObj** objects, int count);
    /// Sets layers and alpha map directly, sized to the first texture.
    void prepare(CCTexture2D** textures, int count, CCTexture2D* alpha);
    void setTexture(int layer, CCTexture2D* texture);
    void setAlphamap(CCTexture2D* alpha);
    CCTexture2D* getAlphamap() const { return m_alphamap.get(); }
    const std::vector<LayerInstance>& getLayers() const { return m_layers; }
    int firstBrush() const { return m_layers.empty() ? 0 : m_layers.front().brush; }

    void updateMaterial();
    void draw() override;

    // Editing.
    void createGPUBlendTextures();
    void createLayerBlendMaps();
    void checkLayers(bool create);
    /// Null for a layer the chunk does not have.
    myCCLayerBlendMap* getLayerBlendMap(int layer);
    void clearGPUBlendChannel(int channel);
    void copyBlendTextureChannel(int from, int to);
    void shiftDownGPUBlendChannels(int from);
    void shiftUpGPUBlendChannels(int from);
    void deleteBlendMaps(int from);
    /// Nothing once the chunk has four layers.
    void addLayer(int index, const char* file);
    void addLayer(const char* file) { addLayer(static_cast<int>(m_layers.size()), file); }
    void removeLayer(int index);
    void replaceLayer(int index, bool keepBlend, const char* file);
    void enableBrightColor(bool on);
    bool hasBrightColor() const { return m_brightTexture != nullptr; }
    void allocateBuffer();
    void freeTemporaryResources();
    void freeCPUResources() {}
    std::string getLayerTextureName(int layer) const;
    /// Saves the blend buffer under the cell's alpha-map name when the chunk has been marked modified.
    void modifiedSave();
    /// The CPU copy of the alpha map: 64 x 64 pixels of 4 bytes; null until editing begins.
    PixelBox* getBlendBuffer() const { return m_blendBuffer.get(); }
    const char* getProgramKey() const { return m_programKey; }

private:
    bool channelInRange(int channel) const { return channel >= 0 && channel < kMaxLayers; }
    void uploadBlendBuffer();
    void layersChanged();

    BatchLoader* m_loader = nullptr;  // owned
    std::unique_ptr<TerrainBatchLoad> m_batchListener;
    std::vector<LayerInstance> m_layers;
    Ref<CCTexture2D> m_alphamap;
    ccV3F_C4B_T2F m_quad[4];
    CCRect m_vertexRect;
    CCPoint m_offset;
    std::vector<Ref<myCCLayerBlendMap>> m_blendMaps;
    std::unique_ptr<PixelBox> m_blendBuffer;
    std::unique_ptr<PixelBox> m_brightBuffer;
    Ref<CCTexture2D> m_brightTexture;
    Ref<myCCLayerBlendMap> m_brightBlendMap;
    GLint m_specColorLocation = -1;
    float m_specColor[4] = {0, 0, 0, 1};
    const char* m_programKey = nullptr;
    bool m_materialDirty = true;
    bool m_modified = false;
    bool m_dirty = false;
    myCCTerrainNode* m_owner = nullptr;
};

/// One loaded terrain cell: its slice image and its draw chunk, each while it loads and once loaded.
class myCCTerrainNode : public CCObject {
public:
    static constexpr unsigned kSlicePriority = 65500;
    static constexpr unsigned kSliceLingerMs = 5000;

    static myCCTerrainNode* create(const SGlobalTerrainData* terrain, myCCNode* owner);
    ~myCCTerrainNode() override;

    void load(const SGridInfo* cell);
    /// The slice alone, of a given image.
    void load(const SGridInfo* cell, const std::string& image);
    void loadingSliceCallBack(CCTexture2D* texture);
    void unload();
    void visit(std::vector<myCCNode*>& slices, std::vector<myCCDrawChunk*>& chunks);
    void createDrawChunk();
    /// The chunk's brushes back into the cell.
    void updateGridData();
    std::string getBlendTexName() const;
    /// The centre of the cell in the terrain's space.
    CCPoint centre() const;

    myCCSprite* getSlice() const { return m_slice.get(); }
    myCCDrawChunk* getChunk() const { return m_chunk.get(); }
    const SGridInfo* getCell() const { return m_cell; }
    SGlobalTerrainData* terrain() const { return const_cast<SGlobalTerrainData*>(m_terrain); }

private:
    class SliceLoadListner;
    friend class SliceLoadListner;

    SGridInfo* m_cell = nullptr;
    const SGlobalTerrainData* m_terrain = nullptr;
    Ref<myCCSprite> m_slice;
    Ref<myCCDrawChunk> m_chunk;
    myCCNode* m_owner = nullptr;
    std::unique_ptr<myCCResCspriteLoader> m_sliceLoader;
    SliceLoadListner* m_sliceListener = nullptr;
};

/// The map's ground: a grid of cells of which those near the camera are loaded and drawn, slices first in
/// row order, then the chunks sorted by layer count and first brush.
class myCCTerrain : public myCCNode {
public:
    static myCCTerrain* create();
    ~myCCTerrain() override;
    bool init() { return true; }

    void setup(const SGlobalTerrainData& terrain);
    void loadgrid(const SGridInfo* cells, int count);
    void setLoadExtent(float extent) { m_loadExtent = extent; }
    float getLoadExtent() const { return m_loadExtent; }
    void setCameraBox(const kmAABB& box) { m_cameraBox = box; }
    void update(float) override {}
    void visit() override;

    bool isValidIndex(int x, int y) const { return m_nodes.contains(x, y); }
    myCCTerrainNode* getOrCreateNode(int x, int y);
    myCCTerrainNode* getNode(int x, int y) { return isValidIndex(x, y) ? m_nodes.at(x, y) : nullptr; }
    myCCTerrainNode* pointIntersects(float x, float y);
    void boxIntersects(const kmAABB& box, std::vector<myCCTerrainNode*>& out);
    /// Unloads and releases every node, so that no load in progress reaches a freed one.
    void unloadAll();
    int loadedCount() const;

private:
    struct Window {
        int firstColumn = -1, firstRow = -1, lastColumn = -2, lastRow = -2;
        bool contains(int x, int y) const {
            return x >= firstColumn && x <= lastColumn && y >= firstRow && y <= lastRow;
        }
    };
    Window windowFor(const kmAABB& box) const;

    Array2d<myCCTerrainNode> m_nodes;
    Array2d<SGridInfo> m_cellIndex;
    SGlobalTerrainData m_terrain;
    std::vector<SGridInfo> m_cells;
    Window m_previous;
    float m_loadExtent = 0;
    kmAABB m_cameraBox;
    std::vector<myCCNode*> m_slices;
    std::vector<myCCDrawChunk*> m_chunks;
};

/// The far layer: one image behind the map, panning more slowly than the map under a camera of its own.
class CCTerrainDown : public myCCNode {
public:
    static CCTerrainDown* create();
    ~CCTerrainDown() override;
    bool init() { return true; }
    void setSceneInfo(int width, int height, std::string image);
    void setCamera(myCCCamera* camera) { m_camera = camera; }
    void updateCameraXYZ(float x, float y, float z);
    void update(float) override {}
    void visit() override;
    int getOverflowX() const { return m_overflowX; }
    int getOverflowY() const { return m_overflowY; }

private:
    bool m_placed = false;
    int m_sceneWidth = 0, m_sceneHeight = 0;
    std::string m_image;
    int m_overflowX = 0, m_overflowY = 0;
    myCCCamera* m_camera = nullptr;
    bool m_windowKnown = false;
    float m_windowWidth = 0, m_windowHeight = 0;
    SGlobalTerrainData m_emptyTerrain;
    SGridInfo m_emptyCell;
    Ref<myCCTerrainNode> m_node;
};

}  // namespace quellix
