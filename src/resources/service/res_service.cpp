/*
 * Takes load requests for resource paths, reads them from file packs on a local-load thread and
 * hands the results to listeners from `update`. A request enters the pending map, keyed by path
 * hash, and a record of it goes into the local queue. The loader moves each record either to the
 * done list or to the queue for HTTP workers. `update` swaps the done list into its own batch and
 * delivers from that, matching records to pending requests by hash. Queues, done list and roots
 * have their own mutexes, while the pending and callback maps have none and stay on one thread.
 * `Stop` must join the workers before it frees what is left.
 */
#include "resources/service/res_service.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/compression/zip_utils.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "quellix/base/performance_module.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/path_tool.h"
#include "resources/service/engine_clock.h"

namespace quellix {
namespace {

// Marks a path as belonging under the temp root. Such paths are also exempt from the version check
// in `ExcuteSimpleResRequest`.
constexpr std::string_view kTempMarker = "/%tmp%/";
constexpr uint32_t kLocalWaitMs = 1'000;
/// Stored lengths above this inflate into a first buffer of 30 times their size.
constexpr int32_t kLargeDeflatedLength = 10'240;

std::atomic<myResService*> g_sharedResService = nullptr;

// Gives roots one form: "C:\game\" becomes "C:/game". One trailing slash is dropped, so a root of
// "/" becomes empty.
std::string rootText(const std::string& path) {
    std::string root = myStrUtil::replaceAll(path, "\\", "/");
    if (root.ends_with('/')) root.pop_back();
    return root;
}

}  // namespace

myResService* myResService::sharedResService() {
    if (!g_sharedResService) new myResService(1);  // registers itself
    return g_sharedResService;
}

myResService::myResService(int) {
    myPathTool::InitCryptTable();
    // A second instance is a mistake, but it takes the place of the first.
    checkThat(g_sharedResService == nullptr, "g_sharedResService == 0",
              "ResService:Attempted to allocate a second instance of a singleton.");
    g_sharedResService = this;
    mySqlite3Tool::SetErrorRecorder([](const std::string& text) { LogError("%s", text.c_str()); });
}

myResService::~myResService() {
    Stop();
    // Clears the global pointer only if it still names this instance, so destroying a replaced
    // service leaves its successor registered.
    myResService* self = this;
    g_sharedResService.compare_exchange_strong(self, nullptr);
}

// A repeated call starts no second loader, because `m_local_started` stays set until `Stop` has
// joined the thread.
int myResService::Start() {
    fetchDeviceId();
    if (!m_local_started) {
        m_local_started = m_local_thread.Run(
            [this] {
                CCLog(kLogInfo, "[threadid] SimpleResourceHandleFunc %lu\n",
                      static_cast<unsigned long>(pthread_self()));
                localLoadLoop();
            },
            Thread::kWorkerStackSize);
    }
    return 1;
}

// Sets two flags: `m_stopped` turns away new requests and ends delivery, while the atomic `m_stop`
// ends the loader loop. Later calls return at once, which also covers the destructor running after
// an explicit stop.
int myResService::Stop() {
    if (m_stopped) return 1;
    m_stopped = true;
    m_stop = true;
    // Wakes a loader that is waiting on an empty queue, so that the join need not sit out the wait
    // time.
    m_local_queue.event.SignalAll();
    if (m_local_started) m_local_thread.Join();
    m_local_started = false;
    StopHttpThread();
    StopExportThread();

    // No worker runs any more: what is left belongs to this thread alone.
    for (auto& [hash, request] : m_pending) freeListeners(*request);
    m_pending.clear();
    m_callbacks.clear();
    for (RecordQueue* queue : {&m_local_queue, &m_out_local_res_request_map, &m_retry_queue}) {
        for (auto& [key, record] : queue->entries) myMemTool::FreeResLoadInfo(record);
        queue->entries.clear();
    }
    // Records before `m_delivered` were already passed to `deliver`, which frees them itself.
    // Starting at 0 would free them twice.
    for (size_t i = m_delivered; i < m_delivering.size(); ++i) myMemTool::FreeResLoadInfo(m_delivering[i].mapped());
    m_delivered = m_delivering.size();
    // When a listener calls `Stop`, `deliver` still holds a reference into this vector. Clearing
    // it here would destroy the record in use, so the nodes stay until the next batch or the
    // destructor.
    if (!m_in_delivery) m_delivering.clear();
    for (RecordNode& node : m_done) myMemTool::FreeResLoadInfo(node.mapped());
    m_done.clear();
    return 1;
}

void myResService::freeListeners(ResRequest& request) {
    // The map holds raw pointers to callbacks that the request owns, so its entries go before the
    // callbacks are destroyed.
    for (const auto& callback : request.callbacks) m_callbacks.erase(callback->id);
    request.callbacks.clear();
}

// Returns a copy made under the lock, so a caller sees four roots from one moment and holds no
// reference while a setter runs.
myResService::Roots myResService::roots() const {
    std::scoped_lock lock(m_roots_mutex);
    return m_roots;
}

void myResService::setRoot(std::string Roots::*root, const std::string& path) {
    std::string text = rootText(path);
    std::scoped_lock lock(m_roots_mutex);
    m_roots.*root = std::move(text);
}

void myResService::SetGameRootPath(const std::string& path) { setRoot(&Roots::game, path); }
void myResService::SetRemoteUrlPath(const std::string& path) { setRoot(&Roots::remote, path); }
void myResService::SetRemoteUrlPath2(const std::string& path) { setRoot(&Roots::backup, path); }
void myResService::SetGameTempRootPath(const std::string& path) { setRoot(&Roots::temp, path); }

void myResService::AddDevelopFilePack(const std::string& prefixes, const std::string& name) {
    const Roots now = roots();
    m_packs.AddDevelopFilePack(prefixes, name, now.game, now.temp);
}

void myResService::AddRawFilePack(const std::string& prefixes, const std::string& name) {
    const Roots now = roots();
    m_packs.AddRawFilePack(prefixes, name, now.game, now.temp);
}

void myResService::AddSqliteFilePack(const std::string& prefixes, const std::string& name) {
    m_packs.AddSqliteFilePack(prefixes, name, roots().game);
}

void myResService::StopResourceLoad() {
    m_packs.CleanFireVersionInfo();
    DiffentSourceInfoClean();
}

// The marker is cut out before joining: "/%tmp%/a.png" becomes "a.png" under the temp root. Paths
// without it are joined to the game root.
std::string myResService::GetAbsolutePath(const std::string& path) const {
    const Roots now = roots();
    if (path.find(kTempMarker) != path.npos) {
        return myStrUtil::combinePath(now.temp, myStrUtil::replaceAll(path, kTempMarker, ""));
    }
    return myPathTool::CombinePath(now.game, path);
}

bool myResService::IsFileExist(const std::string& path) const { return myPathTool::IsFileExsit(GetAbsolutePath(path)); }

int myResService::GetLocalVersion() {
    int remote = 0, local = 0;
    m_packs.QueryVersionInfo("version", "version/remote/version.wvf", remote, local);
    return local;
}

// Reads the pointer directly, because `sharedResService` would create a service where none exists.
int myResService::currentLocalVersion() {
    myResService* service = g_sharedResService;
    return service ? service->GetLocalVersion() : 0;
}

// The queues take the smallest key first. With id 5, priority 255 gives the key 5 and priority 0
// gives 0xFF00000000000005, so the former is loaded first. Ids use the lower 56 bits.
uint64_t myResService::CombineLoadPriority(unsigned char priority, unsigned long long id) {
    return (id & 0x00FF'FFFF'FFFF'FFFFull) | static_cast<uint64_t>(255 - priority) << 56;
}

unsigned long long myResService::addCallback(ResRequest& request, FreeingPtr<IResourceLoadListner> listener) {
    auto callback = std::make_unique<ResCallbackInfo>();
    callback->listener = std::move(listener);
    callback->id = GetHandle();
    // The raw pointer stays valid when the `unique_ptr` moves into the vector, since the callback
    // itself does not move on the heap.
    m_callbacks[callback->id] = callback.get();
    request.callbacks.push_back(std::move(callback));
    return request.callbacks.back()->id;
}

myResService::TimedMark::~TimedMark() {
    myPerformanceModule::sharePerformance()->TimePrintf(m_format, m_path,
                                                        static_cast<unsigned long>(wallClockMicroseconds() - m_start));
}

// Returns 0 for a null listener or a stopped service. Otherwise the id names this one listener,
// not the load, so two requests for the same path get different ids.
unsigned long long myResService::myRequestAsyncLoad(const char* path, IResourceLoadListner* listener,
                                                    unsigned short priority, ResRequestType type,
                                                    ResHttpRetryType retry, std::string md5) {
    if (!checkThat(listener != nullptr, "listener", "myRequestAsyncLoad needs a listener")) return 0;
    // Takes ownership before any other exit, so the listener is also freed when the service turns
    // the request away.
    FreeingPtr<IResourceLoadListner> owned(listener);
    myPerformanceModule::sharePerformance()->TimePrintf("[RES_TM]RequestAsyncLoad %s", path ? path : "");
    const RealPathInfo info = GetRealPathInfo(path ? path : "");
    if (m_stopped) return 0;
    // Joining a pending load queues no second record. The one already under way will serve this
    // listener too.
    if (const auto pending = m_pending.find(info.pathHash); pending != m_pending.end()) {
        return addCallback(*pending->second, std::move(owned));
    }

    auto request = std::make_unique<ResRequest>();
    request->type = type;
    request->pathInfo = info;
    request->priority = priority;
    request->retry = retry;
    ResRequest& entered = *m_pending.emplace(info.pathHash, std::move(request)).first->second;
    const unsigned long long id = addCallback(entered, std::move(owned));

    ResLoadInfo record;
    record.pathInfo = info;
    record.requestType = type;
    record.http.timeout = -1;
    record.http.retryLimit = retry;
    if (!md5.empty()) {
        // A shorter text is copied as it is, and then matches no digest.
        md5.copy(record.pathInfo.md5.data(), std::min(md5.size(), RealPathInfo::kMd5Length));
        record.pathInfo.md5Flag = 1;
    }
    // Just the low byte of the priority counts, so 300 ranks as 44.
    queueLocal(record, CombineLoadPriority(static_cast<unsigned char>(priority & 0xFF), id));
    return id;
}

void myResService::AbortAsyncLoad(unsigned long long id) {
    // An id whose delivery is over has left the map, so a late abort does nothing.
    if (const auto found = m_callbacks.find(id); found != m_callbacks.end()) found->second->aborted = 1;
}

void myResService::push(RecordQueue& queue, uint64_t key, const ResLoadInfo& record) {
    {
        std::scoped_lock lock(queue.mutex);
        queue.entries.emplace(key, record);
    }
    // Signals after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    queue.event.Signal();
}

void myResService::push(RecordQueue& queue, RecordNode node) {
    {
        std::scoped_lock lock(queue.mutex);
        queue.entries.insert(std::move(node));
    }
    queue.event.Signal();
}

myResService::RecordNode myResService::takeFirst(RecordQueue& queue) {
    std::scoped_lock lock(queue.mutex);
    // Extracting under the lock gives each record to exactly one thread, even with several taking
    // from the queue.
    return queue.entries.empty() ? RecordNode() : queue.entries.extract(queue.entries.begin());
}

void myResService::queueLocal(const ResLoadInfo& record, uint64_t key) { push(m_local_queue, key, record); }

void myResService::finish(RecordNode node) {
    std::scoped_lock lock(m_done_mutex);
    m_done.push_back(std::move(node));
    // Updated under the lock but read without it in `update`, which takes the lock only when the
    // count is above 0.
    m_done_count = m_done.size();
}

void myResService::localLoadLoop() {
    // Locks the queue mutex itself, so the loader must not hold that mutex when it starts to wait.
    auto ready = [this] {
        std::scoped_lock lock(m_local_queue.mutex);
        return m_stop || !m_local_queue.entries.empty();
    };
    while (!m_stop) {
        RecordNode node = takeFirst(m_local_queue);
        if (!node) {
            m_local_queue.event.Wait(kLocalWaitMs, ready);
            continue;
        }

        ResLoadInfo& record = node.mapped();
        const char* path = record.pathInfo.path.data();
        bool toHttp = false;
        if (record.requestType == RRT_LOCAL_FIRST) {
            bool read = false;
            {
                myPerformanceModule::sharePerformance()->TimePrintf("[RES_TM]ExcuteSimpleResRequest %s ", path);
                const TimedMark mark("[RES_TM] ExcuteSimpleResRequest %s %lu", path);
                read = ExcuteSimpleResRequest(record);
            }
            if (read) {
                // Both success and final failure end in `finish`, because a record that is not
                // delivered would leave its request pending and its listeners waiting.
                finish(std::move(node));
            } else if (m_http_running) {
                CCLog(kLogInfo, "m_out_local_res_request_map insert [%d] path[%s] ", record.requestType, path);
                // Replaces the retry count the caller asked for, which applies only to requests
                // that skip the packs.
                record.http.retryLimit = kLocalFallbackRetries;
                toHttp = true;
            } else {
                CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s]  Error", record.requestType, path);
                finish(std::move(node));
            }
        } else if (m_http_running) {
            toHttp = true;
        } else {
            CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s]  Error", record.requestType, path);
            finish(std::move(node));
        }
        // This comes last on purpose: once pushed, the record may belong to another thread, so
        // neither `record` nor `path` may be touched after it.
        if (toHttp) push(m_out_local_res_request_map, std::move(node));
    }
}

// Returns true only with readable bytes in the record. Every failure goes through `fail`, which
// frees the data and leaves a clean record that can still be sent to HTTP.
bool myResService::ExcuteSimpleResRequest(ResLoadInfo& record) {
    record.result = RLR_LOAD_FAIL;
    auto fail = [&] {
        myMemTool::FreeResLoadInfo(record);
        record.result = RLR_LOAD_FAIL;
        record.data = nullptr;
        record.length = 0;
        CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s] ExcuteSimpleResRequest   Error", record.requestType,
              record.pathInfo.path.data());
        return false;
    };
    if (record.requestType != RRT_LOCAL_FIRST) return fail();
    myBaseFilePack* pack = m_packs.FindExpectFilePack(record.pathInfo);
    if (!pack) return fail();

    // Versions matter only while downloads run. Without them a newer file could not be fetched, so
    // the local one is used whatever its version.
    if (m_http_running) {
        bool inLocal = false, inRemote = false, remoteListNotEmpty = false;
        int local = 0, remote = 0;
        std::string sign;
        pack->myQueryVersionInfo(record.pathInfo, inLocal, local, sign, inRemote, remote, remoteListNotEmpty);
        // Local 3 against remote 5 is stale, and so is 5 against 3, since any difference counts. A
        // 0 on either side means there is nothing to compare, and the local file is read.
        const bool stale = local != 0 && remote != 0 && local != remote && remoteListNotEmpty;
        if (stale && record.pathInfo.pathText().find(kTempMarker) == std::string_view::npos) return fail();
    }

    // Reads into a separate record and copies only the result fields, so the request type, path
    // and HTTP settings survive for a later download.
    ResLoadInfo read = pack->myReadFile(record.pathInfo);
    if (read.result != RLR_LOAD_SUC) {
        myMemTool::FreeResLoadInfo(read);
        return fail();
    }
    record.result = RLR_LOAD_SUC;
    record.data = read.data;
    record.length = read.length;
    record.reserved = 0;
    myDecommpressFile(record);
    return record.result == RLR_LOAD_SUC || fail();
}

void myResService::myDecommpressFile(ResLoadInfo& record) {
    if (record.result != RLR_LOAD_SUC) return;
    const std::string extension = myPathTool::GetFileExtName(record.pathInfo.pathText());
    if (extension != "xml" && extension != "layout") return;

    unsigned char* plain = nullptr;
    unsigned plainLength = 0;
    // A stored length of 20,000 gives a first buffer of 600,000 bytes, while exactly 10,240 still
    // uses the default.
    const unsigned hint =
        record.length > kLargeDeflatedLength ? static_cast<unsigned>(record.length) * 30 : ZipUtils::kDefaultHint;
    const int status = ZipUtils::ccInflateMemoryWithHint(record.data, static_cast<unsigned>(record.length), &plain,
                                                         &plainLength, hint);
    myMemTool::FreeResLoadInfo(record);
    // Copied after the compressed bytes are released, so the new record keeps the path and request
    // fields and gets a buffer of its own.
    ResLoadInfo inflated = record;
    if (status != 0 || plainLength > INT32_MAX ||
        !myMemTool::MallocResLoadInfo(inflated, static_cast<int>(plainLength))) {
        std::free(plain);
        record.result = RLR_LOAD_FAIL;
        record.data = nullptr;
        record.length = 0;
        CCLog(kLogWarning, "inflate [%s] failed: %d", record.pathInfo.path.data(), status);
        return;
    }
    if (plainLength > 0) std::memcpy(inflated.data, plain, plainLength);
    std::free(plain);
    record = inflated;
}

void myResService::update(float) {
    m_engine_time = resourceEngineTime();
    fetchDeviceId();
    sendPendingReports();

    // A new batch is taken only when the last one is fully delivered, which keeps the finishing
    // order across frames. The swap holds the lock briefly and leaves the workers an empty list.
    if (m_delivered >= m_delivering.size() && m_done_count > 0) {
        m_delivering.clear();
        std::scoped_lock lock(m_done_mutex);
        m_delivering.swap(m_done);
        m_done_count = 0;
        m_delivered = 0;
    }
    const int64_t started = wallClockMicroseconds();
    m_in_delivery = true;
    while (m_delivered < m_delivering.size() && !m_stopped) {
        // Checked between records, so one slow listener can overrun the budget. With listeners of
        // 3 ms each, three run, the check sees 9 ms, and the rest wait for the next frame.
        if (wallClockMicroseconds() - started > kDeliveryBudgetUs) break;
        // A listener may stop the service: `Stop` then leaves the vector to this loop.
        deliver(m_delivering[m_delivered++].mapped());
    }
    m_in_delivery = false;
    if (m_counting) sampleSpeed();
}

// Stays silent when every listener has aborted, as nobody is waiting for the file any more.
void myResService::reportUnloaded(const ResLoadInfo& record, const ResRequest& request) {
    const bool wanted = std::ranges::any_of(request.callbacks, [](const auto& callback) { return !callback->aborted; });
    if (!wanted) return;
    const std::string path(record.pathInfo.pathText());
    const myBaseFilePack* pack = m_packs.FindExpectFilePack(record.pathInfo);
    const std::string where = pack ? "the pack " + pack->GetName() + ", which its prefix chose, does not hold it"
                                   : "no pack's prefixes hold the path";
    CCLog(kLogError, "ResService: cannot load %s: %s, and %s", path.c_str(), where.c_str(),
          m_http_running ? "the resource root did not give it" : "no resource root is asked (downloads are off)");
}

// Serves all listeners that share the load with one record. A record whose request is no longer
// pending is just freed.
void myResService::deliver(ResLoadInfo& record) {
    // The request leaves the pending map before its listeners run, so that one of them asking for the same path
    // starts a new load instead of joining the list being walked.
    std::unique_ptr<ResRequest> request;
    if (auto pending = m_pending.find(record.pathInfo.pathHash); pending != m_pending.end()) {
        request = std::move(pending->second);
        m_pending.erase(pending);
    }
    if (request) {
        if (record.result != RLR_LOAD_SUC) reportUnloaded(record, *request);
        for (const auto& callback : request->callbacks) {
            // Still in the callback map while earlier listeners run, so that they can abort it.
            if (!callback->aborted && !m_stopped) callback->listener->myOperationCompleted(callback->id, record);
            m_callbacks.erase(callback->id);
            callback->listener.reset();
        }
    }
    // Runs after the last listener, so the bytes are valid only during the callback.
    myMemTool::FreeResLoadInfo(record);
}

}  // namespace quellix
