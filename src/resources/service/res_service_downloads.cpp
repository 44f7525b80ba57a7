// The resource service's network side: plain requests, the HTTP workers and the download speed.

#include <pthread.h>

#include <cstring>
#include <mutex>

#include "foundation/crypto/md5_digest.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "resources/http/http_requester.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

constexpr uint32_t kHttpWaitMs = 500;
constexpr double kSampleIntervalMs = 1'000;
/// The digest that `MD5_buffer` gives an empty body, besides the standard one.
constexpr std::string_view kZeroDigest = "00000000000000000000000000000000";
constexpr std::string_view kEmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";

std::string_view textOf(const auto& field) { return {field.data(), strnlen(field.data(), field.size())}; }

bool lastAttempt(const ResLoadInfo& record) { return record.http.retryCount == record.http.retryLimit; }

/// Version lists start with "WVF" and a zero byte.
bool hasVersionListMagic(const ResLoadInfo& record) {
    return record.length >= 4 && record.data && std::memcmp(record.data, "WVF\0", 4) == 0;
}

}  // namespace

unsigned long long myResService::AsyncHttpRequest(const HttpRequestInfo& info, IResourceLoadListner* listener,
                                                  bool save, const char* save_path, bool body_flag,
                                                  ResHttpRetryType retry, std::string md5, int type) {
    if (!checkThat(listener != nullptr, "listener", "AsyncHttpRequest needs a listener")) return 0;
    FreeingPtr<IResourceLoadListner> owned(listener);
    if (m_stopped) return 0;
    ++m_http_request_counter;
    const std::string url = myStrUtil::replaceAll(textOf(info.url), "\\", "/");
    const std::string key = std::to_string(m_http_request_counter) + std::string(textOf(info.url));

    auto request = std::make_unique<ResRequestOnlyHttp>();
    request->type = type >= 0 ? type : save ? RRT_HTTP_SAVE : RRT_HTTP;
    request->pathInfo.setPath(url);
    request->pathInfo.pathHash = myPathTool::GetPathHashInfo(key);
    request->priority = kHttpRequestPriority;
    request->timeout = info.timeout;
    request->retry = retry;
    request->bodyFlag = body_flag ? 1 : 0;
    request->http = info;
    request->http.retryLimit = retry;
    if (save && save_path) request->savePath = save_path;

    ResLoadInfo record;
    record.pathInfo = request->pathInfo;
    record.requestType = request->type;
    record.bodyFlag = request->bodyFlag;
    record.http = request->http;
    if (!md5.empty()) {
        md5.copy(record.pathInfo.md5.data(), std::min(md5.size(), RealPathInfo::kMd5Length));
        record.pathInfo.md5Flag = 1;
    }

    ResRequest& entered = *m_pending.emplace(record.pathInfo.pathHash, std::move(request)).first->second;
    const unsigned long long id = addCallback(entered, std::move(owned));
    queueLocal(record, CombineLoadPriority(static_cast<unsigned char>(info.priority & 0xFF), id));
    return id;
}

int myResService::StartHttpThread(unsigned n) {
    if (!m_http_running) {
        m_http_running = true;
        for (unsigned index = 0; index < n; ++index) {
            auto thread = std::make_unique<Thread>();
            thread->Run(
                [this, index] {
                    CCLog(kLogInfo, "[threadid] HttpResourceHandleFunc %lu\n",
                          static_cast<unsigned long>(pthread_self()));
                    httpLoop(index);
                },
                Thread::kWorkerStackSize);
            m_http_threads.push_back(std::move(thread));
        }
    }
    m_counting = true;
    m_start_time = m_clock.getMilliseconds();
    m_last_sample_time = 0;
    m_cur_down_speed = 0;
    m_avg_down_speed = 0;
    m_down_size = 0;
    m_last_sample_size = 0;
    return 1;
}

int myResService::StopHttpThread() {
    m_http_running = false;
    m_out_local_res_request_map.event.SignalAll();
    for (const auto& thread : m_http_threads) thread->Join();
    m_http_threads.clear();
    m_counting = false;
    return 1;
}

void myResService::ResetCalculateData() {
    m_down_size = 0;
    m_last_sample_size = 0;
    std::fill(std::begin(m_speed_samples), std::end(m_speed_samples), 0.0);
}

void myResService::NotifyForDownSizeChange(long long bytes, long long) {
    m_down_size.fetch_add(static_cast<double>(bytes), std::memory_order_relaxed);
}

int myResService::SimpleFileHttpReqCtrlFun(void* service, long long bytes, long long total) {
    static_cast<myResService*>(service)->NotifyForDownSizeChange(bytes, total);
    return 0;
}

void myResService::StepNotifyFun(void*, const char* path, const char* step) {
    if (!path) return;
    const std::string_view text = path;
    if (text.find("wvf") != text.npos || text.find(".zip") != text.npos || text.find("mobile_config") != text.npos) {
        CCLog(kLogInfo, "StepNotifyFun res_name [%s] step_name [%s]", path, step ? step : "");
    }
}

void myResService::sampleSpeed() {
    const double now = m_clock.getMilliseconds();
    if (now - m_last_sample_time >= kSampleIntervalMs) {
        const double dt = now - m_last_sample_time;
        m_last_sample_time = now;
        const double size = m_down_size;
        const double rate = (size - m_last_sample_size) / dt;
        m_last_sample_size = size;
        if (dt != 0) {
            std::copy_backward(std::begin(m_speed_samples), std::end(m_speed_samples) - 1, std::end(m_speed_samples));
            m_speed_samples[0] = rate;
            double sum = 0;
            for (const double sample : m_speed_samples) sum += sample;
            m_cur_down_speed = sum / 5;
        }
    }
    if (now != m_start_time) m_avg_down_speed = m_down_size / (now - m_start_time);
}

void myResService::httpLoop(unsigned) {
    IHttpRequester* requester = IHttpRequester::Create();
    auto ready = [this] {
        std::scoped_lock lock(m_out_local_res_request_map.mutex);
        return !m_http_running || !m_out_local_res_request_map.entries.empty();
    };
    while (m_http_running) {
        const uint32_t now = m_engine_time;
        bool idle;
        {
            std::scoped_lock lock(m_out_local_res_request_map.mutex);
            idle = m_out_local_res_request_map.entries.empty();
        }
        const uint64_t bound = static_cast<uint64_t>(now) + (idle ? kIdleRetryLeadMs : 0);

        RecordNode node;
        {
            std::scoped_lock lock(m_retry_queue.mutex);
            const auto first = m_retry_queue.entries.begin();
            if (first != m_retry_queue.entries.end() && first->first < bound)
                node = m_retry_queue.entries.extract(first);
        }
        const bool delayed = !node.empty();
        if (!delayed) node = takeFirst(m_out_local_res_request_map);
        if (!node) {
            m_out_local_res_request_map.event.Wait(kHttpWaitMs, ready);
            continue;
        }

        ResLoadInfo& record = node.mapped();
        const bool success = myExcuteHttpResRequest(record, *requester);
        if (delayed) {
            CCLog(kLogInfo, "ExcuteHttpResRequest_in_delay [%s]  result [%d]   retry_type[%d]   cur_retry_count[%d]",
                  record.pathInfo.path.data(), success, record.http.retryLimit, record.http.retryCount);
        }
        if (!success && record.http.retryCount < record.http.retryLimit) {
            ++record.http.retryCount;
            CCLog(kLogInfo, "ExcuteHttpResRequest  iRetHttpReslut %d  %s  cur_retry_count %d ", 0,
                  record.pathInfo.path.data(), record.http.retryCount);
            node.key() = static_cast<uint64_t>(m_engine_time.load()) + kRetryDelayMs;
            push(m_retry_queue, std::move(node));
        } else {
            finish(std::move(node));
        }
    }
    IHttpRequester::Dettory(requester);
}

bool myResService::myExcuteHttpResRequest(ResLoadInfo& record, IHttpRequester& requester) {
    const Roots now = roots();
    const char* path = record.pathInfo.path.data();
    bool done = false;
    switch (record.requestType) {
    case RRT_LOCAL_FIRST:
    case RRT_VERSIONED: done = runPackRequest(record, requester, now); break;
    case RRT_HTTP:
    case RRT_HTTP_VERSIONED:
    case RRT_HTTP_SEND_ONLY: {
        const Download download = timedDownload(record, requester, now);
        done = download != Download::Failed;
        if (download == Download::Failed) record.result = RLR_WRITE_FAIL;
        break;
    }
    case RRT_HTTP_SAVE: {
        const Download download = timedDownload(record, requester, now);
        if (download == Download::Failed) break;
        done = true;
        if (download == Download::NoMemory) break;
        const auto file = looseFilePath(now.game, record.pathInfo.pathText());
        bool saved = false;
        if (file) {
            const TimedMark mark("[IO] SaveDataToFile %s %lu", path);
            saved = myPathTool::SaveDataToFile(*file, record.data, record.length);
        }
        if (!saved) {
            if (!file) refuseEscapingPath(record.pathInfo);
            myMemTool::FreeResLoadInfo(record);
            record.result = RLR_WRITE_FAIL;
        }
        break;
    }
    default: record.result = RLR_LOAD_FAIL; break;
    }

    if (done) {
        CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s]   ExcuteHttpResRequest Success", record.requestType,
              path);
    } else {
        // A failed run carries no bytes.
        myMemTool::FreeResLoadInfo(record);
        record.data = nullptr;
        record.length = 0;
        CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s]   ExcuteHttpResRequest Fail, load_result[%d]",
              record.requestType, path, record.result);
        LogError("ExcuteHttpResRequest Fail, request_type[%d] path[%s]  load_result[%d]", record.requestType, path,
                 record.result);
    }
    return done;
}

bool myResService::runPackRequest(ResLoadInfo& record, IHttpRequester& requester, const Roots& roots) {
    record.result = RLR_LOAD_FAIL;
    myBaseFilePack* pack = m_packs.FindExpectFilePack(record.pathInfo);
    if (!pack) return false;

    bool inLocal = false, inRemote = false, remoteListNotEmpty = false;
    int local = 0, remote = 0;
    std::string sign;
    const char* path = record.pathInfo.path.data();
    {
        const TimedMark mark("[IO] QueryVersionInfo %s %lu", path);
        pack->myQueryVersionInfo(record.pathInfo, inLocal, local, sign, inRemote, remote, remoteListNotEmpty);
    }
    record.pathInfo.version = remote;

    if (inLocal && inRemote && local == remote) {
        ResLoadInfo read = pack->myReadFile(record.pathInfo);
        if (read.result == RLR_LOAD_SUC) {
            record.result = RLR_LOAD_SUC;
            record.data = read.data;
            record.length = read.length;
            myDecommpressFile(record);
        } else {
            myMemTool::FreeResLoadInfo(read);
            record.result = RLR_NOT_FOUND;
            record.data = nullptr;
            record.length = 0;
            CCLog(kLogInfo, "ExcuteHttpResRequest Read Fail [%s]", path);
        }
        return true;
    }
    if (remote == 0) {
        record.result = RLR_NOT_FOUND;
        CCLog(kLogInfo, "ExcuteHttpResRequest version error [%s]", path);
        return true;
    }

    const Download download = timedDownload(record, requester, roots);
    if (download == Download::Failed) {
        CCLog(kLogInfo, "SendHttpResRequest [%s] fail", path);
        return false;
    }
    if (download == Download::NoMemory) return true;
    if (record.pathInfo.pathText().find(".wvf") != std::string_view::npos && !hasVersionListMagic(record)) {
        CCLog(kLogInfo, "res_load_info->request_type[%d] path[%s] MD5[%s]   ExcuteHttpResRequest Fail",
              record.requestType, path, std::string(textOf(record.pathInfo.md5)).c_str());
        myMemTool::FreeResLoadInfo(record);
        record.result = RLR_LOAD_FAIL;
        return false;
    }
    bool written = false;
    {
        const TimedMark mark("[IO] WriteFile %s %lu", path);
        written = pack->WriteFile(record.pathInfo, record.data, record.length, remote, "");
    }
    if (!written) {
        myMemTool::FreeResLoadInfo(record);
        record.result = RLR_WRITE_FAIL;
        return false;
    }
    // Stored, the file is done: a layout that does not inflate arrives without bytes, and a retry would only read
    // the same bytes back.
    myDecommpressFile(record);
    return true;
}

myResService::Download myResService::timedDownload(ResLoadInfo& record, IHttpRequester& requester, const Roots& roots) {
    const TimedMark mark("[IO] SendHttpResRequest %s %lu", record.pathInfo.path.data());
    return SendHttpResRequest(record, requester, roots);
}

myResService::Download myResService::SendHttpResRequest(ResLoadInfo& record, IHttpRequester& requester,
                                                        const Roots& roots) {
    IHttpRequester::RequestSetting setting;
    setting.timeoutMs = static_cast<uint32_t>(record.http.timeout);
    setting.reqCtrlFun = SimpleFileHttpReqCtrlFun;
    setting.reqCtrlUser = this;
    setting.stepNotifyFun = StepNotifyFun;
    setting.sendOnly = record.requestType == RRT_HTTP_SEND_ONLY ? 1 : 0;

    const char* path = record.pathInfo.path.data();
    std::string versionText;
    std::string rootUrl;
    std::string target;
    size_t pairs = 0;
    auto switchToBackup = [&](auto replace) {
        if (roots.backup.empty()) {
            CCLog(kLogInfo, "ResService::SendHttpResRequest [%s] reach max retry count [%d], but has no backup CDN",
                  path, record.http.retryCount);
            return;
        }
        replace();
        CCLog(kLogInfo, "ResService::SendHttpResRequest [%s] reach max retry count [%d], switch to backup CDN [%s]",
              path, record.http.retryLimit, rootUrl.c_str());
    };

    if (record.requestType == RRT_HTTP || record.requestType == RRT_HTTP_VERSIONED ||
        record.requestType == RRT_HTTP_SEND_ONLY) {
        std::string name;
        myStrUtil::splitFilename(record.pathInfo.pathText(), name, rootUrl);
        target = textOf(record.http.file);
        const size_t count = std::min<size_t>(record.http.count, HttpRequestInfo::kMaxParameters);
        for (; pairs < count; ++pairs) {
            setting.query[pairs] = {record.http.names[pairs].data(), record.http.values[pairs].data()};
        }
        if (record.requestType == RRT_HTTP_VERSIONED) {
            const int64_t version =
                record.pathInfo.version != 0 ? record.pathInfo.version : CCTime::curTimeSecond() / 300;
            versionText = std::to_string(version);
            setting.query[0] = {"v1", versionText.c_str()};
            pairs = std::max<size_t>(pairs, 1);
            // With no remote root there is nothing to replace.
            if (lastAttempt(record) && !roots.remote.empty()) {
                switchToBackup([&] { rootUrl = myStrUtil::replaceAll(rootUrl, roots.remote, roots.backup); });
            }
        }
    } else {
        target = myPathTool::TrimSlash(record.pathInfo.pathText());
        rootUrl = roots.remote;
        if (lastAttempt(record)) switchToBackup([&] { rootUrl = roots.backup; });
        const int64_t version = record.pathInfo.version != 0 ? record.pathInfo.version : CCTime::curTimeSecond();
        versionText = std::to_string(version);
        setting.query[0] = {"v1", versionText.c_str()};
        pairs = 1;
    }
    setting.query[pairs] = {};
    setting.path = target.c_str();

    requester.Reset(rootUrl.c_str());
    int result = requester.Request(setting);
    // The workers are not held up by a second try once they are asked to stop.
    if (isHttpTimeout(result) && m_http_running) {
        requester.Reset(rootUrl.c_str());
        result = requester.Request(setting);
    }
    if (result != kHttpSuccess) {
        record.result = RLR_HTTP_FAIL;
        return Download::Failed;
    }

    const char* content = requester.GetContent();
    const int64_t length = std::max<int64_t>(requester.GetContentLen(), 0);
    if (record.pathInfo.md5Flag) {
        MD5Digest digest;
        MD5_buffer(&digest, content, static_cast<unsigned long>(length));
        std::string computed;
        MD52String(&computed, digest);
        const std::string_view expected = textOf(record.pathInfo.md5);
        // Case-sensitive: stored lists hold upper-case digits.
        const bool matches =
            expected == computed || (length == 0 && (expected == kEmptyDigest || expected == kZeroDigest));
        if (!matches) {
            const std::string need(expected);
            CCLog(kLogInfo,
                  "ResService::SendHttpResRequest [%s] [%s] MD5 Different, need[%s], download[%s] | visit[%s]", path,
                  versionText.c_str(), need.c_str(), computed.c_str(), requester.GetIpStr());
            LogError("ResService::SendHttpResRequest [%s] [%s] MD5 Different, need[%s], download[%s] | visit[%s(%s)]",
                     path, versionText.c_str(), need.c_str(), computed.c_str(), requester.GetHost(),
                     requester.GetIpStr());
            record.result = RLR_HTTP_FAIL;
            return Download::Failed;
        }
    }
    if (length > INT32_MAX || !myMemTool::MallocResLoadInfo(record, static_cast<int>(length))) {
        record.result = RLR_NO_MEMORY;
        record.data = nullptr;
        record.length = 0;
        return Download::NoMemory;
    }
    if (length > 0) std::memcpy(record.data, content, static_cast<size_t>(length));
    record.result = RLR_LOAD_SUC;
    CCLog(kLogInfo, "ResService::SendHttpResRequest:RLR_LOAD_SUC");
    return Download::Done;
}

}  // namespace quellix
