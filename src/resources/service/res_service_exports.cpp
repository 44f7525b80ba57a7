// The resource service's export threads, its maintenance report and the process-wide error log.

#include <pthread.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/crypto/md5_digest.h"
#include "foundation/log/log.h"
#include "quellix/platform/application.h"
#include "quellix/platform/file_utils.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

constexpr uint32_t kExportWaitMs = 100;
constexpr int32_t kReportTimeoutMs = 5'000;

/// Error texts by the digest of their message.
struct ErrorLog {
    Mutex mutex;
    std::map<std::string, std::string> entries;
    std::string deviceId;
    myResService::DeviceIdSource deviceIdSource = nullptr;
    bool deviceIdFetched = false;
};

ErrorLog& errorLog() {
    static ErrorLog log;
    return log;
}

/// Set while the calling thread records an error: a failure met while recording it (in the pack database) records
/// nothing.
TLSKey& recording() {
    static TLSKey key;
    return key;
}

void copyText(auto& field, std::string_view text) {
    const size_t length = std::min(text.size(), field.size() - 1);
    text.copy(field.data(), length);
    field[length] = '\0';
}

}  // namespace

int myResService::StartExportThread(unsigned n) {
    if (m_export_running) return 1;
    m_export_running = true;
    // The Java side is looked up once, here on the GL thread, and kept in global references: a natively attached
    // thread finds only the system's classes. Without it the threads count the items and copy nothing.
    CCApplication* application = CCApplication::sharedApplication();
    m_export_java_ready = application && application->InitThreadExportEnv();
    for (unsigned i = 0; i < n; ++i) {
        auto thread = std::make_unique<Thread>();
        thread->Run(
            [this] {
                CCLog(kLogInfo, "[threadid] ExportResourceHandleFunc %lu\n",
                      static_cast<unsigned long>(pthread_self()));
                exportLoop();
            },
            Thread::kWorkerStackSize);
        m_export_threads.push_back(std::move(thread));
    }
    return 1;
}

int myResService::StopExportThread() {
    if (!m_export_running) return 1;
    m_export_running = false;
    m_export_event.SignalAll();
    // The Java side is let go only once no thread can call it.
    for (const auto& thread : m_export_threads) thread->Join();
    m_export_threads.clear();
    if (m_export_java_ready) {
        if (CCApplication* application = CCApplication::sharedApplication()) application->UnInitThreadExportEnv();
    }
    m_export_java_ready = false;
    return 1;
}

void myResService::ExportFile(const ExportItem& item) {
    std::scoped_lock lock(m_export_mutex);
    m_export_queue.push_back(item);
}

int myResService::GetExportFinishCount() {
    std::scoped_lock lock(m_export_count_mutex);
    return m_export_finish_count;
}

int myResService::GetExportFailureCount() {
    std::scoped_lock lock(m_export_count_mutex);
    return m_export_failure_count;
}

void myResService::NoteExportFailure() {
    std::scoped_lock lock(m_export_count_mutex);
    ++m_export_failure_count;
}

void myResService::ClearExportFailures() {
    std::scoped_lock lock(m_export_count_mutex);
    m_export_failure_count = 0;
}

void myResService::exportLoop() {
    while (m_export_running) {
        ExportItem item;
        bool taken = false;
        {
            std::scoped_lock lock(m_export_mutex);
            if (!m_export_queue.empty()) {
                item = std::move(m_export_queue.front());
                m_export_queue.erase(m_export_queue.begin());
                taken = true;
            }
        }
        if (!taken) {
            m_export_event.Wait(kExportWaitMs);
            continue;
        }
        K9IOSMaintainReport("releasing", item.name);
        // The thread is attached to the Java VM for the call and detached after it.
        bool failed = false;
        CCApplication* application = m_export_java_ready ? CCApplication::sharedApplication() : nullptr;
        if (application) {
            failed =
                !(item.kind == ExportItem::kFile ? application->exportResourceFileAync(item.path.c_str(), true)
                                                 : application->exportResourceDirectoryAync(item.path.c_str(), true));
        }
        if (failed && !CCFileUtils::sharedFileUtils()->packageHolds(item.path)) {
            // A package may go without an optional file: nothing was to be written, so nothing failed.
            CCLog(kLogInfo, "ResService: the package has no %s", item.path.c_str());
            failed = false;
        }
        if (failed) CCLog(kLogError, "ResService: cannot copy %s out of the package", item.path.c_str());
        std::scoped_lock lock(m_export_count_mutex);
        ++m_export_finish_count;
        if (failed) ++m_export_failure_count;
    }
}

void myResService::K9IOSMaintainSetInfo(bool on, std::string url, std::string ditch_name, std::string sdk_version,
                                        std::string client_type, std::string channel_id, std::string platform_appid,
                                        std::string client_uid) {
    std::scoped_lock lock(m_report_mutex);
    m_report = {on,
                std::move(url),
                std::move(ditch_name),
                std::move(sdk_version),
                std::move(client_type),
                std::move(channel_id),
                std::move(platform_appid),
                std::move(client_uid)};
}

void myResService::K9IOSMaintainReport(std::string ac_type, std::string ac_param) {
    MaintainReport report;
    {
        std::scoped_lock lock(m_report_mutex);
        if (!m_report.on) return;
        if (!pthread_equal(pthread_self(), m_gl_thread)) {
            m_pending_reports.emplace_back(std::move(ac_type), std::move(ac_param));
            return;
        }
        report = m_report;
    }
    HttpRequestInfo info;
    info.timeout = kReportTimeoutMs;
    copyText(info.url, report.url);
    const size_t slash = report.url.rfind('/');
    copyText(info.file, slash == std::string::npos ? report.url : std::string_view(report.url).substr(slash + 1));
    const std::pair<const char*, std::string_view> pairs[] = {
        {"ditch_name", report.ditchName},
        {"sdk_version", report.sdkVersion},
        {"client_type", report.clientType},
        {"channel_id", report.channelId},
        {"platform_appid", report.platformAppId},
        {"os_type", "ios"},
        {"client_uid", report.clientUid},
        {"ac", "mt_report"},
        {"ac_type", ac_type},
        {"ac_param", ac_param},
    };
    for (const auto& [name, value] : pairs) {
        copyText(info.names[info.count], name);
        copyText(info.values[info.count], value);
        ++info.count;
    }
    AsyncHttpRequest(info, new DummyHttpListner, false, nullptr, false, 2, "", RRT_HTTP);
}

void myResService::sendPendingReports() {
    std::vector<std::pair<std::string, std::string>> reports;
    {
        std::scoped_lock lock(m_report_mutex);
        reports.swap(m_pending_reports);
    }
    for (auto& [type, parameter] : reports) K9IOSMaintainReport(std::move(type), std::move(parameter));
}

void myResService::SetDeviceIdSource(DeviceIdSource source) {
    ErrorLog& log = errorLog();
    std::scoped_lock lock(log.mutex);
    log.deviceIdSource = source;
    log.deviceIdFetched = false;
}

void myResService::fetchDeviceId() {
    ErrorLog& log = errorLog();
    DeviceIdSource source;
    {
        std::scoped_lock lock(log.mutex);
        if (log.deviceIdFetched || !log.deviceIdSource) return;
        source = log.deviceIdSource;
        log.deviceIdFetched = true;
    }
    std::string id = source();
    if (id.size() > kDeviceIdLength) id.resize(kDeviceIdLength);
    std::scoped_lock lock(log.mutex);
    log.deviceId = std::move(id);
}

void myResService::LogError(const char* format, ...) {
    if (!LogConfig::g_http_log || recording().GetKey()) return;
    recording().SetKey(&recording());
    const int version = currentLocalVersion();

    std::array<char, kErrorMessageLength> message{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message.data(), message.size(), format, arguments);
    va_end(arguments);
    MD5Digest digest;
    MD5_buffer(&digest, message.data(), message.size());
    std::string key;
    MD52String(&key, digest);

    ErrorLog& log = errorLog();
    {
        std::scoped_lock lock(log.mutex);
        if (log.entries.size() < kMaxErrorLogEntries && !log.entries.contains(key)) {
            log.entries.emplace(std::move(key), std::to_string(version) + " " + log.deviceId + " " + message.data());
        }
    }
    recording().SetKey(nullptr);
}

std::string myResService::GetErrorLog() {
    ErrorLog& log = errorLog();
    std::scoped_lock lock(log.mutex);
    std::string joined;
    for (auto& [key, text] : log.entries) {
        if (text.empty()) continue;
        joined += text;
        joined += "||";
        text.clear();
    }
    return joined;
}

}  // namespace quellix
