/*
 * Tells whether a map cell is blocked by fetching the map file through the resource service,
 * parsing out its zone grid and keeping that grid for later questions. A question about an
 * uncached path marks the helper busy, stores its callback in a new cache entry and hands the
 * service a listener. The listener reports the bytes, or their absence, to the helper at most
 * once, and the waiting callback is answered from the entry. A missing grid counts as blocked.
 */
#include "world/zone_check.h"

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "resources/service/res_service.h"
#include "world/map_file.h"

namespace quellix {

/// The zone check's listener on the resource service. The service frees it; a zone check that goes first cuts it
/// loose, so that no answer reaches it.
class MapFileLoadCallback final : public IResourceLoadListner {
public:
    MapFileLoadCallback(myCCTerrianHelper* owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}
    void detach() { m_owner = nullptr; }

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        if (!m_owner) return;
        // Letting go of the owner first keeps the later Free from answering a second time. The
        // helper's listener and request id are cleared before the call, since the callback may
        // start another fetch that sets both anew.
        myCCTerrianHelper* owner = std::exchange(m_owner, nullptr);
        owner->m_listener = nullptr;
        owner->m_requestId = 0;
        owner->OnAsyncLoadFinish(m_path, info.result == RLR_LOAD_SUC ? info.data : nullptr, info.length);
    }
    void Free() override {
        if (m_owner) {
            // Aborted or dropped without an answer.
            m_owner->m_listener = nullptr;
            m_owner->m_requestId = 0;
            m_owner->OnAsyncLoadFinish(m_path, nullptr, 0);
        }
        delete this;
    }

private:
    myCCTerrianHelper* m_owner;
    std::string m_path;
};

void ScriptMapFileLoadCallBack::LoadFileFinish(bool blocked) {
    m_function.invoke("ScriptMapFileLoadCallBack", blocked);
}

myCCTerrianHelper* myCCTerrianHelper::create() { return createObject<myCCTerrianHelper>(); }

myCCTerrianHelper::~myCCTerrianHelper() {
    if (m_listener) {
        // Detached before the abort, so that a Free it leads to cannot call into a helper that is
        // being destroyed.
        m_listener->detach();
        m_service->AbortAsyncLoad(m_requestId);
    }
}

void myCCTerrianHelper::answer(const MapData& entry, Callback callback) {
    const bool blocked =
        !entry.zones ||
        (entry.zones->GetZoneInfo(saturate<int>(entry.cell.x), saturate<int>(entry.cell.y)) & kZoneBlocked);
    callback->LoadFileFinish(blocked);
}

void myCCTerrianHelper::CheckBlockZone(const char* mapPath, kmVec2& cell, IMapFileLoadCallBack* cb) {
    Callback callback(cb);
    const std::string path = mapPath ? mapPath : "";
    // Busy is tested ahead of the cache, so even a path whose grid is cached gets blocked during a
    // fetch.
    if (m_busy || path.empty()) return callback->LoadFileFinish(true);

    const auto cached = m_cache.find(path);
    if (cached != m_cache.end()) {
        MapData& entry = cached->second;
        entry.pending.reset();
        entry.requested = m_timer.getMicroseconds();
        entry.cell = cell;
        return answer(entry, std::move(callback));
    }

    m_busy = true;
    MapData& entry = m_cache[path];
    entry.pending = std::move(callback);
    entry.requested = m_timer.getMicroseconds();
    entry.cell = cell;
    m_listener = new MapFileLoadCallback(this, path);
    m_service = myResService::sharedResService();
    m_requestId = m_service->myRequestAsyncLoad(path.c_str(), m_listener, kRequestPriority, RRT_LOCAL_FIRST, 0, "");
}

void myCCTerrianHelper::CheckBlockZone(const char* mapPath, kmVec2& cell, int luaFunction) {
    CheckBlockZone(mapPath, cell, new ScriptMapFileLoadCallBack(luaFunction));
}

void myCCTerrianHelper::Update() {
    // Unsigned subtraction keeps the age right when the 32-bit microsecond count wraps, about
    // every 71 minutes: requested at 4294967000 and now 1000 gives 1296.
    const uint32_t now = m_timer.getMicroseconds();
    std::erase_if(m_cache, [now](const auto& item) { return now - item.second.requested > kCacheLifetimeUs; });
}

void myCCTerrianHelper::OnAsyncLoadFinish(const std::string& path, const unsigned char* data, int length) {
    // Reset before a callback runs, so that the callback can itself ask a question that needs a
    // fetch.
    m_busy = false;
    std::optional<ZoneGrid> grid;
    if (data && length > 0) grid = parseMapZoneGrid(asBytes(data, static_cast<size_t>(length)));
    const auto cached = m_cache.find(path);
    if (!grid) {
        CCLog(kLogError, "map file %s has no zone grid", path.c_str());
        if (cached == m_cache.end()) return;
        // The question is answered blocked, and the next one fetches the file again.
        Callback pending = std::move(cached->second.pending);
        // Erased before the answer: a callback asking about the same path again would otherwise
        // find this entry without a grid and get blocked from it.
        m_cache.erase(cached);
        if (pending) pending->LoadFileFinish(true);
        return;
    }
    // Update may have dropped the entry while the file was on its way.
    if (cached == m_cache.end()) return;
    MapData& entry = cached->second;
    entry.zones = std::make_unique<myAStarFindPath>();
    entry.zones->Init(grid->cells.data(), grid->columns, grid->rows);
    if (Callback pending = std::move(entry.pending)) answer(entry, std::move(pending));
}

}  // namespace quellix
