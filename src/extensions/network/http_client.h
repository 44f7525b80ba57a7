#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/network/http_request.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"
// The client's encoding into a caller's buffer, `UrlEncode(text, buffer, capacity, keep, length)`, is the requester's.
#include "resources/http/url_encode.h"

namespace quellix {

struct HttpChannel;

/// Runs the scripts' HTTP requests one at a time on a worker thread and delivers each answer on the GL thread, one
/// per frame, to a native callback or a script function.
///
/// `send` and the delivery run on the GL thread; the worker shares only the channel's two queues with it.
class myCCHttpClient : public CCObject {
    QX_POOLED_AS(myCCHttpClient, CCHttpClient)
    /// Created on first use, with its delivery scheduled and paused until a request is sent.
    static myCCHttpClient* getInstance();
    static void destroyInstance();

    /// Sets the client's time-outs to 5 s for connecting and 7 s for the whole transfer.
    myCCHttpClient();
    ~myCCHttpClient() override;

    /// Holds the request until its answer has been delivered; the caller may release it at once.
    void send(myCCHttpRequest* request);

    /// Seconds, for every later transfer that does not set its own. The worker reads them as it starts a transfer.
    int getTimeoutForConnect() const;
    void setTimeoutForConnect(int seconds);
    int getTimeoutForRead() const;
    void setTimeoutForRead(int seconds);

    /// The client's timed selector: delivers at most one answer, and pauses itself once none is pending.
    void dispatchResponseCallbacks(float dt);

    /// Requests sent and not yet delivered.
    static int pendingCount();

private:
    bool startWorker();
    void deliver(CCHttpResponse* response);

    std::shared_ptr<HttpChannel> m_channel;
};

// The transfer functions of the worker thread.

/// The shared error buffer, both time-outs and no signals; true when libcurl took them all.
bool configureCURL(CURL* handle, char* errorBuffer);
/// One transfer each: 0 when it completed with status 200, else non-zero. `code` gets the status, 0 without one.
int processGetTask(myCCHttpRequest* request, curl_write_callback writer, void* body, long* code, char* errorBuffer);
int processPostTask(myCCHttpRequest* request, curl_write_callback writer, void* body, long* code, char* errorBuffer);
/// Appends what libcurl received to the `std::vector<char>` body.
size_t writeData(char* data, size_t size, size_t count, void* body);

/// A blank as "+", letters and digits as they are, every other byte as "%XX". At most 1,048,576 characters, cut
/// after the last whole encoded character that fits.
std::string HttpUrlEncode(std::string_view text);
std::string HttpUrlEncode(const char* text);
/// "+" as a blank and "%XX" as its byte; a "%" without two characters after it ends the text.
std::string HttpUrlDecode(const char* text);
/// The value of a hexadecimal digit, 0 for any other character.
int ConvertChar(char c);
/// Whether a name taken from a URL may be saved in the download directory: no backslash, not "..", not empty,
/// not ".", and at most 255 bytes.
bool isSavableFileName(const std::string& name);

}  // namespace quellix
