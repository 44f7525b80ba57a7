/*
 * Turns one asynchronous read of a map file into calls on the map instance. myAsyncLoad gives the
 * service a listener and keeps the caller's callback. The service's answer, or its freeing of the
 * listener unanswered, leads to OnAsyncLoadFinish, which has the bytes parsed and their records
 * passed on, runs the callback and then tells the map the outcome. Loader and listener point at
 * each other, and whichever is done first clears the link. Init has to come before a load, since
 * it supplies both the map and the service.
 */
#include "world/map_loader.h"

#include <utility>

#include "foundation/log/log.h"
#include "resources/service/res_service.h"
#include "world/map_instance.h"
#include "world/map_placement.h"
#include "world/terrain_data.h"
#include "world/water_effect.h"

namespace quellix {

/// The service frees it; a loader that goes first detaches it.
class myTerrianResLoader::ResLoadCallback final : public IResourceLoadListner {
public:
    explicit ResLoadCallback(myTerrianResLoader* loader) : m_loader(loader) {}
    void detach() { m_loader = nullptr; }

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        // Taking the pointer out first means that the later Free finds null and does not answer a
        // second time. The loader's m_listener is cleared before the call because the callback may
        // start a new load or delete the loader, and either would then detach a listener that is
        // already done.
        if (myTerrianResLoader* loader = std::exchange(m_loader, nullptr)) {
            loader->m_listener = nullptr;
            loader->OnAsyncLoadFinish(info);
        }
    }
    void Free() override {
        if (myTerrianResLoader* loader = std::exchange(m_loader, nullptr)) {
            // Dropped unanswered, as when the service stops: the file could not be read.
            loader->m_listener = nullptr;
            ResLoadInfo failed;
            loader->OnAsyncLoadFinish(failed);
        }
        // Needs a listener made with new, as myAsyncLoad makes it.
        delete this;
    }

private:
    // Null once the listener has been detached or has answered.
    myTerrianResLoader* m_loader;
};

myTerrianResLoader::~myTerrianResLoader() { Stop(); }

void myTerrianResLoader::Init(myCCMapInstance* map, myResService* service) {
    m_map = map;
    m_service = service;
    m_requestId = 0;
}

void myTerrianResLoader::myAsyncLoad(const std::string& path, ITerrianLoadCallBack* cb) {
    CancelAsyncLoad();
    m_callback.reset(cb);
    m_path = path;
    m_miniMapPath = miniMapPath(path);
    m_loaded = false;
    // With no service, as after Stop, the callback is kept but no request goes out to trigger it.
    if (!m_service) return;
    m_listener = new ResLoadCallback(this);
    m_requestId = m_service->myRequestAsyncLoad(path.c_str(), m_listener, kRequestPriority, RRT_LOCAL_FIRST, 0, "");
}

void myTerrianResLoader::CancelAsyncLoad() {
    if (m_listener) {
        // Detached before the abort, so that nothing reaches this loader if the service answers or
        // frees the listener while aborting. The listener is not deleted here, as it belongs to
        // the service.
        m_listener->detach();
        m_listener = nullptr;
    }
    if (m_requestId != 0 && m_service) m_service->AbortAsyncLoad(m_requestId);
    m_requestId = 0;
}

void myTerrianResLoader::ClearListener() { m_callback.reset(); }

void myTerrianResLoader::Stop() {
    // Has to precede the clearing of m_service, which CancelAsyncLoad needs to abort the request.
    CancelAsyncLoad();
    ClearListener();
    m_service = nullptr;
}

void myTerrianResLoader::OnAsyncLoadFinish(const ResLoadInfo& info) {
    // A failed result is passed on as null data. A length of zero or less becomes 0, so that a
    // negative one is not cast to a huge unsigned value.
    const bool read = AnalyseFileToMgr(info.result == RLR_LOAD_SUC ? info.data : nullptr,
                                       info.data && info.length > 0 ? static_cast<unsigned>(info.length) : 0);
    m_requestId = 0;
    m_loaded = true;
    // The callback may clear, reload or release the map, which deletes this loader: from here on only locals.
    Ref<myCCMapInstance> map(m_map);
    const unsigned serial = map->m_loadSerial;
    // Moved into a local, the callback can start another load, which resets m_callback, without
    // the running object being freed under it.
    if (auto callback = std::move(m_callback)) callback->LoadTerrianFinish();
    // A serial that changed during the callback means the map has moved on, and the outcome of
    // this load is then not reported to it.
    if (map->m_loadSerial == serial) map->SetTerrianLoadFinish(read);
}

bool myTerrianResLoader::AnalyseFileToMgr(const unsigned char* data, unsigned length) {
    std::optional<MapFile> file;
    // The whole file is parsed before the first record goes to the map, so a file that fails
    // halfway leaves no partial scene.
    if (data) file = parseMapFile(asBytes(data, length), m_map->GetLogicTileWidth(), m_map->GetLogicTileHeight());
    if (!file) {
        CCLog(kLogError, "map file %s cannot be read", m_path.c_str());
        return false;
    }
    AnalyseMapInfo(*file);
    return true;
}

void myTerrianResLoader::AnalyseMapInfo(const MapFile& file) {
    myCCMapInstance& map = *m_map;
    const SceneInfo& scene = file.scene;
    map.SetSceneInfo(scene.width, scene.height, scene.tileSize);
    myCCWaterEffectManager::SharedWaterEffectMgr()->UpdateSenceInfo(scene.width, scene.height);
    if (!file.miniMap.resource.empty()) {
        map.SetMiniMapInfo(file.miniMap.width, file.miniMap.height, file.miniMap.resource.c_str());
    }
    const BackGroundInfo& background = file.background;
    if (!background.resource.empty()) {
        map.SetBackGroundInfo(background.resource.c_str(), background.first, background.second, background.third,
                              background.rest[0], background.rest[1], background.rest[2], background.rest[3]);
    }
    // Set before the sprite and particle steps below, which read it to flip the stored y.
    m_sceneHeight = scene.height;
    const SGlobalTerrainData terrain = SGlobalTerrainData::fromScene(scene, file.terrainColumns, file.terrainRows);
    for (const SGridInfo& cell : file.grids) {
        // Cells without the slice flag get no resource entry, yet LoadTerrainData still receives
        // the full list.
        if (cell.flags & SGridInfo::kHasSlice) {
            map.AddGridResInfo(cell, terrain.generateSliceName(cell.column, cell.row, cell.flags));
        }
    }
    map.LoadTerrainData(terrain, file.grids);
    map.LoadTerrainDownData(file.farLayer, scene.width, scene.height);

    for (size_t i = 0; i < file.tileSprites.size(); ++i) AnalyseTileSpriteInfo(file.tileSprites[i], int(i) + 1);
    for (size_t i = 0; i < file.particles.size(); ++i) AnalyseParticleInfo(file.particles[i], int(i) + 1);
    for (size_t i = 0; i < file.waters.size(); ++i) {
        AnalyseWaterInfo(file.waters[i], scene.tileSize, m_sceneHeight, int(i) + 1);
    }
    AnalyseZoneData(file.zones);
}

// Writes the fields straight into the segment, so UpdateObject comes last, once they are all in
// place. A record that gets no tile is skipped but keeps its number: if the second fails, the
// third is still ter_sprite_3.
void myTerrianResLoader::AnalyseTileSpriteInfo(const TileSpriteInfo& record, int index) {
    const std::string name = tileSpriteName(index);
    TerrianSegInfo* tile =
        m_map->CreateTile(static_cast<TerrianType>(record.kind), name.c_str(), record.resource.c_str());
    if (!tile) return;
    const TilePlacement placement = placeTileSprite(record, m_sceneHeight);
    tile->outLayer = static_cast<unsigned>(record.outLayer);
    tile->box = placement.box;
    tile->position = placement.position;
    tile->scale = {record.scaleX, record.scaleY};
    // A turn about the z axis, with degrees made radians: 90 becomes about 1.5708.
    tile->orientation = kmQuaternionRotationAxis({0, 0, 1}, static_cast<float>(record.rotationDegrees) * 0.017453292f);
    m_map->UpdateObject(tile);
}

// Works through the map's setters by name, where sprite tiles are filled in through their pointer.
void myTerrianResLoader::AnalyseParticleInfo(const TileSpriteInfo& record, int index) {
    myCCMapInstance& map = *m_map;
    const std::string name = particleName(index);
    if (!map.CreateTile(static_cast<TerrianType>(record.kind), name.c_str(), record.resource.c_str())) return;
    const TilePlacement placement = placeParticle(record, m_sceneHeight);
    map.SetTileBox(name.c_str(), placement.box);
    map.SetTilePosition(name.c_str(), placement.position);
    map.SetTileScale(name.c_str(), {record.scaleX, record.scaleY});
    map.SetTileOrient(name.c_str(),
                      kmQuaternionRotationAxis({0, 0, 1}, static_cast<float>(record.rotationDegrees) * 0.017453292f));
    map.SetTileOutLayer(name.c_str(), static_cast<unsigned>(record.outLayer));
    map.SetTileShowLevel(name.c_str(), record.showLevel);
}

void myTerrianResLoader::AnalyseWaterInfo(const WaterObjectData& water, int tileSize, int sceneHeight, int index) {
    myCCMapInstance& map = *m_map;
    // The effect is made under the water's name before its cells, whose tiles give that same name
    // as their resource.
    map.CreateWaterEffect(water.name.c_str(), water.alpha);
    map.SetWaterSpeedRadio(water.name.c_str(), water.speedRatio);
    for (const WaterCell& cell : water.cells) {
        const std::string name = waterTileName(index, cell);
        if (!map.CreateTile(kTerrianWater, name.c_str(), water.name.c_str())) continue;
        const TilePlacement placement = placeWaterCell(cell, tileSize, sceneHeight);
        map.SetTileBox(name.c_str(), placement.box);
        map.SetTilePosition(name.c_str(), placement.position);
    }
}

void myTerrianResLoader::AnalyseZoneData(const ZoneGrid& zones) {
    m_map->CreateZoneInfo(zones.cells.data(), zones.columns, zones.rows);
}

}  // namespace quellix
