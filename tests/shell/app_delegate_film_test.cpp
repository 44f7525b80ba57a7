#include <gmock/gmock.h>
#include <lua.hpp>

#include <functional>

#include "extensions/network/http_client.h"
#include "quellix/base/director.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/scene/scene.h"
#include "resources/update/loading_manager.h"
#include "shell/app_delegate.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/engine_host.h"
#include "support/frames_until.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// The application as the device launches it, over a writable root with the channel's tables and nothing to
/// patch from: the film plays over the loading screen while the version check fails for want of a server.
class DelegateFilm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        directory.write("platform/platform.lua",
                        "PlatformTable = {common = {ditch_name = 'qa', no_film = 0, "
                        "plat_url_device_static = '" +
                            reports.url("/stat") + "'}}");
        directory.write("scriptspak/engineconfig.lua",
                        "ConfigTable = {lua_cmd = 1} starts = starts or 0 "
                        "function Start() starts = starts + 1 end function Update() end");
        directory.write("scriptspak/device.lua", "");
        directory.write("scriptspak/cn.lua", "");
        // A first run's files are out already.
        directory.write("version/" + std::to_string(myAppDelegate::kRevision) + "/flag", "");
        host.configure(directory.path());
        composeSubsystems();
        host.init();
        application = static_cast<myAppDelegate*>(CCApplication::sharedApplication());
        ASSERT_NE(application, nullptr);
        // The check's failure comes first, so that only the test's results follow.
        ASSERT_TRUE(framesUntil([] { return myCCLoadingManager::mysharedLoadingManager()->IsLoadingFinish(); }));
        ASSERT_FALSE(application->GetLoadingResult());
    }

    /// The scripts' state goes with the test's game.
    void TearDown() override { myCCScriptEngineManager::purgeSharedManager(); }

    /// Frames that take no time on the game's clock, until `done` holds: the film runs on that clock, so it is still
    /// playing however many frames the workers take in a busy machine.
    bool framesUntil(const std::function<bool()>& done) {
        return runFramesUntil([this] { host.frame(0); }, done);
    }
    void tap(float x, float y) {
        host.touchBegin(0, x, y);
        host.touchEnd(0, x, y);
        for (int i = 0; i < 20; ++i) host.frame();
    }
    static int starts() {
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        lua_getglobal(L, "starts");
        const int value = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return value;
    }
    static unsigned layersShown() { return myCCDirector::sharedDirector()->getRunningScene()->getChildrenCount(); }

    LogCapture capture;
    /// Where the start-up report goes.
    LoopbackHttpServer reports{LoopbackHttpServer::replying("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")};
    TempDirectory directory;
    EngineHost host;
    myAppDelegate* application = nullptr;
};

TEST_F(DelegateFilm, AVersionResultWaitsForTheTapThatSkipsTheFilm) {
    EXPECT_EQ(layersShown(), 2u) << "the film over the loading screen";
    application->VersionUpdateFinsh(true);
    for (int i = 0; i < 30; ++i) host.frame();
    EXPECT_EQ(starts(), 0);
    tap(300, 200);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(layersShown(), 1u) << "the film has gone";
    application->VersionUpdateFinsh(true);
    tap(300, 200);
    EXPECT_EQ(starts(), 1);
}

TEST_F(DelegateFilm, AVersionResultAfterTheFilmsEndStartsTheScriptsAtOnce) {
    tap(480, 320);
    EXPECT_EQ(layersShown(), 1u);
    EXPECT_EQ(starts(), 0) << "the failed check keeps waiting";
    application->VersionUpdateFinsh(true);
    EXPECT_EQ(starts(), 1);
    application->VersionUpdateFinsh(true);
    application->FilmPlayEnd();
    host.frame();
    EXPECT_EQ(starts(), 1);
}

TEST_F(DelegateFilm, TheStartUpReportNamesTheDevicesModelWhichHoldsItsMaker) {
    ASSERT_TRUE(framesUntil([&] { return !reports.requests().empty(); }));
    const std::string model = CCDevice::getDeviceModel();
    ASSERT_FALSE(model.empty());
    EXPECT_THAT(reports.requests()[0], testing::HasSubstr("&client%5Ftype=" + HttpUrlEncode(model.c_str()) + "&"));
}

}  // namespace
}  // namespace quellix
