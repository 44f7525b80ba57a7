/*
 * Runs a loaded map: it decides which tiles are drawn and which objects and zones are reported,
 * and answers zone and path questions. Tiles, scene objects, the camera and the main role each
 * have a box in one sweep-and-prune structure. Moving a box changes nothing by itself; DumpPairs,
 * called from update and from the deletions, hands new and ended pairs to the listener, which
 * draws or clears tiles and calls the area callbacks. Those callbacks may delete records or clear
 * the map, so records outlive the DumpPairs that reports them and are looked up again afterwards.
 * After a load, update also fetches the map's outdated files a few at a time.
 */
#include "world/map_instance.h"

#include <algorithm>
#include <cmath>

#include "effects/particles/particle_system.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/camera.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/intersection_visitor.h"
#include "quellix/scene/node.h"
#include "quellix/scene/render_group.h"
#include "quellix/sprites/actions/res_sprite_animate.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "world/map_loader.h"
#include "world/straight_line.h"
#include "world/water_effect.h"

namespace quellix {
namespace {

constexpr float kPi = 3.14159265358979f;

/// A load result that counts as ensured besides success.
constexpr int kResultAlreadyCurrent = 9;

/// The signed angle of the orientation about z, in degrees.
float rotationDegrees(const kmQuaternion& q) { return 2 * std::atan2(q.z, q.w) * 180 / kPi; }

/// Whether the frame rate allows water and particle tiles.
bool effectsAllowed() { return myPerformanceModule::sharePerformance()->GetClientSCLevel() <= SC_LOW; }

}  // namespace

TerrianSegInfo::TerrianSegInfo() = default;
// Defined here, where the loader's full type is included, because destroying a tile destroys its
// loader.
TerrianSegInfo::~TerrianSegInfo() = default;

uint32_t TerrianSAPListener::OnPairCreate(void* objectA, void* objectB) {
    // The camera and role boxes carry a null record, so a pair that matters has exactly one
    // record. Two nulls or two records are ignored.
    if (!m_map || !objectA == !objectB) return 0;
    const void* record = objectA ? objectA : objectB;
    // Reads the kind through the record's address, so both record types must begin with their
    // SAPObjType field.
    if (*static_cast<const SAPObjType*>(record) == kSapTile) {
        m_map->RenderTile(static_cast<const TerrianSegInfo*>(record)->name);
    } else {
        m_map->SceneObjectEnterAOI(static_cast<const SceneObjectInfo*>(record)->boxId);
    }
    return 0;
}

void TerrianSAPListener::OnPairDelete(void* objectA, void* objectB, uint32_t) {
    // The destructor sets the map to null once everything has been cleared, which silences pairs
    // that end later.
    if (!m_map || !objectA == !objectB) return;
    const void* record = objectA ? objectA : objectB;
    if (*static_cast<const SAPObjType*>(record) == kSapTile) {
        m_map->ClearRenderTile(static_cast<const TerrianSegInfo*>(record)->name);
    } else {
        m_map->SceneObjectLeaveAOI(static_cast<const SceneObjectInfo*>(record)->boxId);
    }
}

/// Makes the sprite of a kind-3 tile once its csprite is ready. Freed by the resource; cut loose when the tile
/// stops drawing first, since the tile's loader is then destroyed.
class TerrainCSpriteListner final : public myResObj::Listner {
public:
    // Keeps the tile's name instead of a pointer, so a tile that has gone is simply not found.
    TerrainCSpriteListner(myCCMapInstance* map, std::string tile) : m_map(map), m_tile(std::move(tile)) {}
    void OnPreparedCompleted(myResObj* object) override {
        // The null loader makes onCspriteReady use the tile's own. While that loader is still
        // being constructed the tile does not hold it yet, so RenderTile makes a second call
        // afterwards.
        if (object && object->IsOk()) m_map->onCspriteReady(m_tile, nullptr);
    }
    void Free() override { delete this; }

private:
    myCCMapInstance* m_map;
    std::string m_tile;
};

myCCMapInstance* myCCMapInstance::create(CCGameScene* scene, myCCScheduler* scheduler) {
    auto* map = new myCCMapInstance;
    // The caller must retain the map to keep it beyond the autorelease pool.
    map->autorelease();
    static_cast<IMapInstance*>(map)->Init(scene);
    map->setScheduler(scheduler);
    return map;
}

myCCMapInstance::myCCMapInstance() {
    // The listener needs its map before the structure can report through it. The two boxes added
    // below stay empty until SetCameraBox and SetMainRolePos place them.
    m_listener.Init(this);
    m_sap.SetCommonListner(&m_listener);
    m_cameraBoxId = m_sap.AddObject(nullptr, {}, kCameraGroup, kCameraMask);
    m_roleBoxId = m_sap.AddObject(nullptr, {}, kRoleGroup, kRoleMask);
}

myCCMapInstance::~myCCMapInstance() {
    m_dying = true;
    unscheduleAllSelectors();
    m_scheduler = nullptr;
    // The listener must still be connected here, because the pair deletions stop the drawing and
    // report the objects as left.
    ClearAllTile();
    // Open requests hold a plain pointer to this map, so they are aborted before it goes.
    abandonEnsuring();
    // Nothing is drawn or reported from here on.
    m_listener.Init(nullptr);
    if (m_scene) m_scene->removeEndWatcher(this);
}

int myCCMapInstance::Init(CCGameScene* scene) {
    // Returning early for the same scene keeps the watcher from being taken off and added again.
    if (scene == m_scene) return 0;
    if (m_scene) m_scene->removeEndWatcher(this);
    m_scene = scene;
    if (m_scene) m_scene->addEndWatcher(this);
    return 0;
}

void myCCMapInstance::onSceneEnded(CCGameScene* scene) {
    if (scene != m_scene) return;
    m_scene = nullptr;
    // The drawn tiles leave the scene's render groups while they still exist.
    for (const auto& [name, tile] : m_tiles) {
        tile->rendered = false;
        tile->loader.reset();
        // The node is moved out of the tile before it leaves its parent, so whatever that sets off
        // finds a tile without a node. The record and its box stay.
        if (Ref<myCCNode> node = std::move(tile->node)) node->removeFromParent();
    }
}

void myCCMapInstance::setScheduler(myCCScheduler* scheduler) {
    if (scheduler == m_scheduler.get()) return;
    // Must come before the assignment: unscheduling goes through m_scheduler, which still has to
    // be the old one.
    unscheduleAllSelectors();
    m_scheduler = scheduler;
    if (m_scheduler) m_scheduler->scheduleUpdateForTarget(this, 0, false);
}

void myCCMapInstance::unscheduleAllSelectors() {
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
}

void myCCMapInstance::update(float) {
    // Callbacks run below may release the last outside reference, so the map holds itself until
    // the step is done.
    const Ref<myCCMapInstance> keep = keepAlive();
    CCGameScene* scene = liveScene();
    if (!scene) return;
    const CCRect& rect = scene->getVisibleWorldRect();
    // The box has some depth around z 0, where the flat boxes of objects and the role lie.
    kmAABB box{{rect.origin.x, rect.origin.y, -0.5f},
               {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height, 0.5f}};
    // With the camera scaled, the box grows by half its size on each side, which doubles it: 0 to
    // 800 becomes -400 to 1200.
    if (std::fabs(myCCDirector::sharedDirector()->getCameraScaleFactor() - 1) > 0.001f) {
        const float halfWidth = (box.max.x - box.min.x) / 2, halfHeight = (box.max.y - box.min.y) / 2;
        box.min.x -= halfWidth;
        box.max.x += halfWidth;
        box.min.y -= halfHeight;
        box.max.y += halfHeight;
    }
    SetCameraBox(box);
    UpdateTerrianNode();
    // The scene is asked for again because a callback from UpdateTerrianNode may have ended it.
    if (m_terrainDown && liveScene()) {
        if (myCCCamera* camera = liveScene()->getCamera()) {
            float x = 0, y = 0, z = 0;
            camera->getEyeXYZ(&x, &y, &z);
            m_terrainDown->updateCameraXYZ(x, y, z);
        }
    }
    ensureStep();
}

void myCCMapInstance::SetTileLogicWidth(int width) {
    // Zero and negative sizes are ignored and the former value stays.
    if (width > 0) m_logicWidth = width;
}

void myCCMapInstance::SetTileLogicHeight(int height) {
    if (height > 0) m_logicHeight = height;
}

// Tiles.

TerrianSegInfo* myCCMapInstance::findTile(const char* name) {
    if (!name) return nullptr;
    const auto found = m_tiles.find(name);
    return found == m_tiles.end() ? nullptr : found->second.get();
}

const TerrianSegInfo* myCCMapInstance::GetTile(const std::string& name) const {
    const auto found = m_tiles.find(name);
    return found == m_tiles.end() ? nullptr : found->second.get();
}

TerrianSegInfo* myCCMapInstance::CreateTile(TerrianType kind, const char* name, const char* res) {
    // Names are unique: a second tile of the same name is refused, and the first one is left as it
    // was.
    if (!name || m_tiles.contains(name)) return nullptr;
    auto tile = std::make_unique<TerrianSegInfo>();
    tile->kind = kind;
    tile->name = name;
    tile->resource = res ? res : "";
    // The structure keeps the record's address. That stays valid because the record is allocated
    // on its own, and only its owning pointer moves into the map below.
    tile->boxId = m_sap.AddObject(tile.get(), tile->box, kObjectGroup, kObjectMask);
    // Nothing has been stored yet, so the record is freed on return and the name stays free.
    if (tile->boxId == SweepAndPrune::myArraySAP::kNoBox) return nullptr;
    // Only these kinds put their resource on the list of files to be checked after the load.
    if (kind == kTerrianAnimatedSprite || kind == kTerrianReserved || kind == kTerrianCsprite) {
        m_ensureList.push_back(myPathTool::NormalizePath(tile->resource));
    }
    TerrianSegInfo* record = tile.get();
    m_tiles.emplace(record->name, std::move(tile));
    return record;
}

bool myCCMapInstance::SetTileBox(const char* name, const kmAABB& box) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    tile->box = box;
    // Only the structure learns of the new box here; drawing or clearing follows when the pairs
    // are next dumped.
    m_sap.UpdateObject(tile->boxId, box);
    return true;
}

void myCCMapInstance::UpdateObject(TerrianSegInfo* tile) { m_sap.UpdateObject(tile->boxId, tile->box); }

bool myCCMapInstance::SetTileScale(const char* name, const kmVec2& scale) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    // Kept in the record even while nothing is drawn, since placeNode applies it to the node made
    // later.
    tile->scale = scale;
    if (tile->node) {
        tile->node->setScaleX(scale.x);
        tile->node->setScaleY(scale.y);
    }
    return true;
}

bool myCCMapInstance::SetTileOrient(const char* name, const kmQuaternion& orientation) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    tile->orientation = orientation;
    if (tile->node) tile->node->setRotation(rotationDegrees(orientation));
    return true;
}

bool myCCMapInstance::SetTilePosition(const char* name, const kmVec2& position) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    tile->position = position;
    if (tile->node) tile->node->setPosition(position.x, position.y);
    return true;
}

bool myCCMapInstance::SetTileOutLayer(const char* name, unsigned layer) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    // Read when a node is made, so a tile already drawn stays in its render group until it is
    // drawn anew.
    tile->outLayer = layer;
    return true;
}

bool myCCMapInstance::SetTileShowLevel(const char* name, int level) {
    TerrianSegInfo* tile = findTile(name);
    if (!tile) return false;
    tile->showLevel = level;
    return true;
}

bool myCCMapInstance::SetCurShowLevel(int level) {
    m_curShowLevel = level;
    return true;
}

bool myCCMapInstance::SetTilePickInfo(const char* name, unsigned pickId, unsigned pickMask) {
    // The tile need not exist yet. placeNode looks the entry up by name, so it has to be set
    // before the tile is drawn to take effect.
    if (!m_editorMode || !name) return false;
    m_pickInfos[name] = {name, pickMask, pickId};
    return true;
}

unsigned myCCMapInstance::GetPickObject(float x, float y, int mask) {
    CCGameScene* scene = liveScene();
    if (!scene) return 0;
    IntersectResult result;
    scene->IntersectQuery(x, y, result, mask);
    // Only the first hit counts; 0 means that nothing was hit.
    return result.empty() ? 0u : static_cast<unsigned>(result.front()->getPickInfo());
}

// Held as 0 to 255 and read when a csprite tile gets its sprite, so sprites already made keep
// their opacity.
void myCCMapInstance::SetAlphaSpriteValue(float value) { m_alphaSpriteValue = std::clamp(value, 0.0f, 1.0f) * 255; }

bool myCCMapInstance::DelTile(const char* name) {
    const auto found = name ? m_tiles.find(name) : m_tiles.end();
    // An unknown or null name counts as deleted already and gives true.
    if (found == m_tiles.end()) return true;
    const Ref<myCCMapInstance> keep = keepAlive();
    TerrianSegInfo* tile = found->second.get();
    // A callback during the dump may delete the same tile again. The flag lets that inner call
    // return while the outer one finishes, and the box is removed once.
    if (std::exchange(tile->removed, true)) return true;
    m_sap.RemoveObject(tile->boxId);
    // The pair with the camera box goes now, which stops the drawing.
    m_sap.DumpPairs();
    // Looked up again because callbacks may have erased the tile or created another under its
    // name; the pointer comparison tells them apart.
    const auto still = m_tiles.find(name);
    if (still != m_tiles.end() && still->second.get() == tile) {
        // Also covers a tile that was drawn by a direct call to RenderTile and so has no pair to
        // end.
        ClearRenderTile(still->first);
        m_tiles.erase(still);
    }
    return true;
}

void myCCMapInstance::placeNode(TerrianSegInfo& tile, myCCNode* node) {
    // The position is left to the caller, since each kind of tile places its node differently.
    tile.node = node;
    node->setScaleX(tile.scale.x);
    node->setScaleY(tile.scale.y);
    node->setRotation(rotationDegrees(tile.orientation));
    const auto pick = m_pickInfos.find(tile.name);
    if (pick != m_pickInfos.end()) {
        node->setPickInfo(static_cast<int>(pick->second.pickId));
        node->setPickType(static_cast<int>(pick->second.pickMask));
    }
}

bool myCCMapInstance::RenderTile(const std::string& name) {
    const auto found = m_tiles.find(name);
    if (found == m_tiles.end()) return false;
    TerrianSegInfo& tile = *found->second;
    // Set before the scene is looked for, so the tile counts as rendered, and the call returns
    // true, even when nothing can be drawn.
    tile.rendered = true;
    CCGameScene* scene = liveScene();
    if (!scene) return true;
    switch (tile.kind) {
    case kTerrianAnimatedSprite: {
        myCCSprite* node = myCCSprite::create();
        if (myCCResSpriteAnimate* animate = myCCResSpriteAnimate::create(tile.resource.c_str(), "*", false)) {
            node->runAction(animate);
        }
        placeNode(tile, node);
        node->setAnchorPoint(CCPoint(0, 0));
        // The anchor is the lower left corner and the node is lowered by the box height without
        // its fraction: a y of 100 and a height of 32.7 give 68.
        node->setPosition(tile.position.x, tile.position.y - std::trunc(tile.box.max.y - tile.box.min.y));
        scene->addToRenderGroup(node, static_cast<int>(tile.outLayer), 0, 0);
        break;
    }
    case kTerrianCsprite:
        tile.loader = std::make_unique<myCCResCspriteLoader>(tile.resource, new TerrainCSpriteListner(this, tile.name),
                                                             kTilePriority);
        // A resource already loaded has told its listener during construction.
        if (tile.loader && !tile.node) onCspriteReady(tile.name, tile.loader.get());
        break;
    case kTerrianWater:
        // Water gets no node of its own; it is an element in the shared manager under the scene,
        // the name and the whole-number position.
        if (effectsAllowed()) {
            myCCWaterEffectManager::SharedWaterEffectMgr()->AddWaterElement(
                scene, tile.resource, saturate<int>(tile.position.x), saturate<int>(tile.position.y));
        }
        break;
    case kTerrianParticle: {
        // A tile refused here is not tried again by itself; it takes another call of RenderTile,
        // as when the camera box meets the tile anew.
        if (!effectsAllowed()) break;
        myCCMyParticleSystem* effect = myCCMyParticleSystem::Create(tile.resource, scene);
        // Also when its script arrives later.
        effect->SetCycleCustom(true);
        placeNode(tile, effect);
        effect->setPosition(tile.position.x, tile.position.y);
        // Unlike the sprites, the effect is handed the scene when created and picks its group by
        // number, with no addToRenderGroup here.
        effect->SetRenderGroupID(static_cast<int>(tile.outLayer));
        break;
    }
    default: break;
    }
    return true;
}

void myCCMapInstance::onCspriteReady(const std::string& name, myCCResCspriteLoader* loader) {
    const auto found = m_tiles.find(name);
    if (found == m_tiles.end()) return;
    TerrianSegInfo& tile = *found->second;
    // Null comes from the listener. If the tile has stopped drawing its loader is gone too, and
    // nothing is made.
    if (!loader) loader = tile.loader.get();
    CCGameScene* scene = liveScene();
    // The listener and RenderTile may both arrive here for one load; the node test keeps the
    // second from making another sprite.
    if (!loader || tile.node || !scene) return;
    myCCResCsprite* resource = loader->GetResource();
    if (!resource || !resource->IsOk()) return;
    auto* texture = dynamic_cast<CCTexture2D*>(resource->GetFirstTexture2D());
    const int w = saturate<int>(tile.box.max.x - tile.box.min.x);
    const int h = saturate<int>(tile.box.max.y - tile.box.min.y);
    // A box without width or height has no anchor: such a tile draws nothing.
    if (!texture || w <= 0 || h <= 0) return;
    myCCSprite* sprite = myCCSprite::createWithTexture(texture);
    if (!sprite) return;
    placeNode(tile, sprite);
    scene->addToRenderGroup(sprite, static_cast<int>(tile.outLayer), 0, 0);
    const CCPoint& sort = resource->GetSortPoint();
    // The anchor is the sort point mirrored within the box: w 100, h 50 and a sort point of (50,
    // 10) give (0.5, 0.8).
    sprite->setAnchorPoint(CCPoint((w - sort.x) / w, (h - sort.y) / h));
    // The offset matches the anchor, so a texture of the box's size stays centred on the tile's
    // position wherever the sort point is. With the numbers above the node stands at position.x
    // and position.y + 15. The halves are whole numbers, so a width of 101 counts as 50.
    sprite->setPosition(w - sort.x + tile.position.x - w / 2, h - sort.y + tile.position.y - h / 2);
    sprite->setOpacity(static_cast<uint8_t>(saturate<int>(m_alphaSpriteValue)));
}

bool myCCMapInstance::ClearRenderTile(const std::string& name) {
    const auto found = m_tiles.find(name);
    if (found == m_tiles.end()) return false;
    TerrianSegInfo& tile = *found->second;
    // The old value is needed below: only water that was rendered is taken out of the manager.
    const bool wasRendered = std::exchange(tile.rendered, false);
    if (tile.kind == kTerrianWater && wasRendered) {
        if (CCGameScene* scene = liveScene()) {
            myCCWaterEffectManager::SharedWaterEffectMgr()->DelWaterElement(
                scene, tile.resource, saturate<int>(tile.position.x), saturate<int>(tile.position.y));
        }
    }
    // Dropping the loader first means that a csprite still loading can no longer produce a sprite
    // for this tile.
    tile.loader.reset();
    if (Ref<myCCNode> node = std::move(tile.node)) node->removeFromParent();
    return true;
}

void myCCMapInstance::ClearAllTile() {
    const Ref<myCCMapInstance> keep = keepAlive();
    ++m_loadSerial;
    // Moved out first, so the map already has no terrain while the old one unloads and leaves the
    // scene.
    if (Ref<myCCTerrain> terrain = std::move(m_terrain)) {
        terrain->unloadAll();
        terrain->removeFromParent();
    }
    if (Ref<CCTerrainDown> far = std::move(m_terrainDown)) far->removeFromParent();
    // Every box goes in one commit, whose pair deletions stop the drawing and report the leaving while the
    // records still exist. A callback may delete records itself or clear again; each box is removed once.
    for (const auto& [name, tile] : m_tiles) {
        if (!std::exchange(tile->removed, true)) m_sap.RemoveObject(tile->boxId);
    }
    for (const auto& [id, object] : m_objects) {
        if (!std::exchange(object->removed, true)) m_sap.RemoveObject(id);
    }
    m_sap.DumpPairs();
    std::vector<std::unique_ptr<TerrianSegInfo>> tiles;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        // A callback may have created new tiles during the dump. They are not marked as removed
        // and survive the clearing.
        if (!it->second->removed) {
            ++it;
            continue;
        }
        // The records are collected here and their nodes removed only after the loop, so that side
        // effects of the removal cannot disturb the iteration.
        tiles.push_back(std::move(it->second));
        it = m_tiles.erase(it);
    }
    std::erase_if(m_objects, [](const auto& item) { return item.second->removed; });
    for (auto& tile : tiles) {
        tile->loader.reset();
        if (Ref<myCCNode> node = std::move(tile->node)) node->removeFromParent();
    }
    m_pickInfos.clear();
    m_queryZones.Clear();
    m_pathZones.Clear();
    // Tells a reportObject still running further up the stack to stop calling callbacks from its
    // snapshot.
    ++m_callbackGeneration;
    m_callbacks.clear();
    m_loader.reset();
}

// The map file.

void myCCMapInstance::AsyncLoadTerrianFile(const char* path, ITerrianLoadCallBack* cb) {
    // The old map goes before the new load begins, and abandoning the old requests keeps their
    // answers out of the new counts.
    ClearAllTile();
    abandonEnsuring();
    m_loader = std::make_unique<myTerrianResLoader>();
    m_loader->Init(this, myResService::sharedResService());
    m_loader->myAsyncLoad(path ? path : "", cb);
}

void myCCMapInstance::AsyncLoadTerrianFile(const char* path, int onLoaded, int spare, int onSceneInfo, int onProgress) {
    // Never called: given back at once.
    ScriptHandler unused(spare);
    // Both handlers are owned from here on but put in place only after the call below, so the
    // clearing of the old map still runs with the old ones.
    ScriptHandler sceneInfo(onSceneInfo), progress(onProgress);
    AsyncLoadTerrianFile(path, new ScriptTerrianLoadCallBack(onLoaded));
    m_sceneInfoHandler = std::move(sceneInfo);
    m_sceneInfoProgressHandler = std::move(progress);
}

void myCCMapInstance::CancelAsyncLoad() {
    if (m_loader) m_loader->CancelAsyncLoad();
}

void myCCMapInstance::SetSceneInfo(int width, int height, int tileSize) {
    m_sceneWidth = width;
    m_sceneHeight = height;
    m_tileSize = tileSize;
}

void myCCMapInstance::SetMiniMapInfo(int width, int height, const char* res) {
    m_miniMapWidth = width;
    m_miniMapHeight = height;
    m_miniMapRes = res ? res : "";
}

void myCCMapInstance::SetBackGroundInfo(const char* res, int, int, float, int, int, int, int) {
    // Only the resource name is kept; the numbers are ignored.
    m_backgroundRes = res ? res : "";
}

void myCCMapInstance::AddGridResInfo(const SGridInfo&, const std::string& sliceName) {
    // The slice is only listed for the file check here; the terrain gets the cell itself through
    // LoadTerrainData.
    m_ensureList.push_back(myPathTool::NormalizePath(sliceName));
}

void myCCMapInstance::LoadTerrainData(const SGlobalTerrainData& terrain, const std::vector<SGridInfo>& cells) {
    CCGameScene* scene = liveScene();
    if (!scene) return;
    // Created and added to the scene once. A later call reuses the node with new data until
    // ClearAllTile drops it.
    if (!m_terrain) {
        m_terrain = myCCTerrain::create();
        m_terrain->setLoadExtent(kDefaultLoadExtent);
        scene->addToRenderGroup(m_terrain, kTerrainGroup, 0, 0);
    }
    m_terrain->setup(terrain);
    m_terrain->loadgrid(cells.data(), static_cast<int>(cells.size()));
}

void myCCMapInstance::LoadTerrainDownData(const AirMapInfo& farLayer, int width, int height) {
    CCGameScene* scene = liveScene();
    if (!scene) return;
    myCCRenderGroup* group = scene->ensureRenderGroup(kFarLayerGroup);
    if (!group) return;
    if (farLayer.image.empty()) {
        // Without an image no layer is made and the group's own camera, if it has one, goes back
        // to its initial state.
        if (myCCCamera* camera = group->getCustomCamera()) camera->init();
        return;
    }
    // An existing layer is kept with its first image; ClearAllTile has to remove it before another
    // can be made.
    if (m_terrainDown) return;
    m_terrainDown = CCTerrainDown::create();
    m_terrainDown->setSceneInfo(width, height, farLayer.image);
    m_terrainDown->setCamera(group->getCustomCamera());
    scene->addToRenderGroup(m_terrainDown, kFarLayerGroup, 0, 0);
}

void myCCMapInstance::CreateZoneInfo(const void* bytes, int columns, int rows) {
    // Two copies of the same bytes, which may drift apart later. SetBlock changes both, while
    // SetJump and ResetZone change only the grid used for path searches, so GetZoneInfo and the
    // straight-line tests do not see those.
    m_queryZones.Init(bytes, columns, rows);
    m_pathZones.Init(bytes, columns, rows);
}

void myCCMapInstance::CreateWaterEffect(const char* name, float alpha) {
    CCGameScene* scene = liveScene();
    if (scene && name) myCCWaterEffectManager::SharedWaterEffectMgr()->CreateWaterEffect(scene, name, alpha);
}

void myCCMapInstance::SetWaterSpeedRadio(const char* name, float ratio) {
    CCGameScene* scene = liveScene();
    if (scene && name) myCCWaterEffectManager::SharedWaterEffectMgr()->SetWaterSpeedRadio(scene, name, ratio);
}

void myCCMapInstance::AddSceneResInfo(const char* path) {
    if (path) m_ensureList.push_back(myPathTool::NormalizePath(path));
}

// Zones and paths.

int myCCMapInstance::GetZoneInfo(kmVec2& cell) {
    // A separate answer for switched-off zones; with zones on, a cell outside the grid reads as
    // blocked.
    if (!m_useZoneInfo) return kZoneInfoOff;
    return m_queryZones.GetZoneInfo(saturate<int>(cell.x), saturate<int>(cell.y));
}

void myCCMapInstance::SetBlock(kmVec2& cell, bool blocked) {
    // Can only block. A call with false is ignored, so a cell is opened for path searches through
    // ResetZone instead.
    if (!blocked || !m_useZoneInfo) return;
    m_queryZones.SetZoneBlock(saturate<int>(cell.x), saturate<int>(cell.y), true);
    m_pathZones.SetZoneBlock(saturate<int>(cell.x), saturate<int>(cell.y), true);
}

void myCCMapInstance::SetJump(kmVec2& cell, bool jump) {
    if (jump && m_useZoneInfo) m_pathZones.SetZoneJump(saturate<int>(cell.x), saturate<int>(cell.y), true);
}

void myCCMapInstance::ResetZone(kmVec2& cell, int value) {
    // Overwrites all zone bits of the cell, not just one. The value 0 opens it for paths, though
    // GetZoneInfo still gives the old byte.
    if (m_useZoneInfo) m_pathZones.ResetZone(saturate<int>(cell.x), saturate<int>(cell.y), value);
}

bool myCCMapInstance::FindWay(const AStar::Point& start, const AStar::Point& goal, std::vector<AStar::Point>* out,
                              float stopDistance, bool canFly) {
    // Cleared first, so a failed search leaves the list empty. A filled one runs from the goal
    // back to the start.
    out->clear();
    if (!m_useZoneInfo) {
        *out = {goal, start};
        return true;
    }
    const bool found = m_pathZones.FindWay(start, goal, canFly);
    if (found) m_pathZones.GenerateInflexPoint(out, stopDistance);
    return found;
}

const std::vector<kmVec2>& myCCMapInstance::FindWay(const kmVec2& start, const kmVec2& goal, float stopDistance,
                                                    bool canFly) {
    // The result is a member returned by reference, so the next call overwrites what an earlier
    // caller still refers to.
    m_wayResult.clear();
    const AStar::Point from{saturate<int>(start.x), saturate<int>(start.y)};
    const AStar::Point to{saturate<int>(goal.x), saturate<int>(goal.y)};
    // Handled here because the grid search returns false when start and goal are the same cell.
    // The answer is that cell twice.
    if (from == to) {
        m_wayResult = {{float(from.x), float(from.y)}, {float(to.x), float(to.y)}};
        return m_wayResult;
    }
    std::vector<AStar::Point> points;
    if (FindWay(from, to, &points, stopDistance, canFly)) {
        // Turns the list round, so this overload gives the way from start to goal.
        for (auto it = points.rbegin(); it != points.rend(); ++it) m_wayResult.push_back({float(it->x), float(it->y)});
    }
    return m_wayResult;
}

bool myCCMapInstance::IsStraightLine(const kmVec2& from, const kmVec2& to, bool canJump, bool canSwim, bool canFly) {
    // Goes through GetZoneInfo, so the test uses the query grid and respects the switch for zones.
    // The local cell is needed because that method takes a non-const reference.
    const ZoneLookup zones = [this](int x, int y) {
        kmVec2 cell{float(x), float(y)};
        return GetZoneInfo(cell);
    };
    // The namespace must be written out, since the member of the same name hides the free
    // function.
    return quellix::IsStraightLine(zones, from, to, {canJump, canSwim, canFly});
}

kmVec2 myCCMapInstance::FindStraightEnd(const kmVec2& from, const kmVec2& direction, float length, bool canJump,
                                        bool canSwim, bool canFly) {
    const ZoneLookup zones = [this](int x, int y) {
        kmVec2 cell{float(x), float(y)};
        return GetZoneInfo(cell);
    };
    return quellix::FindStraightEnd(zones, from, direction, length, {canJump, canSwim, canFly});
}

// Objects, zones and the area of interest.

void myCCMapInstance::SetMainRolePos(int x, int y) {
    // Whole-number halves: a logic width of 33 gives 16 on each side, so the box is 32 wide.
    const int halfWidth = m_logicWidth / 2, halfHeight = m_logicHeight / 2;
    const kmAABB box{{float(x - halfWidth), float(y - halfHeight), 0},
                     {float(x + halfWidth), float(y + halfHeight), 0}};
    m_sap.UpdateObject(m_roleBoxId, box);
}

void myCCMapInstance::SetCameraBox(const kmAABB& box) {
    // The terrain gets the plain box, while the structure gets one grown by the load extent in x
    // and y. Tiles are therefore drawn before they come into view.
    if (m_terrain) m_terrain->setCameraBox(box);
    // Until a terrain exists the default extent stands in, the same value the terrain is given
    // when created.
    const float extent = m_terrain ? m_terrain->getLoadExtent() : kDefaultLoadExtent;
    m_cameraBox = box;
    m_cameraBox.min.x -= extent;
    m_cameraBox.min.y -= extent;
    m_cameraBox.max.x += extent;
    m_cameraBox.max.y += extent;
    m_sap.UpdateObject(m_cameraBoxId, m_cameraBox);
}

void myCCMapInstance::UpdateTerrianNode() {
    const Ref<myCCMapInstance> keep = keepAlive();
    m_sap.DumpPairs();
}

unsigned myCCMapInstance::CreateObjectInfo(int first, int second, kmVec2& centre, kmVec2& halfSize, SAPObjType kind) {
    auto object = std::make_unique<SceneObjectInfo>();
    // Any kind other than a scene object is taken as a zone.
    object->kind = kind == kSapSceneObject ? kSapSceneObject : kSapZone;
    object->first = first;
    object->second = second;
    object->centre = centre;
    object->halfSize = halfSize;
    // The size given is a half: a centre of 100 and a half size of 10 span 90 to 110.
    object->box = {{centre.x - halfSize.x, centre.y - halfSize.y, 0},
                   {centre.x + halfSize.x, centre.y + halfSize.y, 0}};
    // Box ids may be used again; the serial tells a new record from an old one under the same id.
    object->serial = ++m_objectSerial;
    // Scene objects share the tiles' group and mask, while zones have their own.
    const bool isObject = object->kind == kSapSceneObject;
    object->boxId = m_sap.AddObject(object.get(), object->box, isObject ? kObjectGroup : kZoneGroup,
                                    isObject ? kObjectMask : kZoneMask);
    // The caller gets the "no box" id as the sign of failure, and the record is freed.
    if (object->boxId == SweepAndPrune::myArraySAP::kNoBox) return object->boxId;
    const unsigned id = object->boxId;
    m_objects[id] = std::move(object);
    return id;
}

bool myCCMapInstance::DelObjectInfo(unsigned id) {
    const auto found = m_objects.find(id);
    // Unlike DelTile, an unknown id gives false. A repeated call during the removal gives true.
    if (found == m_objects.end()) return false;
    SceneObjectInfo* object = found->second.get();
    if (std::exchange(object->removed, true)) return true;
    const Ref<myCCMapInstance> keep = keepAlive();
    m_sap.RemoveObject(id);
    // A current pair is reported as left while the record still exists.
    m_sap.DumpPairs();
    const auto still = m_objects.find(id);
    // A callback may have erased the record already or put another under the id, so only the same
    // record is erased.
    if (still != m_objects.end() && still->second.get() == object) m_objects.erase(still);
    return true;
}

bool myCCMapInstance::IsObjectActive(unsigned id) {
    const auto found = m_objects.find(id);
    return found != m_objects.end() && found->second->active;
}

void myCCMapInstance::SetObjectAOICallback(ITerrianObjectAOICallBack* callback) {
    // Callbacks add up rather than replace each other; ClearAllTile empties the list.
    if (callback) m_callbacks.emplace_back(callback, CallFree());
}

void myCCMapInstance::SetObjectAOICallback(int onEnter, int onLeave, int onZoneEnter, int onZoneLeave) {
    SetObjectAOICallback(new LuaTerrianObjectAOICallBack(onEnter, onLeave, onZoneEnter, onZoneLeave));
}

void myCCMapInstance::reportObject(unsigned id, bool entering) {
    const auto found = m_objects.find(id);
    if (found == m_objects.end()) return;
    SceneObjectInfo* object = found->second.get();
    // A script may call this directly: every call is told, whatever the record's state.
    object->active = entering;
    const bool isObject = object->kind == kSapSceneObject;
    // Copied out because the first callback may delete the record that the later ones are told
    // about.
    const int first = object->first, second = object->second;
    const unsigned serial = object->serial;
    // Callbacks may delete records, clear the map or let it go: a snapshot of the list, and checks after each call.
    const Ref<myCCMapInstance> keep = keepAlive();
    // The copy shares ownership, so a callback stays alive while it runs even if the list is
    // emptied.
    const auto callbacks = m_callbacks;
    const unsigned generation = m_callbackGeneration;
    for (const auto& callback : callbacks) {
        if (generation != m_callbackGeneration) return;
        const auto current = m_objects.find(id);
        // A leave is still told for a record that is going; nothing about one that has gone.
        if (current == m_objects.end() || current->second->serial != serial) return;
        if (entering && current->second->removed) return;
        if (isObject) {
            entering ? callback->ObjectEnterAOI(first, second) : callback->ObjectLeaveAOI(first, second);
        } else {
            entering ? callback->MainRoleEnterZone(first, second) : callback->MainRoleLeaveZone(first, second);
        }
    }
}

// The ensuring of the map's files.

/// One request of an ensuring. The service frees it.
class EnsureResListner final : public IResourceLoadListner {
public:
    // The number is the serial at the time of the request; onEnsureFinish uses it to drop answers
    // that belong to an earlier load.
    EnsureResListner(myCCMapInstance* map, unsigned ensuring) : m_map(map), m_ensuring(ensuring) {}
    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        m_map->onEnsureFinish(m_ensuring, info);
    }
    void Free() override { delete this; }

private:
    myCCMapInstance* m_map;
    unsigned m_ensuring;
};

void myCCMapInstance::abandonEnsuring() {
    // The aborted requests are freed unanswered.
    if (myResService* service = myResService::sharedResService()) {
        for (const unsigned long long id : m_requestIds) service->AbortAsyncLoad(id);
    }
    // An answer that still arrives after the abort carries the old serial and is ignored.
    ++m_ensureSerial;
    m_requestIds.clear();
    m_ensuring = false;
    m_ensureEntries.clear();
    m_nextEntry = m_inFlight = m_finished = m_succeeded = 0;
    m_totalBytes = m_receivedBytes = 0;
    m_fileFailed = false;
    m_reported = false;
}

void myCCMapInstance::SetTerrianLoadFinish(bool fileRead) {
    const Ref<myCCMapInstance> keep = keepAlive();
    m_ensuring = true;
    m_fileFailed = !fileRead;
    myResService* service = myResService::sharedResService();
    const auto& differences = service->GetDiffSouceInfo();
    // With no known differences there is nothing to fetch, so the report goes out at once.
    if (differences.empty()) {
        m_ensureList.clear();
        return ResEnsureFinish(true);
    }
    std::vector<std::string> stale;
    service->GetFilePacks().BathEnsureFileList2(m_ensureList, stale);
    m_ensureList.clear();
    m_ensureEntries.clear();
    for (const std::string& path : stale) {
        const auto entry = differences.find(path);
        // A stale file without a difference entry has no size or source to fetch it by, so it is
        // passed over.
        if (entry == differences.end()) continue;
        m_ensureEntries.push_back(entry->second);
        m_totalBytes += entry->second.size;
    }
    service->ResetCalculateData();
    // With entries to fetch nothing is requested yet; ensureStep starts the requests from the next
    // update that finds a live scene.
    if (m_ensureEntries.empty()) ResEnsureFinish(true);
}

void myCCMapInstance::ensureStep() {
    // Idle before a load has finished, when nothing needs fetching, and once the result has been
    // reported.
    if (!m_ensuring || m_ensureEntries.empty() || m_reported) return;
    myResService* service = myResService::sharedResService();
    if (m_nextEntry == 0) service->ResetCalculateData();
    // Fills the free places up to the limit. Each answer frees one, which a later step uses for
    // the next entry.
    while (m_inFlight < kMaxEnsureRequests && m_nextEntry < m_ensureEntries.size()) {
        const LoadingFileInfo& entry = m_ensureEntries[m_nextEntry++];
        // Counted before the request goes out, so an answer given during the call still finds a
        // count to take down.
        ++m_inFlight;
        m_requestIds.push_back(service->myRequestAsyncLoad(entry.path.c_str(),
                                                           new EnsureResListner(this, m_ensureSerial), kEnsurePriority,
                                                           RRT_VERSIONED, 4, entry.source));
    }
    // Once everything has finished, the final report has gone out and no more progress is sent.
    if (m_finished < m_ensureEntries.size()) {
        // Leans on the current speed and evens it out with the average: 1000 now and 500 on
        // average give 900.
        const double rate = 0.8 * service->GetCurDownSpeed() + 0.2 * service->GetAvgDownSpeed();
        // The exponent -20 divides by 2 to the 20th, turning bytes into MiB: 3145728 becomes 3.
        ResEnsureProcesss(std::ldexp(double(m_receivedBytes), -20), std::ldexp(double(m_totalBytes), -20), rate,
                          m_finished, static_cast<unsigned>(m_ensureEntries.size()));
    }
}

void myCCMapInstance::onEnsureFinish(unsigned ensuring, const ResLoadInfo& info) {
    if (ensuring != m_ensureSerial || m_reported) return;
    --m_inFlight;
    // Failures count as finished too, so one bad file cannot hold up the report; it only makes the
    // result false.
    ++m_finished;
    if (info.result == RLR_LOAD_SUC || info.result == kResultAlreadyCurrent) {
        ++m_succeeded;
        // A negative length counts as 0, so the progress never goes down.
        m_receivedBytes += std::max(info.length, 0);
    }
    if (m_finished == m_ensureEntries.size()) ResEnsureFinish(m_finished == m_succeeded);
}

void myCCMapInstance::ResEnsureFinish(bool allOk) {
    // Set before the handler runs, so nothing it sets off can report the same load twice. Starting
    // a new load resets the flag.
    m_reported = true;
    // The request ids are done with; the map file's own failure makes the report false.
    m_requestIds.clear();
    const Ref<myCCMapInstance> keep = keepAlive();
    m_sceneInfoHandler.invoke("SceneInfoLoadCallBack", allOk && !m_fileFailed);
}

void myCCMapInstance::ResEnsureProcesss(double receivedMiB, double totalMiB, double rate, unsigned finished,
                                        unsigned entries) {
    // The script may let go of the map from within the handler.
    const Ref<myCCMapInstance> keep = keepAlive();
    m_sceneInfoProgressHandler.invoke("SceneInfoLoadProcessCallBack", receivedMiB, totalMiB, rate,
                                      static_cast<int>(finished), static_cast<int>(entries));
}

}  // namespace quellix
