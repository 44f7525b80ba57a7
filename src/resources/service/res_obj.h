#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/io/bytes.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "resources/service/res_listener.h"

namespace quellix {

class myResObjManager;

/// A file that several nodes share once it is loaded: it holds the file's bytes, walks through its load states,
/// tells waiting listeners when the load has ended, and leaves memory only when nothing but its manager holds it.
/// Subclasses build and drop their decoded form in the `...Impl` operations. GL thread only.
class myResObj : public CCObject {
public:
    /// Told that a load has ended, well or not: check `IsOk()`. `Free` follows at once and deletes the listener.
    class Listner {
    public:
        virtual void OnPreparedCompleted(myResObj* object) = 0;
        virtual void Free() = 0;

    protected:
        ~Listner() = default;
    };

    enum LoadState { kNotLoaded = 0, kLoading = 1, kBytesHeld = 2, kPresenting = 3, kLoaded = 4, kFailed = 5 };
    enum ResState { kOrdinary = 0, kEmbedded = 1, kHeld = 2, kAnimationRequest = 3 };
    enum ReleaseMode { kReleaseAtOnce = 0, kReleaseDelayed = 1, kNeverRelease = 2 };
    static constexpr uint16_t kDefaultPriority = 65503;

    /// Takes the manager's default delay-release time when there is a manager.
    myResObj(const std::string& name, myResObjManager* manager);
    ~myResObj() override;

    void release() override { release(false); }
    /// A holder's release that would leave only the manager's references asks the manager to release the object.
    virtual void release(bool from_manager);
    virtual void PresentImpl() {}
    virtual void DepresentImpl() {}
    virtual void myPresentImplAsync() {}
    virtual void AbortPresentImpl() {}
    virtual void SubReatin(const std::string&) {}
    virtual void SubRelease(const std::string&) {}

    /// Asks the resource service for the file, unless a load has begun or the resource state forbids it.
    void myPrepareResAsync();
    /// Presents bytes that are held; a pending load is given up instead. It never reads the file itself.
    void SyncLoad();
    void PrepareResSync() {}
    void Present();
    void Depresent(bool force);
    /// Frees the listeners without telling them, undoes whatever the load reached, and returns to state 0.
    void Unload();
    /// False in release mode 2.
    bool Reload();
    void SetAsEmbeded(const unsigned char* data, unsigned size);
    void SetAsEmbededByFlag();

    /// An id already present keeps its first listener; the second is freed.
    void AddLoadedListner(unsigned id, Listner* listener);
    void RemoveLoadedListner(unsigned id);
    /// Tells every listener present when it begins, in id order, and frees each. A listener may cancel, add or
    /// release anything meanwhile: one cancelled is not told, one added waits for the next load's end.
    void NotifyLoadFinish();
    /// The resource service's answer.
    void my_OnAsyncPrepareFinish(unsigned long long id, ResLoadInfo& info);
    void OnRefCountZero(bool force);

    /// Whether what the listeners asked for is there.
    virtual bool IsOk() const { return m_load_state == kLoaded; }
    /// Whether the load has ended.
    bool IsInAir() const { return m_load_state == kLoaded || m_load_state == kFailed; }
    bool IsFreeable() const { return m_held_references >= static_cast<int>(retainCount()); }

    const std::string& GetName() const { return m_name; }
    unsigned GetHandle() const { return m_handle; }
    void SetHandle(unsigned handle) { m_handle = handle; }
    int GetLoadState() const { return m_load_state; }
    int GetResState() const { return m_res_state; }
    void SetResState(int state) { m_res_state = state; }
    int GetReleaseMode() const { return m_release_mode; }
    void SetReleaseMode(int mode) { m_release_mode = mode; }
    uint16_t GetPriority() const { return m_priority; }
    void SetPriority(uint16_t priority) { m_priority = priority; }
    void SetRequest(int word, bool flag) {
        m_request_word = word;
        m_request_flag = flag;
    }
    /// Raises the delay only; a smaller value changes nothing.
    void SetDelayReleaseTime(unsigned ms) { m_delay_release_time = std::max(m_delay_release_time, ms); }
    unsigned GetDelayReleaseTime() const { return m_delay_release_time; }
    uint32_t GetDueTime() const { return m_due_time; }
    void SetAsyncPresent(bool async) { m_async_present = async; }
    myResObjManager* GetManager() const { return m_manager; }
    void DetachFromManager() { m_manager = nullptr; }
    const Bytes* GetResStream() const { return m_org_res_stream.get(); }

protected:
    void SetLoadState(int state) { m_load_state = state; }
    void SetHeldReferences(int count) { m_held_references = count; }

    std::string m_name;
    unsigned m_handle = 0;
    int m_load_state = kNotLoaded;
    std::unique_ptr<Bytes> m_org_res_stream;
    int m_res_state = kOrdinary;
    int m_release_mode = kReleaseDelayed;
    unsigned long long m_request_id = 0;
    uint16_t m_priority = kDefaultPriority;
    std::map<unsigned, FreeingPtr<Listner>> m_listeners;
    uint32_t m_due_time = 0;
    myResObjManager* m_manager = nullptr;
    bool m_async_present = false;
    unsigned m_delay_release_time = 5000;
    int m_request_word = -1;
    bool m_request_flag = false;
    int m_held_references = 0;
};

/// The object's listener for the resource service.
class ResLoadCallback final : public IResourceLoadListner {
public:
    explicit ResLoadCallback(myResObj* object) : m_object(object) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long request_id, ResLoadInfo& info) override {
        m_object->my_OnAsyncPrepareFinish(request_id, info);
    }
    void Free() override { delete this; }

private:
    /// An object that goes away first aborts its request, so this is never called on a dead object.
    myResObj* m_object;
};

}  // namespace quellix
