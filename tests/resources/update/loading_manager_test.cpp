/*
 * Drives the loading manager through its states frame by frame: releasing packaged files,
 * downloading must and optional files, and ending in success or failure. A test fills the download
 * list or sets a state directly, then ticks the service, which delivers answers, and the
 * scheduler, which lets the manager act on them. Outcomes are read from what the finish listener
 * was told, the manager's state and tip, and the static error log.
 */
#include "resources/update/loading_manager.h"

#include <filesystem>
#include <fstream>

#include "foundation/log/log.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/application.h"
#include "quellix/platform/file_utils.h"
#include "quellix/scene/layer.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/path_tool.h"
#include "shell/lua/lua_engine.h"
#include "support/sample_formats.h"
#include "support/service_fixture.h"
#include "support/zip_writer.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// The roots of the game, and nothing more.
class RootsOnly final : public CCApplication {
public:
    // Setting the roots is all the application object does here, so it has to exist before code
    // that asks for them.
    RootsOnly(const std::string& root, const std::string& cache) {
        setResourceRootPath(root);
        setCachePath(cache);
    }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

/// What the application was told, and how often its listener was freed.
struct Outcome {
    std::vector<bool> told;
    int freed = 0;
};

// Deletes itself when freed, so a second Free would touch a dead object. The Outcome is held by
// reference and must outlive the listener, which is why it lives in the fixture or in the test's
// own scope.
class RecordingFinish final : public ILoadFinishListner {
public:
    explicit RecordingFinish(Outcome& outcome) : m_outcome(outcome) {}
    void batchLoadFinish(bool ok) override { m_outcome.told.push_back(ok); }
    void Free() override {
        ++m_outcome.freed;
        delete this;
    }

private:
    Outcome& m_outcome;
};

// The using-declarations open protected members of the manager to the tests, so that a flow can be
// set up in the middle instead of being played from its start.
class Manager final : public myCCLoadingManager {
public:
    using myCCLoadingManager::m_choose_update;
    using myCCLoadingManager::m_deleay_finsh_flag;
    using myCCLoadingManager::m_disk_full;
    using myCCLoadingManager::m_download_list;
    using myCCLoadingManager::m_downloading;
    using myCCLoadingManager::m_load_finish_listner;
    using myCCLoadingManager::m_loading_mode;
    using myCCLoadingManager::m_loading_state;
    using myCCLoadingManager::m_must_size;
    using myCCLoadingManager::m_must_update;
    using myCCLoadingManager::m_tips;
};

/// A manager over a fresh service and game root, ticked by the director's scheduler as the frame loop would.
class LoadingTest : public ServiceTest {
protected:
    LoadingTest() : application(gameRoot, directory / "cache") {
        // These Lua tables supply the tip texts that the tests compare with, such as "in" on
        // entering the game or "net" in front of an error code. They are set before the manager is
        // made.
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        luaL_dostring(L,
                      "PlatformTable = {common = {ditch_name = 'qa'}} "
                      "ConfigTable = {LoadingModule = {enter_game = 'in', loading_tips_6 = 'net', file_full = "
                      "'full', in_maintain = 'closed', down_fies = 'fetch'}}");
        manager = makeRef<Manager>();
        scheduler = myCCDirector::sharedDirector()->getScheduler();
        std::filesystem::create_directories(gameRoot);
        LogConfig::g_http_log = 1;
        // The result is thrown away on purpose: reading empties the log, so messages left by an
        // earlier test cannot satisfy a check in this one.
        myResService::GetErrorLog();
    }
    ~LoadingTest() override {
        // Runs before the members and the base fixture are destroyed, so the manager is
        // unscheduled while the service it uses still exists.
        manager->Stop();
        CCPoolManager::sharedPoolManager()->pop();
    }

    void listen() { manager->m_load_finish_listner.reset(new RecordingFinish(outcome)); }
    // Answers are delivered first, so the manager sees them in the same frame.
    void tick() {
        service->update(0);
        scheduler->update(1.0f / 60);
    }
    /// Ticks until `done` holds; false after 20 s without.
    bool tickUntil(const std::function<bool()>& done) {
        // The scheduler is ticked inside the condition, so `done` sees the state as the manager
        // left it in that round.
        return deliverUntil([&] {
            scheduler->update(1.0f / 60);
            return done();
        });
    }
    /// Files of the development pack "main", and their entries in the download list.
    void list(std::initializer_list<std::pair<const char*, int>> entries, bool present = true) {
        // With `present` false the entry is listed but no file is written, which makes its
        // download fail.
        for (const auto& [path, priority] : entries) {
            if (present) {
                std::filesystem::create_directories(std::filesystem::path(gameRoot + path).parent_path());
                std::ofstream(gameRoot + path) << path;
            }
            manager->m_download_list.push_back({priority, 10, path, ""});
            // The list is filled behind the manager's back, so the matching counter has to be
            // raised by hand as well. In these tests priorities 1 to 99 stand for must files, and
            // -1, 300 and 500 for optional ones.
            ++(myCCLoadingManager::isMustDownload(priority) ? manager->m_must_update : manager->m_choose_update);
        }
    }
    void startDownloads() {
        manager->SetWorkMode(myCCLoadingManager::kDevelopFiles);
        manager->setWorkConfig();
        manager->Start();
        // Set last, so that it replaces whatever state Start leaves behind and the flow begins at
        // the downloads.
        manager->m_loading_state = LS_DOWNLOAD_MUST;
    }

    RootsOnly application;
    Ref<Manager> manager;
    myCCScheduler* scheduler;
    Outcome outcome;
};

TEST_F(LoadingTest, AnEmptyListEndsIn210OnTheFirstTickAndStopsTheManager) {
    startDownloads();
    listen();
    tick();
    EXPECT_THAT(outcome.told, ElementsAre(true));
    EXPECT_EQ(outcome.freed, 1);
    EXPECT_EQ(manager->GetLoadingState(), LS_NONE);
    EXPECT_TRUE(manager->IsLoadingFinish());
    EXPECT_TRUE(manager->IsLoadingSuccess());
    EXPECT_FALSE(service->IsHttpRunning());
    // Stopped means unscheduled: further frames tell nobody anything.
    tick();
    EXPECT_EQ(outcome.freed, 1);
}

TEST_F(LoadingTest, MustFilesGoOutFiveAtATimeAndTheirSuccessStartsTheGame) {
    startDownloads();
    listen();
    list({{"/assets/media/1", 1},
          {"/assets/media/2", 2},
          {"/assets/media/3", 3},
          {"/assets/media/4", 4},
          {"/assets/media/5", 5},
          {"/assets/media/6", 6},
          {"/assets/media/7", 99}});
    // Only the scheduler is ticked, so no answer can arrive yet and the count shows the first
    // dispatch alone. Seven files are listed, more than may be out at once.
    scheduler->update(0);
    EXPECT_EQ(manager->m_downloading, myCCLoadingManager::kMaxDownloading);
    ASSERT_TRUE(tickUntil([&] { return !outcome.told.empty(); }));
    EXPECT_THAT(outcome.told, ElementsAre(true));
    EXPECT_EQ(manager->GetLoadingState(), LS_NONE);
}

// A failed must file is logged but does not keep the player out: the listener is still told true,
// once the countdown is over.
TEST_F(LoadingTest, AFailedMustFileStartsTheGameAfterEightyOneFramesOfItsCountdown) {
    startDownloads();
    listen();
    list({{"/assets/media/here", 1}});
    list({{"/assets/media/missing", 2}}, false);
    ASSERT_TRUE(tickUntil([&] { return manager->GetLoadingState() == LS_DELAY_FINISH; }));
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr("LS_LOADING_MUST_FAIL 190"));
    int frames = 0;
    while (outcome.told.empty() && frames < 200) {
        // A time step of 0 shows that the countdown goes by frames, not by seconds.
        scheduler->update(0);
        ++frames;
        if (frames == 81) {
            EXPECT_DOUBLE_EQ(manager->GetProgress(), 1.0);
        }
    }
    // The bar is full on frame 81, and the listener is told on the frame after it. The bound of
    // 200 ends the loop if that never happens.
    EXPECT_EQ(frames, 82);
    EXPECT_THAT(outcome.told, ElementsAre(true));
    EXPECT_EQ(manager->GetTipText(), "in");
}

TEST_F(LoadingTest, WithoutTheChooseFlagOptionalFilesArePassedOverAndTheGameStartsOnTheMustFiles) {
    startDownloads();
    listen();
    // Sorted, a negative priority comes first; it must not hold back the must file behind it.
    list({{"/assets/media/optional", -1}, {"/assets/media/must", 1}, {"/assets/media/later", 500}});
    ASSERT_TRUE(tickUntil([&] { return !outcome.told.empty(); }));
    EXPECT_THAT(outcome.told, ElementsAre(true));
    // With nothing listed, or must files alone, the manager ends in LS_NONE and stops. Here
    // optional files remain, so it reports success and stays alive.
    EXPECT_EQ(manager->GetLoadingState(), LS_MUST_LOADIN_SUCCESS);
    EXPECT_EQ(manager->m_downloading, 0);
    // It stays in 200, so that the game can still fetch the optional files on demand.
    tick();
    EXPECT_EQ(manager->GetLoadingState(), LS_MUST_LOADIN_SUCCESS);
    EXPECT_TRUE(service->IsHttpRunning());
}

/// A screen whose Wi-Fi prompt is a plain node, left for the player to answer.
class PromptingScreen final : public LoadingScreen {
public:
    myCCNode* layer() override { return m_layer.get(); }
    void AddParticle() override {}
    void SetSlider(double) override {}
    void setString(const std::string&) override {}
    void seitipsColor(uint8_t, uint8_t, uint8_t) override {}
    void setFontWeight(int) override {}
    void updateloadResult(double) override {}
    void VisibleProgressBar(bool) override {}
    void showUpdateButton() override {}
    // A node that is not null counts as a prompt on show, and nothing here ever answers it.
    myCCNode* CreateWifiAlertWindow(myCCLoadingManager*, float) override { return myCCNode::create(); }

private:
    Ref<myCCLayer> m_layer = makeRef<myCCLayer>();
};

TEST_F(LoadingTest, WithoutTheChooseFlagAWifiPromptBeforeTheOptionalEntriesHoldsNoEarlyStartBack) {
    myCCLoadingManager::setScreenFactory([] { return std::make_unique<PromptingScreen>(); });
    // Resets the factory when the test leaves by any path, including the early return of a failed
    // ASSERT.
    struct Plain {
        ~Plain() { myCCLoadingManager::setScreenFactory(nullptr); }
    } plain;
    startDownloads();
    listen();
    // As many must files as go out at once, while the size asks for no prompt; then the prompt comes up, off Wi-Fi,
    // before the dispatch has come to the optional entry.
    for (int priority = 1; priority <= myCCLoadingManager::kMaxDownloading; ++priority) {
        const std::string path = "/assets/media/" + std::to_string(priority);
        list({{path.c_str(), priority}});
    }
    list({{"/assets/media/optional", 300}});
    scheduler->update(0);
    ASSERT_EQ(manager->m_downloading, myCCLoadingManager::kMaxDownloading);
    // Raised only after the first dispatch; had it been set earlier, the prompt could have come up
    // before the must files went out.
    manager->m_must_size = 1'024;
    // The state is reached with the prompt still unanswered, so an open prompt about optional
    // files does not delay the start.
    ASSERT_TRUE(tickUntil([&] { return manager->GetLoadingState() == LS_MUST_LOADIN_SUCCESS; }));
    EXPECT_THAT(outcome.told, ElementsAre(true));
    EXPECT_EQ(manager->m_downloading, 0);
}

TEST_F(LoadingTest, WithTheChooseFlagAFailedOptionalFileReportsFailure) {
    // The flag is created before the flow starts. With it optional files are downloaded too, and
    // their failure counts: the listener is told false, unlike after a failed must file.
    manager->CreateChooseFlag();
    EXPECT_TRUE(manager->IsChooseFlagExist());
    startDownloads();
    listen();
    list({{"/assets/media/must", 1}});
    list({{"/assets/media/optional", 300}}, false);
    ASSERT_TRUE(tickUntil([&] { return !outcome.told.empty(); }));
    EXPECT_THAT(outcome.told, ElementsAre(false));
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr("LS_LOADING_CHOOSE_FAIL 202"));
    EXPECT_EQ(manager->GetTipText(), "net(202)");
    EXPECT_EQ(manager->GetLoadingState(), LS_NONE);
}

TEST_F(LoadingTest, NoAnswerOfAnEndedFlowReachesTheManager) {
    startDownloads();
    listen();
    list({{"/assets/media/1", 1}, {"/assets/media/2", 2}});
    // No service update follows before Stop, so both answers are still on their way when the flow
    // ends.
    scheduler->update(0);
    ASSERT_EQ(manager->m_downloading, 2);
    manager->Stop();
    // Stopping by hand frees the listener without telling it anything.
    EXPECT_THAT(outcome.told, IsEmpty());
    EXPECT_EQ(outcome.freed, 1);
    // The next flow's counters stay as they are, whatever the late answers say.
    manager->Start();
    manager->m_loading_state = LS_DOWNLOAD_MUST;
    list({{"/assets/media/3", 3}});
    // Zeroed by hand so that a late answer counted against the new flow would show as a changed
    // number.
    manager->m_downloading = 0;
    // The scheduler is not ticked, so the manager sends out nothing itself and the two old answers
    // are all that could alter the count.
    for (int i = 0; i < 200; ++i) service->update(0);
    EXPECT_EQ(manager->m_downloading, 0);
}

TEST_F(LoadingTest, EachFirstRunReleaseWaitsForItsOwnItemsAndThenAsksForTheVersionList) {
    const std::string flag = gameRoot + "/version/84268";
    // The second round repeats the release in the same process. Items finished in the first must
    // not count for it, or the state would change before its own files are out.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The flag marks the release as done, so removing it makes the next run a first run again.
        // When the file is not there yet, remove returns false and does no harm.
        std::filesystem::remove(flag);
        manager->Start();
        manager->myBeginWithFileRelease(new RecordingFinish(outcome), "/version/remote/version.wvf");
        EXPECT_EQ(manager->GetLoadingState(), LS_FILE_RELEASE);
        ASSERT_TRUE(tickUntil([&] { return manager->GetLoadingState() == LS_GET_VERSION; }));
        EXPECT_TRUE(std::filesystem::exists(flag));
        manager->Stop();
    }
    // With the flag in place nothing is queued, and the first tick ends the release.
    manager->Start();
    manager->myBeginWithFileRelease(new RecordingFinish(outcome), "/version/remote/version.wvf");
    // One tick without a service update is enough, which shows that no item had to be waited for.
    scheduler->update(0);
    EXPECT_EQ(manager->GetLoadingState(), LS_GET_VERSION);
}

TEST_F(LoadingTest, AFirstRunOverAnEarlierBuildsPatchGivesWhatItCopiesThePackagesVersions) {
    // The package holds the script pack and its version list, at 1, but no version database for the pack.
    writeVersionList(directory / "ulua.wvf", R"({"entries": [{"path": "/scriptspak/game.ulua", "version": 1}]})");
    // Read in binary, as the list is not text, and packed into the archive at the place where the
    // package is expected to keep it.
    std::ifstream list(directory / "ulua.wvf", std::ios::binary);
    const std::string package = directory / "game.apk";
    writeZip(package, {{"assets/scriptspak/game.ulua", "shipped"},
                       {"assets/version/remote/ulua.wvf", std::string(std::istreambuf_iterator<char>(list), {})}});
    CCFileUtils::setApkPath(package);
    // The package path is global. This guard clears it on every way out of the test, so later
    // tests do not read from the archive.
    struct NoPackage {
        ~NoPackage() { CCFileUtils::setApkPath(""); }
    } noPackage;
    // An earlier build's update left the pack at 2, and a file that the package does not hold at 3.
    const std::string database = gameRoot + "/pack/databrief/ulua.data";
    // Written before Start, as an updated installation would have it. The package ships game.ulua
    // at 1 and does not contain extra.ulua.
    writePackDatabase(database, R"({"kind": "raw", "files": [{"path": "/scriptspak/game.ulua", "version": 2},
                                                              {"path": "/scriptspak/extra.ulua", "version": 3}]})");

    manager->Start();
    manager->myBeginWithFileRelease(new RecordingFinish(outcome), "/version/remote/version.wvf");
    ASSERT_TRUE(tickUntil([&] { return manager->GetLoadingState() == LS_GET_VERSION; }));
    sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(database);
    const auto version = [&](const char* path) {
        // A path with no row leaves -1, which matches neither expected version.
        int found = -1;
        std::string sign;
        mySqlite3Tool::QueryFileVersionByHashInfo(handle, GetRealPathInfo(path).pathHash, found, sign);
        return found;
    };
    // The release has overwritten the patched file with the shipped one, so the database must fall
    // back from 2 to 1. If it still said 2, the old content would pass for the patch.
    EXPECT_EQ(version("/scriptspak/game.ulua"), 1) << "the update fetches the patch again";
    EXPECT_EQ(version("/scriptspak/extra.ulua"), 3) << "what was not copied keeps its version";
    mySqlite3Tool::CloseDb(handle);
}

TEST_F(LoadingTest, TheBarRampsByStateAndRestartsOnAChange) {
    struct Case {
        unsigned state;
        int calls;
        double progress;
    };
    // The expected values follow a step that is 0 on the first call and stops at 80. For
    // LS_DELAY_FINISH, call 80 is step 79: 0.05 + 0.95 * 79 / 80 = 0.988125, and call 100 is held
    // at step 80, which gives 1.0. For LS_GET_VERSION, call 100 gives 0.03 + 0.05 * 80 / 300,
    // about 0.0433.
    const Case cases[] = {
        {LS_DELAY_FINISH, 1, 0.05}, {LS_DELAY_FINISH, 80, 0.05 + 0.95 * 79 / 80},  {LS_DELAY_FINISH, 100, 1.0},
        {LS_GET_VERSION, 1, 0.03},  {LS_GET_VERSION, 100, 0.03 + 0.05 * 80 / 300}, {LS_GET_CONFIG, 1, 0.02},
    };
    unsigned last = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.state);
        // A change of state, then the same state again, restarts the ramp.
        if (test.state == last) manager->GetLoadinReslutHelp(LS_NONE, 0, 0);
        last = test.state;
        for (int i = 0; i < test.calls; ++i) manager->GetLoadinReslutHelp(test.state, 0, 0);
        EXPECT_NEAR(manager->GetProgress(), test.progress, 1e-12);
    }
    // Bytes with no size give an infinite share: the bar stays where it was.
    manager->GetLoadinReslutHelp(LS_DOWNLOAD_MUST, 1, 0);
    // 0.02 is what the last row of the table left. The tip does change with the state, even though
    // the bar does not move.
    EXPECT_NEAR(manager->GetProgress(), 0.02, 1e-12);
    EXPECT_EQ(manager->GetTipText(), "fetch");
}

TEST_F(LoadingTest, FailedOutcomesShowTheirTipTellTheApplicationAndStop) {
    struct Case {
        int state;
        bool diskFull;
        const char* tip;
        std::array<uint8_t, 3> colour;
    };
    // The last row expects exactly the tip and colour of the row before it, code 141 included,
    // without a full disk of its own. The two rows therefore have to stay together and in this
    // order.
    const Case cases[] = {
        {LS_CONFIG_FAIL, false, "net(122)", {255, 255, 255}},    {LS_IN_MAINTAIN, false, "closed", {255, 215, 0}},
        {LS_VERSION_FAIL, false, "netstate(132)", {200, 0, 0}},  {LS_WVF_FAIL, true, "fullst(141)", {200, 0, 0}},
        {LS_DOWNLOAD_CANCEL, false, "fullst(141)", {200, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.state);
        // A fresh outcome for each case. Its listener is freed within LoadingFinsh, before `told`
        // goes out of scope.
        Outcome told;
        manager->Start();
        manager->m_load_finish_listner.reset(new RecordingFinish(told));
        manager->m_loading_state = test.state;
        manager->m_disk_full = test.diskFull;
        // Called directly, without a tick, so the state set above is the one that is judged.
        manager->LoadingFinsh();
        EXPECT_THAT(told.told, ElementsAre(false));
        EXPECT_EQ(told.freed, 1);
        EXPECT_EQ(manager->GetTipText(), test.tip);
        EXPECT_EQ(manager->GetTipColour(), test.colour);
        EXPECT_EQ(manager->GetLoadingState(), LS_NONE);
        // The mark must not survive its flow, or the next failure would be blamed on the disk.
        EXPECT_FALSE(manager->m_disk_full);
    }
    // Read once after the loop, since reading hands out the messages of all cases together and
    // empties the log.
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr("LS_WVF_FAIL 141, fullst(141)"));
}

}  // namespace
}  // namespace quellix
