/*
 * Checks two pieces of the script side's HTTP support: the SDK version taken from the platform
 * table, and the upload of script errors. The upload test points the error address at a loopback
 * server, raises an error in Lua, runs frames until the client has nothing pending, and then reads
 * both the request received and the client's log.
 */
#include "shell/http/script_http.h"

#include "../../extensions/network/http_fixture.h"
#include "extensions/network/http_client.h"
#include "foundation/log/log.h"
#include "shell/composition.h"
#include "support/loopback_http_server.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST_F(LuaTest, TheSdkVersionComesFromThePlatformConfiguration) {
    // The configuration reads the default engine's tables once.
    myCCLuaEngine::defaultEngine()->executeString(
        "PlatformTable = { common = { android_sdk_version = string.rep('v', 80) } }");
    EXPECT_EQ(androidSdkVersion(), std::string(63, 'v'));
}

TEST_F(LuaTest, ScriptErrorsAreUploadedOnceThroughTheHttpClient) {
    LoopbackHttpServer collector(LoopbackHttpServer::replying(reply("200 OK", "")));
    composeSubsystems();  // the game's uploader, in place of the fixture's recorder
    LogConfig::g_error_http_url = collector.url("/error");
    // The same error is raised twice, yet one request is pending afterwards: a repeated text is
    // not queued again.
    for (int i = 0; i < 2; ++i) engine->executeString("error('secret state 42')");
    ASSERT_EQ(myCCHttpClient::pendingCount(), 1);
    ASSERT_TRUE(runFramesUntil([] { return myCCHttpClient::pendingCount() == 0; }));
    ASSERT_EQ(collector.requests().size(), 1u);
    EXPECT_THAT(collector.requests()[0], StartsWith("GET /error?error%5Fmsg="));
    EXPECT_THAT(collector.requests()[0], HasSubstr("secret+state+42"));
    // The client's own lines name the URL only.
    const std::string lines = log.take();
    // The newline directly after the address shows that the logged line ends before the query,
    // where the error text travels.
    EXPECT_THAT(lines, HasSubstr("[HTTP_TRACE] CCHttpClient::send request url " + collector.url("/error") + "\n"));
    EXPECT_THAT(lines, Not(HasSubstr("error%5Fmsg")));
}

}  // namespace
}  // namespace quellix
