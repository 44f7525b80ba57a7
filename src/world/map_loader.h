#pragma once

#include <memory>
#include <string>

#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/ref.h"
#include "world/map_file.h"

namespace quellix {

class myCCMapInstance;
class myResService;
class ITerrianLoadCallBack;
struct ResLoadInfo;

/// Fetches a map file through the resource service and hands its records to the map. Owned by its map; a loader
/// that goes first cuts its request loose, so that no answer reaches it.
class myTerrianResLoader {
public:
    static constexpr unsigned kRequestPriority = 65506;

    ~myTerrianResLoader();

    void Init(myCCMapInstance* map, myResService* service);
    /// Cancels a pending request and frees a previous callback without calling it.
    void myAsyncLoad(const std::string& path, ITerrianLoadCallBack* cb);
    void CancelAsyncLoad();
    /// Frees the callback without calling it.
    void ClearListener();
    void Stop();

    /// Hands the records to the map. False, with the map left empty, when the bytes are not a sound map file.
    bool AnalyseFileToMgr(const unsigned char* data, unsigned length);
    const std::string& GetMiniMapPath() const { return m_miniMapPath; }
    bool IsLoading() const { return m_requestId != 0; }
    /// Nothing: maps load only asynchronously.
    void SyncLoad(const std::string& /*path*/) {}
    void OnTextureLoadFinish() { m_loaded = true; }

private:
    /// The loader's listener on the resource service; the service has a class of the same name, hence nested.
    class ResLoadCallback;

    void OnAsyncLoadFinish(const ResLoadInfo& info);
    /// The records in file order; each record is numbered from 1 within its kind.
    void AnalyseMapInfo(const MapFile& file);
    void AnalyseTileSpriteInfo(const TileSpriteInfo& record, int index);
    void AnalyseParticleInfo(const TileSpriteInfo& record, int index);
    void AnalyseWaterInfo(const WaterObjectData& water, int tileSize, int sceneHeight, int index);
    void AnalyseZoneData(const ZoneGrid& zones);

    myCCMapInstance* m_map = nullptr;
    Ref<myResService> m_service;
    FreeingPtr<ITerrianLoadCallBack> m_callback;
    unsigned long long m_requestId = 0;
    ResLoadCallback* m_listener = nullptr;
    bool m_loaded = false;
    int m_sceneHeight = 0;
    std::string m_path;
    std::string m_miniMapPath;
};

}  // namespace quellix
