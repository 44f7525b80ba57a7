#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/egl_view.h"
#include "resources/update/loading_manager.h"
#include "shell/app_delegate.h"
#include "support/engine_host.h"
#include "support/jvm.h"
#include "support/loopback_http_server.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"
#include "support/zip_writer.h"

namespace quellix {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

constexpr const char* kDiskFull = "您的磁盘空间不足，有可能引起游戏运行异常。";

/// The device-statistics endpoint of every launch in the process: the channel's settings are read once.
LoopbackHttpServer& statistics() {
    static LoopbackHttpServer server(LoopbackHttpServer::replying(reply("200 OK", "ok")));
    return server;
}

/// The package's files, by their path under assets/.
using Assets = std::vector<std::pair<std::string, std::string>>;

/// A package that holds the launch's own assets but for the loading music and the resource database.
Assets gamePackage() {
    return {{"platform/platform.lua",
             "PlatformTable = {common = {ditch_name = 'qa', no_film = 1, "
             "plat_url_device_static = '" +
                 statistics().url("/stat/report.php") + "'}}"},
            {"platform/mobile_config.lua", "MobileTable = {}"},
            {"scriptspak/engineconfig.lua", "ConfigTable = {fps = 30}"},
            {"scriptspak/device.lua", "DeviceInfo = {}"},
            {"scriptspak/cn.lua", "AlertCnLanguage = {}"}};
}

/// Where the launches of the process write. The director's log stays with the file that the first launch opened,
/// so each launch finds the root emptied of all but that file.
const TempDirectory& scratch() {
    static const TempDirectory directory;
    return directory;
}

/// The application's launch hook, called as the application's `run` calls it, over a writable root and a package
/// that the host's Java helper copies from; the screen is 1280 × 720 at the desktop's 160 dots per inch.
class Launch : public LuaTest {
protected:
    Launch() {
        // A director that an earlier test left keeps its log file; a new one opens the log afresh.
        const bool keptLog = myCCDirector::hasSharedDirector();
        std::filesystem::create_directories(root());
        for (const auto& entry : std::filesystem::directory_iterator(root())) {
            if (!keptLog || entry.path().filename() != "client.log") std::filesystem::remove_all(entry.path());
        }
        m_logStart = keptLog ? clientLog().size() : 0;
    }
    ~Launch() override {
        myCCLoadingManager::mysharedLoadingManager()->Stop();
        application.reset();
    }

    void package(const Assets& assets) {
        // A package of its own for each launch: the file utilities keep the one they opened.
        static int packages = 0;
        const std::string apk = scratch() / ("game" + std::to_string(++packages) + ".apk");
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [name, text] : assets) entries.emplace_back("assets/" + name, text);
        writeZip(apk, entries);
        JNIEnv* env = host.env();
        jstring rootText = env->NewStringUTF(root().c_str());
        jstring apkText = env->NewStringUTF(apk.c_str());
        ASSERT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "configure",
                                    "(Ljava/lang/String;Ljava/lang/String;II)V", rootText, apkText, 1280, 720));
        env->DeleteLocalRef(rootText);
        env->DeleteLocalRef(apkText);
    }
    /// Launches, and gives what the Java side printed meanwhile: the message boxes among it.
    std::string launch() {
        application = std::make_unique<myAppDelegate>();
        CCEGLView::sharedOpenGLView()->setFrameSize(1280, 720);
        return jvmOutputOf([this] { EXPECT_TRUE(application->applicationDidFinishLaunching()); });
    }
    static std::string root() { return scratch() / "data"; }
    /// What the launch wrote under the root.
    static std::string write(const std::string& name, const std::string& text) {
        return scratch().write("data/" + name, text);
    }
    static std::optional<std::string> read(const std::string& name) { return scratch().read("data/" + name); }
    /// The log's lines of this test.
    std::string clientLog() {
        myCCDirector::sharedDirector()->getLogModule()->Flush();
        return read("client.log").value_or("").substr(m_logStart);
    }
    /// The lines of the log that name a copy of the launch, in order.
    std::vector<std::string> copies() {
        std::vector<std::string> named;
        const std::string log = clientLog();
        for (size_t at = log.find("AppDelegate: "); at != std::string::npos; at = log.find("AppDelegate: ", at + 1)) {
            named.push_back(log.substr(at + 13, log.find('\n', at) - at - 13));
        }
        return named;
    }
    /// Draws frames until the loading manager is in `state`.
    bool framesUntilState(int state) {
        return host.framesUntil(
            [state] { return myCCLoadingManager::mysharedLoadingManager()->GetLoadingState() == state; });
    }
    static std::string flag() { return "version/" + std::to_string(myAppDelegate::kRevision); }

    size_t m_logStart = 0;
    EngineHost host{1280, 720};
    std::unique_ptr<myAppDelegate> application;
};

TEST_F(Launch, AFirstRunCopiesItsAssetsInOrderLeavesOutWhatThePackageLacksAndIsMarkedDone) {
    package(gamePackage());
    const std::string shown = launch();
    EXPECT_THAT(
        copies(),
        ElementsAre("copying platform/ out of the package", "copying scriptspak/engineconfig.lua out of the package",
                    "copying scriptspak/device.lua out of the package", "copying scriptspak/cn.lua out of the package",
                    "copying pack/datadetail/res.data out of the package",
                    "the package has no pack/datadetail/res.data", "copying res/loading_music.xx out of the package",
                    "the package has no res/loading_music.xx"));
    EXPECT_EQ(read("platform/mobile_config.lua"), "MobileTable = {}");
    EXPECT_EQ(read("scriptspak/cn.lua"), "AlertCnLanguage = {}");
    EXPECT_THAT(shown, Not(HasSubstr(kDiskFull))) << "a file the package lacks is no full disk";

    // The update copies what it copies out (the package holds only scriptspak/ of it) and marks the folder: the
    // next start copies nothing again.
    ASSERT_TRUE(framesUntilState(LS_GET_VERSION));
    EXPECT_TRUE(read(flag()).has_value());
    EXPECT_THAT(clientLog(), AllOf(HasSubstr("the package has no version/"), Not(HasSubstr("cannot copy"))));
}

TEST_F(Launch, WithTheVersionDirectoryNothingIsCopiedAndTheReportAndTheDesignResolutionFollow) {
    package(gamePackage());
    write(flag(), "");
    for (const auto& [name, text] : gamePackage()) write("" + name, text);
    write("scriptspak/cn.lua", "AlertCnLanguage = {kept = 1}");
    launch();
    EXPECT_THAT(copies(), IsEmpty());
    EXPECT_EQ(read("scriptspak/cn.lua"), "AlertCnLanguage = {kept = 1}");
    EXPECT_THAT(clientLog(), HasSubstr("version_dir" + root() + "/version/84268  1"));

    // 1280 × 720 at 160 dpi is 9.18 inches: the rate is the height's, 720 / 640, and the width follows it.
    const CCSize design = CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
    EXPECT_EQ(design.width, 1138);
    EXPECT_EQ(design.height, 640);
    EXPECT_FLOAT_EQ(CCEGLView::screenAdaptRate, 1.125f);

    ASSERT_TRUE(host.framesUntil([] { return !statistics().requests().empty(); }));
    const std::string report = statistics().requests().back();
    EXPECT_THAT(report, StartsWith("GET /stat/report.php?"));
    const std::string model = CCDevice::getDeviceModel();
    std::string encodedModel;
    for (const char c : model) encodedModel += c == ' ' ? std::string("+") : std::string(1, c);
    EXPECT_THAT(report, AllOf(HasSubstr("ac=init%5Floading"), HasSubstr("ditch%5Fname=qa"),
                              HasSubstr(std::string("client%5Fuid=") + CCDevice::getDeviceId()),
                              HasSubstr("client%5Ftype=" + encodedModel)));
}

TEST_F(Launch, ACopyThatCannotBeWrittenShowsTheDiskFullBoxAndNothingIsPatchedOverIt) {
    Assets assets = gamePackage();
    assets.emplace_back("res/loading_music.xx", "music");
    package(assets);
    // The music's place is taken: its copy cannot be written.
    write("res/loading_music.xx/in-the-way", "");
    const std::string shown = launch();
    EXPECT_THAT(shown, HasSubstr(kDiskFull));
    EXPECT_THAT(clientLog(), HasSubstr("cannot copy res/loading_music.xx out of the package"));
    EXPECT_EQ(read("scriptspak/cn.lua"), "AlertCnLanguage = {}") << "the other copies are made";

    // The folder stays unmarked, so the next start copies the package out again; until then nothing is patched.
    ASSERT_TRUE(framesUntilState(LS_DELAY_FINISH));
    EXPECT_FALSE(read(flag()).has_value());
    EXPECT_THAT(clientLog(), AllOf(HasSubstr("release incomplete"), Not(HasSubstr("[startBatchLoad]"))));
}

}  // namespace
}  // namespace quellix
