#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "foundation/system/clock.h"
#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"
#include "resources/packs/file_pack_set.h"
#include "resources/packs/res_load_info.h"
#include "resources/service/loading_items.h"
#include "resources/service/res_listener.h"

namespace quellix {

class IHttpRequester;

/// How many delayed retries a failed HTTP attempt gets.
using ResHttpRetryType = int32_t;

/// The one service through which every file of the game is loaded. A caller names a path, or describes a plain HTTP
/// request, and hands over a listener; the service answers with a request id at once, reads or downloads on its own
/// threads, and calls the listener on the GL thread from its scheduled `update`.
///
/// Threads: one local-load thread reads current files from the packs; the HTTP workers, started on demand, download
/// what is missing or stale, check it and store it; two export threads copy files out of the package at first start.
/// Requests, aborts, `update` and `Stop` belong to the GL thread; the queries may come from any thread.
class myResService : public CCObject {
public:
    static constexpr uint16_t kHttpRequestPriority = 65509;
    /// Delivery stops after this much of a frame.
    static constexpr uint32_t kDeliveryBudgetUs = 8'000;
    static constexpr uint32_t kRetryDelayMs = 4'000;
    /// How early a waiting retry is taken when nothing else is queued.
    static constexpr uint32_t kIdleRetryLeadMs = 5'000;
    static constexpr int32_t kLocalFallbackRetries = 4;
    static constexpr size_t kMaxErrorLogEntries = 20;
    static constexpr size_t kErrorMessageLength = 4'096;
    static constexpr size_t kDeviceIdLength = 126;

    /// Created with argument 1 on first use, unless the director has created it.
    static myResService* sharedResService();

    /// Registers the instance as the singleton.
    explicit myResService(int argument);
    ~myResService() override;

    /// Starts the local-load thread. Requests made before wait in its queue.
    int Start();
    /// Joins every worker, then frees every listener that is still waiting (with `Free` alone) and every record
    /// still queued or undelivered. Nothing is delivered afterwards.
    int Stop();

    // Each replaces "\" by "/" and drops one trailing "/". Workers read them through `roots()`.
    virtual void SetGameRootPath(const std::string& path);
    virtual void SetRemoteUrlPath(const std::string& path);
    virtual void SetRemoteUrlPath2(const std::string& path);
    virtual void SetGameTempRootPath(const std::string& path);

    /// Each takes a prefix list such as "/ui|/map"; the packs live under the game root as it is now.
    virtual void AddDevelopFilePack(const std::string& prefixes, const std::string& name);
    virtual void AddRawFilePack(const std::string& prefixes, const std::string& name);
    virtual void AddSqliteFilePack(const std::string& prefixes, const std::string& name);
    FilePackSet& GetFilePacks() { return m_packs; }
    /// Makes every pack forget its remote list and empties the difference source map.
    void StopResourceLoad();
    bool CheckNeedUpdateFiles(const std::string& name, std::vector<RealPathInfo>& files) {
        return m_packs.CheckNeedUpdateFiles(name, files);
    }

    /// `md5` is 32 upper-case hexadecimal digits, or empty for no check. A request for a path that is already
    /// pending shares its load, whatever its own type, priority or MD5.
    unsigned long long myRequestAsyncLoad(const char* path, IResourceLoadListner* listener, unsigned short priority,
                                          ResRequestType type, ResHttpRetryType retry, std::string md5);
    /// A plain request. Every call makes a load of its own. `type` below 0 chooses 3 when `save` is set, else 1.
    unsigned long long AsyncHttpRequest(const HttpRequestInfo& info, IResourceLoadListner* listener, bool save,
                                        const char* save_path, bool body_flag, ResHttpRetryType retry, std::string md5,
                                        int type);
    /// The listener will not be told, but still freed; the load goes on.
    void AbortAsyncLoad(unsigned long long id);
    /// Delivers finished records for up to 8 ms, then samples the download speed.
    void update(float dt) override;

    std::string GetAbsolutePath(const std::string& path) const;
    bool IsFileExist(const std::string& path) const;
    bool IsFileInDB(const std::string& path) { return m_packs.IsFileInDB(path); }
    /// Leaves both unchanged when there is no such pack.
    void myQueryVersionInfo(const std::string& pack, const std::string& path, int& remote, int& local) {
        m_packs.QueryVersionInfo(pack, path, remote, local);
    }
    void UpdateVersionInfo(const std::string& pack, const std::string& path, int& remote, int&) {
        m_packs.UpdateVersionInfo(pack, path, remote);
    }
    /// The local version of the version list itself, 0 when there is none.
    int GetLocalVersion();

    unsigned long long GetHandle() { return ++m_handle_counter; }
    /// The id with its top byte replaced by 255 - priority: a higher priority, then an earlier id, comes first.
    static uint64_t CombineLoadPriority(unsigned char priority, unsigned long long id);
    static unsigned char GetLoadPriority(uint64_t key) { return static_cast<unsigned char>(255 - (key >> 56)); }

    // Downloads.
    /// Starts n workers unless they run, and restarts the speed counters either way.
    int StartHttpThread(unsigned n);
    /// Joins the workers. Queued records wait for a later start.
    int StopHttpThread();
    bool IsHttpRunning() const { return m_http_running; }
    void ResetCalculateData();
    void NotifyForDownSizeChange(long long bytes, long long total);
    static int SimpleFileHttpReqCtrlFun(void* service, long long bytes, long long total);
    static void StepNotifyFun(void* user, const char* path, const char* step);
    /// Bytes per millisecond.
    double GetCurDownSpeed() const { return m_cur_down_speed; }
    double GetAvgDownSpeed() const { return m_avg_down_speed; }
    double GetDownSize() const { return m_down_size; }

    // Export threads.
    int StartExportThread(unsigned n);
    int StopExportThread();
    void ExportFile(const ExportItem& item);
    int GetExportFinishCount();
    /// Exports whose copy could not be written in this process, a disk without room for example; the first-run
    /// files' count too. A file that the package does not hold is no failure.
    int GetExportFailureCount();
    void NoteExportFailure();
    /// A launch's first-run copy counts its failures afresh.
    void ClearExportFailures();

    // The error log, process-wide: at most 20 different messages, each uploaded once.
    [[gnu::format(printf, 1, 2)]] static void LogError(const char* format, ...);
    /// Every text not yet handed out, each followed by "||".
    static std::string GetErrorLog();
    /// Where the device id comes from. It is asked on the GL thread only.
    using DeviceIdSource = std::string (*)();
    static void SetDeviceIdSource(DeviceIdSource source);

    // The current difference list, kept for the loading manager and the map. GL thread only.
    void AddDiffSouceInfo(const LoadingFileInfo& info) { m_diff_sources[info.path] = info; }
    const std::map<std::string, LoadingFileInfo>& GetDiffSouceInfo() const { return m_diff_sources; }
    void DiffentSourceInfoClean() { m_diff_sources.clear(); }

    void K9IOSMaintainSetInfo(bool on, std::string url, std::string ditch_name, std::string sdk_version,
                              std::string client_type, std::string channel_id, std::string platform_appid,
                              std::string client_uid);
    /// Sent from the GL thread: a call on another thread is sent by the next `update`.
    void K9IOSMaintainReport(std::string ac_type, std::string ac_param);

private:
    struct ResCallbackInfo {
        FreeingPtr<IResourceLoadListner> listener;
        unsigned long long id = 0;
        uint8_t aborted = 0;
    };
    /// One pending load of a path, and everyone waiting for it.
    struct ResRequest {
        virtual ~ResRequest() = default;
        int32_t type = RRT_LOCAL_FIRST;
        RealPathInfo pathInfo;
        uint16_t priority = 0;
        int32_t timeout = -1;
        int32_t retry = 0;
        uint8_t bodyFlag = 0;
        std::vector<std::unique_ptr<ResCallbackInfo>> callbacks;
    };
    struct ResRequestOnlyHttp : ResRequest {
        HttpRequestInfo http;
        /// Kept; a saved download goes under the game root at its path.
        std::string savePath;
    };
    using RecordMap = std::multimap<uint64_t, ResLoadInfo>;
    /// A record with its key. Records are large: they move between the queues as nodes, never as copies.
    using RecordNode = RecordMap::node_type;
    /// Records by queue key, smallest first; equal keys in insertion order.
    struct RecordQueue {
        Mutex mutex;
        Event event;
        RecordMap entries;
    };
    struct Roots {
        std::string game, remote, backup, temp;
    };
    enum class Download { Done, Failed, NoMemory };
    /// A time mark of the performance log: the format gets the path and the microseconds the mark lived.
    class TimedMark {
    public:
        TimedMark(const char* format, const char* path) : m_format(format), m_path(path) {}
        TimedMark(const TimedMark&) = delete;
        TimedMark& operator=(const TimedMark&) = delete;
        ~TimedMark();

    private:
        const char* m_format;
        const char* m_path;
        int64_t m_start = wallClockMicroseconds();
    };

    Roots roots() const;
    void setRoot(std::string Roots::*root, const std::string& path);

    unsigned long long addCallback(ResRequest& request, FreeingPtr<IResourceLoadListner> listener);
    void queueLocal(const ResLoadInfo& record, uint64_t key);
    static void push(RecordQueue& queue, uint64_t key, const ResLoadInfo& record);
    static void push(RecordQueue& queue, RecordNode node);
    /// Empty when the queue is.
    static RecordNode takeFirst(RecordQueue& queue);
    void finish(RecordNode node);
    void deliver(ResLoadInfo& record);
    void freeListeners(ResRequest& request);

    void localLoadLoop();
    bool ExcuteSimpleResRequest(ResLoadInfo& record);
    /// Names a file that no listener got, with the pack its path chose, at Error level.
    void reportUnloaded(const ResLoadInfo& record, const ResRequest& request);
    /// Inflates layout and XML files; a broken stream leaves result 1 and no bytes.
    static void myDecommpressFile(ResLoadInfo& record);

    void httpLoop(unsigned index);
    bool myExcuteHttpResRequest(ResLoadInfo& record, IHttpRequester& requester);
    bool runPackRequest(ResLoadInfo& record, IHttpRequester& requester, const Roots& roots);
    Download SendHttpResRequest(ResLoadInfo& record, IHttpRequester& requester, const Roots& roots);
    /// `SendHttpResRequest` under its performance mark.
    Download timedDownload(ResLoadInfo& record, IHttpRequester& requester, const Roots& roots);
    void sampleSpeed();

    void exportLoop();
    void sendPendingReports();
    static void fetchDeviceId();
    /// That of the registered service, 0 without one.
    static int currentLocalVersion();

    // GL thread only.
    std::map<PathHashInfo, std::unique_ptr<ResRequest>> m_pending;
    std::map<unsigned long long, ResCallbackInfo*> m_callbacks;
    std::vector<RecordNode> m_delivering;
    size_t m_delivered = 0;
    bool m_in_delivery = false;
    unsigned long long m_handle_counter = 0;
    int m_http_request_counter = 0;
    std::map<std::string, LoadingFileInfo> m_diff_sources;
    bool m_stopped = false;
    /// The thread that built the service.
    const pthread_t m_gl_thread = pthread_self();

    RecordQueue m_local_queue;
    RecordQueue m_out_local_res_request_map;
    /// By due time on the engine clock.
    RecordQueue m_retry_queue;
    Mutex m_done_mutex;
    std::vector<RecordNode> m_done;
    /// Lets a frame with nothing finished skip the lock.
    std::atomic<size_t> m_done_count = 0;

    mutable Mutex m_roots_mutex;
    Roots m_roots;
    FilePackSet m_packs;
    /// The engine clock as of the last `update`, for the workers.
    std::atomic<uint32_t> m_engine_time = 0;

    std::atomic<bool> m_stop = false;
    Thread m_local_thread;
    bool m_local_started = false;
    std::atomic<bool> m_http_running = false;
    std::vector<std::unique_ptr<Thread>> m_http_threads;

    std::atomic<double> m_down_size = 0;
    double m_cur_down_speed = 0;
    double m_avg_down_speed = 0;
    double m_speed_samples[5] = {};
    double m_start_time = 0;
    double m_last_sample_time = 0;
    double m_last_sample_size = 0;
    bool m_counting = false;
    myTimer m_clock;

    Mutex m_export_mutex;
    Event m_export_event;
    std::vector<ExportItem> m_export_queue;
    Mutex m_export_count_mutex;
    int m_export_finish_count = 0;
    int m_export_failure_count = 0;
    std::atomic<bool> m_export_running = false;
    /// Whether the Java side has the two export methods; read by the export threads while they run.
    std::atomic<bool> m_export_java_ready = false;
    std::vector<std::unique_ptr<Thread>> m_export_threads;

    struct MaintainReport {
        bool on = false;
        std::string url, ditchName, sdkVersion, clientType, channelId, platformAppId, clientUid;
    };
    Mutex m_report_mutex;
    MaintainReport m_report;
    /// (type, parameter) of reports asked for off the GL thread.
    std::vector<std::pair<std::string, std::string>> m_pending_reports;
};

}  // namespace quellix
