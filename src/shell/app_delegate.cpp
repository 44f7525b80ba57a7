/*
 * Brings the game up, drives it frame by frame and shuts it down. Launch prepares paths,
 * configuration and the first scene, then leaves the update to the loading manager, whose outcome
 * returns through `VersionUpdateFinsh`. Once the update has succeeded and the film has ended,
 * control passes through `FirstLoadScript` and `LoginFinsh` to `StartScript`. From then on
 * `myframeUpdate` calls the scripts and carries out exit, re-login and reconnect, which are
 * requested elsewhere through flags. `m_scriptsStarted` and `m_reconnecting` decide between a
 * first start and a return to a running game.
 */
#include "shell/app_delegate.h"

#include <lua.hpp>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "extensions/controls/check_button.h"
#include "extensions/controls/layout/control_factory.h"
#include "extensions/network/http_client.h"
#include "extensions/network/http_request.h"
#include "extensions/properties/control_property_manager.h"
#include "foundation/io/file_system.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/text/conversion.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/android/services/location_service.h"
#include "quellix/platform/audio_engine.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/screen_adapt_rate.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/node.h"
#include "quellix/scene/scene.h"
#include "quellix/script/script_engine.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "shell/config/device_config.h"
#include "shell/config/lua_config.h"
#include "shell/config/start_mode.h"
#include "shell/login/login_module.h"
#include "shell/lua/lua_engine.h"
#include "shell/platform/platform_adapter.h"
#include "shell/screens/static_panel.h"

namespace quellix {
namespace {

/// The start-up mode in which the first script load tells the platform layer, and the error log stays.
constexpr int kDeferredStartMode = 2;
constexpr int kScriptsLoadedCall = 9998;
constexpr int kFilmZOrder = 20;
constexpr int kLoadingZOrder = 10;
constexpr int kGcStepSize = 10;
constexpr const char* kBootModule = "systool/systool";
constexpr const char* kMainModule = "main";
constexpr const char* kDiskFullMessage = "您的磁盘空间不足，有可能引起游戏运行异常。";

// The cast is unchecked: it relies on the application object being a `myAppDelegate`. A null
// pointer stays null, which is why the script functions test the result.
myAppDelegate* delegate() { return static_cast<myAppDelegate*>(CCApplication::sharedApplication()); }

/// Carries the start-up update's outcome back to the delegate.
class VersionUpdateFinshLinster final : public ILoadFinishListner {
public:
    explicit VersionUpdateFinshLinster(myAppDelegate* application) : m_application(application) {}
    void batchLoadFinish(bool ok) override { m_application->VersionUpdateFinsh(ok); }
    // Created with `new` for one request and owned by whoever holds it, which ends its life
    // through this call. The delegate is only borrowed and has to outlive it.
    void Free() override { delete this; }

private:
    myAppDelegate* m_application;
};

/// Carries the login module's completion back to the delegate.
class LoginFinshLinster final : public ILoginListner {
public:
    explicit LoginFinshLinster(myAppDelegate* application) : m_application(application) {}
    void LoginFinish() override { m_application->LoginFinsh(); }
    void Free() override { delete this; }

private:
    myAppDelegate* m_application;
};

// The format must match the number of keys: "ss>i" with `c` null, "sss>i" with all three. The
// fallback is the result when the variable is not written.
int configNumber(const char* format, const char* a, const char* b, const char* c, int fallback) {
    int value = fallback;
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    if (c) {
        engine->getLuaVariable(format, a, b, c, &value);
    } else {
        engine->getLuaVariable(format, a, b, &value);
    }
    return value;
}

// The scripts' ways into the delegate.
int luaExitGame(lua_State*) {
    if (myAppDelegate* application = delegate()) application->ExitGame();
    return 0;
}
int luaReconnectPlatfrom(lua_State* L) {
    // A missing argument or nil counts as false, so a bare `ReconnectPlatfrom()` also logs out of
    // the platform.
    if (myAppDelegate* application = delegate()) application->ReconnectPlatfrom(lua_toboolean(L, 1) != 0);
    return 0;
}
int luaSendLuaCmd(lua_State* L) {
    // `lua_tostring` gives null for a missing argument or a table; `SendLuaCmd` tests for that.
    // The text belongs to Lua and is valid only during the call.
    if (myAppDelegate* application = delegate()) application->SendLuaCmd(lua_tostring(L, 1));
    return 0;
}
int luaCallSdkLogout(lua_State*) {
    if (myAppDelegate* application = delegate()) application->CallSdkLogout();
    return 0;
}

void registerScriptFunctions(lua_State* L) {
    if (!L) return;
    lua_register(L, "ExitGame", luaExitGame);
    lua_register(L, "ReconnectPlatfrom", luaReconnectPlatfrom);
    lua_register(L, "SendLuaCmd", luaSendLuaCmd);
    lua_register(L, "CallSdkLogout", luaCallSdkLogout);
}

/// Says once, before the entry points are missed frame after frame, where a module that did not load was looked for.
void reportUnloadedModule(const char* module) {
    std::string path = module;
    // Follows the way a module name turns into a path: "a.b" is reported as scripts/a/b.lua, and
    // "systool/systool" stays as it is.
    std::replace(path.begin(), path.end(), '.', '/');
    CCLog(kLogError,
          "The scripts cannot start: require(\"%s\") failed, as the lines above say. A module is looked for as "
          "scripts/%s.lua in the script packs of %s; without \"%s\" the entry points Start and Update are missing.",
          module, path.c_str(), myPathTool::CombinePath(myCCLuaEngine::resourceRootPath(), "scriptspak").c_str(),
          kMainModule);
}

// Publishes the times in the scripts' `Status` table. It has to run before `Start` or `Update` is
// called, so that they read the values of this frame.
void setStatus(double now, double elapsed) {
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    engine->setLuaVariable("ss>d", "Status", "NowTime", now);
    engine->setLuaVariable("ss>d", "Status", "ElapseTime", elapsed);
}

}  // namespace

myAppDelegate::myAppDelegate() { m_scriptClock.Update(); }

myAppDelegate::~myAppDelegate() { AudioEngine::end(); }

// The order matters: paths before the log, exported files before the configuration, and the
// configuration before the scene, because it decides whether the film plays.
bool myAppDelegate::applicationDidFinishLaunching() {
    CCLog(kLogInfo, "applicationDidFinishLaunching");
    myCCDirector* director = myCCDirector::sharedDirector();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // An existing writable path is kept; only an empty one falls back to the resource root.
    if (files->getWritablePath().empty()) files->setWritablePath(getResourceRootPath());
    const std::string& root = getResourceRootPath();
    CCOpenLog(director->getLogModule(), root);
    myPerformanceModule* performance = myPerformanceModule::sharePerformance();
    performance->SetLogModule(director->getLogModule());

    director->setEngineRevision(kRevision);
    CCLog(kLogInfo, "ZK_SEQ_NUM: %d", kRevision);
    const std::string versionDirectory =
        myPathTool::CombinePath(root, myPathTool::CombinePath("/version/", std::to_string(kRevision)));
    performance->Start();
    performance->StartFrameStatic();
    performance->StarrMemStatic();
    performance->startResourceStatusStatic();
    performance->SystemMemStat();

    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    engine->SetCookiePath(root.c_str());
    registerScriptFunctions(engine->getLuaState());
    director->SetRunAsRobot(!GetAccount().empty());
    myResService::sharedResService();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());

    // The marker is named after the revision, so a build with a new revision counts as a first run
    // again and exports its files over the older ones.
    const bool firstRun = !XFileHelper::IsExist(versionDirectory);
    CCLog(kLogInfo, "version_dir%s  %d", versionDirectory.c_str(), !firstRun);
    if (firstRun) exportFirstRunFiles();

    myCCScriptEngineManager* scripts = myCCScriptEngineManager::sharedManager();
    // The manager takes ownership through the `unique_ptr`. Without the comparison, a second
    // launch would wrap the same engine again, and replacing the first owner would delete the
    // engine still in use.
    if (scripts->getScriptEngine() != engine) scripts->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
    director->RegistScriptsLoader(engine);

    DispatchALLConfig();
    setDesignResolution();

    myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
    // When `part_pak` is not 1, the choose flag is created before the update starts, as that
    // update looks at both.
    if (configNumber("sss>i", "PlatformTable", "common", "part_pak", 0) != 1) loading->CreateChooseFlag();

    // A launch with scripts already running keeps the current scene and starts no update.
    if (!m_scriptsStarted) {
        myCCScene* scene = myCCScene::create();
        // Null both when the configuration turns the film off and when it cannot be created.
        // `m_filmEnded` is then set at once, or `VersionUpdateFinsh` would wait for a film that
        // never ends.
        m_film = m_noFilm ? nullptr : IntroFilm::create();
        if (m_film) {
            // Z-order 20 puts the film above the loading layer at 10, so the update runs unseen
            // behind it.
            scene->addChild(m_film->layer(), kFilmZOrder);
        } else {
            m_filmEnded = true;
        }
        loading->GetLoadingScreen()->AddParticle();
        scene->addChild(loading->GetLoadingLayer(), kLoadingZOrder);
        director->runWithScene(scene);
        loading->Start();
        loading->SendGetConfigFileRequest(new VersionUpdateFinshLinster(this), kVersionList);
    }
    sendStartupReport();
    return true;
}

// Copies the files needed before the update out of the package. It goes on after a failure, so one
// bad file does not keep the others from being exported.
void myAppDelegate::exportFirstRunFiles() {
    myTimer timer;
    myResService* service = myResService::sharedResService();
    service->ClearExportFailures();
    bool written = true;
    for (const auto& [asset, directory] :
         {std::pair{"platform/", true}, std::pair{"scriptspak/engineconfig.lua", false},
          std::pair{"scriptspak/device.lua", false}, std::pair{"scriptspak/cn.lua", false},
          std::pair{"pack/datadetail/res.data", false}, std::pair{"res/loading_music.xx", false}}) {
        CCLog(kLogInfo, "AppDelegate: copying %s out of the package", asset);
        if (directory ? exportResourceDirectory(asset, true) : exportResourceFile(asset, true)) continue;
        // A package may go without a file (the loading music, say): only a copy that could not be written fails.
        if (!CCFileUtils::sharedFileUtils()->packageHolds(asset)) {
            CCLog(kLogInfo, "AppDelegate: the package has no %s", asset);
            continue;
        }
        CCLog(kLogError, "AppDelegate: cannot copy %s out of the package", asset);
        written = false;
    }
    CCLog(kLogInfo, "exportResourceFile cost: %u ms", static_cast<unsigned>(timer.getMilliseconds()));
    // Reported once after the loop, however many copies failed.
    if (!written) {
        service->NoteExportFailure();
        CCMessageBox(kDiskFullMessage, "");
    }
}

// Derives the logical size of the game from the physical screen, so that layouts keep a similar
// scale on different devices.
void myAppDelegate::setDesignResolution() {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    const float inches = CCDevice::getScreenInch();
    CCSize screen = CCDevice::getScreenSize();
    // A device that cannot tell its screen gives 0: the surface then stands for it.
    if (!(screen.width > 0) || !(screen.height > 0)) screen = view->getFrameSize();
    const double rate =
        myScreenAdaptRate::RateCalc(inches, saturate<int32_t>(screen.width), saturate<int32_t>(screen.height));
    // The small subtraction keeps rounding noise from adding a pixel: 1280.00001 would be rounded
    // up to 1281. For 1920 at a rate of 1.5, 1279.9999 is rounded up to 1280; a true fraction such
    // as 771.43 still becomes 772.
    const float width = std::ceil(static_cast<float>(screen.width / rate - 0.0001));
    const float height = std::ceil(static_cast<float>(screen.height / rate - 0.0001));
    // Scaled evenly: a surface of another aspect than the screen's (one beside a system bar) cuts the edges off.
    view->setDesignResolutionSize(width, height, CCEGLView::ResolutionPolicy::kNoBorder);
    CCEGLView::screenAdaptRate = static_cast<float>(rate);
    // Comes after the design size is set, so the director takes over the new one.
    myCCDirector::sharedDirector()->refreshWinSize();
    CCLog(kLogInfo,
          "screen adapt: frame_inch %.2f frame_size.width %.2f frame_size.height %.2f screen_adapt_rate %.8f "
          "game_width %.2f game_height %.2f",
          inches, screen.width, screen.height, rate, width, height);
}

void myAppDelegate::sendStartupReport() {
    const myCCLuaConfig& platform = myCCLuaConfig::Instance();
    // Without an address in the configuration nothing is reported.
    if (platform.plat_url_device_static.empty()) return;
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    request->m_requestType = myCCHttpRequest::kHttpGet;
    request->m_url = platform.plat_url_device_static;
    request->setRequestData("ditch_name", platform.ditch_name);
    request->setRequestData("client_uid", CCDevice::getDeviceId());
    // The model's text already holds its manufacturer.
    request->setRequestData("client_type", CCDevice::getDeviceModel());
    request->setRequestData("ac", "init_loading");
    request->m_readTimeout = kStartupReportReadSeconds;
    request->m_connectTimeout = kStartupReportConnectSeconds;
    myCCHttpClient::getInstance()->send(request.get());
}

// Reads the script configuration and passes it to the engine's parts. It runs at launch and again
// after a successful update, so settings that came with the update take effect.
void myAppDelegate::DispatchALLConfig() {
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    engine->LoadConfigFile();
    myCCDirector* director = myCCDirector::sharedDirector();
    director->ReloadAllScripts(false);

    LogConfig::g_error_msg_box = configNumber("ss>i", "ConfigTable", "error_printer", nullptr, 0);
    LogConfig::g_http_log = configNumber("ss>i", "ConfigTable", "http_log", nullptr, 0);
    m_luaCmd = configNumber("ss>i", "ConfigTable", "lua_cmd", nullptr, 0);
    // Set from the configuration only once. The commands "s" and "cs" also mark the display as
    // fixed, so a later pass does not undo what they chose.
    if (!director->isDisplayStatsFixed()) {
        director->setDisplayStats(configNumber("ss>i", "ConfigTable", "display_stats", nullptr, 0) != 0);
        director->setDisplayStatsFixed(true);
    }
    const int fps = configNumber("ss>i", "ConfigTable", "fps", nullptr, 45);
    // 45 frames give an interval of about 0.022 seconds. A value of 0 or less keeps the present
    // interval, which also avoids dividing by zero.
    if (fps > 0) director->setAnimationInterval(1.0 / fps);

    myResService* service = myResService::sharedResService();
    service->SetGameRootPath(getResourceRootPath());
    service->SetGameTempRootPath(getCachePath());

    m_noFilm = configNumber("sss>i", "PlatformTable", "common", "no_film", 0);
    director->SetBatchNodeEnabled(configNumber("ss>i", "ConfigTable", "batch_node", nullptr, 1) != 0);
    director->SetPixelPickMode(configNumber("ss>i", "ConfigTable", "pixel_pick_mode", nullptr, 1));

    std::vector<std::string>& keys = director->GetPixelPickMatchKeys();
    keys.clear();
    // Lua lists start at 1, and the first empty entry ends this one: with keys at 1, 2 and 4, only
    // the first two are taken.
    for (int i = 1;; ++i) {
        // Filled with zeros for every index, so an entry that is not written reads as empty and
        // ends the loop. The extra byte is for the terminator.
        std::vector<char> key(kPixelPickKeyCapacity + 1, '\0');
        engine->getLuaVariable("ssi>s", "ConfigTable", "EnablePixelPickMatchKey", i, key.data(),
                               static_cast<uint32_t>(key.size()));
        if (!key[0]) break;
        keys.emplace_back(key.data());
    }

    DispatchLoadinConfig();

    engine->SetGcStepmul(configNumber("sss>i", "ConfigTable", "ScriptModule", "gc_stepmul", 200));
    engine->SetGcStepData(configNumber("sss>i", "ConfigTable", "ScriptModule", "gc_stepdata", 200));
    engine->SetGcFrameTime(
        static_cast<float>(configNumber("sss>i", "ConfigTable", "ScriptModule", "gc_frame_time", 5000)));
    engine->SetCollectTime(
        static_cast<float>(configNumber("sss>i", "ConfigTable", "ScriptModule", "gc_collect_time", 30)));
    // A negative setting becomes 0; cast directly, -1 would turn into 4294967295.
    myCCResCspriteManager::mysharedCCResCspriteManger()->SetDelayMem(
        static_cast<unsigned>(std::max(0, CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem())));
    CCLog(kLogInfo, "AppDelegate::DispatchALLConfig end");
}

// Kept apart from `DispatchALLConfig` because a reconnect and a retry restart only the loading
// manager and need just its settings again.
void myAppDelegate::DispatchLoadinConfig() {
    myCCLuaEngine::defaultEngine()->LoadConfigFile();
    myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
    loading->SetConfigCGI(myCCLuaConfig::Instance().config_url);
    myCCLoadingManager::WorkMode mode =
        GetLuaPath().empty() ? myCCLoadingManager::kSqlitePacks : myCCLoadingManager::kDevelopFiles;
    // A `work_mode` of 3 selects the development files even without a script path on the command
    // line. Other values leave the choice made above.
    if (configNumber("sss>i", "ConfigTable", "ResourceModule", "work_mode", 0) == 3)
        mode = myCCLoadingManager::kDevelopFiles;
    loading->SetWorkMode(mode);
}

// Needs two things that may come in either order: a successful update and the end of the film. If
// the film is still running, the result stays pending and `FilmPlayEnd` calls this again. After a
// failure nothing goes on here; returning to the foreground starts a new attempt.
void myAppDelegate::VersionUpdateFinsh(bool ok) {
    m_loadingResult = ok;
    m_versionResultPending = true;
    if (!ok || !m_filmEnded) return;
    m_versionResultPending = false;
    myCCLoginMudule* login = myCCLoginMudule::sharedCCLoginMudule();
    // The login module gets its listener before any script is loaded, since `FirstLoadScript`
    // completes the login at its end.
    login->SetLoginListener(new LoginFinshLinster(this));
    login->SetKeepPlatformLogin(m_keepPlatformLogin);
    login->SetReconnecting(m_reconnecting);
    myCCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(login, 0, false);
    login->SetLoginAccount(GetAccount());
    // A reconnect reloads the scripts before the configuration is dispatched. A first start
    // dispatches it first, and then loads them.
    if (m_reconnecting) ReLoadScript();
    DispatchALLConfig();
    if (!m_reconnecting) FirstLoadScript();
}

// Catches up on an update that finished during the film. If none is pending, the flag alone lets
// the later result pass.
void myAppDelegate::FilmPlayEnd() {
    m_filmEnded = true;
    if (m_versionResultPending) VersionUpdateFinsh(m_loadingResult);
}

// The script path from the command line wins; without one, the scripts lie below the resource
// root.
std::string myAppDelegate::scriptsRoot() {
    const std::string path = GetLuaPath();
    return path.empty() ? getResourceRootPath() + "/scripts" : path;
}

void myAppDelegate::FirstLoadScript() {
    const std::string root = scriptsRoot();
    CCLog(kLogInfo, "AppDelegate::FirstLoadScript %s", root.c_str());
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    myTimer timer;
    engine->FirstLoader(root);
    CCLog(kLogInfo, "FirstLoader time  %lu   ", static_cast<unsigned long>(timer.getMicroseconds()));
    {
        // The block limits the counter's life to the loading of the two modules.
        AscendingResCounter counter("memory", "lua_script_ex", "", "");
        CCLog(kLogInfo, "require file  %s %s  ", kBootModule, kMainModule);
        timer.reset();
        // The boot module goes first. A failed module is reported and the loop goes on, so the log
        // names every module that did not load.
        for (const char* module : {kBootModule, kMainModule}) {
            if (engine->CallFunction("require", module) != 0) reportUnloadedModule(module);
        }
        CCLog(kLogInfo, "require time  %lu   ", static_cast<unsigned long>(timer.getMicroseconds()));
    }
    if (FxxkIOS::sharedFxxIOS()->GetStatus() == kDeferredStartMode)
        myPlatFormAdapter::sharedInstance()->CallPlatformFunc(kScriptsLoadedCall, "");
    // A first start passes default login data, so the login module completes and its listener
    // leads to `LoginFinsh` below.
    myCCLoginMudule::sharedCCLoginMudule()->LoginFinsh(LoginData());
}

// Ends both ways in. On a reconnect the loading scene is popped and the game's own scene shows
// again; otherwise the scripts get their `Start` call, unless they have had it.
void myAppDelegate::LoginFinsh() {
    if (m_reconnecting) {
        myCCDirector::sharedDirector()->popScene();
        m_reconnecting = false;
    } else if (!m_scriptsStarted) {
        StartScript();
    }
    myCCLoginMudule::Free();
}

void myAppDelegate::StartScript() {
    // If the scripts are not open, `m_scriptsStarted` stays false and the frame loop does not call
    // `Update`.
    if (!scriptsOpen()) return;
    // Gives `Start` defined times to read, as no frame has set them yet.
    setStatus(0, 0);
    myTimer timer;
    myCCLuaEngine::defaultEngine()->CallFunction("Start");
    CCLog(kLogInfo, "start timer  %lu ", static_cast<unsigned long>(timer.getMicroseconds()));
    // Set only after `Start` has returned, so the calls guarded by this flag, such as `Update` and
    // `Deactive`, do not reach the scripts before that.
    m_scriptsStarted = true;
}

void myAppDelegate::ReLoadScript() { myCCLuaEngine::defaultEngine()->ReLoader(scriptsRoot()); }

void myAppDelegate::requestVersionList() {
    // A new listener for each request, because the loading manager frees the one it held before.
    myCCLoadingManager::mysharedLoadingManager()->SendGetConfigFileRequest(new VersionUpdateFinshLinster(this),
                                                                           kVersionList);
}

myCCScene* myAppDelegate::loadingScene() {
    myCCScene* scene = myCCScene::create();
    myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
    loading->GetLoadingScreen()->AddParticle();
    scene->addChild(loading->GetLoadingLayer());
    return scene;
}

// One frame, in a fixed order: exit, forced re-login and reconnect come first, and the scripts run
// only if none of them ends the frame.
void myAppDelegate::myframeUpdate() {
    myCCDirector* director = myCCDirector::sharedDirector();
    // Exit is carried out here and not in `ExitGame`, which a script may have called: `Stop`
    // closes the engine, and that must not happen beneath a running script.
    if (m_exitRequested) {
        m_exitRequested = false;
        Stop();
        director->end();
        return;
    }
    if (IsForceReLogin) {
        // Cleared before the call, so a request made during `BackLogin` is kept for the next
        // frame.
        IsForceReLogin = false;
        BackLogin();
    }
    if (m_reconnectRequested) {
        CCLog(kLogInfo, "Key-Path  [reconnect]");
        myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
        CCLog(kLogInfo, "Key-Path  [CCLoadingManager stop]");
        // Stopping ends the current flow of the manager, so late answers to its requests are
        // dropped and cannot mix with those of the new one.
        loading->Stop();
        CCLog(kLogInfo, "Key-Path  [CCLoadingManager start]");
        loading->Start();
        if (!m_keepPlatformLogin) {
            CCLog(kLogInfo, "sdk [PlatFormAdapter::sharedInstance()->Logout()]");
            myPlatFormAdapter::sharedInstance()->Logout();
        }
        CCLog(kLogInfo, "Key-Path  [DispatchLoadinConfig]");
        // After the restart, so the fresh manager gets its address and work mode before the
        // request below.
        DispatchLoadinConfig();
        CCLog(kLogInfo, "Key-Path  [new LoadingLayer]");
        CCLog(kLogInfo, "Key-Path  [add LoadingLayer]");
        myCCScene* scene = loadingScene();
        // A second request while one runs takes the place of the first loading scene, which is popped only once.
        if (m_reconnecting) {
            director->replaceScene(scene);
        } else {
            // Pushed and not replaced: the game's scene stays beneath and returns when
            // `LoginFinsh` pops the loading scene.
            director->pushScene(scene);
        }
        CCLog(kLogInfo, "Key-Path  [runWithScene loading]");
        requestVersionList();
        m_reconnectRequested = false;
        m_reconnecting = true;
        return;
    }
    // While a reconnect runs, the scripts get no `Update`, and the film and the error log wait as
    // well.
    if (m_reconnecting) return;

    // Updated also before the scripts start, so their first elapsed time does not cover the whole
    // loading phase.
    m_scriptClock.Update();
    if (m_scriptsStarted && scriptsOpen()) {
        const double now = m_scriptClock.GetNowTime();
        const double elapsed = m_scriptClock.GetLastElapseTime();
        setStatus(now, elapsed);
        myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
        engine->CallFunction("Update", now, elapsed);
        // A small collection step each frame spreads the work, in place of one long pause. The
        // state is fetched after `Update` and may be null.
        if (lua_State* L = engine->getLuaState()) lua_gc(L, LUA_GCSTEP, kGcStepSize);
        if (m_staticPanel) m_staticPanel->update();
    }
    LocationService::update();
    if (m_film) {
        // `FilmPlayEnd` only sets the flag; the layer is removed here, in the frame loop, and not
        // inside that call.
        if (m_filmEnded) {
            m_film->layer()->removeFromParent();
            m_film.reset();
        } else {
            m_film->Update();
        }
    }
    if (FxxkIOS::sharedFxxIOS()->GetStatus() != kDeferredStartMode) {
        // The counter is compared before it is raised, so the first counted frame uploads and then
        // every `kErrorLogFrames`-th one.
        if (m_countedFrames++ % kErrorLogFrames == 0) uploadErrorLog();
    }
}

void myAppDelegate::uploadErrorLog() {
    // Until the configuration names the collector, the record stays as it is.
    if (LogConfig::g_error_http_url.empty()) return;
    const std::string text = myResService::GetErrorLog();
    if (text.empty()) return;
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    request->m_requestType = myCCHttpRequest::kHttpGet;
    request->m_url = LogConfig::g_error_http_url;
    request->setRequestData("error_msg", text);
    myCCHttpClient::getInstance()->send(request.get());
}

// Does its work once, and only if the scripts were started: a second call would reach an engine
// that is already closed.
void myAppDelegate::Stop() {
    if (!m_scriptsStarted || m_scriptsStopped) return;
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    engine->CallFunction("Stop");
    engine->Close();
    m_scriptsStopped = true;
}

void myAppDelegate::Release() { ClearTesmoExt(); }

// Each manager goes, so that a later start builds a fresh one; one that was never used is not built for this.
void myAppDelegate::ClearTesmoExt() {
    CCControlRadioButtonManager::purgeSharedRadioManager();
    CCControlFactoryManager::purgeCCControlFactoryMgr();
    ControlPropertyManager::purgePropManger();
}

std::string myAppDelegate::GetAccount() {
    const char* value = m_commandLine.GetValue("account");
    return value ? value : "";
}

// An empty result means the option was not given; callers use that to choose between development
// files and packs.
std::string myAppDelegate::GetLuaPath() {
    const char* value = m_commandLine.GetValue("luapath");
    return value ? value : "";
}

int myAppDelegate::GetDeviceType() {
    const char* value = m_commandLine.GetValue("devicetype");
    return value ? myStrConv::parseInt(value, 0) : 3;
}

void myAppDelegate::ParseCommandLine(const char* text) {
    if (text) m_commandLine.ParseCommandLine(text);
}

// Only records the wish; `myframeUpdate` acts on it in a later pass, outside the script that may
// have called this. Of several calls before that, the last one decides about the platform login.
void myAppDelegate::ReconnectPlatfrom(bool keep) {
    m_keepPlatformLogin = keep;
    m_reconnectRequested = true;
}

void myAppDelegate::ExitGame() { m_exitRequested = true; }

void myAppDelegate::CallSdkLogout() {
    CCLog(kLogInfo, "CallSdkLogout [PlatFormAdapter::sharedInstance()->Logout()]");
    myPlatFormAdapter::sharedInstance()->Logout();
}

void myAppDelegate::SendLuaCmd(const char* cmd) {
    // The `lua_cmd` setting switches these commands on; with 0, its default, they are ignored.
    if (!cmd || m_luaCmd == 0) return;
    const std::string command = cmd;
    myCCDirector* director = myCCDirector::sharedDirector();
    if (command == "p") {
        // The cast gives null when another kind of scene is running, such as the loading scene,
        // and then no panel is made. An existing panel is kept.
        auto* scene = dynamic_cast<CCGameScene*>(director->getRunningScene());
        if (!m_staticPanel && scene) m_staticPanel = makeRef<myCCStaticPanel>(scene);
    } else if (command == "cp") {
        m_staticPanel = nullptr;
    } else if (command == "s" || command == "cs") {
        director->setDisplayStats(command == "s");
        // Marks the choice as fixed, so the next `DispatchALLConfig` does not replace it with the
        // configured one.
        director->setDisplayStatsFixed(true);
    } else if (command == "e" || command == "ce") {
        LogConfig::g_error_msg_box = command == "e" ? 1 : 0;
    } else if (command == "reloadscripts") {
        director->ReloadAllScripts(true);
    } else if (command == "line") {
        myCCNode::isDrawWhiteRect = !myCCNode::isDrawWhiteRect;
    }
}

void myAppDelegate::applicationDidEnterBackground() {
    CCLog(kLogInfo, "applicationDidEnterBackground");
    myCCDirector* director = myCCDirector::sharedDirector();
    if (!IsTemporaryDisableStopAnimationOnBackground) director->stopAnimation();
    // The exception holds for one change to the background only, so it is reset whether or not it
    // was used.
    IsTemporaryDisableStopAnimationOnBackground = false;
    AudioEngine::sharedEngine()->pauseBackgroundMusic();
    myPerformanceModule::sharePerformance()->SetBackgroundHold(true);
    if (m_scriptsStarted && scriptsOpen()) myCCLuaEngine::defaultEngine()->CallFunction("Deactive");
}

void myAppDelegate::applicationWillEnterForeground() {
    CCLog(kLogInfo, "applicationWillEnterForeground m_loading_result %d", m_loadingResult);
    myPerformanceModule* performance = myPerformanceModule::sharePerformance();
    performance->SetBackgroundHold(false);
    performance->IgnoreSCLevelFTS();
    // The scripts are told before the animation restarts, so they can prepare for the first frame.
    if (m_scriptsStarted && scriptsOpen()) myCCLuaEngine::defaultEngine()->CallFunction("BeforeActive");
    myCCDirector* director = myCCDirector::sharedDirector();
    director->startAnimation();
    AudioEngine::sharedEngine()->resumeBackgroundMusic();
    // After a successful update there is nothing to repeat. A failed one, or one that has not
    // reported yet, starts over with a new flow and a new loading scene.
    if (m_loadingResult) return;
    myCCLoadingManager* loading = myCCLoadingManager::mysharedLoadingManager();
    loading->Stop();
    loading->Start();
    DispatchLoadinConfig();
    director->runWithScene(loadingScene());
    requestVersionList();
}

void myAppDelegate::BackLogin() {
    CCLog(kLogInfo, "AppDelegate::BackLogin");
    if (scriptsOpen()) myCCLuaEngine::defaultEngine()->CallFunction("BackLogin");
}

void myAppDelegate::ShareCallBack() {
    CCLog(kLogInfo, "AppDelegate::ShareCallBack");
    if (scriptsOpen()) myCCLuaEngine::defaultEngine()->CallFunction("ShareCallBack");
}

void myAppDelegate::CallScriptFunc(const char* text) {
    if (scriptsOpen()) myCCLuaEngine::defaultEngine()->CallFunction("CallScriptFunc", text ? text : "");
}

void myAppDelegate::ReceiveMemoryWarning() {
    CCLog(kLogInfo, "AppDelegate::ReceiveMemoryWarning");
    // At most one report per run, and only with HTTP logging on and a collector address set.
    if (LogConfig::g_http_log != 0 && !m_memoryWarningReported && !LogConfig::g_error_http_url.empty()) {
        char text[kMemoryTextCapacity];
        // A longer text is cut to the buffer and still terminated. The shift by 20 turns bytes
        // into MiB: 52428800 is sent as 50.
        std::snprintf(text, sizeof text, "[memory warning] [%s] [%s] [%s] [%s] %lld %lld", CCDevice::getDeviceModel(),
                      CCDevice::getDeviceSystemInfo(), CCDevice::getDeviceId(), CCDevice::getMacAddress(),
                      static_cast<long long>(CCDevice::getHeapAllocateSize() >> 20),
                      static_cast<long long>(CCDevice::get_memory_vail() >> 20));
        Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
        request->m_requestType = myCCHttpRequest::kHttpPost;
        request->m_url = LogConfig::g_error_http_url;
        request->setRequestData("error_msg", text);
        myCCHttpClient::getInstance()->send(request.get());
        m_memoryWarningReported = true;
    }
    // Done on every warning, whether or not a report was sent.
    myCCDirector::sharedDirector()->purgeCachedData();
}

}  // namespace quellix
