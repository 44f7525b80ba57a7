/*
 * Runs the HttpManager class from Lua against a loopback server and checks what the script's
 * handler receives, what is saved on disk and what the server was sent. The fixture defines a Lua
 * function fetch that builds a request and appends the handler's arguments to the table answers as
 * one line of text. Its C++ counterpart calls that function, draws frames until a line is there
 * and takes it out again. Tests that need other settings build their own request in Lua and wait
 * on the same table.
 */
#include "extensions/network/http_manager.h"

#include "extensions/network/http_client.h"
#include "http_fixture.h"
#include "quellix/platform/file_utils.h"
#include "resources/service/res_service.h"
#include "support/loopback_http_server.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

/// Answers "/files/x.png" and every other path with 200, "/missing" with 404, "/cut" with a body cut short.
void fileServer(ServerConnection& connection) {
    while (const auto request = connection.readRequest()) {
        // The leading space ties the match to the start of the path in the request line. Paths
        // below it, such as /missing/y.png, match too.
        if (request->find(" /missing") != std::string::npos) {
            if (!connection.send(reply("404 Not Found", "gone"))) return;
        } else if (request->find(" /cut") != std::string::npos) {
            // Ends the connection after four of the ten announced bytes.
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd");
            return;
        } else if (request->find(" /zero") != std::string::npos) {
            // The length is given because the literal would otherwise end at its zero byte.
            if (!connection.send(reply("200 OK", std::string("ab\0cd", 5)))) return;
        } else if (!connection.send(reply("200 OK", "PNG!!"))) {
            return;
        }
    }
}

class HttpManagerTest : public LuaTest {
protected:
    // The members files and server are ready before this body runs, so their path and URL can be
    // used here.
    HttpManagerTest() {
        CCFileUtils::sharedFileUtils()->setWritablePath(files.path());
        // Download directories resolve under the resource service's game root, which the game sets to the
        // writable root.
        myResService::sharedResService()->SetGameRootPath(files.path());
        lua_pushstring(L, server.url().c_str());
        lua_setglobal(L, "server");
        // The builder is deleted right after the request is started, so each fetch also shows that
        // a transfer does not need its builder to live on.
        run(R"(
            answers = {}
            -- Fetches the path from Lua and keeps what the handler was given, as text.
            function fetch(path, toFile, post)
                local m = HttpManager:New()
                m:SetUrl(server .. path)
                m:SetWriteFileMode(toFile or false)
                m:SetDownloadPath('dl')
                m:SetIsPost(post or false)
                m:SetCallBackFunc(function(code, text, length, written)
                    answers[#answers + 1] = code .. ' ' .. text .. ' ' .. length .. ' ' .. tostring(written)
                end)
                m:AsyncHttpRequest()
                m:delete()
            end
        )");
    }
    /// The handler's arguments for one fetch.
    std::string fetch(const std::string& path, bool toFile) {
        // The path is pasted into a quoted Lua string, so a backslash in it must arrive here
        // doubled.
        run("fetch('" + path + "', " + (toFile ? "true" : "false") + ")");
        EXPECT_TRUE(runFramesUntil([&] { return answers() > 0; }));
        // Taking the answer out leaves the table empty, so the next fetch waits for its own.
        run("answer = table.remove(answers, 1)");
        lua_getglobal(L, "answer");
        // With no answer the global is nil and the result is an empty text, which fails the
        // caller's comparison. The text is copied before the pop, since Lua may free it
        // afterwards.
        std::string answer = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return answer;
    }
    size_t answers() {
        lua_getglobal(L, "answers");
        const size_t count = lua_objlen(L, -1);
        lua_pop(L, 1);
        return count;
    }

    TempDirectory files;
    LoopbackHttpServer server{fileServer};
};

TEST_F(HttpManagerTest, ScriptsGetTheAnswerOrTheSavedFile) {
    // For a saved file the handler gets the file's name as text and the length of that name. Here
    // the name and the body both have five characters; the 255-character name in the next test
    // tells the two apart.
    EXPECT_EQ(fetch("/files/x.png", true), "200 x.png 5 true");
    EXPECT_EQ(files.read("dl/x.png"), "PNG!!");
    EXPECT_EQ(fetch("/missing/y.png", true), "404 gone 4 false");
    EXPECT_FALSE(files.read("dl/y.png"));
    // A transfer that breaks off after its status saves nothing.
    EXPECT_EQ(fetch("/cut/z.png", true), "-1 abcd 4 false");
    EXPECT_FALSE(files.read("dl/z.png"));
    // The text ends at the first zero byte; the length is the whole body's.
    EXPECT_EQ(fetch("/zero", false), "200 ab 5 false");
    EXPECT_EQ(fetch("/files/x.png", false), "200 PNG!! 5 false");
}

TEST_F(HttpManagerTest, ANameFromTheUrlNeverLeavesTheDownloadDirectory) {
    const std::string tooLong(256, 'n');
    // The server answers these paths with 200, yet nothing is saved: the handler still gets the
    // name and its length, with false at the end. The doubled backslashes are for Lua, which turns
    // each pair into one.
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"/files/..", ".."},
        {"/files/..\\\\..\\\\escape", "..\\..\\escape"},
        {"/files/" + tooLong, tooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fetch(c.path, true), "200 " + c.name + " " + std::to_string(c.name.size()) + " false") << c.path;
    }
    EXPECT_FALSE(files.read("escape"));
    // One character fewer, 255, is accepted as a file name and saved.
    EXPECT_EQ(fetch("/files/" + tooLong.substr(1), true), "200 " + tooLong.substr(1) + " 255 true");
}

TEST_F(HttpManagerTest, ScriptRequestsCarryThePlatformParameters) {
    // The table has to exist before the request is made, since the sdk_version parameter takes its
    // value from it.
    myCCLuaEngine::defaultEngine()->executeString("PlatformTable = { common = { android_sdk_version = '4.2.1' } }");
    // The URL has a query already, so the parameters follow after an &. The script sets only
    // event; os_type and sdk_version are added for it. Unknown keys give nil.
    run(R"(
        local m = HttpManager()
        m:SetUrl(server .. '/report?from=lua')
        m:SetParams('event', 'start up')
        m:SetHeader('X-Trace: 1')
        assert(m:GetParamByKey('event') == 'start up' and m:GetParamByKey('none') == nil)
        assert(m:GetUploadFilePath('none') == nil and m:GetUrl() == server .. '/report?from=lua')
        m:SetCallBackFunc(function(code) answers[#answers + 1] = code end)
        m:AsyncHttpRequest()
    )");
    ASSERT_TRUE(runFramesUntil([&] { return answers() > 0; }));
    // Names are encoded as values are: only letters and digits stay.
    EXPECT_THAT(server.requests().back(),
                StartsWith("GET /report?from=lua&event=start+up&os%5Ftype=android&sdk%5Fversion=4%2E2%2E1 HTTP/1.1"));
    EXPECT_THAT(server.requests().back(), HasSubstr("\r\nX-Trace: 1\r\n"));
}

TEST_F(HttpManagerTest, ClassFunctionsServeEveryBuilder) {
    run(R"(
        HttpManager:SetReadTimeOut(3)
        HttpManager:SetConnectTimeOut(2)
        assert(HttpManager:GetReadTimeOut() == 3 and HttpManager:GetConnectTimeOut() == 2)
        assert(HttpManager:UrlEncode('a b&c') == 'a+b%26c' and HttpManager:UrlDecode('a+b%26c') == 'a b&c')
        local m = HttpManager:new_local()
        m:SetUploadFilePath('f', 'a/b.txt')
        m:SetLoadPriority(4)
        assert(m:GetUploadFilePath('f') == 'a/b.txt' and m:GetLoadPriority() == 4 and not m:GetIsPost())
    )");
    // The timeouts set on the Lua class end up in the shared client, not in a builder.
    EXPECT_EQ(myCCHttpClient::getInstance()->getTimeoutForRead(), 3);
    EXPECT_EQ(myCCHttpClient::getInstance()->getTimeoutForConnect(), 2);
}

// Both requests come from one builder, and its second handler replaces the first while the first
// request may still be under way. That request's answer then reaches neither handler.
TEST_F(HttpManagerTest, AReplacedHandlerIsNotCalled) {
    run(R"(
        local m = HttpManager:New()
        m:SetUrl(server .. '/files/a')
        m:SetCallBackFunc(function() answers[#answers + 1] = 'old' end)
        m:AsyncHttpRequest()
        m:SetCallBackFunc(function() answers[#answers + 1] = 'new' end)
        m:AsyncHttpRequest()
    )");
    // Waiting for the first answer alone could end the test before the other transfer is done and
    // miss a wrong call; no pending request means that both are through.
    ASSERT_TRUE(runFramesUntil([&] { return answers() > 0 && myCCHttpClient::pendingCount() == 0; }));
    run("assert(#answers == 1 and answers[1] == 'new', table.concat(answers, ' '))");
}

}  // namespace
}  // namespace quellix
