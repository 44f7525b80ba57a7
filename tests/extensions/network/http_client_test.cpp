/*
 * Sends requests through the shared client to small loopback servers and checks both ends: the raw
 * request text that a server records and the response that reaches a Receiver. Transfers run apart
 * from the test's thread, and an answer is handed over only while the director's scheduler is
 * updated, so a test has to keep frames going with fetch or runFramesUntil. Answers collect in the
 * fixture's receiver in the order of their delivery. The URL coding test at the end needs neither
 * server nor frames.
 */
#include "extensions/network/http_client.h"

#include <future>
#include <thread>

#include "foundation/object/ref.h"
#include "http_fixture.h"
#include "quellix/platform/application.h"
#include "quellix/platform/file_utils.h"
#include "resources/service/res_service.h"
#include "shell/composition.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// Keeps every response delivered to it, with the frame in which it came.
class Receiver : public CCObject {
public:
    // Holding the response in a Ref keeps it alive after the callback returns, so the raw pointers
    // that fetch hands out stay valid as long as the receiver does.
    void onResponse(myCCHttpClient*, CCHttpResponse* response) { responses.emplace_back(response); }
    std::vector<Ref<CCHttpResponse>> responses;
};

class HttpClientTest : public testing::Test {
protected:
    Ref<myCCHttpRequest> request(int type, const std::string& url) {
        Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
        request->m_requestType = type;
        request->m_url = url;
        // The cast is needed because a pointer to a member of Receiver does not convert by itself
        // to one of its base class.
        request->setResponseCallback(receiver, static_cast<myCCHttpRequest::SEL_HttpResponse>(&Receiver::onResponse));
        return request;
    }
    /// Sends the request and draws frames until its answer has come.
    CCHttpResponse* fetch(myCCHttpRequest* sent) {
        // Comparing with the count from before the send, rather than with zero, lets one test
        // fetch several times.
        const size_t before = receiver->responses.size();
        myCCHttpClient::getInstance()->send(sent);
        EXPECT_TRUE(runFramesUntil([&] { return receiver->responses.size() > before; }));
        // Null means that the frames ran out without an answer; callers assert on it before they
        // read the response.
        return receiver->responses.size() > before ? receiver->responses.back().get() : nullptr;
    }
    static std::string body(CCHttpResponse* response) {
        // Built from the whole range, so a zero byte in the data would not end the text.
        return std::string(response->getResponseData().begin(), response->getResponseData().end());
    }

    LogCapture log;
    Ref<Receiver> receiver = makeRef<Receiver>();
};

// Parameters go out sorted by name, whatever the order they were set in: b then a is sent as
// a=1&b=2. Names are encoded like values, so k/y becomes k%2Fy.
TEST_F(HttpClientTest, GetEncodesItsParametersAfterTheUrl) {
    LoopbackHttpServer server(LoopbackHttpServer::replying(reply("200 OK", "fine")));
    const struct {
        const char* path;
        std::vector<std::pair<std::string, std::string>> params;
        const char* target;
    } cases[] = {
        {"/q", {{"b", "2"}, {"a", "1"}}, "GET /q?a=1&b=2 HTTP/1.1"},
        {"/q", {{"v", "a b&c"}, {"k/y", "\xE4\xB8\xAD"}}, "GET /q?k%2Fy=%E4%B8%AD&v=a+b%26c HTTP/1.1"},
        // A URL that has a query already gets the parameters after an "&".
        {"/q?x=1", {{"a", "1"}}, "GET /q?x=1&a=1 HTTP/1.1"},
        {"/plain", {}, "GET /plain HTTP/1.1"},
    };
    for (const auto& c : cases) {
        Ref<myCCHttpRequest> get = request(myCCHttpRequest::kHttpGet, server.url(c.path));
        for (const auto& [name, value] : c.params) get->setRequestData(name, value);
        get->m_headers = {"X-Game: 7"};
        CCHttpResponse* response = fetch(get);
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->isSucceed());
        EXPECT_EQ(response->getResponseCode(), 200);
        EXPECT_EQ(body(response), "fine");
        EXPECT_THAT(server.requests().back(), AllOf(StartsWith(c.target), HasSubstr("\r\nX-Game: 7\r\n"))) << c.path;
    }
    // The log gives the URL as it was set, and never the parameters.
    EXPECT_THAT(log.take(), AllOf(HasSubstr(server.url("/q?x=1")), Not(HasSubstr("a+b%26c"))));
}

// A parameter and an upload make a multipart form, while m_postFields replaces the form
// altogether.
TEST_F(HttpClientTest, PostSendsAFormOrItsRawBody) {
    // The game's application, with the cache directory that the host gives it; a recording lies below it.
    TempDirectory cache;
    cache.write("record/report.amr", "file contents");
    composeSubsystems();
    const std::unique_ptr<CCApplication> application(CCApplication::createFromFactory());
    ASSERT_TRUE(application);
    // Must be set before the form is sent: the upload names its file by the relative path
    // record/report.amr, which is found below this directory.
    application->setCachePath(cache.path());
    LoopbackHttpServer server(LoopbackHttpServer::replying(reply("200 OK", "taken")));

    // The query in the URL stays on the request line; only the added parameter and the file travel
    // in the body.
    Ref<myCCHttpRequest> form = request(myCCHttpRequest::kHttpPost, server.url("/form?id=3"));
    form->setRequestData("name", "value one");
    // The key becomes the field's name, and only the last part of the path is sent as the file
    // name.
    form->m_uploadFiles["attachment"] = "record/report.amr";
    CCHttpResponse* response = fetch(form);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->getResponseCode(), 200);
    const std::string sent = server.requests().back();
    EXPECT_THAT(sent, StartsWith("POST /form?id=3 HTTP/1.1"));
    EXPECT_THAT(sent, HasSubstr("Content-Type: multipart/form-data"));
    EXPECT_THAT(sent, HasSubstr("name=\"name\"\r\n\r\nvalue one\r\n"));
    EXPECT_THAT(sent, HasSubstr("name=\"attachment\"; filename=\"report.amr\""));
    EXPECT_THAT(sent, HasSubstr("file contents"));

    Ref<myCCHttpRequest> raw = request(myCCHttpRequest::kHttpPost, server.url("/raw"));
    raw->setRequestData("ignored", "x");
    // With a raw body set, the parameter above is left out: the request ends with exactly these
    // seven bytes after the blank line.
    raw->m_postFields = "{\"a\":1}";
    ASSERT_TRUE(fetch(raw));
    const std::string rawSent = server.requests().back();
    EXPECT_THAT(rawSent, Not(HasSubstr("multipart")));
    EXPECT_THAT(rawSent, testing::EndsWith("\r\n\r\n{\"a\":1}"));
}

TEST_F(HttpClientTest, ADownloadToAFileLandsBelowTheResourceServicesRoot) {
    TempDirectory root;
    // The service that the game's director would run, owned by the test.
    const auto service = Ref<myResService>::adopt(myResService::sharedResService());
    service->SetGameRootPath(root.path() + "/");
    LoopbackHttpServer server(LoopbackHttpServer::replying(reply("200 OK", "VOICE")));
    Ref<myCCHttpRequest> download = request(myCCHttpRequest::kHttpGet, server.url("/files/clip.amr"));
    download->m_writeToFile = true;
    // The directory is relative to the game root and the file name is the last part of the URL,
    // which gives cache/voice/clip.amr. The test makes no such directory itself.
    download->m_downloadDir = "cache/voice";
    CCHttpResponse* response = fetch(download);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->getResponseCode(), 200);
    EXPECT_EQ(root.read("cache/voice/clip.amr"), "VOICE");
}

TEST_F(HttpClientTest, FailuresKeepTheirStatusOrGiveMinusOne) {
    LoopbackHttpServer missing(LoopbackHttpServer::replying(reply("404 Not Found", "gone")));
    CCHttpResponse* notFound = fetch(request(myCCHttpRequest::kHttpGet, missing.url("/x")));
    ASSERT_TRUE(notFound);
    // A 404 is a complete answer: it keeps its code and its body, but does not count as success.
    EXPECT_FALSE(notFound->isSucceed());
    EXPECT_EQ(notFound->getResponseCode(), 404);
    EXPECT_EQ(body(notFound), "gone");

    // A body that breaks off after a 200 is no success and has no status.
    LoopbackHttpServer cut([](ServerConnection& connection) {
        // Ten bytes are announced and four are sent before the handler returns, so the client sees
        // the body end too early.
        if (connection.readRequest()) connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd");
    });
    CCHttpResponse* broken = fetch(request(myCCHttpRequest::kHttpGet, cut.url("/x")));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->isSucceed());
    EXPECT_EQ(broken->getResponseCode(), -1);
    EXPECT_FALSE(broken->getErrorBuffer().empty());

    std::string refusedUrl;
    {
        // The server lives only for this block. Its URL is taken while it listens, and once it is
        // gone the connection finds nobody there.
        LoopbackHttpServer gone(LoopbackHttpServer::replying(""));
        refusedUrl = gone.url("/x");
    }
    CCHttpResponse* refused = fetch(request(myCCHttpRequest::kHttpGet, refusedUrl));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->getResponseCode(), -1);
    EXPECT_FALSE(refused->isSucceed());

    // The server would answer this path with 404, so the -1 shows that an unknown type fails in
    // another way. Its failure is still delivered as a response, like the others.
    CCHttpResponse* unknown = fetch(request(myCCHttpRequest::kHttpUnknown, missing.url("/x")));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getResponseCode(), -1);
    EXPECT_FALSE(unknown->isSucceed());
}

TEST_F(HttpClientTest, TheGlThreadNeverWaitsForATransfer) {
    // The promise and the gate are declared before the server, whose handler refers to the gate,
    // so they outlive it.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    LoopbackHttpServer server([&](ServerConnection& connection) {
        if (!connection.readRequest()) return;
        gate.wait();
        connection.send(reply("200 OK", "late"));
    });
    myCCHttpClient* client = myCCHttpClient::getInstance();
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    client->send(request(myCCHttpRequest::kHttpGet, server.url("/slow")));
    // Sending wakes the client's scheduler target, which delivers the answers.
    EXPECT_FALSE(scheduler->isTargetPaused(client));
    // Frames go on while the server holds the answer back.
    ASSERT_TRUE(runFramesUntil([&] { return server.requests().size() == 1; }));
    // The server has the request by now but is stuck at the gate, so none of these frames can have
    // an answer to deliver. An update that waited for the transfer would hang here.
    for (int frame = 0; frame < 1000; ++frame) scheduler->update(1.0f / 60);
    EXPECT_TRUE(receiver->responses.empty());
    release.set_value();
    ASSERT_TRUE(runFramesUntil([&] { return receiver->responses.size() == 1; }));
    EXPECT_EQ(body(receiver->responses[0]), "late");
    // With nothing pending the delivery pauses until the next send.
    EXPECT_EQ(myCCHttpClient::pendingCount(), 0);
    EXPECT_TRUE(scheduler->isTargetPaused(client));
}

TEST_F(HttpClientTest, EachFrameDeliversOneAnswerInTheOrderTheyFinished) {
    LoopbackHttpServer server([](ServerConnection& connection) {
        // The loop serves further requests on the same connection, in case the client keeps it
        // open for the second one.
        while (const auto request = connection.readRequest()) {
            const bool first = request->find("/first") != std::string::npos;
            if (!connection.send(reply("200 OK", first ? "1" : "2"))) return;
        }
    });
    myCCHttpClient* client = myCCHttpClient::getInstance();
    client->send(request(myCCHttpRequest::kHttpGet, server.url("/first")));
    client->send(request(myCCHttpRequest::kHttpGet, server.url("/second")));
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    // Steps the frames by hand instead of calling runFramesUntil, because the count has to be
    // checked after every single update.
    for (long frame = 0; frame < 50'000'000 && receiver->responses.size() < 2; ++frame) {
        const size_t before = receiver->responses.size();
        scheduler->update(1.0f / 60);
        // Even if both transfers have finished between two frames, one update may hand over only
        // one of them.
        ASSERT_LE(receiver->responses.size(), before + 1);
        std::this_thread::yield();
    }
    ASSERT_EQ(receiver->responses.size(), 2u);
    EXPECT_EQ(body(receiver->responses[0]), "1");
    EXPECT_EQ(body(receiver->responses[1]), "2");
}

TEST(HttpUrlCoding, EncodesAndDecodesAsScriptsExpect) {
    EXPECT_EQ(HttpUrlEncode("a b&c"), "a+b%26c");
    // Only letters and digits pass unchanged; even - _ . and ~ are encoded, with capital hex
    // digits.
    EXPECT_EQ(HttpUrlEncode("Az09-_.~\xff"), "Az09%2D%5F%2E%7E%FF");
    EXPECT_EQ(HttpUrlEncode(nullptr), "");
    EXPECT_EQ(HttpUrlDecode("a+b%26c%e4%B8%ad"), "a b&c\xE4\xB8\xAD");
    // An escape cut off at the end of the text is dropped.
    EXPECT_EQ(HttpUrlDecode("ab%4"), "ab");
    // An escape with two characters that are not hex digits decodes to a zero byte, and decoding
    // goes on after it.
    EXPECT_EQ(HttpUrlDecode("%zz!"), std::string(1, '\0') + "!");
    EXPECT_EQ(HttpUrlDecode(nullptr), "");
    // The limit cuts after the last whole encoded character.
    const std::string longText(1048575, 'a');
    // The limit is 1048576 characters. After 1048575 letters one place is left, too few for %26,
    // so the & is dropped whole; in the next case b takes that place and the & is dropped again.
    EXPECT_EQ(HttpUrlEncode((longText + "&").c_str()).size(), 1048575u);
    EXPECT_EQ(HttpUrlEncode((longText + "b&").c_str()).size(), 1048576u);
}

}  // namespace
}  // namespace quellix
