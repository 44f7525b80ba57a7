/*
 * Takes a resource from request to bytes to presented form and back. `myPrepareResAsync` asks the
 * service, `my_OnAsyncPrepareFinish` keeps the bytes and `Present` has the subclass decode them; a
 * synchronous presentation and a failed load both end in `NotifyLoadFinish`. `m_load_state` guards
 * these steps, so one called out of turn does not advance the load. Release runs beside this: when
 * only the manager's references are left, the object queues its handle with the manager, which
 * removes it in a later update.
 */
#include "resources/service/res_obj.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "quellix/base/performance_module.h"
#include "resources/packs/path_tool.h"
#include "resources/service/engine_clock.h"
#include "resources/service/res_obj_manager.h"
#include "resources/service/res_service.h"

namespace quellix {

myResObj::myResObj(const std::string& name, myResObjManager* manager)
    : m_name(myPathTool::NormalizePath(name)), m_manager(manager) {
    if (manager) m_delay_release_time = manager->GetDefaultDelayReleaseTime();
}

// The subclass part is already gone here, so `DepresentImpl` and `AbortPresentImpl` resolve to
// this class's empty versions; a subclass with something to undo has to unload in its own
// destructor.
myResObj::~myResObj() { Unload(); }

void myResObj::myPrepareResAsync() {
    if (m_load_state != kNotLoaded || (m_res_state != kOrdinary && m_res_state != kAnimationRequest)) return;
    // Set before the request goes out, because `my_OnAsyncPrepareFinish` turns away an answer in
    // any other state.
    m_load_state = kLoading;
    m_request_id = myResService::sharedResService()->myRequestAsyncLoad(m_name.c_str(), new ResLoadCallback(this),
                                                                        m_priority, RRT_LOCAL_FIRST, 0, "");
}

void myResObj::SyncLoad() {
    if (m_load_state == kLoading) {
        myResService::sharedResService()->AbortAsyncLoad(m_request_id);
        // The listeners stay registered and wait for a later load to end.
        m_load_state = kNotLoaded;
    }
    if (m_load_state == kBytesHeld) {
        // The flag is not put back, so later presentations are synchronous too until
        // `SetAsyncPresent` turns it on again.
        m_async_present = false;
        Present();
    }
}

void myResObj::Present() {
    if (m_load_state != kBytesHeld || m_res_state == kHeld) return;
    if (m_async_present) {
        // Set first: the subclass may end the presentation, well or not, within the call.
        m_load_state = kPresenting;
        myPresentImplAsync();
        return;
    }
    PresentImpl();
    // The state comes before the notice, since listeners check `IsOk()`, which reads it.
    m_load_state = kLoaded;
    NotifyLoadFinish();
}

void myResObj::Depresent(bool force) {
    if (m_load_state != kLoaded || (!force && m_res_state == kHeld)) return;
    DepresentImpl();
    // The bytes stay, so `Present` can build the decoded form again without another request.
    m_load_state = kBytesHeld;
}

void myResObj::Unload() {
    std::map<unsigned, FreeingPtr<Listner>> listeners;
    listeners.swap(m_listeners);
    for (auto& [id, listener] : listeners) listener.reset();  // in id order

    switch (m_load_state) {
    case kNotLoaded: return;
    case kLoading: myResService::sharedResService()->AbortAsyncLoad(m_request_id); break;
    case kPresenting: AbortPresentImpl(); break;
    case kLoaded: Depresent(true); break;
    default: break;
    }
    if (m_org_res_stream) {
        CCLog(kLogDebug, "delete m_org_res_stream  %s  %d   ", m_name.c_str(),
              static_cast<int>(m_org_res_stream->size()));
        m_org_res_stream.reset();
    }
    // A failed object too, so that `Reload` starts over.
    m_load_state = kNotLoaded;
}

bool myResObj::Reload() {
    if (m_release_mode == kNeverRelease) return false;
    Unload();
    myPrepareResAsync();
    return true;
}

void myResObj::SetAsEmbeded(const unsigned char* data, unsigned size) {
    Unload();
    m_res_state = kEmbedded;
    m_org_res_stream = std::make_unique<Bytes>(toBytes(asBytes(data, data ? size : 0)));
    m_load_state = kBytesHeld;
}

void myResObj::SetAsEmbededByFlag() {
    Unload();
    m_res_state = kEmbedded;
    // No bytes are stored, yet the state lets `Present` run, so the subclass's `PresentImpl` has
    // to manage without `m_org_res_stream`.
    m_load_state = kBytesHeld;
}

void myResObj::AddLoadedListner(unsigned id, Listner* listener) {
    // Ownership is taken at once, so a listener refused for a duplicate id is freed on return.
    FreeingPtr<Listner> owned(listener);
    if (owned && !m_listeners.contains(id)) m_listeners.emplace(id, std::move(owned));
}

void myResObj::RemoveLoadedListner(unsigned id) {
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end()) return;
    const FreeingPtr<Listner> listener = std::move(found->second);
    m_listeners.erase(found);
}

void myResObj::NotifyLoadFinish() {
    const Ref<myResObj> alive(this);
    std::vector<unsigned> ids;
    for (const auto& [id, listener] : m_listeners) ids.push_back(id);
    for (const unsigned id : ids) {
        // Each leaves the map before it is told, so a cancel or an unload during a call cannot free it again.
        const auto found = m_listeners.find(id);
        if (found == m_listeners.end()) continue;
        const FreeingPtr<Listner> listener = std::move(found->second);
        m_listeners.erase(found);
        listener->OnPreparedCompleted(this);
    }
}

void myResObj::my_OnAsyncPrepareFinish(unsigned long long, ResLoadInfo& info) {
    if (m_load_state != kLoading) {
        CCLog(kLogError, "ResObj::_OnAsyncPrepareFinish 在错误的状态调用!");
        return;
    }
    if (info.result != RLR_LOAD_SUC) {
        m_load_state = kFailed;
        NotifyLoadFinish();
        return;
    }
    // The record's bytes belong to the service, so the object keeps its own. Null data with a good
    // result becomes an empty stream, not a failure.
    m_org_res_stream = std::make_unique<Bytes>(toBytes(asBytes(info.data, info.data ? info.length : 0)));
    myPerformanceModule::sharePerformance()->TimePrintf("_OnAsyncPrepareFinish  new  m_org_res_stream  %s  %d   ",
                                                        m_name.c_str(), static_cast<int>(m_org_res_stream->size()));
    m_load_state = kBytesHeld;
    Present();
}

void myResObj::release(bool from_manager) {
    const int count = static_cast<int>(retainCount());
    // Once the manager has let go, its references are no longer counted.
    const int held = m_manager ? m_held_references : 0;
    // The only reference left is the manager's, so this holder has released once too often. The
    // count is left alone, or the manager's maps would point at a deleted object.
    if (!from_manager && held == 1 && count <= 1) {
        logFailedAssertion("0", ("ResObj::release error " + m_name).c_str());
        OnRefCountZero(false);
        return;
    }
    // `left` is the count after this release. With one manager reference and two holders the count
    // goes 3, 2, 1, and only the step to 1 queues the object. Without a manager `held` is 0, and
    // the step to 0 deletes it.
    const uint32_t left = m_uReference.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    } else if (static_cast<int>(left) <= held) {
        OnRefCountZero(false);
    }
}

void myResObj::OnRefCountZero(bool force) {
    if (!m_manager) return;
    // `force` queues the object even in mode `kNeverRelease`, which otherwise does nothing here.
    if (m_release_mode == kReleaseAtOnce || force) {
        m_manager->AddFastRelease(m_handle);
    } else if (m_release_mode == kReleaseDelayed) {
        // At time 20000 with a delay of 5000 the object falls due between 25000 and 25999, so
        // objects let go together do not all fall due together. `m_due_time` keeps the latest
        // date, by which `releaseDue` recognises outdated queue entries.
        m_due_time = resourceEngineTime() + m_delay_release_time + static_cast<uint32_t>(lrand48() % 1000);
        m_manager->AddTimedRelease(m_due_time, m_handle);
    }
}

}  // namespace quellix
