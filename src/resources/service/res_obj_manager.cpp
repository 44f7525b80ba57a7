/*
 * Finds or creates resource objects, passes load requests to them and removes them once nobody
 * else holds them. Requests for a load that has already ended become delayed calls, which `update`
 * runs first; it then empties the fast queue and works through the timed queue. Both queues hold
 * handles, not pointers, so an entry may outlive its object and is looked up again when its turn
 * comes. An object leaves through `Remove` or `DestroyAll`, and both detach it before giving up
 * the manager's reference.
 */
#include "resources/service/res_obj_manager.h"

#include "foundation/log/log.h"
#include "quellix/base/performance_module.h"
#include "resources/packs/path_tool.h"
#include "resources/service/engine_clock.h"

namespace quellix {
namespace {

constexpr uint64_t kBytesPerMiB = 1024 * 1024;

myResObjManager::MemoryUsageSource g_memoryUsage = nullptr;

/// The last memory check, shared by every manager.
struct MemoryCheck {
    bool done = false;
    uint32_t time = 0;
    // Judged against the threshold of the manager that made the check.
    bool within = false;
};
MemoryCheck g_memoryCheck;

}  // namespace

void myResObjManager::SetMemoryUsageSource(MemoryUsageSource source) { g_memoryUsage = source; }

myResObjManager::~myResObjManager() { DestroyAll(); }

myResObj* myResObjManager::find(const std::string& normalised) {
    const auto found = m_name_map.find(normalised);
    return found == m_name_map.end() ? nullptr : found->second;
}

myResObj* myResObjManager::GetByName(const std::string& name) {
    myPerformanceModule::sharePerformance()->TimePrintf("ResObjManager::GetByName m_name_map %ld name %s",
                                                        static_cast<long>(m_name_map.size()), name.c_str());
    return find(name);
}

myResObj* myResObjManager::GetByHandle(unsigned handle) {
    const auto found = m_handle_map.find(handle);
    return found == m_handle_map.end() ? nullptr : found->second;
}

unsigned myResObjManager::GetResourceHandleByName(const std::string& name) {
    const myResObj* object = find(myPathTool::NormalizePath(name));
    // `GetNextResourceHandle` counts from 1, so 0 is free to mean no object.
    return object ? object->GetHandle() : 0;
}

void myResObjManager::AddResource(myResObj* object) {
    if (!object) return;
    m_name_map.emplace(object->GetName(), object);
    m_handle_map.emplace(object->GetHandle(), object);
}

unsigned myResObjManager::myAsyncLoad(const std::string& name, myResObj::Listner* listener, myResObj** out,
                                      unsigned short priority, unsigned int word, bool flag) {
    FreeingPtr<myResObj::Listner> owned(listener);
    const unsigned id = GetNextRequestId();
    const std::string normalised = myPathTool::NormalizePath(name);
    myResObj* object = find(normalised);
    if (!object) object = Create(normalised);
    if (out) *out = object;
    // `owned` frees the listener here without telling it; the id then matches no request.
    if (!object) return id;
    object->SetPriority(priority);
    object->SetRequest(static_cast<int>(word), flag);

    if (object->IsInAir()) {
        // An ended load sends no further notice, so the listener is queued for the next `update`.
        // A failed object takes this path too and is not loaded again.
        if (owned) m_delay_calls.push_back({std::move(owned), object, id, ""});
        return id;
    }
    // Registered before anything is started, because `Present` can end the load and
    // `NotifyLoadFinish` tells only listeners already in the map. While the object is loading or
    // presenting, registering is all that is needed.
    object->AddLoadedListner(id, owned.release());
    if (object->GetLoadState() == myResObj::kNotLoaded) {
        object->myPrepareResAsync();
    } else if (object->GetLoadState() == myResObj::kBytesHeld) {
        object->Present();
    }
    return id;
}

myResObj* myResObjManager::SyncLoad(const std::string& name) {
    const std::string normalised = myPathTool::NormalizePath(name);
    myResObj* object = find(normalised);
    if (!object) object = Create(normalised);
    if (!object) return nullptr;
    if (object->IsInAir()) {
        object->Present();
    } else {
        object->SyncLoad();
    }
    return object;
}

void myResObjManager::CancelAsyncLoad(const std::string& name, unsigned id) {
    myResObj* object = find(myPathTool::NormalizePath(name));
    if (!object) return;
    // A call of this tick that has not run yet is cancelled as well as a queued one.
    for (std::vector<DelayCallListner>* calls : {&m_delay_calls, &m_running_calls}) {
        for (auto call = calls->begin(); call != calls->end(); ++call) {
            // An entry without a listener has already been run or cancelled.
            if (call->id != id || call->object != object || !call->listener) continue;
            FreeingPtr<myResObj::Listner> listener = std::move(call->listener);
            // Object and text are copied out because the erase below destroys the entry, and
            // `SubRelease` is still owed for a cancelled call.
            const Ref<myResObj> held = call->object;
            const std::string text = call->text;
            // An entry of the running list stays in place without its listener: `runDelayedCalls`
            // is walking that list by index, and an erase would make it skip a call.
            if (calls == &m_delay_calls) calls->erase(call);
            listener.reset();
            held->SubRelease(text);
            return;
        }
    }
    // No delayed call matched, so the request can only be waiting on the object itself.
    object->RemoveLoadedListner(id);
}

bool myResObjManager::Reload(const std::string& name) {
    myResObj* object = find(myPathTool::NormalizePath(name));
    return object && object->Reload();
}

void myResObjManager::Remove(unsigned handle) {
    myResObj* object = GetByHandle(handle);
    if (!object) return;
    m_handle_map.erase(handle);
    // `AddResource` keeps the first object of a name, so the name may belong to another object,
    // whose entry has to stay.
    if (const auto named = m_name_map.find(object->GetName()); named != m_name_map.end() && named->second == object) {
        m_name_map.erase(named);
    }
    // Detached first, so that `release` counts no manager references: the object is deleted at 0,
    // and if others still hold it, it is not queued here again.
    object->DetachFromManager();
    object->release(true);
}

void myResObjManager::Remove(const std::string& name) {
    if (myResObj* object = find(name)) Remove(object->GetHandle());
}

void myResObjManager::DestroyAll() {
    for (std::vector<DelayCallListner>* calls : {&m_delay_calls, &m_running_calls}) {
        std::vector<DelayCallListner> taken;
        // The listeners are freed when `taken` goes out of scope, by which time the member list is
        // already empty.
        taken.swap(*calls);
    }
    std::map<unsigned, myResObj*> objects;
    objects.swap(m_handle_map);
    m_name_map.clear();
    // The manager gives up its own reference: a resource that a sprite still holds goes when the sprite does.
    for (const auto& [handle, object] : objects) {
        object->DetachFromManager();
        // Done even for an object that is still held, which then lives on without its bytes or
        // decoded form.
        object->Unload();
        object->release(true);
    }
    m_fast_release.clear();
    m_timed_release.clear();
}

void myResObjManager::runDelayedCalls() {
    // Calls added meanwhile wait for the next tick.
    m_running_calls.swap(m_delay_calls);
    // The size is read afresh on each pass, so a `DestroyAll` from within a listener empties the
    // list and simply ends the loop.
    for (size_t i = 0; i < m_running_calls.size(); ++i) {
        // Moved out before the call, so a listener that cancels its own request finds no entry and
        // is not freed twice.
        FreeingPtr<myResObj::Listner> listener = std::move(m_running_calls[i].listener);
        if (!listener) continue;
        const Ref<myResObj> object = m_running_calls[i].object;
        const std::string text = m_running_calls[i].text;
        listener->OnPreparedCompleted(object);
        listener.reset();
        object->SubRelease(text);
    }
    m_running_calls.clear();
}

void myResObjManager::releaseNow(myResObj* object) {
    switch (object->GetResState()) {
    case myResObj::kOrdinary:
    case myResObj::kAnimationRequest: object->Unload(); break;
    case myResObj::kEmbedded:
        // An embedded object only drops its decoded form here; its bytes stay for as long as the
        // object does.
        if (object->IsOk()) object->Depresent(false);
        break;
    default: break;
    }
    // This may delete the object, so it comes last.
    Remove(object->GetHandle());
}

void myResObjManager::releaseDue(uint32_t now, int limit) {
    int released = 0;
    auto entry = m_timed_release.begin();
    // An entry due exactly at `now` waits for a later tick.
    for (; entry != m_timed_release.end() && entry->first < now; ++entry) {
        // Only objects really released count towards the limit. With a limit of 6 the loop stops
        // at the entry after the sixth, which stays queued for a later tick.
        if (released == limit) break;
        myResObj* object = GetByHandle(entry->second);
        // A later release of the object queued a later entry, which supersedes this one.
        if (object && object->IsFreeable() && entry->first >= object->GetDueTime()) {
            releaseNow(object);
            ++released;
        }
    }
    // Drops every entry passed over, including outdated ones and those whose object is in use
    // again; the next last release queues a new one.
    m_timed_release.erase(m_timed_release.begin(), entry);
}

void myResObjManager::update(float) {
    // A listener may release this manager during the calls below.
    const Ref<myResObjManager> alive(this);
    runDelayedCalls();

    std::set<unsigned> fast;
    // Handles queued during this pass land in the emptied member and wait for the next tick.
    fast.swap(m_fast_release);
    for (const unsigned handle : fast) {
        myResObj* object = GetByHandle(handle);
        // An object retained again since it was queued is passed over and loses its place in the
        // queue.
        if (object && object->IsFreeable()) releaseNow(object);
    }

    const uint32_t now = resourceEngineTime();
    if (m_delay_mem_mib == 0) {
        releaseDue(now, INT32_MAX);
    } else {
        // After a check that found memory within the threshold, ticks in the next 1000 ms stop
        // here. Above the threshold the check is repeated each tick, so up to six due objects go
        // per tick. The unsigned difference stays right when the clock wraps.
        if (g_memoryCheck.done && now - g_memoryCheck.time <= kMemoryCheckIntervalMs && g_memoryCheck.within) return;
        const uint64_t used = g_memoryUsage ? g_memoryUsage() : 0;
        // The division rounds down: with a threshold of 100, a use of 100.9 MiB still counts as
        // within.
        g_memoryCheck = {true, now, used / kBytesPerMiB <= m_delay_mem_mib};
        releaseDue(now, kReleasesPerTick);
    }
    UpdateImple();
}

}  // namespace quellix
