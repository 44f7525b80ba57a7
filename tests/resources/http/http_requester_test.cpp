/*
 * Drives the requester over real loopback connections against scripted servers, and checks the
 * bytes it sends, the bodies it decodes, its result codes, time limits, redirects, callbacks and
 * log lines. A test gives the server either a fixed reply or a handler that reads requests and
 * sends replies on one connection; it then calls Reset with a root URL, Request with a setting,
 * and reads the outcome through the getters. Reset comes before each Request, also when the root
 * is the same. Whether a connection was reused is seen from outside, by comparing the server's
 * connection count with the number of requests.
 */
#include "resources/http/http_requester.h"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/http/reply_bodies.h"
#include "support/heap_peak.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Setting = IHttpRequester::RequestSetting;

// Holds the whole line with its CRLF, so the exact-bytes test can append the next header field
// straight after it.
constexpr const char* kUserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; zh-CN; rv:1.9.2.24) Gecko/20111103 Firefox/3.6.24\r\n";
/// Long enough for a loaded machine, short enough that a silent server does not hold a test.
constexpr uint32_t kShortIdleMs = 200;

// Counts Content-Length from the body itself, so compressed bytes and null bytes are framed
// correctly. `fields` has to consist of whole lines ending in CRLF. Passing it replaces the
// default, so a caller that wants keep-alive beside another field must name both.
std::string ok(std::string_view body, std::string_view fields = "Connection: keep-alive\r\n") {
    return "HTTP/1.1 200 OK\r\n" + std::string(fields) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

/// The target of a request line: "GET /a?b HTTP/1.1" gives "/a?b".
std::string target(std::string_view request) {
    // Takes what lies between the first and second space. Without a space, npos + 1 wraps to 0 and
    // the whole text is returned.
    const size_t start = request.find(' ') + 1;
    return std::string(request.substr(start, request.find(' ', start) - start));
}

/// Answers each request with its own target as the body, on a kept connection.
void echoTarget(ServerConnection& connection) {
    // Serves one connection until no further request can be read, so the number of requests on it
    // is up to the requester.
    while (const auto request = connection.readRequest()) {
        if (!connection.send(ok(target(*request)))) return;
    }
}

// Sends a plain GET for a path below the root, with the default of every other setting. Reset is
// part of the helper, so tests can call it repeatedly on one requester to see what survives
// between requests.
int get(IHttpRequester& requester, const std::string& root, const char* path = "") {
    Setting setting;
    setting.path = path;
    requester.Reset(root.c_str());
    return requester.Request(setting);
}

// Uses the reported length rather than a terminator, so a null byte in a body does not cut the
// text short.
std::string content(IHttpRequester& requester) {
    return std::string(requester.GetContent(), static_cast<size_t>(requester.GetContentLen()));
}

// Compares whole requests, so a change in field order, spacing or escaping fails here even where a
// tolerant server would accept it.
TEST(HttpRequester, SendsTheExactRequestBytes) {
    LoopbackHttpServer server(LoopbackHttpServer::replying(ok("fine")));
    myHttpRequester requester;
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::string common = kUserAgentLine + std::string("Accept: */*\r\nAccept-Encoding: gzip, deflate\r\n") +
                               "Pragma: no-cache\r\nCache-Control: no-cache\r\nReferer: 127.0.0.1\r\n" +
                               "Connection: Keep-Alive\r\nKeep-Alive: 300\r\n";

    Setting get;
    // Path escaping: the space becomes '+', the literal '+' becomes %2B, and the two UTF-8 bytes
    // become %C3%A9, while '/' and '.' stay. The slash that ends the root and the one that begins
    // this path are merged into one.
    get.path = "/files/a b+\xC3\xA9.txt";
    get.query[0] = {"v1", "35"};
    // Query values go out as they are: the '&' inside this value is not escaped, so the target
    // ends in k=x&y. Cookie values do turn a space into '+', and the pairs are joined by ';'
    // without a space.
    get.query[1] = {"k", "x&y"};
    get.cookies[0] = {"sid", "a b"};
    get.cookies[1] = {"t", "1"};
    // With just a beginning the range stays open, "bytes=100-". The POST below sets just the end
    // and gets a beginning of 0, "bytes=0-99".
    get.rangeBegin = 100;
    requester.Reset(server.url("/game/res/").c_str());
    ASSERT_EQ(requester.Request(get), kHttpSuccess);
    EXPECT_EQ(content(requester), "fine");

    Setting post;
    // Method 1 selects POST; the default used above is GET.
    post.method = 1;
    post.path = "login";
    post.form[0] = {"user", "x y"};
    // In a form value a space becomes '+' but '=' is kept. The body user=x+y&pass=p=1 has 8 + 1 +
    // 8 = 17 bytes, the Content-Length expected below.
    post.form[1] = {"pass", "p=1"};
    post.rangeEnd = 99;
    requester.Reset(server.url().c_str());
    ASSERT_EQ(requester.Request(post), kHttpSuccess);
    const std::string posted = "POST /login HTTP/1.1\r\n" + host + common +
                               "Range:bytes=0-99\r\n"
                               "Content-Length: 17\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                               "user=x+y&pass=p=1";
    // The requester's own copy of its last request must equal what the server received, which the
    // next check compares with the same text.
    EXPECT_EQ(static_cast<const char*>(requester.GetRequest()), posted);

    EXPECT_THAT(server.requests(), ElementsAre("GET /game/res/files/a+b%2B%C3%A9.txt?v1=35&k=x&y HTTP/1.1\r\n" + host +
                                                   common + "Range:bytes=100-\r\nCookie: sid=a+b;t=1\r\n\r\n",
                                               posted));
    // Both replies allow keep-alive and were read completely, so the POST travels on the
    // connection of the GET.
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpRequester, AnInflatedBodyPastItsLimitBreaksTheReply) {
    // 256 KiB on the wire that inflate to 256 MiB; and a body of just the limit.
    const std::string zeros(size_t{256} << 20, '\0');
    // Both encodings are tried, since gzip and zlib streams begin with different headers but have
    // to meet the same limit.
    const struct {
        const char* encoding;
        std::string body;
    } bombs[] = {{"gzip", gzipped(zeros)}, {"deflate", zlibWrapped(zeros)}};
    for (const auto& [encoding, body] : bombs) {
        LoopbackHttpServer server(LoopbackHttpServer::replying(
            ok(body, "Connection: close\r\nContent-Encoding: " + std::string(encoding) + "\r\n")));
        myHttpRequester requester;
        // Created after the compressed bodies, the server and the requester, so that its lifetime
        // spans the request and not the making of the 256 MiB of zeros.
        HeapPeak peak;
        EXPECT_EQ(get(requester, server.url()), kHttpFailed) << encoding;
        // The limit, and the content that grew to it, where the allocator copies what it grows.
        EXPECT_LT(peak.bytes(), size_t{HttpReplyParser::kMaxInflatedLength} * 2) << encoding;
    }
    // The boundary case: a body that inflates to exactly kMaxInflatedLength is still accepted.
    // Content-Length counts the much smaller compressed bytes, so the limit has to be applied to
    // the inflated ones.
    const std::string largest(HttpReplyParser::kMaxInflatedLength, 'x');
    LoopbackHttpServer server(LoopbackHttpServer::replying(ok(gzipped(largest), "Content-Encoding: gzip\r\n")));
    myHttpRequester requester;
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    EXPECT_EQ(requester.GetContentLen(), HttpReplyParser::kMaxInflatedLength);
}

TEST(HttpRequester, JoinsRootAndPathIntoOneTarget) {
    LoopbackHttpServer server(echoTarget);
    const std::string port = server.url().substr(std::string_view("http://").size());
    // Each case pairs a root and a path with the target the server should see. Exactly one slash
    // joins the two parts, the path's trailing slash is dropped ("/a" and "b/" give "/a/b"), and
    // two empty parts still give "/". The scheme does not show in the target.
    struct Case {
        std::string root;
        const char* path;
        const char* firstQueryName;
        const char* target;
    } cases[] = {
        {"http://" + port, "", nullptr, "/"},
        {"https://" + port + "/", "", nullptr, "/"},
        {port + "/root/", "/file", nullptr, "/root/file"},
        {"http://" + port + "/a", "b/", nullptr, "/a/b"},
        {"http://" + port, "/v.wvf", "", "/v.wvf"},
        {"http://" + port, "v.wvf", "v1", "/v.wvf?v1=7"},
    };
    myHttpRequester requester;
    for (const Case& test : cases) {
        Setting setting;
        setting.path = test.path;
        // The value is set in every case, but a pair whose name is null adds nothing to the
        // target, not even a '?'.
        setting.query[0] = {test.firstQueryName, "7"};
        requester.Reset(test.root.c_str());
        ASSERT_EQ(requester.Request(setting), kHttpSuccess) << test.root;
        // echoTarget returns the target as the body, so this compares the path as the server read
        // it from the request line.
        EXPECT_EQ(content(requester), test.target) << test.root << " + " << test.path;
        EXPECT_STREQ(requester.GetHost(), "127.0.0.1");
        EXPECT_STREQ(requester.GetIpStr(), "127.0.0.1");
    }
    // The roots differ in scheme and path but share host and port, which is enough for all six
    // requests to use one connection.
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpRequester, KeepsOneConnectionForManyFiles) {
    const std::string big = sampleText(300'000);
    LoopbackHttpServer server([&](ServerConnection& connection) {
        while (const auto request = connection.readRequest()) {
            // The length of the whole target decides the format: "/files/a" has 8 characters and
            // comes packed, "/files/bb" has 9 and comes plain. The order of names thus mixes the
            // two formats on one connection.
            const std::string name = target(*request);
            const std::string body = name.ends_with("/big") ? big : name;
            // Every other file comes chunked and gzipped, with a trailer.
            const bool packed = name.size() % 2 == 0;
            // The trailer and the final empty line have to be consumed too, or they would stand in
            // front of the next reply. For a short name the gzip data fills a chunk of 10 bytes
            // and a second one with the rest; the big file needs a third.
            const std::string reply =
                packed ? "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nTransfer-Encoding: chunked\r\n"
                         "Content-Encoding: gzip\r\n\r\n" +
                             chunked(gzipped(body), {10, 1000})
                       : ok(body);
            if (!connection.send(reply)) return;
        }
    });
    myHttpRequester requester;
    const std::vector<std::string> names = {"a", "bb", "big", "ccc", "dddd", "big", "e"};
    for (const std::string& name : names) {
        ASSERT_EQ(get(requester, server.url("/files/"), name.c_str()), kHttpSuccess) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing 300,000 bytes; the file name
        // is enough to find the case.
        EXPECT_TRUE(content(requester) == (name == "big" ? big : "/files/" + name)) << name;
    }
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpRequester, KeepsAConnectionOnlyWhenItsReplyWasReadToTheEnd) {
    // Sends two requests per case and counts connections: 1 means the second request used the
    // first one's connection, 2 means a new one was opened. Reuse takes a keep-alive field, a
    // successful result and a reply read to its exact end. Bytes after the body rule it out, as
    // they would be taken for the start of the next reply.
    struct Case {
        const char* name;
        std::string firstReply;
        // With sendOnly the requester reports success without reading the reply. The unread "one"
        // is still to come on that connection, so the next request needs another.
        bool sendOnly;
        int firstResult;
        int connections;
    } cases[] = {
        {"kept", ok("one"), false, kHttpSuccess, 1},
        {"a chunked reply read to its empty line",
         "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n3\r\none\r\n0\r\n\r\n", false,
         kHttpSuccess, 1},
        {"no Connection field", ok("one", ""), false, kHttpSuccess, 2},
        {"bytes after the body", ok("one") + "junk", false, kHttpSuccess, 2},
        {"send only", ok("one"), true, kHttpSuccess, 2},
        {"a server error", "HTTP/1.1 500 Oops\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", false,
         kHttpServerError, 2},
        {"a broken body", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: x\r\n\r\n", false, kHttpFailed,
         2},
    };
    for (const Case& test : cases) {
        LoopbackHttpServer server([&](ServerConnection& connection) {
            for (int served = 0; const auto request = connection.readRequest(); ++served) {
                // Just the very first request of the case gets the reply under test. The second
                // gets "two" either way: as request 1 on connection 0, or as request 0 on
                // connection 1.
                const bool first = connection.number() == 0 && served == 0;
                if (!connection.send(first ? test.firstReply : ok("two"))) return;
            }
        });
        myHttpRequester requester;
        Setting first;
        first.sendOnly = test.sendOnly;
        requester.Reset(server.url().c_str());
        EXPECT_EQ(requester.Request(first), test.firstResult) << test.name;
        ASSERT_EQ(get(requester, server.url()), kHttpSuccess) << test.name;
        // Proves that nothing of the first reply leaked into the second, whichever connection
        // carried it.
        EXPECT_EQ(content(requester), "two") << test.name;
        EXPECT_EQ(server.connections(), test.connections) << test.name;
    }
}

// The manual clock replaces waiting. The second request comes 7 s after the first and reuses the
// connection; the third comes 8 s after the second, 15 s after the first, and opens a new one.
TEST(HttpRequester, ReusesAConnectionWithinTheKeepAliveTime) {
    ManualClock clock;
    LoopbackHttpServer server(echoTarget);
    myHttpRequester requester;
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    clock.advanceMilliseconds(7'000);
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    EXPECT_EQ(server.connections(), 1);
    clock.advanceMilliseconds(8'000);
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    EXPECT_EQ(server.connections(), 2);
}

TEST(HttpRequester, TimesOutInMidBodyThenRetriesCleanly) {
    const std::string body = sampleText(100'000);
    LoopbackHttpServer server([&](ServerConnection& connection) {
        if (!connection.readRequest()) return;
        // The first connection stalls and the second serves the full body, so the retry can
        // succeed only by connecting again. The 50,000 bytes sent here include the header, which
        // is therefore complete, and the stall falls into the body.
        if (connection.number() == 0) {
            // Half the body, then silence with the connection open.
            connection.send(ok(body).substr(0, 50'000));
            // Keeps the connection open. Returning at once would close it, and the requester would
            // see a body cut short, kHttpFailed, instead of a time-out.
            connection.waitForClose();
            return;
        }
        connection.send(ok(body));
        connection.waitForClose();
    });
    myHttpRequester requester;
    // The idle limit bounds the silence between bytes and is separate from the request's total
    // budget, timeoutMs, which stays at its default here.
    requester.SetIdleLimit(kShortIdleMs);
    EXPECT_EQ(get(requester, server.url()), kHttpBodyTimeout) << "the default budget never runs out";
    EXPECT_TRUE(isHttpTimeout(kHttpBodyTimeout));

    // The retry may take its time on a loaded machine.
    requester.SetIdleLimit(myHttpRequester::kIdleLimitMs);
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    // The half body of the failed attempt must not remain in front of the new one.
    EXPECT_TRUE(content(requester) == body);
    EXPECT_EQ(server.connections(), 2) << "the timed-out connection is not reused";
}

TEST(HttpRequester, EndsASilentExchangeAsATimeOutOfItsPhase) {
    // A header that stops in the middle of a field name counts the same as no header at all: the
    // header phase lasts until the empty line has arrived.
    for (const std::string partial : {"", "HTTP/1.1 200 OK\r\nContent-Le"}) {
        LoopbackHttpServer server([&](ServerConnection& connection) {
            if (connection.readRequest() && connection.send(partial)) connection.waitForClose();
        });
        myHttpRequester requester;
        requester.SetIdleLimit(kShortIdleMs);
        EXPECT_EQ(get(requester, server.url()), kHttpHeaderTimeout) << partial;
    }
}

// A budget of 0 fails in the first phase that has to wait, which makes the phase visible. Without
// a connection that is connecting.
TEST(HttpRequester, TimesOutWhenTheBudgetIsSpent) {
    LoopbackHttpServer server(echoTarget);
    myHttpRequester requester;
    Setting none;
    none.timeoutMs = 0;
    requester.Reset(server.url().c_str());
    EXPECT_EQ(requester.Request(none), kHttpConnectTimeout) << "without a connection";
    // Leaves a kept connection behind. The next request without a budget then skips the connect
    // phase and fails in sending instead.
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    requester.Reset(server.url().c_str());
    EXPECT_EQ(requester.Request(none), kHttpSendTimeout) << "on a kept connection";
    // After both time-outs the same requester still works, and the echoed target shows that the
    // answer belongs to this request.
    ASSERT_EQ(get(requester, server.url(), "after"), kHttpSuccess);
    EXPECT_EQ(content(requester), "/after");
}

TEST(HttpRequester, GivesEachResultCode) {
    const std::string gzip = gzipped(sampleText(5000));
    // A gzip stream ends in 8 bytes of checksum and length, so cutting 20 bytes also removes
    // compressed data.
    const std::string cut = gzip.substr(0, gzip.size() - 20);
    // Each failure logs its reason, then the request's failed read; a success logs no error.
    constexpr const char* kReadFailed = "HttpRequester::Request error, recv data failed, hostname [127.0.0.1]";
    // `logged` stays null for the successes. 403 shares its code with 500, and 304 is handled like
    // a redirect, so without a location it fails. The cut gzip reply has no Content-Length, so its
    // end is marked by the close and the loss shows in the decoder, unlike the body that announces
    // 10 bytes and sends 3.
    struct Case {
        const char* name;
        std::string reply;
        int result;
        const char* logged = nullptr;
    } cases[] = {
        {"found", ok("body"), kHttpSuccess},
        {"read until the peer closes", "HTTP/1.0 200 OK\r\n\r\nall of it", kHttpSuccess},
        {"a length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 3\r\nconnection: keep-alive\r\n\r\nabc",
         kHttpSuccess},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", kHttpNotFound,
         "HttpRequester::RecvData error, file not exist, reply code [404], hostname [127.0.0.1]"},
        {"server error", "HTTP/1.1 500 Internal\r\nContent-Length: 0\r\n\r\n", kHttpServerError,
         "HttpRequester::RecvData error, server error, reply code [500], hostname [127.0.0.1]"},
        {"forbidden", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", kHttpServerError,
         "HttpRequester::RecvData error, server error, reply code [403], hostname [127.0.0.1]"},
        {"a redirect without a location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", kHttpFailed,
         "HttpRequester::Redirect error, could not find location, hostname [127.0.0.1]"},
        {"not modified, without a location", "HTTP/1.1 304 Not Modified\r\n\r\n", kHttpFailed,
         "HttpRequester::Redirect error, could not find location, hostname [127.0.0.1]"},
        {"no status line", "hello\r\n\r\n", kHttpFailed,
         "HttpRequester::RecvData error, reply header broken (no status line), hostname [127.0.0.1]"},
        {"a header too long", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'x') + "\r\n\r\n", kHttpFailed,
         "HttpRequester::RecvData error, header current length is larger than max length[8192], hostname [127.0.0.1]"},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n", kHttpFailed,
         "HttpRequester::RecvData error, reply body broken (Content-Length is no number), hostname [127.0.0.1]"},
        {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", kHttpFailed,
         "HttpRequester::RecvData error, recv null data but unfinish in parsing chunk, hostname [127.0.0.1]"},
        {"a gzip stream cut short", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + cut, kHttpFailed,
         "HttpRequester::RecvData error, reply body broken (compressed body cut short), hostname [127.0.0.1]"},
        {"a closed connection", "", kHttpFailed, "HttpRequester::RecvData error, recv null data, hostname [127.0.0.1]"},
    };
    LogCapture log;
    for (const Case& test : cases) {
        // Answers one request and returns, which ends the connection. The replies without a length
        // rely on that close to mark their end.
        LoopbackHttpServer server([&](ServerConnection& connection) {
            if (connection.readRequest()) connection.send(test.reply);
        });
        myHttpRequester requester;
        EXPECT_EQ(get(requester, server.url()), test.result) << test.name;
        const std::string logged = log.take();
        // The appended line end requires the reason to be the end of its log line, so extra text
        // after the hostname would fail the case.
        if (test.logged) {
            EXPECT_THAT(logged, testing::AllOf(testing::HasSubstr(std::string(test.logged) + "\n"),
                                               testing::HasSubstr(kReadFailed)))
                << test.name;
        } else {
            EXPECT_THAT(logged, testing::Not(testing::HasSubstr("error"))) << test.name;
        }
    }

    // Borrows a port from a server that is destroyed at the end of the block, so the connection
    // attempt below meets a port without a listener.
    int port = 0;
    {
        LoopbackHttpServer gone(echoTarget);
        // Searches from the right to find the colon before the port, not the one after "http".
        port = std::stoi(gone.url().substr(gone.url().rfind(':') + 1));
    }
    myHttpRequester requester;
    EXPECT_EQ(get(requester, "http://127.0.0.1:" + std::to_string(port)), kHttpFailed) << "nothing listens";
    EXPECT_EQ(get(requester, "http://" + std::string(3000, 'h') + ".example"), kHttpFailed) << "a host too long";
}

// Checks both sides of the target limit: a path of kMaxTargetLength + 1 letters is refused, and
// dropping one letter makes it pass.
TEST(HttpRequester, RefusesARequestThatDoesNotFit) {
    LoopbackHttpServer server(echoTarget);
    myHttpRequester requester;
    const std::string longPath(myHttpRequester::kMaxTargetLength + 1, 'p');
    EXPECT_EQ(get(requester, server.url(), longPath.c_str()), kHttpFailed) << "the target";
    EXPECT_EQ(get(requester, server.url(), longPath.substr(1).c_str()), kHttpSuccess);

    // The value alone fills the limit, so together with "f=" the form body is two bytes over it.
    const std::string longValue(myHttpRequester::kMaxFormLength, 'v');
    Setting post;
    post.method = 1;
    post.form[0] = {"f", longValue.c_str()};
    requester.Reset(server.url().c_str());
    EXPECT_EQ(requester.Request(post), kHttpFailed) << "the form body";
    // The one request counted is the path that fitted. Refusing before anything is sent keeps the
    // server from seeing half a request.
    EXPECT_EQ(server.requests().size(), 1u) << "nothing of a refused request is sent";
}

TEST(HttpRequester, StopsWhenTheProgressCallbackAsks) {
    // Large enough that the body does not arrive in a single read, so there is still something to
    // stop when the callback answers.
    const std::string body = sampleText(2'000'000);
    LoopbackHttpServer server([&](ServerConnection& connection) {
        if (connection.readRequest()) connection.send(ok(body));
    });
    // The callback is a plain function pointer, so its lambda cannot capture; this struct reaches
    // it through reqCtrlUser and must outlive the request.
    struct Progress {
        int64_t received = 0;
        int64_t announced = 0;
    } progress;
    Setting setting;
    setting.reqCtrlUser = &progress;
    setting.reqCtrlFun = [](void* user, long long received, long long contentLength) {
        auto& seen = *static_cast<Progress*>(user);
        // Summed up, because `received` is taken as the bytes since the previous call and not as a
        // running total.
        seen.received += received;
        seen.announced = contentLength;
        // A return of -1 stops the request with kHttpStopped and 0 lets it go on. Waiting for a
        // received byte allows for calls made before the body begins.
        return seen.received > 0 ? -1 : 0;
    };
    myHttpRequester requester;
    requester.Reset(server.url().c_str());
    EXPECT_EQ(requester.Request(setting), kHttpStopped);
    EXPECT_GT(progress.received, 0);
    EXPECT_EQ(progress.announced, static_cast<int64_t>(body.size()));
}

// Sending single bytes lets a read end at every possible place: inside a chunk size, between CR
// and LF, or within the gzip header. The chunks of 1, 2 and 3 bytes also split the 10-byte gzip
// header between chunks.
TEST(HttpRequester, ReadsAChunkedGzipReplySentByteByByte) {
    const std::string body = sampleText(4000);
    LoopbackHttpServer server([&](ServerConnection& connection) {
        if (!connection.readRequest()) return;
        connection.sendByteByByte(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\nConnection: "
            "keep-alive\r\n\r\n" +
            chunked(gzipped(body), {1, 2, 3, 50}));
        // The connection stays open, so the requester has to find the end from the last chunk and
        // cannot wait for a close.
        connection.waitForClose();
    });
    myHttpRequester requester;
    ASSERT_EQ(get(requester, server.url()), kHttpSuccess);
    EXPECT_EQ(content(requester), body);
    // Header names are looked up without regard to case: the server sent Content-Encoding.
    EXPECT_STREQ(requester.GetHeaderInfo("content-encoding"), "gzip");
}

TEST(HttpRequester, FollowsARedirectWithOnlyTheTargetsPairs) {
    // The handler holds this by reference, because the URL is known only once the server exists.
    // It is filled in below, before the first request can read it.
    std::string location;
    LoopbackHttpServer server([&](ServerConnection& connection) {
        while (const auto request = connection.readRequest()) {
            const std::string reply = target(*request).starts_with("/old")
                                          ? "HTTP/1.1 302 Found\r\nlocation: " + location + "\r\n\r\n"
                                          : ok("moved:" + target(*request));
            if (!connection.send(reply)) return;
        }
    });
    // The second query part has no '=' and is dropped when the location is taken apart, so the
    // follow-up target is /new/file?a=b. The original pairs v1=1 and x=2 are not carried over
    // either.
    location = server.url("/new/file?a=b&c");
    Setting setting;
    setting.path = "old";
    setting.query[0] = {"v1", "1"};
    setting.query[1] = {"x", "2"};
    setting.cookies[0] = {"sid", "s"};
    myHttpRequester requester;
    requester.Reset(server.url().c_str());
    ASSERT_EQ(requester.Request(setting), kHttpSuccess);
    EXPECT_EQ(content(requester), "moved:/new/file?a=b");
    const auto requests = server.requests();
    // One request for the old path and one for the new; the cookie check needs the second to
    // exist, hence the ASSERT.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[1], HasSubstr("Cookie: sid=s\r\n")) << "cookies go on with the redirect";
}

// Each reply points back to the same URL, so the redirect limit alone ends the request, with
// kHttpFailed.
TEST(HttpRequester, StopsARedirectLoop) {
    std::string location;
    LoopbackHttpServer server([&](ServerConnection& connection) {
        while (connection.readRequest()) {
            if (!connection.send("HTTP/1.1 301 Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n")) {
                return;
            }
        }
    });
    location = server.url("/loop");
    myHttpRequester requester;
    EXPECT_EQ(get(requester, server.url()), kHttpFailed);
    // The first request plus one for each redirect followed.
    EXPECT_EQ(server.requests().size(), 1u + myHttpRequester::kMaxRedirects);
}

// Every private value, in the query, form, cookie and reply body, contains the word SECRET, so a
// single search of the log covers the four of them.
TEST(HttpRequester, NotifiesStepsAndLogsNoSecrets) {
    LogCapture log;
    LoopbackHttpServer server(LoopbackHttpServer::replying(ok("ticket=SECRET-BODY")));
    std::vector<std::string> steps;
    Setting setting;
    setting.method = 1;
    setting.path = "login";
    setting.query[0] = {"token", "SECRET-QUERY"};
    setting.form[0] = {"password", "SECRET-FORM"};
    setting.cookies[0] = {"sid", "SECRET-COOKIE"};
    setting.stepNotifyUser = &steps;
    setting.stepNotifyFun = [](void* user, const char* path, const char* step) {
        // The callback gets the path as given in the setting, not the target joined with the root,
        // which would be /api/login.
        EXPECT_STREQ(path, "login");
        static_cast<std::vector<std::string>*>(user)->push_back(step);
    };
    myHttpRequester requester;
    requester.Reset(server.url("/api").c_str());
    ASSERT_EQ(requester.Request(setting), kHttpSuccess);
    // The order is part of the contract: each step is reported once, as its phase ends, and the
    // last one comes after the whole reply.
    EXPECT_THAT(steps, ElementsAre("Request Started", "DNS Finished", "Socket Connect Finished",
                                   "Send Request Data Finished", "Recv Header Finished", "All Successed"));

    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("HttpRequester::Reset root_url [" + server.url("/api") + "] hostname [127.0.0.1]"));
    EXPECT_THAT(lines, HasSubstr("ip[127.0.0.1]"));
    EXPECT_THAT(lines, Not(HasSubstr("SECRET")));
}

// Goes through the interface pointer alone: what Create returns is handed back to Dettory, which
// also accepts null.
TEST(HttpRequester, IsMadeAndDestroyedThroughItsInterface) {
    LoopbackHttpServer server(
        LoopbackHttpServer::replying(ok("x", "Connection: keep-alive\r\nSet-Cookie: sid=abc; path=/\r\n")));
    IHttpRequester* requester = IHttpRequester::Create();
    ASSERT_EQ(get(*requester, server.url()), kHttpSuccess);
    EXPECT_STREQ(requester->GetReplyCode().code, "200");
    // The cookie's value ends at the ';', so the path attribute is not part of it. An unknown
    // cookie or header gives null rather than empty text, which callers have to check.
    EXPECT_STREQ(requester->GetCookie("sid"), "abc");
    EXPECT_EQ(requester->GetCookie("none"), nullptr);
    EXPECT_EQ(requester->GetHeaderInfo("X-None"), nullptr);
    EXPECT_THAT(requester->GetHeaderBuff(), testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    IHttpRequester::Dettory(requester);
    IHttpRequester::Dettory(nullptr);
}

}  // namespace
}  // namespace quellix
