#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/sweep_and_prune.h"
#include "quellix/script/script_handler.h"
#include "resources/service/loading_items.h"
#include "world/a_star_find_path.h"
#include "world/map_file.h"
#include "world/terrain.h"
#include "world/terrain_data.h"

namespace quellix {

class myCCNode;
class myCCScheduler;
class myCCResCspriteLoader;
class myTerrianResLoader;
class myCCMapInstance;
struct ResLoadInfo;

/// What a map tile shows.
enum TerrianType : unsigned {
    kTerrianAnimatedSprite = 1,
    kTerrianReserved = 2,  ///< accepted, draws nothing
    kTerrianCsprite = 3,
    kTerrianWater = 4,
    kTerrianParticle = 5,
};

/// What a box of the map's index stands for; every record behind a box starts with it.
enum SAPObjType : unsigned { kSapTile = 0, kSapSceneObject = 1, kSapZone = 2 };

/// One map tile.
struct TerrianSegInfo {
    SAPObjType boxKind = kSapTile;
    kmAABB box;
    uint32_t boxId = SweepAndPrune::myArraySAP::kNoBox;
    TerrianType kind = kTerrianReserved;
    std::string name;
    /// The csprite for kinds 1 and 3, the water effect for 4, the particle effect for 5.
    std::string resource;
    /// For a water cell, its column and row.
    kmVec2 position;
    kmVec2 scale{1, 1};
    kmQuaternion orientation;
    unsigned outLayer = 0;  ///< the render group that receives the node
    int showLevel = 1;
    bool rendered = false;
    Ref<myCCNode> node;
    std::unique_ptr<myCCResCspriteLoader> loader;
    bool removed = false;  ///< its box has left the index

    TerrianSegInfo();
    ~TerrianSegInfo();
};

/// A scene object or a zone that the scripts registered.
struct SceneObjectInfo {
    SAPObjType kind = kSapSceneObject;
    int first = 0;
    int second = 0;
    kmVec2 centre;
    kmVec2 halfSize;
    bool active = false;
    kmAABB box;
    uint32_t boxId = SweepAndPrune::myArraySAP::kNoBox;
    bool removed = false;  ///< its box has left the index
    unsigned serial = 0;   ///< tells the record from a later one under a reused box id
};

struct TerrianPickInfo {
    std::string name;
    unsigned pickMask = 0;
    unsigned pickId = 0;
};

/// Told when the map file has been handled.
class ITerrianLoadCallBack {
public:
    virtual void LoadTerrianFinish() = 0;
    virtual void LoadTerrianProgress(unsigned done, unsigned total, double rate) = 0;
    /// Deletes the callback.
    virtual void Free() = 0;

protected:
    ~ITerrianLoadCallBack() = default;
};

/// Calls a script function as "ScriptTerrianLoadCallBack", without arguments.
class ScriptTerrianLoadCallBack final : public ITerrianLoadCallBack {
public:
    explicit ScriptTerrianLoadCallBack(int luaFunction) : m_function(luaFunction) {}
    void LoadTerrianFinish() override { m_function.invoke("ScriptTerrianLoadCallBack"); }
    void LoadTerrianProgress(unsigned, unsigned, double) override {}
    void Free() override { delete this; }

private:
    ScriptHandler m_function;
};

/// Told when scene objects enter or leave the area of interest, and the main role a zone.
class ITerrianObjectAOICallBack {
public:
    virtual void ObjectEnterAOI(int first, int second) = 0;
    virtual void ObjectLeaveAOI(int first, int second) = 0;
    virtual void MainRoleEnterZone(int first, int second) = 0;
    virtual void MainRoleLeaveZone(int first, int second) = 0;
    /// Deletes the callback.
    virtual void Free() = 0;

protected:
    ~ITerrianObjectAOICallBack() = default;
};

/// The four script functions of one registration; each is given back to the engine with the callback.
class LuaTerrianObjectAOICallBack final : public ITerrianObjectAOICallBack {
public:
    LuaTerrianObjectAOICallBack(int onEnter, int onLeave, int onZoneEnter, int onZoneLeave)
        : m_enter(onEnter), m_leave(onLeave), m_zoneEnter(onZoneEnter), m_zoneLeave(onZoneLeave) {}
    void ObjectEnterAOI(int first, int second) override { m_enter.invoke("SceneObjectEnterAOI", first, second); }
    void ObjectLeaveAOI(int first, int second) override { m_leave.invoke("SceneObjectLeaveAOI", first, second); }
    void MainRoleEnterZone(int first, int second) override {
        m_zoneEnter.invoke("LuaTerrianObjectAOICallBack", first, second);
    }
    void MainRoleLeaveZone(int first, int second) override {
        m_zoneLeave.invoke("LuaTerrianObjectAOICallBack", first, second);
    }
    void Free() override { delete this; }

private:
    ScriptHandler m_enter, m_leave, m_zoneEnter, m_zoneLeave;
};

/// The map's listener on its own index: pairs with the camera box draw tiles and report scene objects, pairs with
/// the main-role box report zones.
class TerrianSAPListener final : public SweepAndPrune::myArraySAP::SAPCommonListner,
                                 public SweepAndPrune::myArraySAP::SAPQueryListner {
public:
    void Init(myCCMapInstance* map) { m_map = map; }
    uint32_t OnPairCreate(void* objectA, void* objectB) override;
    void OnPairDelete(void* objectA, void* objectB, uint32_t userValue) override;
    void OnQueryObject(void*, float, float) override {}

private:
    myCCMapInstance* m_map = nullptr;
};

/// The world map of a game scene, as the scripts and the map file see it.
class IMapInstance : public CCObject {
public:
    virtual int Init(CCGameScene* scene) = 0;
    virtual void SetMainRolePos(int x, int y) = 0;
    virtual void SetTileLogicWidth(int width) = 0;
    virtual void SetTileLogicHeight(int height) = 0;
    virtual void SetUseZoneInfo(int on) = 0;
    virtual int GetLogicTileWidth() = 0;
    virtual int GetLogicTileHeight() = 0;
    virtual TerrianSegInfo* CreateTile(TerrianType kind, const char* name, const char* res) = 0;
    virtual bool SetTileBox(const char* name, const kmAABB& box) = 0;
    virtual bool SetTileScale(const char* name, const kmVec2& scale) = 0;
    virtual bool SetTileOrient(const char* name, const kmQuaternion& orientation) = 0;
    virtual bool SetTilePosition(const char* name, const kmVec2& position) = 0;
    virtual bool SetTileOutLayer(const char* name, unsigned layer) = 0;
    virtual bool SetTileShowLevel(const char* name, int level) = 0;
    virtual void SetEditorMode(bool on) = 0;
    virtual bool SetCurShowLevel(int level) = 0;
    virtual bool SetTilePickInfo(const char* name, unsigned pickId, unsigned pickMask) = 0;
    virtual unsigned GetPickObject(float x, float y, int mask) = 0;
    virtual bool DelTile(const char* name) = 0;
    virtual void ClearAllTile() = 0;
    virtual void AsyncLoadTerrianFile(const char* path, ITerrianLoadCallBack* cb) = 0;
    virtual void CancelAsyncLoad() = 0;
    virtual int GetZoneInfo(kmVec2& cell) = 0;
    virtual unsigned CreateObjectInfo(int first, int second, kmVec2& centre, kmVec2& halfSize, SAPObjType kind) = 0;
    virtual bool DelObjectInfo(unsigned id) = 0;
    virtual bool IsObjectActive(unsigned id) = 0;
    virtual void SetObjectAOICallback(ITerrianObjectAOICallBack* callback) = 0;
    virtual bool FindWay(const AStar::Point& start, const AStar::Point& goal, std::vector<AStar::Point>* out,
                         float stopDistance, bool canFly) = 0;
    virtual int GetSceneHeight() = 0;
    virtual int GetSceneWidth() = 0;
    virtual int GetTileSize() = 0;
    virtual int GetMiniMapWidth() = 0;
    virtual int GetMiniMapHeight() = 0;
    virtual std::string GetMiniMapRes() = 0;
    virtual std::string GetMiniMapBaseRes() = 0;
    virtual void SetBackGroundInfo(const char* res, int, int, float, int, int, int, int) = 0;
    virtual void SetAlphaSpriteValue(float value) = 0;
};

/// The world map of one game scene: loads its map file, draws its tiles while they are near the camera, reports
/// scene objects and zones entering and leaving, answers zone questions, finds paths, and makes sure the files
/// the map needs are current before the scene shows. GL thread only.
///
/// The map does not retain its scene: it is told when the scene is destroyed, lets its drawn tiles go and draws
/// nothing from then on.
class myCCMapInstance : public IMapInstance, private CCGameScene::EndWatcher {
public:
    static constexpr int kDefaultLogicTile = 32;
    /// How far beyond the view tiles and objects are drawn and reported, without a terrain.
    static constexpr float kDefaultLoadExtent = 128;
    static constexpr unsigned kMaxEnsureRequests = 50;
    static constexpr unsigned kEnsurePriority = 65509;
    static constexpr unsigned kTilePriority = 65500;
    // Groups and masks of the index's boxes: a pair needs each box's mask to meet the other's group.
    static constexpr uint16_t kCameraGroup = 4, kCameraMask = 8;
    static constexpr uint16_t kRoleGroup = 16, kRoleMask = 32;
    static constexpr uint16_t kObjectGroup = 8, kObjectMask = 4;
    static constexpr uint16_t kZoneGroup = 32, kZoneMask = 16;
    /// What `GetZoneInfo` answers with zone information off.
    static constexpr int kZoneInfoOff = 2;
    static constexpr int kTerrainGroup = 30;
    static constexpr int kFarLayerGroup = 20;

    static myCCMapInstance* create(CCGameScene* scene, myCCScheduler* scheduler);
    myCCMapInstance();
    ~myCCMapInstance() override;

    void setScheduler(myCCScheduler* scheduler);
    void unscheduleAllSelectors();
    void update(float dt) override;

    int Init(CCGameScene* scene) override;
    void SetMainRolePos(int x, int y) override;
    void SetTileLogicWidth(int width) override;
    void SetTileLogicHeight(int height) override;
    void SetUseZoneInfo(int on) override { m_useZoneInfo = on != 0; }
    int GetLogicTileWidth() override { return m_logicWidth; }
    int GetLogicTileHeight() override { return m_logicHeight; }

    // Tiles.
    TerrianSegInfo* CreateTile(TerrianType kind, const char* name, const char* res) override;
    bool SetTileBox(const char* name, const kmAABB& box) override;
    bool SetTileScale(const char* name, const kmVec2& scale) override;
    bool SetTileOrient(const char* name, const kmQuaternion& orientation) override;
    bool SetTilePosition(const char* name, const kmVec2& position) override;
    bool SetTileOutLayer(const char* name, unsigned layer) override;
    bool SetTileShowLevel(const char* name, int level) override;
    void SetEditorMode(bool on) override { m_editorMode = on; }
    bool SetCurShowLevel(int level) override;
    void SetParticalShowLevel(int level) { SetCurShowLevel(level); }
    int GetCurShowLevel() const { return m_curShowLevel; }
    bool SetTilePickInfo(const char* name, unsigned pickId, unsigned pickMask) override;
    unsigned GetPickObject(float x, float y, int mask) override;
    bool DelTile(const char* name) override;
    void ClearAllTile() override;
    bool RenderTile(const std::string& name);
    bool ClearRenderTile(const std::string& name);
    const TerrianSegInfo* GetTile(const std::string& name) const;
    size_t GetTileCount() const { return m_tiles.size(); }
    void SetAlphaSpriteValue(float value) override;

    // The map file.
    void AsyncLoadTerrianFile(const char* path, ITerrianLoadCallBack* cb) override;
    /// The script form: the loaded function, a spare one that is never called, and the scene-info and progress
    /// functions of the ensuring.
    void AsyncLoadTerrianFile(const char* path, int onLoaded, int spare, int onSceneInfo, int onProgress);
    void CancelAsyncLoad() override;
    void SetSceneInfo(int width, int height, int tileSize);
    void SetMiniMapInfo(int width, int height, const char* res);
    void SetBackGroundInfo(const char* res, int, int, float, int, int, int, int) override;
    void AddGridResInfo(const SGridInfo& cell, const std::string& sliceName);
    /// The terrain is made on first use, in its render group, and set up with the cells.
    void LoadTerrainData(const SGlobalTerrainData& terrain, const std::vector<SGridInfo>& cells);
    void LoadTerrainDownData(const AirMapInfo& farLayer, int width, int height);
    myCCTerrain* GetTerrain() const { return m_terrain.get(); }
    CCTerrainDown* GetTerrainDown() const { return m_terrainDown.get(); }
    void CreateZoneInfo(const void* bytes, int columns, int rows);
    void CreateWaterEffect(const char* name, float alpha);
    void SetWaterSpeedRadio(const char* name, float ratio);
    void UpdateObject(TerrianSegInfo* tile);
    /// The map file has been handled; `fileRead` tells whether it could be read.
    void SetTerrianLoadFinish(bool fileRead = true);
    void AddSceneResInfo(const char* path);

    // Zones and paths.
    int GetZoneInfo(kmVec2& cell) override;
    bool IsBlock(kmVec2& cell) { return GetZoneInfo(cell) & kZoneBlocked; }
    bool IsSafeArea(kmVec2& cell) { return zoneBit(cell, kZoneSafe); }
    bool IsShadowArea(kmVec2& cell) { return zoneBit(cell, kZoneShadow); }
    bool IsJumpArea(kmVec2& cell) { return zoneBit(cell, kZoneJump); }
    bool IsSwimArea(kmVec2& cell) { return zoneBit(cell, kZoneSwim); }
    bool IsFlyArea(kmVec2& cell) { return zoneBit(cell, kZoneFly); }
    void SetBlock(kmVec2& cell, bool blocked);
    void SetJump(kmVec2& cell, bool jump);
    void ResetZone(kmVec2& cell, int value);
    bool FindWay(const AStar::Point& start, const AStar::Point& goal, std::vector<AStar::Point>* out,
                 float stopDistance, bool canFly) override;
    /// Start first, as floats.
    const std::vector<kmVec2>& FindWay(const kmVec2& start, const kmVec2& goal, float stopDistance, bool canFly);
    bool IsStraightLine(const kmVec2& from, const kmVec2& to, bool canJump, bool canSwim, bool canFly);
    kmVec2 FindStraightEnd(const kmVec2& from, const kmVec2& direction, float length, bool canJump, bool canSwim,
                           bool canFly);

    // Objects, zones and the area of interest.
    unsigned CreateObjectInfo(int first, int second, kmVec2& centre, kmVec2& halfSize, SAPObjType kind) override;
    unsigned CreateObjectInfo(int first, int second, kmVec2& centre, kmVec2& halfSize) {
        return CreateObjectInfo(first, second, centre, halfSize, kSapSceneObject);
    }
    unsigned CreateZoneInfo(int first, int second, kmVec2& centre, kmVec2& halfSize) {
        return CreateObjectInfo(first, second, centre, halfSize, kSapZone);
    }
    bool DelObjectInfo(unsigned id) override;
    bool IsObjectActive(unsigned id) override;
    void SetObjectAOICallback(ITerrianObjectAOICallBack* callback) override;
    void SetObjectAOICallback(int onEnter, int onLeave, int onZoneEnter, int onZoneLeave);
    void SceneObjectEnterAOI(unsigned id) { reportObject(id, true); }
    void SceneObjectLeaveAOI(unsigned id) { reportObject(id, false); }
    void SetCameraBox(const kmAABB& box);
    const kmAABB& GetCameraBox() const { return m_cameraBox; }
    void UpdateTerrianNode();

    // Scene information.
    int GetSceneHeight() override { return m_sceneHeight; }
    int GetSceneWidth() override { return m_sceneWidth; }
    int GetTileSize() override { return m_tileSize; }
    int GetMiniMapWidth() override { return m_miniMapWidth; }
    int GetMiniMapHeight() override { return m_miniMapHeight; }
    std::string GetMiniMapRes() override { return m_miniMapRes; }
    std::string GetMiniMapBaseRes() override { return m_miniMapBaseRes; }
    CCGameScene* GetScene() const { return m_scene; }

    // The ensuring of the map's files.
    void onEnsureFinish(unsigned ensuring, const ResLoadInfo& info);
    void ResEnsureFinish(bool allOk);
    void ResEnsureProcesss(double receivedMiB, double totalMiB, double rate, unsigned finished, unsigned entries);
    bool IsEnsuring() const { return m_ensuring; }
    size_t GetEnsureEntryCount() const { return m_ensureEntries.size(); }
    unsigned GetRequestsInFlight() const { return m_inFlight; }

private:
    friend class myTerrianResLoader;
    friend class TerrainCSpriteListner;

    /// Holds the map across calls that may drop its last reference; nothing while it is being destroyed.
    Ref<myCCMapInstance> keepAlive() { return Ref<myCCMapInstance>(m_dying ? nullptr : this); }
    TerrianSegInfo* findTile(const char* name);
    bool zoneBit(kmVec2& cell, int bit) { return m_useZoneInfo && (GetZoneInfo(cell) & bit); }
    void reportObject(unsigned id, bool entering);
    void placeNode(TerrianSegInfo& tile, myCCNode* node);
    void onCspriteReady(const std::string& name, myCCResCspriteLoader* loader);
    /// The scene while it lasts; null once it has ended.
    CCGameScene* liveScene() const { return m_scene; }
    void onSceneEnded(CCGameScene* scene) override;
    void abandonEnsuring();
    void ensureStep();

    std::map<std::string, std::unique_ptr<TerrianSegInfo>> m_tiles;
    kmAABB m_cameraBox;
    uint32_t m_cameraBoxId = SweepAndPrune::myArraySAP::kNoBox;
    uint32_t m_roleBoxId = SweepAndPrune::myArraySAP::kNoBox;
    SweepAndPrune::myArraySAP m_sap;
    TerrianSAPListener m_listener;
    std::map<std::string, TerrianPickInfo> m_pickInfos;
    bool m_editorMode = false;
    int m_logicWidth = kDefaultLogicTile;
    int m_logicHeight = kDefaultLogicTile;
    myAStarFindPath m_queryZones;
    myAStarFindPath m_pathZones;
    std::vector<kmVec2> m_wayResult;
    std::map<unsigned, std::unique_ptr<SceneObjectInfo>> m_objects;
    /// Each freed once, by `CallFree`; shared so that a report in progress keeps the callback it calls alive.
    std::vector<std::shared_ptr<ITerrianObjectAOICallBack>> m_callbacks;
    unsigned m_callbackGeneration = 0;
    unsigned m_objectSerial = 0;
    int m_miniMapHeight = 0, m_miniMapWidth = 0;
    std::string m_miniMapRes, m_miniMapBaseRes;
    int m_sceneWidth = 0, m_sceneHeight = 0, m_tileSize = 0;
    std::string m_backgroundRes;
    bool m_useZoneInfo = true;
    float m_alphaSpriteValue = 178.5f;
    int m_curShowLevel = 10;
    CCGameScene* m_scene = nullptr;  // not retained
    Ref<myCCScheduler> m_scheduler;
    Ref<myCCTerrain> m_terrain;
    Ref<CCTerrainDown> m_terrainDown;
    std::unique_ptr<myTerrianResLoader> m_loader;
    /// Rises with every load and every clearing, so that a load's late steps can tell they are out of date.
    unsigned m_loadSerial = 0;

    // The ensuring.
    bool m_ensuring = false;
    std::vector<LoadingFileInfo> m_ensureEntries;
    std::vector<std::string> m_ensureList;
    unsigned m_nextEntry = 0, m_inFlight = 0, m_finished = 0, m_succeeded = 0;
    int64_t m_totalBytes = 0, m_receivedBytes = 0;
    std::vector<unsigned long long> m_requestIds;
    /// Counts ensurings, so that answers to an abandoned one are not counted.
    unsigned m_ensureSerial = 0;
    bool m_fileFailed = false;
    bool m_reported = false;
    bool m_dying = false;
    ScriptHandler m_sceneInfoHandler;
    ScriptHandler m_sceneInfoProgressHandler;
};

}  // namespace quellix
