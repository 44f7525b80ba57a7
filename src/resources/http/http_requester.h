#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/http/http_reply.h"

namespace quellix {

/// Result codes of `IHttpRequester::Request`.
enum HttpResult : int {
    kHttpSuccess = 0,
    /// Socket, select, send or receive error; the peer closed early; a broken reply; no address connected; a
    /// redirect without a target or past the last hop; a request that does not fit.
    kHttpFailed = -1,
    kHttpConnectTimeout = -2,
    kHttpSendTimeout = -3,
    /// Before the reply header was complete.
    kHttpHeaderTimeout = -4,
    kHttpBodyTimeout = -5,
    /// Reply code 4xx or 5xx other than 404.
    kHttpServerError = -6,
    /// The progress callback asked to stop.
    kHttpStopped = -7,
    kHttpNotFound = -8,
};

/// Whether a result means that a time budget or the idle limit ran out.
inline bool isHttpTimeout(int result) { return result >= kHttpBodyTimeout && result <= kHttpConnectTimeout; }

/// A small blocking HTTP/1.1 client: one per thread, pointed at a root URL for each exchange. It keeps its
/// connection between exchanges while the server allows it.
class IHttpRequester {
public:
    static constexpr int kMaxPairs = 16;

    /// Receives (user, bytes of the last read, Content-Length or -1). Negative stops the receive, positive pauses it
    /// for that many milliseconds. The counts are `long long`, as the download counters take them.
    using RecvCtrlFun = int (*)(void* user, long long received, long long contentLength);
    using StepNotifyFun = void (*)(void* user, const char* path, const char* step);

    struct Pair {
        const char* name = nullptr;
        const char* value = nullptr;
    };

    /// One exchange. The caller owns it and every text it points to.
    struct RequestSetting {
        /// 0 GET, 1 POST with the form as its body.
        uint32_t method = 0;
        /// Below the root URL.
        const char* path = "";
        /// Sends the request and reads no reply.
        uint8_t sendOnly = 0;
        /// Milliseconds, given afresh to each phase: connect, send, receive.
        uint32_t timeoutMs = 0xFFFFFFFFu;
        /// A range request when either is not 0; an end of 0 leaves the range open.
        int64_t rangeBegin = 0;
        int64_t rangeEnd = 0;
        RecvCtrlFun reqCtrlFun = nullptr;
        void* reqCtrlUser = nullptr;
        StepNotifyFun stepNotifyFun = nullptr;
        void* stepNotifyUser = nullptr;
        /// Ends at the first pair with a null or empty name.
        Pair query[kMaxPairs];
        /// These two end at the first null name.
        Pair form[kMaxPairs];
        Pair cookies[kMaxPairs];
    };

    static IHttpRequester* Create();
    /// Ignores null.
    static void Dettory(IHttpRequester* requester);

    virtual ~IHttpRequester() = default;

    /// Points the requester at "http://host[:port]/root"; "https://" is read the same way and fetched as plain HTTP.
    virtual void Reset(const char* rootUrl) = 0;
    virtual int Request(const RequestSetting& setting) = 0;
    // The pointers below stay valid until the next Reset or Request.
    virtual const void* GetRequest() = 0;
    virtual const char* GetHeaderBuff() = 0;
    /// Null when the reply has no such field. Names are matched ignoring case.
    virtual const char* GetHeaderInfo(const char* name) = 0;
    /// The reply header; its first four bytes are the reply code as text.
    virtual const HttpHeader& GetReplyCode() = 0;
    /// The decoded body, followed by a NUL.
    virtual const char* GetContent() = 0;
    virtual int64_t GetContentLen() = 0;
    /// A cookie of the last reply, null when absent.
    virtual const char* GetCookie(const char* name) = 0;
    /// The numeric address of the connection.
    virtual const char* GetIpStr() { return ""; }
    virtual const char* GetHost() { return ""; }
};

class myHttpRequester final : public IHttpRequester {
public:
    using HttpHeader = quellix::HttpHeader;

    /// How long an exchange may go without a byte sent or received before it ends as a time-out of its phase.
    static constexpr uint32_t kIdleLimitMs = 30'000;
    static constexpr size_t kMaxRequestLength = 65'536;
    static constexpr size_t kMaxTargetLength = 2'047;
    static constexpr size_t kMaxFormLength = 65'535;
    static constexpr size_t kMaxUrlPartLength = 2'047;
    /// Redirects followed within one exchange.
    static constexpr int kMaxRedirects = 10;

    myHttpRequester();
    explicit myHttpRequester(const char* rootUrl);
    ~myHttpRequester() override;

    void Reset(const char* rootUrl) override;
    int Request(const RequestSetting& setting) override;
    const void* GetRequest() override { return m_request.c_str(); }
    const char* GetHeaderBuff() override { return m_reply.HeaderText(); }
    const char* GetHeaderInfo(const char* name) override { return name ? m_reply.Header().Field(name) : nullptr; }
    const HttpHeader& GetReplyCode() override { return m_reply.Header(); }
    const char* GetContent() override { return m_reply.Content(); }
    int64_t GetContentLen() override { return m_reply.ContentLength(); }
    const char* GetCookie(const char* name) override;
    const char* GetIpStr() override { return m_ip.c_str(); }
    const char* GetHost() override { return m_hostname.c_str(); }

    /// Shortens or lengthens the idle limit; tests use it.
    void SetIdleLimit(uint32_t milliseconds) { m_idleLimitMs = milliseconds; }

private:
    /// A phase's time budget and the idle limit, both in milliseconds.
    class Deadline;

    int RequestHop(const RequestSetting& setting);
    /// The request's length, or -1 when it does not fit.
    int MakeRequestData(const RequestSetting& setting);
    int Connect(const RequestSetting& setting, Deadline& deadline);
    int SendRequestData(Deadline& deadline);
    int RecvData(const RequestSetting& setting, Deadline& deadline);
    int RecvHeader(const RequestSetting& setting, Deadline& deadline, size_t& bodyStart, size_t& bodyEnd);
    int RecvBody(const RequestSetting& setting, Deadline& deadline, size_t bodyStart, size_t bodyEnd);
    int Redirect(const RequestSetting& setting, uint32_t budgetLeft);
    /// False when the callback asked to stop.
    bool RecvCtrl(const RequestSetting& setting, int64_t lastRead, Deadline& deadline);
    void StepNotify(const RequestSetting& setting, const char* step);
    int Close();
    /// Closes, logs the failure with the host name and returns `result`.
    int CloseWith(int result, const char* message);

    std::string m_hostname;
    std::string m_port = "80";
    std::string m_rootPath;
    bool m_urlFits = true;
    std::string m_ip;
    int m_socket = -1;
    std::string m_request;
    std::vector<char> m_recv;
    HttpReplyParser m_reply;
    int64_t m_lastRequestTime = 0;
    int32_t m_keepAliveTimeout = 0;
    /// Set by a reply that was read to its very end on a connection the server keeps.
    bool m_reusable = false;
    int m_hops = 0;
    uint32_t m_idleLimitMs = kIdleLimitMs;
};

}  // namespace quellix
