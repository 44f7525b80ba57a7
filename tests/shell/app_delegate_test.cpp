/*
 * Drives a delegate by hand, with no launch, and checks what its hooks do to the Lua scripts, the
 * director, the loading manager and an HTTP collector. The fixture gives the scripts' state global
 * functions that count their calls, so a test reads a Lua global to learn whether a hook reached
 * the scripts. The director, the login module and the log settings are shared by the process, so
 * the fixture resets them around each test. Several hooks show their effect after a frame, which
 * the tests run through myframeUpdate or the director's mainLoop.
 */
#include "shell/app_delegate.h"

#include "../extensions/network/http_fixture.h"
#include "extensions/controls/layout/control_factory.h"
#include "extensions/network/http_client.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/node.h"
#include "quellix/scene/scene.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "shell/login/login_module.h"
#include "shell/screens/static_panel.h"
#include "support/allocation_counter.h"
#include "support/gl_context.h"
#include "support/loopback_http_server.h"
#include "support/lua_fixture.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// The delegate over the scripts' state of the fixture, before and without a launch.
class DelegateTest : public LuaTest {
protected:
    DelegateTest() {
        myCCDirector::sharedDirector();
        // `backs` stays unset until the first BackLogin, while `started` begins at 0. `lua_cmd =
        // 1` is there for the debug commands, which work once the configuration has been
        // dispatched.
        run("ConfigTable = {lua_cmd = 1} started = 0 function Start() started = started + 1 end "
            "function BackLogin() backs = (backs or 0) + 1 end");
        LogConfig::g_error_http_url.clear();
        // The result is dropped, as the call is made for its effect on the log. The upload test
        // expects its own message first in the request, so text left from an earlier test would
        // break the match.
        myResService::GetErrorLog();
    }
    ~DelegateTest() override {
        myCCLoginMudule::Free();
        LogConfig::g_error_http_url.clear();
        // The director goes with the test, unless the test ended the game.
        if (myCCDirector::hasSharedDirector()) {
            CCEGLView::sharedOpenGLView()->setTouchDelegate(nullptr);
            // Asking hasSharedDirector first matters: after an ended game sharedDirector() gives
            // null, and the release would go through it. The restart then lets the next test's
            // constructor make a director again.
            myCCDirector::sharedDirector()->release();
        }
        myCCDirector::restartForTests();
    }

    // An unset global, or one that is no number, reads as 0. The pop takes the pushed value off
    // again, so the Lua stack is as deep as before.
    int global(const char* name) {
        lua_getglobal(L, name);
        const int value = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return value;
    }
    // True once no HTTP request is pending, which also holds when none was queued. A test that
    // expects silence must therefore look at the collector afterwards.
    bool sent() {
        return runFramesUntil([] { return myCCHttpClient::pendingCount() == 0; });
    }
    /// The director, drawing into a window of the GL context's size.
    static myCCDirector* directorInWindow(int width, int height) {
        myCCDirector* director = myCCDirector::sharedDirector();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setOpenGLView(view);
        return director;
    }

    // As a member it is built before the constructor's body runs and destroyed after the
    // destructor's body, so the delegate is still alive while the director is released.
    myAppDelegate application;
};

TEST_F(DelegateTest, TheScriptsStartOnTheLaterOfTheVersionResultAndTheFilmsEnd) {
    application.VersionUpdateFinsh(false);
    EXPECT_FALSE(application.GetLoadingResult());
    // A success before the film's end waits for it.
    application.VersionUpdateFinsh(true);
    EXPECT_FALSE(application.IsScriptsStarted());
    application.FilmPlayEnd();
    // The film's end was the last condition: the success before it was kept, and Start runs once,
    // taking `started` from 0 to 1.
    ASSERT_TRUE(application.IsScriptsStarted());
    EXPECT_EQ(global("started"), 1);
    // The sum goes into a global of its own because global() cannot reach into a table. Without a
    // Status table the chunk itself would fail.
    run("now = Status.NowTime + Status.ElapseTime");
    EXPECT_EQ(global("now"), 0);
    EXPECT_TRUE(myCCLoginMudule::isLoginFinish());
    // Once started, another result starts nothing again.
    application.VersionUpdateFinsh(true);
    EXPECT_EQ(global("started"), 1);
}

TEST_F(DelegateTest, AnEngineRegistersItselfWithTheDirectorToReloadTheScriptsAndTakesItselfBack) {
    myCCDirector* director = myCCDirector::sharedDirector();
    auto other = std::unique_ptr<myCCLuaEngine>(myCCLuaEngine::create());
    EXPECT_EQ(director->getScriptsLoader(), other.get());
    other.reset();
    // The loader becomes null although the fixture's own engine still lives: an engine that goes
    // does not put an earlier one back.
    EXPECT_EQ(director->getScriptsLoader(), nullptr);
    // With no loader registered the reload has nothing to call. The check is that it returns.
    director->ReloadAllScripts(false);
}

TEST_F(DelegateTest, ADirectorThatGoesTakesItsServicesWithItThoughANodeStillHoldsItsScheduler) {
    myCCDirector* director = myCCDirector::sharedDirector();
    myResService::sharedResService()->SetGameRootPath("/first/run/");
    // The node keeps the old scheduler alive past the director's release. Services that are
    // scheduled there must go all the same, or the next director would find one that still carries
    // /first/run/.
    const Ref<myCCNode> kept = myCCNode::create();
    ASSERT_EQ(kept->getScheduler(), director->getScheduler());
    director->release();
    // The next director's service is a new one, without the roots of the run before.
    myCCDirector::sharedDirector();
    EXPECT_EQ(myResService::sharedResService()->GetAbsolutePath("/x"), "x");
}

TEST_F(DelegateTest, TheReleaseAtTheEndFreesTheUiManagersAndBuildsNoneThatWasNeverUsed) {
    const Ref<CCControlFactoryManager> factories = CCControlFactoryManager::shareCCControlFactoryMgr();
    // Two references exist here, the shared one and the one in `factories`. Release drops the
    // shared one, which leaves 1.
    application.Release();
    EXPECT_EQ(factories->retainCount(), 1u) << "the shared reference went";
    // The old manager is still held, so its address cannot be reused and a different pointer
    // proves a new object.
    EXPECT_NE(CCControlFactoryManager::shareCCControlFactoryMgr(), factories.get());

    // This frees the manager that the line above has just built. The measured Release then finds
    // none, and an allocation in it would mean that a getter made a manager in order to free it.
    application.Release();
    const long before = allocationCount();
    application.Release();
    EXPECT_EQ(allocationCount() - before, 0) << "a manager was built only to be freed";
}

TEST_F(DelegateTest, OnceTheScriptsAreStoppedNoHookCallsThem) {
    // The order is the reverse of the first test's: here the film has ended already and the
    // version result starts the scripts.
    application.FilmPlayEnd();
    application.VersionUpdateFinsh(true);
    ASSERT_TRUE(application.IsScriptsStarted());
    application.BackLogin();
    EXPECT_EQ(global("backs"), 1);
    application.ExitGame();
    application.myframeUpdate();
    // The state is closed: a hook that still called into it would crash here.
    application.BackLogin();
    application.ShareCallBack();
    application.CallScriptFunc("late");
    application.applicationDidEnterBackground();
    application.applicationWillEnterForeground();
    application.myframeUpdate();
    EXPECT_EQ(engine->getLuaState(), nullptr);
}

TEST_F(DelegateTest, WithoutACollectorTheErrorLogAndTheMemoryReportWait) {
    LoopbackHttpServer collector(LoopbackHttpServer::replying(reply("200 OK", "")));
    myResService::LogError("a lost file");
    // This frame starts the upload count while no collector is set. The warning after it must not
    // use up the memory report, which is expected later.
    application.myframeUpdate();
    application.ReceiveMemoryWarning();
    ASSERT_TRUE(sent());
    EXPECT_THAT(collector.requests(), IsEmpty());

    LogConfig::g_error_http_url = collector.url("/error");
    // The frame before was the first counted one: the next upload comes 300 frames after it.
    application.ReceiveMemoryWarning();
    application.ReceiveMemoryWarning();
    // Two warnings lead to a single request, so the second one adds no report.
    ASSERT_TRUE(sent());
    ASSERT_EQ(collector.requests().size(), 1u);
    EXPECT_THAT(collector.requests()[0], StartsWith("POST /error"));
    EXPECT_THAT(collector.requests()[0], HasSubstr("name=\"error_msg\"\r\n\r\n[memory warning] ["));
    // Counting from 1, the loop runs 299 frames for a kErrorLogFrames of 300, and nothing may be
    // sent yet. The single call after it is the 300th and uploads the log.
    for (unsigned frame = 1; frame < myAppDelegate::kErrorLogFrames; ++frame) application.myframeUpdate();
    ASSERT_TRUE(sent());
    EXPECT_EQ(collector.requests().size(), 1u);
    application.myframeUpdate();
    ASSERT_TRUE(sent());
    ASSERT_EQ(collector.requests().size(), 2u);
    // The text is form-encoded: `_` is %5F, a space is + and `|` is %7C. The two plus signs are
    // adjacent because no device id stands between the two spaces.
    EXPECT_THAT(collector.requests()[1], StartsWith("GET /error?error%5Fmsg=0++a+lost+file%7C%7C "));
}

TEST_F(DelegateTest, ASecondReconnectReplacesTheLoadingSceneSoThatOnePopBringsTheGameBack) {
    myCCDirector* director = myCCDirector::sharedDirector();
    director->runWithScene(myCCScene::create());
    for (int request = 0; request < 2; ++request) {
        application.ReconnectPlatfrom(true);
        application.myframeUpdate();
        EXPECT_TRUE(application.IsReconnecting());
        // The two scenes are the game's and the loading scene. Had the second request pushed
        // another one, the count would be 3, and the single pop at the login's end would leave 2.
        EXPECT_EQ(director->getSceneCount(), 2u);
    }
    application.LoginFinsh();
    EXPECT_FALSE(application.IsReconnecting());
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DelegateTest, TwoReconnectsThenAnExitWithNodeHandlersStillSetEndCleanly) {
    GlContext gl(320, 240);
    ASSERT_TRUE(gl);
    ManualClock clock;
    directorInWindow(320, 240);
    application.FilmPlayEnd();
    application.VersionUpdateFinsh(true);
    ASSERT_TRUE(application.IsScriptsStarted());
    // Nodes whose events go to Lua functions, alive in the running scene when the scripts stop.
    run(R"(
        events = 0
        local scene = CCScene:create()
        for i = 1, 3 do
            local node = CCNode:create()
            node:registerScriptHandler(function() events = events + 1 end)
            scene:addChild(node)
        end
        CCDirector:sharedDirector():runWithScene(scene)
    )");
    // The director's end destroys it: each frame takes the one there is.
    auto frame = [&] {
        application.myframeUpdate();
        clock.advanceMilliseconds(16);
        myCCDirector::sharedDirector()->mainLoop();
    };
    // The scene enters with this first frame. The Lua locals are gone by then, so it is the
    // director that keeps the scene and its three nodes alive.
    frame();
    EXPECT_GT(global("events"), 0) << "the nodes entered";
    for (int request = 0; request < 2; ++request) {
        application.ReconnectPlatfrom(true);
        frame();
    }
    application.ExitGame();
    // One frame has to do both: close the Lua state and end the director, while the nodes still
    // hold handlers that lead into that state. The fixture then finds no director to release.
    frame();
    EXPECT_EQ(engine->getLuaState(), nullptr);
    EXPECT_TRUE(myCCDirector::hasEnded());
    EXPECT_EQ(myCCDirector::sharedDirector(), nullptr) << "the director has ended and is not made again";
}

TEST_F(DelegateTest, AFailedCheckIsRetriedAtTheNextForeground) {
    application.VersionUpdateFinsh(false);
    myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
    EXPECT_EQ(loading->GetLoadingState(), LS_NONE);
    application.applicationWillEnterForeground();
    EXPECT_EQ(loading->GetLoadingState(), LS_GET_CONFIG);
    EXPECT_FALSE(loading->IsLoadingFinish());
    // The foreground has begun a real check on the shared loading manager. It is stopped here so
    // that it does not run on into the next test.
    loading->Stop();
}

// The first "s" has no effect because `lua_cmd` has not been dispatched yet. Later `display_stats
// = 0` would turn the display off, but the choice made by command stands until "cs" takes it back.
TEST_F(DelegateTest, DebugCommandsNeedLuaCmdAndOutrankTheConfiguration) {
    myCCDirector* director = myCCDirector::sharedDirector();
    application.SendLuaCmd("s");
    EXPECT_FALSE(director->isDisplayStats());
    application.DispatchALLConfig();
    application.SendLuaCmd(nullptr);
    application.SendLuaCmd("s");
    EXPECT_TRUE(director->isDisplayStats());
    run("ConfigTable.display_stats = 0");
    application.DispatchALLConfig();
    EXPECT_TRUE(director->isDisplayStats());
    application.SendLuaCmd("cs");
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(DelegateTest, ThePanelCommandMakesOnePanelOnAGameSceneAndCpDestroysIt) {
    GlContext gl(320, 240);
    ASSERT_TRUE(gl);
    ManualClock clock;
    myCCDirector* director = directorInWindow(320, 240);
    // The director can be captured once here, since this test does not end the game.
    auto frame = [&] {
        clock.advanceMilliseconds(100);
        director->mainLoop();
    };
    application.DispatchALLConfig();
    director->runWithScene(myCCScene::create());
    frame();
    // No panel exists yet, so "cp" has to cope with having nothing to destroy.
    application.SendLuaCmd("cp");
    application.SendLuaCmd("p");
    EXPECT_EQ(application.GetStaticPanel(), nullptr) << "only a game scene takes one";

    director->replaceScene(CCGameScene::create());
    // The new scene is running only after a frame, and "p" looks for a game scene.
    frame();
    ASSERT_NE(dynamic_cast<CCGameScene*>(director->getRunningScene()), nullptr);
    application.SendLuaCmd("p");
    myCCStaticPanel* panel = application.GetStaticPanel();
    ASSERT_NE(panel, nullptr);
    application.SendLuaCmd("p");
    EXPECT_EQ(application.GetStaticPanel(), panel);
    application.SendLuaCmd("cp");
    EXPECT_EQ(application.GetStaticPanel(), nullptr);
}

}  // namespace
}  // namespace quellix
