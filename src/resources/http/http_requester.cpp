#include "resources/http/http_requester.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "foundation/log/log.h"
#include "foundation/system/clock.h"
#include "foundation/system/socket.h"
#include "foundation/text/format.h"
#include "resources/http/url_encode.h"

namespace quellix {
namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows; U; Windows NT 5.1; zh-CN; rv:1.9.2.24) Gecko/20111103 Firefox/3.6.24";
constexpr size_t kRecvBufferSize = 64 * 1024;
/// Plain bodies are received straight into the content, this much at a time at least.
constexpr size_t kDirectRecvSize = 256 * 1024;
constexpr uint32_t kConnectSlackMs = 500;
constexpr uint32_t kConnectNoAddressMs = 2'000;
constexpr uint32_t kConnectMaxMs = 10'000;
constexpr int32_t kKeepAliveMarginSeconds = 3;
constexpr uint32_t kPauseSliceMs = 10;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

void pushField(std::string& request, const char* name, std::string_view value) {
    request.append(name).append(": ").append(value).append("\r\n");
}

/// "name=value" for each pair until `ends` says the list is over, each followed by `separator`.
template <class Ends>
void appendPairs(std::string& out, const IHttpRequester::Pair* pairs, char separator, Ends ends) {
    for (int i = 0; i < IHttpRequester::kMaxPairs && !ends(pairs[i]); ++i) {
        appendUrlEncoded(out, pairs[i].name);
        out += '=';
        appendUrlEncoded(out, pairs[i].value ? pairs[i].value : "");
        out += separator;
    }
}

}  // namespace

/// The budget of one phase, kept on the wall clock as the callers measure it, and the idle limit, kept on the
/// steady clock so that a stepped wall clock cannot hold an exchange for ever.
class myHttpRequester::Deadline {
public:
    Deadline(uint32_t budgetMs, uint32_t idleLimitMs) : m_budget(budgetMs), m_mark(PITime()), m_idleLimit(idleLimitMs) {
        Active();
    }

    void Restart(uint32_t budgetMs) {
        m_budget = budgetMs;
        m_mark = PITime();
    }

    /// Takes the time since the last look off the budget; true once it has run out, which leaves it as it was.
    bool BudgetOut() {
        const uint32_t now = PITime();
        const uint32_t elapsed = now - m_mark;
        m_mark = now;
        if (elapsed >= m_budget) return true;
        m_budget -= elapsed;
        return false;
    }

    void Active() { m_lastActive = Clock::now(); }
    bool IdleOut() const { return IdleLeft() == 0; }
    /// What a wait may take: the budget left, and no more than the idle limit allows.
    uint32_t WaitMs() const { return std::min(m_budget, IdleLeft()); }
    uint32_t Budget() const { return m_budget; }
    uint32_t Mark() const { return m_mark; }

private:
    using Clock = std::chrono::steady_clock;

    uint32_t IdleLeft() const {
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastActive).count();
        return idle >= m_idleLimit ? 0 : static_cast<uint32_t>(m_idleLimit - idle);
    }

    uint32_t m_budget;
    uint32_t m_mark;
    uint32_t m_idleLimit;
    Clock::time_point m_lastActive;
};

IHttpRequester* IHttpRequester::Create() { return new myHttpRequester(); }

void IHttpRequester::Dettory(IHttpRequester* requester) { delete requester; }

myHttpRequester::myHttpRequester() : m_recv(kRecvBufferSize) { m_request.reserve(kMaxRequestLength + 1); }

myHttpRequester::myHttpRequester(const char* rootUrl) : myHttpRequester() { Reset(rootUrl); }

myHttpRequester::~myHttpRequester() { Close(); }

const char* myHttpRequester::GetCookie(const char* name) {
    if (!name) return nullptr;
    const auto& cookies = m_reply.Header().cookies;
    const auto found = cookies.find(name);
    return found == cookies.end() ? nullptr : found->second.value.c_str();
}

void myHttpRequester::Reset(const char* rootUrl) {
    std::string_view url = rootUrl ? rootUrl : "";
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (url.starts_with(scheme)) url.remove_prefix(scheme.size());
    }
    const size_t slash = url.find('/');
    const std::string_view authority = url.substr(0, slash);
    std::string_view root = slash == url.npos ? std::string_view() : url.substr(slash + 1);
    if (root.ends_with('/')) root.remove_suffix(1);
    const size_t colon = authority.find(':');

    std::string host, rootPath;
    appendUrlEncoded(host, authority.substr(0, colon));
    appendUrlEncoded(rootPath, root);
    const std::string port(colon == authority.npos ? std::string_view("80") : authority.substr(colon + 1));
    m_urlFits = host.size() <= kMaxUrlPartLength && rootPath.size() <= kMaxUrlPartLength;

    m_reply.Clear();
    if (!m_reusable || host != m_hostname || port != m_port) Close();
    CCLog(kLogInfo, "HttpRequester::Reset root_url [%s] hostname [%s]", rootUrl ? rootUrl : "", host.c_str());
    m_hostname = std::move(host);
    m_port = port;
    m_rootPath = std::move(rootPath);
}

int myHttpRequester::Request(const RequestSetting& setting) {
    m_hops = 0;
    return RequestHop(setting);
}

int myHttpRequester::RequestHop(const RequestSetting& setting) {
    const int64_t now = CCTime::curTimeSecond();
    Deadline deadline(setting.timeoutMs, m_idleLimitMs);
    StepNotify(setting, "Request Started");
    m_reply.Clear();

    if (m_socket >= 0 && now - m_lastRequestTime > m_keepAliveTimeout - kKeepAliveMarginSeconds) Close();
    m_reusable = false;
    if (!m_urlFits || MakeRequestData(setting) < 0) {
        return CloseWith(kHttpFailed, "HttpRequester::Request error, request does not fit, hostname [%s]");
    }

    if (m_socket < 0) {
        const int connected = Connect(setting, deadline);
        if (connected != kHttpSuccess) {
            StepNotify(setting, "Connect Failed");
            CCLog(kLogInfo, "HttpRequester::Request error, connect failed, hostname [%s]", m_hostname.c_str());
            return connected;
        }
        if (deadline.BudgetOut()) {
            StepNotify(setting, "Connect Timeout");
            CCLog(kLogInfo, "HttpRequester::Request error, connect timeout, timeout [%u ms], hostname [%s]",
                  setting.timeoutMs, m_hostname.c_str());
            Close();
            return kHttpConnectTimeout;
        }
    }

    m_lastRequestTime = now;
    deadline.Restart(setting.timeoutMs);
    if (const int sent = SendRequestData(deadline); sent != kHttpSuccess) {
        StepNotify(setting, "Send Request Data Failed");
        CCLog(kLogInfo, "HttpRequester::Request error, send request data failed, hostname [%s]", m_hostname.c_str());
        return sent;
    }
    StepNotify(setting, "Send Request Data Finished");

    deadline.Restart(setting.timeoutMs);
    if (setting.sendOnly) {
        // The reply is left unread, so the connection cannot carry another exchange.
        Close();
    } else if (const int received = RecvData(setting, deadline); received != kHttpSuccess) {
        StepNotify(setting, "Recv Data Failed");
        CCLog(kLogInfo, "HttpRequester::Request error, recv data failed, hostname [%s]", m_hostname.c_str());
        return received;
    }
    StepNotify(setting, "All Successed");
    return kHttpSuccess;
}

int myHttpRequester::MakeRequestData(const RequestSetting& setting) {
    std::string target = m_rootPath;
    std::string path;
    appendUrlEncoded(path, setting.path ? setting.path : "");
    if (!target.empty()) target += '/';
    target.append(path, path.starts_with('/') ? 1 : 0);
    if (target.ends_with('/')) target.pop_back();
    const auto queryEnds = [](const Pair& pair) { return !pair.name || !*pair.name; };
    if (!queryEnds(setting.query[0])) {
        target += '?';
        appendPairs(target, setting.query, '&', queryEnds);
        target.pop_back();
    }
    if (target.size() > kMaxTargetLength) return -1;

    m_request.assign(setting.method == 0 ? "GET" : "POST").append(" /").append(target).append(" HTTP/1.1\r\n");
    pushField(m_request, "Host", m_hostname);
    pushField(m_request, "User-Agent", kUserAgent);
    pushField(m_request, "Accept", "*/*");
    pushField(m_request, "Accept-Encoding", "gzip, deflate");
    pushField(m_request, "Pragma", "no-cache");
    pushField(m_request, "Cache-Control", "no-cache");
    pushField(m_request, "Referer", m_hostname);
    pushField(m_request, "Connection", "Keep-Alive");
    pushField(m_request, "Keep-Alive", "300");

    // Servers read these two lines without a blank after the colon.
    if (setting.rangeEnd != 0) {
        m_request += formatText("Range:bytes=%lld-%lld\r\n", static_cast<long long>(setting.rangeBegin),
                                static_cast<long long>(setting.rangeEnd));
    } else if (setting.rangeBegin != 0) {
        m_request += formatText("Range:bytes=%lld-\r\n", static_cast<long long>(setting.rangeBegin));
    }

    const auto listEnds = [](const Pair& pair) { return !pair.name; };
    if (!listEnds(setting.cookies[0])) {
        m_request += "Cookie: ";
        appendPairs(m_request, setting.cookies, ';', listEnds);
        m_request.pop_back();
        m_request += "\r\n";
    }

    if (setting.method == 1) {
        std::string body;
        appendPairs(body, setting.form, '&', listEnds);
        if (!body.empty()) body.pop_back();
        if (body.size() > kMaxFormLength) return -1;
        m_request +=
            formatText("Content-Length: %zu\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n", body.size());
        m_request += body;
    } else {
        m_request += "\r\n";
    }
    if (m_request.size() > kMaxRequestLength) return -1;
    return static_cast<int>(m_request.size());
}

int myHttpRequester::Connect(const RequestSetting& setting, Deadline& deadline) {
    if (m_socket >= 0) {
        CCLog(kLogInfo, "HttpRequester::Connect error, socket has been valid");
        return kHttpFailed;
    }
    const char* host = m_hostname.c_str();
    CCLog(kLogInfo, "HttpRequester::Connect Begin, hostname [%s]", host);
    addrinfo* list = nullptr;
    const int count = PISocket::GetIPList(host, m_port.c_str(), &list);
    CCLog(kLogInfo, "HttpRequester::Connect, the number of ip is %d, hostname [%s]", count, host);
    StepNotify(setting, "DNS Finished");

    const uint64_t share = count > 0 ? uint64_t{deadline.Budget()} / count + kConnectSlackMs : kConnectNoAddressMs;
    const auto perAddress = static_cast<uint32_t>(std::min<uint64_t>(share, kConnectMaxMs));
    const auto timedOut = [&](const char* format) {
        CCLog(kLogInfo, format, deadline.Budget(), host, deadline.Mark(), PITime());
        if (list) freeaddrinfo(list);
        Close();
        return kHttpConnectTimeout;
    };

    for (const addrinfo* entry = count > 0 ? list : nullptr; entry; entry = entry->ai_next) {
        if (deadline.BudgetOut()) {
            return timedOut(
                "HttpRequester::Connect error, connect timeout1 [%u ms], hostname [%s] last_check_time [%u] now [%u]");
        }
        char ip[NI_MAXHOST] = {}, port[NI_MAXSERV] = {};
        getnameinfo(entry->ai_addr, entry->ai_addrlen, ip, sizeof ip, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV);
        m_ip = ip;
        m_socket = PISocket::Connect(entry->ai_addr, entry->ai_addrlen, perAddress);
        if (m_socket >= 0) {
            CCLog(kLogInfo, "HttpRequester::Connect Success, hostname [%s] ip[%s] port[%s]", host, ip, port);
            break;
        }
        CCLog(kLogInfo, "HttpRequester::Connect error, connect error, hostname [%s] ip[%s] port[%s]", host, ip, port);
    }
    if (deadline.BudgetOut()) {
        return timedOut(
            "HttpRequester::Connect error, connect timeout2 [%u ms], hostname [%s] last_check_time [%u] now [%u]");
    }
    if (count > 0) freeaddrinfo(list);

    int nonBlocking = 1;
    if (m_socket < 0 || PISocket::Ioctl(m_socket, FIONBIO, &nonBlocking) != 0) {
        return CloseWith(kHttpFailed, "HttpRequester::Connect error, set FIONBIO error, hostname [%s]");
    }
    StepNotify(setting, "Socket Connect Finished");
    return kHttpSuccess;
}

int myHttpRequester::SendRequestData(Deadline& deadline) {
    deadline.Active();
    size_t sent = 0;
    while (sent < m_request.size()) {
        if (deadline.BudgetOut() || deadline.IdleOut()) {
            return CloseWith(kHttpSendTimeout,
                             "HttpRequester::SendRequestData error, send request timeout, hostname [%s]");
        }
        const int ready = PISocket::Wait(m_socket, POLLOUT, deadline.WaitMs());
        if (ready < 0) {
            return CloseWith(kHttpFailed, "HttpRequester::SendRequestData error, select socket error, hostname [%s]");
        }
        if (ready == 0) continue;
        const ssize_t count = PISocket::Send(m_socket, m_request.data() + sent, m_request.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<size_t>(count);
            deadline.Active();
        } else if (count == 0) {
            return CloseWith(kHttpFailed, "HttpRequester::SendRequestData error, send count is zero, hostname [%s]");
        } else if (!wouldBlock(PISocket::Errno())) {
            return CloseWith(kHttpFailed, "HttpRequester::SendRequestData error, send error, hostname [%s]");
        }
    }
    return kHttpSuccess;
}

int myHttpRequester::RecvData(const RequestSetting& setting, Deadline& deadline) {
    m_reply.Clear();
    size_t bodyStart = 0, bodyEnd = 0;
    if (const int header = RecvHeader(setting, deadline, bodyStart, bodyEnd); header != kHttpSuccess) return header;
    StepNotify(setting, "Recv Header Finished");

    const char* code = m_reply.Header().code;
    if (code[0] == '3') {
        StepNotify(setting, "Redirect Started");
        // The redirect's own body stays unread.
        Close();
        return Redirect(setting, deadline.Budget());
    }
    if (code[0] == '4' || code[0] == '5') {
        Close();
        if (std::string_view(code) == "404") {
            CCLog(kLogInfo, "HttpRequester::RecvData error, file not exist, reply code [404], hostname [%s]",
                  m_hostname.c_str());
            return kHttpNotFound;
        }
        CCLog(kLogInfo, "HttpRequester::RecvData error, server error, reply code [%c%c%c], hostname [%s]", code[0],
              code[1], code[2], m_hostname.c_str());
        return kHttpServerError;
    }
    return RecvBody(setting, deadline, bodyStart, bodyEnd);
}

int myHttpRequester::RecvHeader(const RequestSetting& setting, Deadline& deadline, size_t& bodyStart, size_t& bodyEnd) {
    while (true) {
        if (deadline.BudgetOut() || deadline.IdleOut()) {
            CCLog(kLogInfo, "HttpRequester::RecvData error, recv data timeout, timeout [%u ms], hostname [%s]",
                  setting.timeoutMs, m_hostname.c_str());
            Close();
            return kHttpHeaderTimeout;
        }
        const int ready = PISocket::Wait(m_socket, POLLIN, deadline.WaitMs());
        if (ready < 0)
            return CloseWith(kHttpFailed, "HttpRequester::RecvData error, select socket error, hostname [%s]");
        if (ready == 0) continue;

        const ssize_t count = PISocket::Recv(m_socket, m_recv.data(), m_recv.size(), 0);
        if (count == 0) return CloseWith(kHttpFailed, "HttpRequester::RecvData error, recv null data, hostname [%s]");
        if (count < 0) {
            if (wouldBlock(PISocket::Errno())) continue;
            return CloseWith(kHttpFailed, "HttpRequester::RecvData error, recv error, m_hostname [%s]");
        }
        deadline.Active();

        size_t used = 0;
        const auto progress = m_reply.FeedHeader(m_recv.data(), static_cast<size_t>(count), used);
        if (progress == HttpReplyParser::Progress::Done) {
            bodyStart = used;
            bodyEnd = static_cast<size_t>(count);
            return kHttpSuccess;
        }
        if (progress == HttpReplyParser::Progress::Failed) {
            if (m_reply.Failure() == HttpReplyParser::kHeaderTooLong) {
                CCLog(kLogInfo,
                      "HttpRequester::RecvData error, header current length is larger than max length[%d], hostname "
                      "[%s]",
                      static_cast<int>(HttpReplyParser::kMaxHeaderLength), m_hostname.c_str());
            } else {
                CCLog(kLogInfo, "HttpRequester::RecvData error, reply header broken (%s), hostname [%s]",
                      m_reply.Failure(), m_hostname.c_str());
            }
            Close();
            return kHttpFailed;
        }
    }
}

int myHttpRequester::RecvBody(const RequestSetting& setting, Deadline& deadline, size_t bodyStart, size_t bodyEnd) {
    using Progress = HttpReplyParser::Progress;
    const auto broken = [&] {
        CCLog(kLogInfo, "HttpRequester::RecvData error, reply body broken (%s), hostname [%s]", m_reply.Failure(),
              m_hostname.c_str());
        Close();
        return kHttpFailed;
    };
    if (!m_reply.BeginBody()) {
        if (m_reply.Failure() != HttpReplyParser::kNoInflater) return broken();
        return CloseWith(kHttpFailed, "HttpRequester::RecvData error, init zlib error, hostname [%s]");
    }

    size_t used = 0;
    Progress progress = m_reply.FeedBody(m_recv.data() + bodyStart, bodyEnd - bodyStart, used);
    size_t unread = bodyEnd - bodyStart - used;
    int64_t lastRead = static_cast<int64_t>(bodyEnd - bodyStart);
    while (progress == Progress::More) {
        if (!RecvCtrl(setting, lastRead, deadline)) {
            return CloseWith(kHttpStopped, "HttpRequester::RecvData error, recv ctrl stop, hostname [%s]");
        }
        if (deadline.BudgetOut() || deadline.IdleOut()) {
            CCLog(kLogInfo,
                  "HttpRequester::RecvData error, recv data timeout in parsing chunk, timeout [%u ms], hostname [%s]",
                  setting.timeoutMs, m_hostname.c_str());
            Close();
            return kHttpBodyTimeout;
        }
        lastRead = 0;
        const int ready = PISocket::Wait(m_socket, POLLIN, deadline.WaitMs());
        if (ready < 0) {
            return CloseWith(kHttpFailed,
                             "HttpRequester::RecvData error, select socket error in parsing chunk, hostname [%s]");
        }
        if (ready == 0) continue;

        size_t room = kDirectRecvSize;
        char* direct = m_reply.DirectSpace(room);
        const ssize_t count = direct ? PISocket::Recv(m_socket, direct, room, 0)
                                     : PISocket::Recv(m_socket, m_recv.data(), m_recv.size(), 0);
        if (count > 0) {
            deadline.Active();
            lastRead = count;
            if (direct) {
                progress = m_reply.CommitDirect(static_cast<size_t>(count));
            } else {
                progress = m_reply.FeedBody(m_recv.data(), static_cast<size_t>(count), used);
                unread = static_cast<size_t>(count) - used;
            }
        } else if (count == 0) {
            Close();
            if (!m_reply.ReadsUntilClose()) {
                CCLog(kLogInfo,
                      "HttpRequester::RecvData error, recv null data but unfinish in parsing chunk, hostname [%s]",
                      m_hostname.c_str());
                return kHttpFailed;
            }
            progress = m_reply.FeedEnd();
        } else if (!wouldBlock(PISocket::Errno())) {
            return CloseWith(kHttpFailed,
                             "HttpRequester::RecvData error, recv data error in paring chunk, hostname [%s]");
        }
    }
    if (progress == Progress::Failed) return broken();

    // Only a connection whose reply was read to its very end can carry the next exchange.
    const HttpHeader& header = m_reply.Header();
    m_reusable = m_socket >= 0 && header.keepAlive && unread == 0;
    if (m_reusable) {
        m_keepAliveTimeout = header.keepAliveTimeout;
    } else {
        Close();
    }
    return kHttpSuccess;
}

int myHttpRequester::Redirect(const RequestSetting& setting, uint32_t budgetLeft) {
    const char* location = m_reply.Header().Field("Location");
    if (!location) {
        CCLog(kLogInfo, "HttpRequester::Redirect error, could not find location, hostname [%s]", m_hostname.c_str());
        return kHttpFailed;
    }
    if (++m_hops > kMaxRedirects) {
        CCLog(kLogInfo, "HttpRequester::Redirect error, more than %d redirects, hostname [%s]", kMaxRedirects,
              m_hostname.c_str());
        return kHttpFailed;
    }

    RequestSetting hop = setting;
    hop.path = "";
    hop.timeoutMs = budgetLeft;
    std::fill(std::begin(hop.query), std::end(hop.query), Pair{});

    // The target's own texts must outlive the hop's exchange.
    const std::string target = location;
    const size_t question = target.find('?');
    std::vector<std::string> texts;
    if (question != target.npos) {
        const std::string_view query = std::string_view(target).substr(question + 1);
        if (query.size() > kMaxUrlPartLength) {
            CCLog(kLogInfo, "HttpRequester::Redirect error, query does not fit, hostname [%s]", m_hostname.c_str());
            return kHttpFailed;
        }
        int pairs = 0;
        texts.reserve(2 * kMaxPairs);
        for (size_t start = 0; start <= query.size();) {
            const size_t end = std::min(query.find('&', start), query.size());
            const std::string_view item = query.substr(start, end - start);
            start = end + 1;
            const size_t equals = item.find('=');
            if (equals == item.npos) continue;
            if (pairs == kMaxPairs) {
                CCLog(kLogInfo, "HttpRequester::Redirect error, query does not fit, hostname [%s]", m_hostname.c_str());
                return kHttpFailed;
            }
            texts.emplace_back(item.substr(0, equals));
            texts.emplace_back(item.substr(equals + 1));
            ++pairs;
        }
        for (int i = 0; i < pairs; ++i) hop.query[i] = {texts[2 * i].c_str(), texts[2 * i + 1].c_str()};
    }
    Reset(target.substr(0, question).c_str());
    return RequestHop(hop);
}

bool myHttpRequester::RecvCtrl(const RequestSetting& setting, int64_t lastRead, Deadline& deadline) {
    if (!setting.reqCtrlFun) return true;
    const int verdict = setting.reqCtrlFun(setting.reqCtrlUser, lastRead, m_reply.Header().contentLength);
    if (verdict < 0) return false;
    for (auto pause = static_cast<uint32_t>(verdict); pause > 0 && !deadline.BudgetOut() && !deadline.IdleOut();) {
        const uint32_t slice = std::min(pause, kPauseSliceMs);
        PISleep(slice);
        pause -= slice;
    }
    return true;
}

void myHttpRequester::StepNotify(const RequestSetting& setting, const char* step) {
    if (setting.stepNotifyFun) setting.stepNotifyFun(setting.stepNotifyUser, setting.path, step);
}

int myHttpRequester::Close() {
    m_keepAliveTimeout = 0;
    m_reusable = false;
    if (m_socket < 0) return -1;
    PISocket::Shutdown(m_socket, SHUT_RDWR);
    const int closed = PISocket::Close(m_socket);
    m_socket = -1;
    return closed;
}

int myHttpRequester::CloseWith(int result, const char* message) {
    CCLog(kLogInfo, message, m_hostname.c_str());
    Close();
    return result;
}

}  // namespace quellix
