#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "resources/service/res_obj.h"

namespace quellix {

/// Keeps the resource objects of one kind by name and by handle, creates them on demand, answers load requests,
/// and releases unreferenced objects at once or after a delay, throttled by a memory threshold. Each map entry
/// holds one of the object's references. GL thread only.
class myResObjManager : public CCObject {
public:
    static constexpr unsigned kDefaultDelayReleaseTime = 5000;
    /// Objects released by the timed queue in one tick when a memory threshold is set.
    static constexpr int kReleasesPerTick = 6;
    static constexpr uint32_t kMemoryCheckIntervalMs = 1000;

    myResObjManager() = default;
    ~myResObjManager() override;

    /// Builds, registers and returns the object of a normalised name, or the one registered already. A subclass
    /// builds it with this manager, sets its handle from `GetNextResourceHandle`, retains and autoreleases it, and
    /// registers it with `AddResource`.
    virtual myResObj* Create(const std::string& name) = 0;
    virtual void Load(myResObj*, int) {}
    virtual void Unload(myResObj*) {}
    /// A subclass's per-frame work, at the end of `update`.
    virtual void UpdateImple() {}
    /// Frees every delayed call's listener and deletes every object outright, whoever still holds it: for
    /// shutdown only.
    virtual void DestroyAll();
    virtual myResObj* GetByHandle(unsigned handle);
    /// Normalises the name; 0 when there is no such object.
    virtual unsigned GetResourceHandleByName(const std::string& name);
    /// The name as given, already normalised.
    virtual myResObj* GetByName(const std::string& name);

    unsigned GetNextResourceHandle() { return ++m_handle_counter; }
    unsigned GetNextRequestId() { return ++m_request_counter; }
    /// An existing name keeps its object.
    void AddResource(myResObj* object);

    /// Finds or creates the object and hands it out through `out`; the listener is told when its load has ended,
    /// never during this call. Returns the id that `CancelAsyncLoad` takes.
    unsigned myAsyncLoad(const std::string& name, myResObj::Listner* listener, myResObj** out, unsigned short priority,
                         unsigned int word, bool flag);
    myResObj* SyncLoad(const std::string& name);
    /// Frees the request's listener; the object keeps loading for the others.
    void CancelAsyncLoad(const std::string& name, unsigned id);
    bool Reload(const std::string& name);
    /// The object leaves both maps and this manager, then gets the manager's release.
    void Remove(unsigned handle);
    void Remove(const std::string& name);

    /// In MiB; 0 for none.
    void SetDelayMem(unsigned mib) { m_delay_mem_mib = mib; }
    unsigned GetDefaultDelayReleaseTime() const { return m_default_delay_release_time; }
    void update(float dt) override;

    // Called by the objects.
    /// The listener is told in the next tick, then `SubRelease(text)` runs on the object.
    void AddDelayCall(myResObj::Listner* listener, myResObj* object, unsigned id, std::string text) {
        m_delay_calls.push_back({FreeingPtr<myResObj::Listner>(listener), object, id, std::move(text)});
    }
    void AddFastRelease(unsigned handle) { m_fast_release.insert(handle); }
    void AddTimedRelease(uint32_t due, unsigned handle) { m_timed_release.emplace(due, handle); }

    /// The process's memory use in bytes, as the device reports it; without a source it counts as 0.
    using MemoryUsageSource = uint64_t (*)();
    static void SetMemoryUsageSource(MemoryUsageSource source);

private:
    struct DelayCallListner {
        FreeingPtr<myResObj::Listner> listener;
        Ref<myResObj> object;
        unsigned id = 0;
        std::string text;
    };

    void runDelayedCalls();
    /// Releases the due entries of the timed queue, at most `limit` objects.
    void releaseDue(uint32_t now, int limit);
    void releaseNow(myResObj* object);
    myResObj* find(const std::string& normalised);

    unsigned m_handle_counter = 0;
    std::map<std::string, myResObj*> m_name_map;
    std::map<unsigned, myResObj*> m_handle_map;
    std::set<unsigned> m_fast_release;
    std::multimap<uint32_t, unsigned> m_timed_release;
    std::vector<DelayCallListner> m_delay_calls;
    /// The calls of the tick being run; a cancelled one loses its listener.
    std::vector<DelayCallListner> m_running_calls;
    unsigned m_default_delay_release_time = kDefaultDelayReleaseTime;
    unsigned m_request_counter = 0;
    unsigned m_delay_mem_mib = 0;
};

}  // namespace quellix
