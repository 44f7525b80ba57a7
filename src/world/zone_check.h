#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/math/vector.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "foundation/system/clock.h"
#include "quellix/script/script_handler.h"
#include "resources/service/res_service.h"
#include "world/a_star_find_path.h"

namespace quellix {

/// Told whether the cell asked about is blocked.
class IMapFileLoadCallBack {
public:
    virtual void LoadFileFinish(bool blocked) = 0;
    /// Deletes the callback.
    virtual void Free() = 0;

protected:
    ~IMapFileLoadCallBack() = default;
};

/// Passes the answer to a script function as "ScriptMapFileLoadCallBack"("b").
class ScriptMapFileLoadCallBack final : public IMapFileLoadCallBack {
public:
    explicit ScriptMapFileLoadCallBack(int luaFunction) : m_function(luaFunction) {}
    void LoadFileFinish(bool blocked) override;
    void Free() override { delete this; }

private:
    ScriptHandler m_function;
};

class MapFileLoadCallback;

/// Tells whether a cell of a map is blocked, given the map file's path alone, without building the map. The zone
/// grids of the files it has read stay cached while they are asked about, in cells of 32 x 32 world units.
/// GL thread only.
class myCCTerrianHelper : public CCObject {
public:
    static constexpr unsigned kRequestPriority = 65506;
    /// An entry not asked about for this long is dropped by `Update`.
    static constexpr uint32_t kCacheLifetimeUs = 30'000'000;

    static myCCTerrianHelper* create();
    bool init() { return true; }
    ~myCCTerrianHelper() override;

    /// Answers through `cb`, which it then frees: at once from a cached grid, or when the file has arrived. While a
    /// file is being fetched every other question is answered blocked at once, and so is one about an empty path
    /// or a path whose file has not arrived yet.
    void CheckBlockZone(const char* mapPath, kmVec2& cell, IMapFileLoadCallBack* cb);
    void CheckBlockZone(const char* mapPath, kmVec2& cell, int luaFunction);
    /// Drops the entries not asked about for 30 s.
    void Update();

    bool IsBusy() const { return m_busy; }
    size_t GetCachedCount() const { return m_cache.size(); }

private:
    friend class MapFileLoadCallback;
    using Callback = FreeingPtr<IMapFileLoadCallBack>;
    struct MapData {
        std::unique_ptr<myAStarFindPath> zones;
        Callback pending;
        uint32_t requested = 0;
        kmVec2 cell;
    };

    static void answer(const MapData& entry, Callback callback);
    void OnAsyncLoadFinish(const std::string& path, const unsigned char* data, int length);

    std::map<std::string, MapData> m_cache;
    myTimer m_timer;
    bool m_busy = false;
    Ref<myResService> m_service;  ///< the one fetching the file
    unsigned long long m_requestId = 0;
    MapFileLoadCallback* m_listener = nullptr;
};

}  // namespace quellix
