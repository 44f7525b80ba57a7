/*
 * Carries requests from the GL thread through a locked queue to one detached worker, which
 * performs them with libcurl and queues a response for each one it takes. A scheduled selector
 * takes the responses off again and calls back on the GL thread. The pending count rises in send
 * and falls on delivery; at zero the selector is paused, and the next send resumes it. The worker
 * shares ownership of the channel but not of the client, so a running transfer can finish after
 * the client has been destroyed.
 */
#include "extensions/network/http_client.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "foundation/system/clock.h"
#include "foundation/system/synchronization.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/application.h"
#include "quellix/platform/file_utils.h"
#include "quellix/script/script_engine.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"

namespace quellix {

/// What the GL thread and the worker share. The worker keeps it alive after the client has gone.
struct HttpChannel {
    // Guards the request queue alone. The worker holds it just long enough to take one entry, so
    // send never waits for a transfer.
    Mutex requestMutex;
    std::deque<Ref<myCCHttpRequest>> requests;
    Mutex responseMutex;
    std::deque<Ref<CCHttpResponse>> responses;
    Semaphore semaphore{0};
    // Read between transfers, so a transfer that is already running completes before the worker
    // ends.
    std::atomic<bool> quit = false;
    /// One transfer runs at a time, so one buffer serves them all.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

constexpr size_t kMaxEncodedLength = 1048576;
constexpr size_t kMaxFileNameLength = 255;

/// Made with its delivery scheduled and paused until a request is sent; after the end of the game nothing
/// delivers the answers.
SharedInstance<myCCHttpClient> g_client(
    []() -> myCCHttpClient* {
        // Global set-up comes before the instance exists, and so before its send can start a
        // worker that uses libcurl.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new myCCHttpClient;
    },
    [](myCCHttpClient& client) {
        if (myCCDirector* director = myCCDirector::sharedDirector()) {
            myCCScheduler* scheduler = director->getScheduler();
            scheduler->scheduleSelector(schedule_selector(myCCHttpClient::dispatchResponseCallbacks), &client, 0,
                                        false);
            scheduler->pauseTarget(&client);
        }
    });
/// Changed on the GL thread, and by the worker only when it ends.
std::atomic<int> g_pending = 0;
/// The client's time-outs in seconds. They live beside the worker's state, which may outlast the client.
std::atomic<int> g_connectTimeout = 5;
std::atomic<int> g_readTimeout = 7;
/// A request's download directory is a resource path: it lies below the resource service's roots.
std::string resolveDownloadDirectory(const std::string& directory) {
    // The service decides where the directory lies when there is one; otherwise it is taken below
    // the writable path.
    if (myResService* service = myResService::sharedResService()) return service->GetAbsolutePath(directory);
    return myPathTool::CombinePath(CCFileUtils::sharedFileUtils()->getWritablePath(), directory);
}

/// The request's header lines as libcurl's list; freed with it.
struct HeaderList {
    explicit HeaderList(const std::vector<std::string>& lines) {
        // curl_slist_append copies the line and returns the list's head. With no lines the list
        // stays null, and the transfer functions then leave the header option unset.
        for (const std::string& line : lines) list = curl_slist_append(list, line.c_str());
    }
    ~HeaderList() { curl_slist_free_all(list); }
    curl_slist* list = nullptr;
};

// Owns the libcurl handle of one transfer. The handle is null when libcurl cannot make one, which
// configureCURL turns down before anything else uses it.
struct EasyHandle {
    EasyHandle() : handle(curl_easy_init()) {}
    ~EasyHandle() {
        if (handle) curl_easy_cleanup(handle);
    }
    CURL* handle;
};

/// Performs the prepared transfer and reads its status.
int perform(CURL* handle, long* code) {
    const CURLcode result = curl_easy_perform(handle);
    *code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, code);
    // Only a complete transfer with status 200 returns 0. A 404 that arrived in full returns 1,
    // with 404 in code.
    return result == CURLE_OK && *code == 200 ? 0 : 1;
}

// Takes the shared pointer by value, which keeps the queues and the error buffer alive for as long
// as the thread runs. Every request taken yields one response whatever its outcome, because the
// pending count falls only when a response is delivered or when the queue is dropped at the end.
void workerMain(std::shared_ptr<HttpChannel> channel) {
    CCLog(kLogInfo, "[threadid] curl_networkThread %lu\n", static_cast<unsigned long>(pthread_self()));
    while (true) {
        // Tested before the queue, so requests still waiting when the client goes are dropped
        // rather than sent.
        if (channel->quit) {
            CCLog(kLogInfo, "[HTTP_TRACE] networkThread need quit!");
            break;
        }
        Ref<myCCHttpRequest> request;
        {
            std::scoped_lock lock(channel->requestMutex);
            if (!channel->requests.empty()) {
                request = std::move(channel->requests.front());
                channel->requests.pop_front();
            }
        }
        if (!request) {
            // The count can run ahead of the queue, because a request may be taken without
            // waiting. After one send the worker may find the request at once, and its next Down
            // then returns immediately; that pass finds nothing and waits again.
            channel->semaphore.Down();
            CCLog(kLogDebug, "[HTTP_TRACE] networkThread request is null");
            continue;
        }

        CCLog(kLogDebug, "[HTTP_TRACE] networkThread request begin");
        Ref<CCHttpResponse> response = makeRef<CCHttpResponse>(request);
        myCCHttpRequest* const sent = request;
        request = nullptr;  // the response holds it now
        // These values stand when the request is neither GET nor POST, or when configureCURL
        // fails, so both cases are reported as a failure with code -1.
        long code = -1;
        int failed = 1;
        // The buffer is reused and libcurl writes to it only on an error of its own. Without this
        // reset, a complete 404 would report the previous transfer's error text.
        channel->errorBuffer[0] = '\0';
        if (sent->m_requestType == myCCHttpRequest::kHttpGet) {
            CCLog(kLogInfo, "[HTTP_TRACE] networkThread http get url [%s]", sent->m_url.c_str());
            failed = processGetTask(sent, writeData, &response->m_data, &code, channel->errorBuffer);
        } else if (sent->m_requestType == myCCHttpRequest::kHttpPost) {
            CCLog(kLogInfo, "[HTTP_TRACE] networkThread http post url [%s]", sent->m_url.c_str());
            failed = processPostTask(sent, writeData, &response->m_data, &code, channel->errorBuffer);
        }
        // No status, or a body that broke off after a 200, must not read as a success.
        if (code == 0 || (failed && code == 200)) code = -1;
        // A refused connection has status 0 and is reported as -1, as is a 200 whose body broke
        // off, while a 404 stays 404.
        response->m_code = static_cast<int>(code);
        response->m_succeed = !failed;
        if (failed) response->m_error = channel->errorBuffer;

        std::scoped_lock lock(channel->responseMutex);
        channel->responses.push_back(std::move(response));
    }

    std::scoped_lock lock(channel->requestMutex);
    // Dropped requests get no response, so their share of the count is removed here: with three
    // still queued, it falls by 3. The count outlives the client, and a leftover would keep a
    // later client's selector from pausing.
    g_pending -= static_cast<int>(channel->requests.size());
    channel->requests.clear();
}

}  // namespace

myCCHttpClient* myCCHttpClient::getInstance() { return g_client.get(); }

void myCCHttpClient::destroyInstance() {
    if (!g_client.existing()) {
        char text[512];
        snprintf(text, sizeof text, "%s function:%s line:%d", __FILE__, "destroyInstance", __LINE__);
        CCMessageBox(text, "Assert error");
        return;
    }
    g_client.purge([](myCCHttpClient& client) {
        if (myCCDirector* director = myCCDirector::sharedDirector()) {
            // Undoes the scheduling done when the instance was made.
            director->getScheduler()->unscheduleSelector(schedule_selector(myCCHttpClient::dispatchResponseCallbacks),
                                                         &client);
        }
    });
}

myCCHttpClient::myCCHttpClient() {
    // The time-outs are globals, so values set on an earlier client would carry over without this.
    g_connectTimeout = 5;
    g_readTimeout = 7;
}

myCCHttpClient::~myCCHttpClient() {
    if (m_channel) {
        // The flag must be set before the semaphore is raised. In the other order the worker could
        // wake, see no flag and no request, and go back to waiting for good.
        m_channel->quit = true;
        m_channel->semaphore.Up();
    }
    g_client.forget(this);
}

int myCCHttpClient::pendingCount() { return g_pending; }

int myCCHttpClient::getTimeoutForConnect() const { return g_connectTimeout; }
void myCCHttpClient::setTimeoutForConnect(int seconds) { g_connectTimeout = seconds; }
int myCCHttpClient::getTimeoutForRead() const { return g_readTimeout; }
void myCCHttpClient::setTimeoutForRead(int seconds) { g_readTimeout = seconds; }

bool myCCHttpClient::startWorker() {
    if (m_channel) return true;
    auto channel = std::make_shared<HttpChannel>();
    std::thread(workerMain, channel).detach();
    // Stored last: if std::thread throws, m_channel stays null and the next send tries again.
    m_channel = std::move(channel);
    return true;
}

void myCCHttpClient::send(myCCHttpRequest* request) {
    if (!request) {
        CCLog(kLogError, "[HTTP_TRACE] CCHttpClient send request is null");
        return;
    }
    if (!startWorker()) return;
    CCLog(kLogInfo, "[HTTP_TRACE] CCHttpClient::send request url %s", request->m_url.c_str());
    const CCApplication* application = CCApplication::sharedApplication();
    // Looked up here and kept in the request, so the worker does not need the application object
    // when it resolves upload paths.
    request->m_uploadRoot = application ? application->getCachePath() : std::string();
    // Counted before it is queued, so the worker's subtraction at its end cannot cover a request
    // that was not counted yet.
    ++g_pending;
    {
        std::scoped_lock lock(m_channel->requestMutex);
        m_channel->requests.emplace_back(request);
    }
    CCLog(kLogDebug, "[HTTP_TRACE] CCHttpClient::send2 request url %s", request->m_url.c_str());
    if (myCCDirector* director = myCCDirector::sharedDirector()) director->getScheduler()->resumeTarget(this);
    // Raised after the request is in the queue; a worker woken earlier could find nothing and
    // sleep while the request waits.
    m_channel->semaphore.Up();
}

void myCCHttpClient::dispatchResponseCallbacks(float) {
    Ref<CCHttpResponse> response;
    if (m_channel) {
        // The lock ends with this block, before the callback runs, so a slow callback does not
        // hold up the worker's next response.
        std::scoped_lock lock(m_channel->responseMutex);
        if (!m_channel->responses.empty()) {
            response = std::move(m_channel->responses.front());
            m_channel->responses.pop_front();
        }
    }
    if (response) {
        // The callback may do anything, also destroy this client.
        Ref<myCCHttpClient> self(this);
        deliver(response);
    }
    myCCDirector* director = myCCDirector::sharedDirector();
    // Looked up again because the callback may have destroyed this client. If the callback sent a
    // new request, the count is above zero and the selector keeps running.
    myCCHttpClient* client = g_client.existing();
    if (g_pending == 0 && client && director) director->getScheduler()->pauseTarget(client);
}

void myCCHttpClient::deliver(CCHttpResponse* response) {
    myTimer stopwatch;
    // Lowered before the callback, so pendingCount no longer includes this answer when the
    // callback asks.
    --g_pending;
    myCCHttpRequest* request = response->getHttpRequest();
    const std::string& url = request->m_url;
    // The copy gets a closing zero byte so it can be passed as a C string. The length passed on is
    // taken from m_data and leaves that byte out.
    std::vector<char> body = response->m_data;
    body.push_back('\0');
    CCLog(kLogInfo, "[HTTP_TRACE] dispatchResponseCallbacks: url %s", url.c_str());

    const int code = response->m_code;
    std::string fileName;
    bool written = false;
    const bool toFile = request->m_writeToFile && code == 200;
    if (toFile) {
        // Keeps everything after the last slash, a query included: "/maps/a.zip?v=2" gives
        // "a.zip?v=2". A URL ending in a slash gives an empty name, which isSavableFileName turns
        // down.
        fileName = url.substr(url.rfind('/') + 1);
        // A name from the URL must not lead out of the download directory.
        if (isSavableFileName(fileName)) {
            const std::string path =
                myPathTool::CombinePath(resolveDownloadDirectory(request->m_downloadDir), fileName);
            const std::span<const char> data(response->m_data);
            written = SysPath::CreateDir(myPathTool::GetParentPath(path)) && replaceFile(path, std::as_bytes(data));
            if (!written)
                CCLog(kLogWarning, "fwrite [%s] errno[%d] strerror[%s] ", path.c_str(), errno, strerror(errno));
        } else {
            CCLog(kLogWarning, "[HTTP_TRACE] dispatchResponseCallbacks: no file for url %s", url.c_str());
        }
    }
    // A download with status 200 hands over the file name even when saving failed; the written
    // flag tells the two apart. With any other status, such as 404, the body is handed over
    // instead.
    const char* text = toFile ? fileName.c_str() : body.data();
    const int length = static_cast<int>(toFile ? fileName.size() : response->m_data.size());

    if (request->m_target && request->m_selector) {
        CCLog(kLogDebug, "[HTTP_TRACE] dispatchResponseCallbacks: selector mode url %s", url.c_str());
        // The extra reference keeps the target alive until its callback returns, even if the
        // callback releases it elsewhere.
        Ref<CCObject> target = request->m_target;
        const myCCHttpRequest::SEL_HttpResponse selector = request->m_selector;
        (target.get()->*selector)(this, response);
    } else if (request->m_luaHandler != 0) {
        CCLog(kLogDebug, "[HTTP_TRACE] dispatchResponseCallbacks: lua callback mode url %s", url.c_str());
        if (CCScriptEngineProtocol* engine = scriptEngine()) {
            engine->SaveStackTop();
            if (engine->pushFunction(request->m_luaHandler)) {
                callInStackTop(*engine, "real_callback", code, text, length, written);
            }
            engine->RestoreStackTop();
        }
    } else {
        CCLog(kLogDebug, "[HTTP_TRACE] dispatchResponseCallbacks: there are not selector and lua callback. url %s",
              url.c_str());
    }
    myPerformanceModule::sharePerformance()->TimePrintf("[HTTP] dispatchResponseCallbacks %s cost %lu us", url.c_str(),
                                                        static_cast<unsigned long>(stopwatch.getMicroseconds()));
}

bool configureCURL(CURL* handle, char* errorBuffer) {
    if (!handle) return false;
    // Copied into long because curl_easy_setopt is variadic and reads a long for these options.
    const long readTimeout = g_readTimeout;
    const long connectTimeout = g_connectTimeout;
    // The chain stops at the first option libcurl refuses, and the transfer is then given up.
    // Signals are off because transfers run beside other threads, and the last two options demand
    // a valid certificate that matches the host name.
    return curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT, readTimeout) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeout) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
}

int processGetTask(myCCHttpRequest* request, curl_write_callback writer, void* body, long* code, char* errorBuffer) {
    EasyHandle easy;
    if (!configureCURL(easy.handle, errorBuffer)) return 1;
    // libcurl keeps only a pointer to the list, so it must live until perform returns.
    HeaderList headers(request->m_headers);
    if (headers.list) curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);

    // A URL that already has a query gets the parameters after an "&".
    std::string url = request->m_url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    // With the parameter q set to "a b", "/list?page=2" becomes "/list?page=2&q=a+b", and "/list"
    // becomes "/list?q=a+b".
    for (const auto& [name, value] : request->m_params) {
        url += separator;
        url += HttpUrlEncode(std::string_view(name));
        url += '=';
        url += HttpUrlEncode(std::string_view(value));
        separator = '&';
    }
    // Must follow configureCURL, whose client-wide limit it replaces; zero or less keeps that
    // limit.
    if (request->m_readTimeout > 0) curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT, long{request->m_readTimeout});
    if (request->m_connectTimeout > 0) {
        curl_easy_setopt(easy.handle, CURLOPT_CONNECTTIMEOUT, long{request->m_connectTimeout});
    }
    curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, writer);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, body);
    return perform(easy.handle, code);
}

int processPostTask(myCCHttpRequest* request, curl_write_callback writer, void* body, long* code, char* errorBuffer) {
    EasyHandle easy;
    if (!configureCURL(easy.handle, errorBuffer)) return 1;
    HeaderList headers(request->m_headers);
    if (headers.list) curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy.handle, CURLOPT_URL, request->m_url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, writer);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(easy.handle, CURLOPT_POST, 1L);

    // A multipart form of the parameters, then the upload files.
    struct Form {
        // Locals are destroyed in reverse order, so the form is freed after the transfer and
        // before its handle is cleaned up.
        ~Form() { curl_mime_free(mime); }
        curl_mime* mime;
    } form{curl_mime_init(easy.handle)};
    for (const auto& [name, value] : request->m_params) {
        curl_mimepart* part = curl_mime_addpart(form.mime);
        curl_mime_name(part, name.c_str());
        // The explicit size lets a value contain zero bytes; libcurl copies the data.
        curl_mime_data(part, value.data(), value.size());
    }
    for (const auto& [field, path] : request->m_uploadFiles) {
        curl_mimepart* part = curl_mime_addpart(form.mime);
        curl_mime_name(part, field.c_str());
        // The path is taken below the cache path that send stored. libcurl reads the file's
        // contents during the transfer, not here.
        curl_mime_filedata(part, myPathTool::CombinePath(request->m_uploadRoot, path).c_str());
    }
    curl_easy_setopt(easy.handle, CURLOPT_MIMEPOST, form.mime);
    // Set after the form, a raw body is what is sent.
    if (!request->m_postFields.empty()) {
        // The size comes first so that a zero byte does not end the body. libcurl does not copy
        // the body, so m_postFields must stay unchanged until perform returns.
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request->m_postFields.size()));
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, request->m_postFields.data());
    }
    return perform(easy.handle, code);
}

// Called once for each piece received, so a body may arrive over many calls. Returning less than
// was offered would make libcurl abort the transfer.
size_t writeData(char* data, size_t size, size_t count, void* body) {
    auto& bytes = *static_cast<std::vector<char>*>(body);
    bytes.insert(bytes.end(), data, data + size * count);
    return size * count;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Setting bit 0x20 turns an ASCII capital into its small letter, 0x41 into 0x61, so one range
// covers both cases. A blank counts as plain because it also takes one character.
bool isPlain(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == ' '; }

}  // namespace

std::string HttpUrlEncode(std::string_view text) {
    std::string encoded;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = isPlain(c);
        // Tested before anything is added, so an escape is never cut in half. Text made up of
        // escaped bytes stops after 349,525 of them, which is 1,048,575 characters.
        if (encoded.size() + (plain ? 1 : 3) > kMaxEncodedLength) break;
        if (c == ' ') {
            encoded += '+';
        } else if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The byte is unsigned, so values from 0x80 up give valid indices: 0xE9 gives 14 and
            // 9, hence "%E9".
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 15];
        }
    }
    return encoded;
}

std::string HttpUrlEncode(const char* text) { return text ? HttpUrlEncode(std::string_view(text)) : ""; }

int ConvertChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

std::string HttpUrlDecode(const char* text) {
    if (!text) return "";
    std::string decoded;
    for (; *text; ++text) {
        if (*text == '+') {
            decoded += ' ';
        } else if (*text == '%') {
            // The first character is tested before the second, so nothing beyond the closing zero
            // is read. "100%" decodes to "100".
            if (!text[1] || !text[2]) break;
            // "%41" gives 4 * 16 + 1 = 65, the letter A. A character that is no hexadecimal digit
            // counts as 0, so "%G1" gives byte 1.
            decoded += static_cast<char>(ConvertChar(text[1]) * 16 + ConvertChar(text[2]));
            text += 2;
        } else {
            decoded += *text;
        }
    }
    return decoded;
}

// Expects a name already cut after its last forward slash, as deliver does, and does not test for
// one itself.
bool isSavableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos &&
           name.size() <= kMaxFileNameLength;
}

}  // namespace quellix
