/*
 * Runs the update flow, from fetching the configuration to the list of files to download, against
 * a local file server and a fresh game root. A recording subclass stands in for the loading
 * manager: it opens the flow's inner fields to the tests and notes releases and outcomes instead
 * of acting on them. Requests are answered by the service's worker threads, and the tests then
 * wait until the delivered answers have brought the flow to a given state. Settings reach the flow
 * through the global Lua tables PlatformTable and MobileTable, so a test sets them before the step
 * that reads them. The last test stands apart and follows the maintenance report through the
 * scripts' HTTP client.
 */
#include "resources/update/update_steps.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "extensions/network/http_client.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "resources/packs/path_tool.h"
#include "resources/update/request_fields.h"
#include "shell/lua/lua_engine.h"
#include "support/heap_peak.h"
#include "support/sample_formats.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr int kRevision = 84268;

/// The loading manager's side of the steps, as far as they reach it: what it was asked to do.
class RecordingSteps final : public UpdateSteps {
public:
    // The two directories come from the fixture, and the overrides below return them in place of
    // real locations. This keeps what the steps read and store inside the test's own folders.
    RecordingSteps(std::string root, std::string cache) : m_root(std::move(root)), m_cache(std::move(cache)) {}

    using UpdateSteps::m_choose_update;
    using UpdateSteps::m_config_cgi;
    using UpdateSteps::m_deleay_finsh_flag;
    using UpdateSteps::m_diff_cgi;
    using UpdateSteps::m_diff_list_version;
    using UpdateSteps::m_diff_zip_route;
    using UpdateSteps::m_download_list;
    using UpdateSteps::m_flow;
    using UpdateSteps::m_loacal_version;
    using UpdateSteps::m_load_finish_listner;
    using UpdateSteps::m_loading_finish;
    using UpdateSteps::m_loading_state;
    using UpdateSteps::m_loading_success;
    using UpdateSteps::m_must_size;
    using UpdateSteps::m_must_update;
    using UpdateSteps::m_remote_path;
    using UpdateSteps::m_remote_version;
    using UpdateSteps::m_total_size;
    using UpdateSteps::m_update_url;

    /// The states in which the outcome was asked for.
    std::vector<int> finishedIn;
    int workConfigs = 0;
    std::vector<std::string> releases;
    bool chooseFlag = false;

protected:
    // Records the state instead of ending anything, so a test can check both how often the flow
    // ended and in which state. An empty list means that it is still going on.
    void LoadingFinsh() override { finishedIn.push_back(m_loading_state); }
    void setWorkConfig() override { ++workConfigs; }
    // Stops the flow where the real release would begin. Setting LS_FILE_RELEASE here is what lets
    // waitForState() notice that the configuration phase is over.
    void myBeginWithFileRelease(ILoadFinishListner* listener, std::string path) override {
        // The listener passed on must be the very one the steps own, not a second one that
        // somebody else would have to free.
        EXPECT_EQ(listener, m_load_finish_listner.get());
        releases.push_back(path);
        m_loading_state = LS_FILE_RELEASE;
    }
    bool IsChooseFlagExist() override { return chooseFlag; }
    void prepareLoadingLayer() override {}
    std::string resourceRoot() const override { return m_root; }
    std::string cacheDirectory() const override { return m_cache; }
    int revision() const override { return kRevision; }

private:
    std::string m_root;
    std::string m_cache;
};

// Counts its own releases through a reference to the fixture's counter, which must therefore live
// longer than the listener.
class NoListener final : public ILoadFinishListner {
public:
    explicit NoListener(int& freed) : m_freed(freed) {}
    void batchLoadFinish(bool) override {}
    void Free() override {
        ++m_freed;
        delete this;
    }

private:
    int& m_freed;
};

/// A service over a fresh game root, a new Lua state for the scripts with the platform settings, and the steps.
class Steps : public ServiceTest {
protected:
    // The engine comes first because run() works on the default engine's state, and the platform
    // settings are in place before the steps are made. The workers start last, when the listener
    // already has its owner.
    Steps() {
        engine.reset(myCCLuaEngine::defaultEngine());
        run("PlatformTable = {common = {ditch_name = 'qa', android_sdk_version = '9', part_pak = 0}}");
        steps = makeRef<RecordingSteps>(gameRoot, cacheRoot);
        steps->m_load_finish_listner.reset(listener);
        service->StartHttpThread(2);
    }
    ~Steps() override {
        // Stopping comes before the steps are let go, so that no answer is still under way to
        // them. Dropping the reference then frees the listener, and only after that can the count
        // be checked.
        stop();
        steps = nullptr;
        EXPECT_EQ(listenerFrees, 1) << "the steps own the flow's listener and free it once";
    }

    static void run(const std::string& code) {
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        // A fatal assertion leaves only this function, so a test goes on after a failed chunk,
        // with the failure recorded.
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    }
    static std::string luaText(const std::string& expression) {
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        // tostring() runs inside Lua, so nil, numbers and booleans arrive as text too: a missing
        // field reads "nil". A null pointer would otherwise reach the string below.
        luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    static void put(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // Binary mode keeps the bytes as given, which matters for files that are compared or
        // served byte for byte.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string contents(const std::string& file) {
        const auto bytes = readFile(file);
        // A missing file gives "(none)" and an empty one gives "", so the tests can tell the two
        // apart.
        return bytes ? std::string(asText(*bytes)) : "(none)";
    }
    // Compares for equality, so it suits states in which the flow comes to rest; one that is left
    // again before the check would go unseen. The result has to be asserted, because it is false
    // when the state was not reached.
    bool waitForState(int state) {
        return deliverUntil([&] { return steps->m_loading_state == state; });
    }

    /// The default engine while the test runs; the channel's settings are read afresh from each.
    std::unique_ptr<myCCLuaEngine> engine;
    // The order of these members counts: each path is built from ones that already exist, and the
    // steps, declared after the server, are destroyed before it.
    const std::string cacheRoot = directory / "cache";
    const std::string cacheFile = cacheRoot + "/mobile_config.lua";
    const std::string shippedFile = gameRoot + "/platform/mobile_config.lua";
    FileServer server;
    Ref<RecordingSteps> steps;
    int listenerFrees = 0;
    /// Held by the steps from the start, as the loading manager's own flow hands it over.
    NoListener* listener = new NoListener(listenerFrees);
};

// The configuration.

TEST_F(Steps, AGoodAnswerIsCutAtItsFirstBraceAppliedCachedAndStartsTheRelease) {
    // The call to os.exit() after the table shows the cut: the chunk ends at the first closing
    // brace, so this part is not run. A table nested in the answer would be cut off in the same
    // way.
    const std::string answer =
        "MobileTable = {res_root = 'http://cdn/', update_cgi_url = 'http://cgi/diff.php', diff_cgi = 'http://zip', "
        "android_update_url = 'http://app', error_url = 'http://log', plat_name = 'p'} os.exit(3)";
    server.put("/cgi/mobile_config.php", answer);
    // Only the directory of this address is kept: index.php is replaced, and the request below
    // goes to /cgi/mobile_config.php.
    steps->SetConfigCGI(server.url("/cgi/index.php"));

    steps->SendGetConfigFileRequest(listener, "/version/remote/version.wvf");
    EXPECT_EQ(steps->m_loading_state, LS_GET_CONFIG);
    EXPECT_FALSE(steps->m_loading_finish);
    ASSERT_TRUE(waitForState(LS_FILE_RELEASE));

    EXPECT_THAT(steps->releases, ElementsAre("/version/remote/version.wvf"));
    // The names cross over here. The answer's update_cgi_url becomes m_diff_cgi, the address asked
    // for differences, while its diff_cgi becomes m_diff_zip_route, the place the lists are
    // fetched from.
    EXPECT_EQ(steps->m_diff_cgi, "http://cgi/diff.php");
    EXPECT_EQ(steps->m_diff_zip_route, "http://zip");
    EXPECT_EQ(steps->m_update_url, "http://app");
    EXPECT_EQ(LogConfig::g_error_http_url, "http://log");
    EXPECT_EQ(luaText("MobileTable.plat_name"), "p");
    // The cache holds the answer as received, with the part after the brace. A cached copy
    // therefore has to go through the same cut when it is read.
    EXPECT_EQ(contents(cacheFile), answer);
    EXPECT_THAT(server.targets(),
                ElementsAre(StartsWith("/cgi/mobile_config.php?ditch_name=qa&sdk_version=9&client_type=3&")));
    EXPECT_THAT(server.targets()[0], HasSubstr("&os_type=android&client_uid="));
    EXPECT_THAT(steps->finishedIn, IsEmpty());
}

TEST_F(Steps, AnAnswerThatFailsKeepsTheCacheAndMobileTableAndGoesOn) {
    put(cacheFile, "MobileTable = {res_root = 'cached'}");
    run("MobileTable = {diff_cgi = 'earlier'}");
    // The chunk has no os table in reach, so indexing it raises an error and the answer fails
    // although the request itself succeeded.
    server.put("/cgi/mobile_config.php", "MobileTable = {diff_cgi = os.getenv('HOME')}");
    steps->SetConfigCGI(server.url("/cgi/mobile_config.php"));

    steps->SendGetConfigFileRequest(listener, "/version/remote/version.wvf");
    ASSERT_TRUE(waitForState(LS_FILE_RELEASE));
    EXPECT_EQ(contents(cacheFile), "MobileTable = {res_root = 'cached'}");
    // The value comes from the table that the scripts already had, not from the cached file, which
    // names no diff_cgi. The flow goes on with the settings in force.
    EXPECT_EQ(steps->m_diff_zip_route, "earlier");
    EXPECT_EQ(luaText("MobileTable.diff_cgi"), "earlier");
}

TEST_F(Steps, AnAnswerRunsAsPlainDataWithNothingInReach) {
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    std::string bytecode;
    {
        luaL_loadstring(L, "MobileTable = {a = 1}");
        lua_getglobal(L, "string");
        lua_getfield(L, -1, "dump");
        // The stack holds the chunk, the string table and dump, in this order. Index -3 is thus
        // the chunk, pushed again as the argument of string.dump.
        lua_pushvalue(L, -3);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* dumped = lua_tolstring(L, -1, &length);
        // Copied with its length, because the dump contains zero bytes, and before the pop,
        // because the pointer is good only while the string is on the stack.
        bytecode.assign(dumped, length);
        lua_pop(L, 3);
        // The whole dump, zero bytes and all, is a chunk that loads as it is: only the text mode keeps it out.
        ASSERT_NE(bytecode.find('\0'), std::string::npos);
        ASSERT_EQ(luaL_loadbuffer(L, bytecode.data(), bytecode.size(), "dump"), 0) << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    struct Case {
        const char* what;
        std::string chunk;
        MobileConfigRun run;
    };
    // Failed means that the chunk did not load or did not finish, NoTable that it ran without
    // leaving a table in MobileTable. The last row has statements after its first closing brace
    // and they take effect, so the cut belongs to the caller and not to runMobileConfig().
    const Case cases[] = {
        {"a library", "MobileTable = {a = io.open('/etc/passwd')}", MobileConfigRun::Failed},
        {"the string methods", "MobileTable = {a = ('x'):rep(3)}", MobileConfigRun::Failed},
        {"a global of the game", "MobileTable = {a = PlatformTable.common}", MobileConfigRun::Failed},
        {"bytecode", bytecode, MobileConfigRun::Failed},
        {"a loop without end", "while true do end", MobileConfigRun::Failed},
        {"a syntax error", "MobileTable = {", MobileConfigRun::Failed},
        {"nothing", "", MobileConfigRun::NoTable},
        {"no table", "MobileTable = 'x'", MobileConfigRun::NoTable},
        {"functions and itself", "MobileTable = {a = 'kept', f = function() end} MobileTable.self = MobileTable",
         MobileConfigRun::Defined},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Puts a known table in place before each row. A chunk that fails or defines no table must
        // leave 'old' there, which also proves that it runs apart from the scripts' globals.
        run("MobileTable = {a = 'old'}");
        std::string error;
        EXPECT_EQ(runMobileConfig(L, test.chunk, error), test.run) << error;
        EXPECT_EQ(luaText("MobileTable.a"), test.run == MobileConfigRun::Defined ? "kept" : "old");
        if (test.chunk == bytecode) {
            EXPECT_THAT(error, HasSubstr("wrong mode")) << "refused for what it is";
        }
    }
    // Both checks read the table of the last row, so that row has to stay last. The function is
    // left out of the copy, and the reference to itself leads back to a usable table instead of an
    // endless copy.
    EXPECT_EQ(luaText("type(MobileTable.f)"), "nil");
    EXPECT_EQ(luaText("MobileTable.self.self.a"), "kept");
}

TEST_F(Steps, AnAnswerTakesBoundedMemoryInItsStateAndInTheScripts) {
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    // 70 bytes that double a text to 1 GiB; then a 1 MiB text referred to 2000 times, 2 GB once copied.
    const std::string doubling = "local s = 'x' for i = 1, 30 do s = s .. s end MobileTable = {a = s}";
    // In the chunk's own state the 2000 entries share one text of 2^20 bytes and cost little. The
    // size shows only when the table is copied, so a limit on the chunk's memory alone would not
    // catch it.
    const std::string shared =
        "local s = 'x' for i = 1, 20 do s = s .. s end local t = {} for i = 1, 2000 do t[i] = s "
        "end MobileTable = {t = t}";
    std::string error;
    {
        // Each measurement has its own scope, so the peak of one chunk does not count towards the
        // other.
        HeapPeak peak;
        EXPECT_EQ(runMobileConfig(L, doubling, error), MobileConfigRun::Failed);
        EXPECT_LT(peak.bytes(), size_t{40} << 20);
    }
    EXPECT_EQ(error, "not enough memory");
    {
        HeapPeak peak;
        // Reaching the limit while copying is no failure: the table is defined with what fitted.
        // Three texts of 1 MiB and the one-byte key come to 3 MiB + 1, and a fourth text would
        // make 4 MiB + 1, one byte too many.
        EXPECT_EQ(runMobileConfig(L, shared, error), MobileConfigRun::Defined) << error;
        EXPECT_LT(peak.bytes(), size_t{40} << 20);
    }
    // The texts copied are 4 MiB in all, the key "t" among them; the table's other entries are left out.
    EXPECT_EQ(luaText("#MobileTable.t[1] .. ' ' .. #MobileTable.t[3] .. ' ' .. tostring(MobileTable.t[4] == nil)"),
              "1048576 1048576 true");
    // Clearing the global drops the reference to the large texts, and the full collection then
    // frees them at once rather than at some later point.
    lua_pushnil(L);
    lua_setglobal(L, "MobileTable");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// Calls the handler directly with a failed result, so no server takes part. The cache wins when
// both files exist, an empty cache counts as none, and with neither file the flow ends in
// LS_CONFIG_FAIL.
TEST_F(Steps, AFailedRequestFallsBackToTheCacheThenTheShippedCopy) {
    ResLoadInfo failed;
    failed.result = RLR_HTTP_FAIL;
    struct Case {
        const char* what;
        const char* cache;
        const char* shipped;
        int state;
        const char* url;
    };
    const Case cases[] = {
        {"a cache", "MobileTable = {android_update_url = 'cache'}", "MobileTable = {android_update_url = 'apk'}",
         LS_FILE_RELEASE, "cache"},
        {"an empty cache", "", "MobileTable = {android_update_url = 'apk'}", LS_FILE_RELEASE, "apk"},
        {"neither", nullptr, nullptr, LS_CONFIG_FAIL, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Files, outcomes and state are left over from the row before, so all are reset. A null
        // pointer in the row then means that the file stays absent.
        std::filesystem::remove(cacheFile);
        std::filesystem::remove(shippedFile);
        if (test.cache) put(cacheFile, test.cache);
        if (test.shipped) put(shippedFile, test.shipped);
        steps->finishedIn.clear();
        steps->m_loading_state = LS_GET_CONFIG;
        steps->OnConfigFinish(1, failed);
        EXPECT_EQ(steps->m_loading_state, test.state);
        if (test.state == LS_CONFIG_FAIL) {
            EXPECT_THAT(steps->finishedIn, ElementsAre(LS_CONFIG_FAIL));
        } else {
            EXPECT_EQ(steps->m_update_url, test.url);
        }
    }
}

TEST_F(Steps, TheVietnameseChannelsNeverRunOnACache) {
    run("PlatformTable.common.ditch_name = 'zpr'");
    // No shipped copy is written, so the cache would be the only way on. The flow ending in
    // LS_CONFIG_FAIL shows that it was passed over for this ditch_name.
    put(cacheFile, "MobileTable = {}");
    ResLoadInfo failed;
    failed.result = RLR_HTTP_FAIL;
    steps->OnConfigFinish(1, failed);
    EXPECT_THAT(steps->finishedIn, ElementsAre(LS_CONFIG_FAIL));
}

TEST_F(Steps, MaintenanceAndForcedUpdatesEndTheFlowAndModeTwoBlanksTheUnits) {
    struct Case {
        const char* table;
        int state;
        bool finished;
        bool blank;
    };
    // The first row sets both flags, and maintenance wins over the forced update. Mode 2 is not an
    // end: the flow goes on to the release and only the units change. That row stands last because
    // the units are global and stay blank, while the rows before it expect MB and KB.
    const Case cases[] = {
        {"MobileTable = {in_maintain = 1, android_is_violence = 1}", LS_IN_MAINTAIN, true, false},
        {"MobileTable = {android_is_violence = 1}", LS_FORCE_UPDATE, true, false},
        {"MobileTable = {in_maintain = 2}", LS_FILE_RELEASE, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.table);
        steps->finishedIn.clear();
        ResLoadInfo answer;
        answer.result = RLR_LOAD_SUC;
        // The data points straight at a string literal, so the handler may read it but not write
        // to it.
        answer.data = reinterpret_cast<unsigned char*>(const_cast<char*>(test.table));
        // The length leaves out the closing zero, so the handler has to go by the length.
        answer.length = static_cast<int32_t>(strlen(test.table));
        steps->OnConfigFinish(1, answer);
        EXPECT_EQ(steps->m_loading_state, test.state);
        EXPECT_EQ(steps->finishedIn.size(), test.finished ? 1u : 0u);
        EXPECT_STREQ(LoadingUnits::size, test.blank ? " " : "MB");
        EXPECT_STREQ(LoadingUnits::speed, test.blank ? " " : "KB");
    }
}

// The version check.

class VersionCheck : public Steps {
protected:
    // The base constructor has already made the server and the steps, so the addresses can be set
    // directly. This skips the configuration request, and plat_name is later expected in the query
    // of the difference request.
    VersionCheck() {
        steps->SetDiffZipFileRoute(server.url("/zip"));
        steps->SetDiffCgi(server.url("/cgi/diff.php"));
        run("MobileTable = {plat_name = 'pname'}");
    }

    /// Serves the version list of the version directory, naming its own remote version.
    void serveVersionList(int version, const std::string& more = "") {
        const std::string file = directory / "served.wvf";
        writeVersionList(file, R"({"entries": [{"path": "/version/remote/version.wvf", "version": )" +
                                   std::to_string(version) + "}" + more + "]}");
        // The list travels as the bytes of a real list file. The text in `more` is spliced into
        // the array of entries, so it has to begin with a comma.
        server.put("/zip/version/remote/version.wvf", contents(file));
    }
    void serveDifferenceList(const std::string& path, const std::string& description) {
        const std::string file = directory / "served.zip";
        runSampleWriter("difference-list", file, description);
        // Takes the full path on the server, with the leading /zip, unlike serveVersionList(),
        // whose path is fixed.
        server.put(path, contents(file));
    }
    // Passes the listener that the steps hold since the fixture's constructor. Handing it over
    // again must not free it, as the fixture expects exactly one release at the end.
    void start() { steps->startBatchLoad(listener, "/version/remote/version.wvf"); }
    std::vector<std::string> downloadPaths() const {
        std::vector<std::string> paths;
        for (const LoadingFileInfo& entry : steps->m_download_list) paths.push_back(entry.path);
        return paths;
    }
    std::vector<std::string> targetsWithoutQuery() const {
        std::vector<std::string> all;
        // A target without a query stays whole, since find() then returns npos and substr() takes
        // everything.
        for (const std::string& target : server.targets()) all.push_back(target.substr(0, target.find('?')));
        return all;
    }

    const std::string storedList = gameRoot + "/version/remote/version.wvf";
};

TEST_F(VersionCheck, ANewerVersionFetchesTheListOfStaleFilesSortedAndOnce) {
    run("PlatformTable.common.part_pak = 1");
    // Adds the suffix to the name in the answer: "7_3.zip" is fetched as "7_3_v2.zip".
    steps->m_diff_list_version = 2;
    // The pack of "/ui": a.png and c.png are current here, b.png is not.
    writeVersionList(gameRoot + "/version/remote/main.wvf",
                     R"({"entries": [{"path": "/ui/a.png", "version": 3}, {"path": "/ui/b.png", "version": 4},)"
                     R"( {"path": "/ui/c.png", "version": 5}]})");
    service->AddRawFilePack("/ui", "main");
    // Writes a.png and c.png with the versions that the list names, which makes them current. The
    // file b.png is in the list but was not written, so it counts as stale.
    for (const auto& [path, version] : {std::pair{"/ui/a.png", 3}, {"/ui/c.png", 5}}) {
        const RealPathInfo info = GetRealPathInfo(path);
        ASSERT_TRUE(service->GetFilePacks().Find("main")->WriteFile(info, reinterpret_cast<const unsigned char*>("x"),
                                                                    1, version, ""));
    }
    serveVersionList(7);
    // The inner code 1 belongs to the nested object and must not replace the outer 0, and the text
    // after the closing brace must not spoil the answer.
    server.put("/cgi/diff.php", R"({"code": 0, "msg": "7_3.zip", "extra": {"code": 1}} trailing)");
    // Of these five entries a.png drops out as a current must file, and the second b.png as a
    // duplicate. Left are d.png, b.png and c.png, in the order of their priorities -1, 2 and 500.
    // Only b.png is a must file; the other two are optional, and c.png is kept although it is
    // current.
    serveDifferenceList("/zip/version/remote/7_3_v2.zip",
                        R"({"entries": [)"
                        R"({"path": "/ui/a.png", "size": 1024, "priority": 1, "source": "A"},)"
                        R"({"path": "/ui/b.png", "size": 2048, "priority": 2, "source": "B"},)"
                        R"({"path": "/ui/c.png", "size": 4096, "priority": 500, "source": "C"},)"
                        R"({"path": "/ui/b.png", "size": 2048, "priority": 2, "source": "B"},)"
                        R"({"path": "/ui/d.png", "size": 1024, "priority": -1, "source": "D"}]})");

    start();
    EXPECT_EQ(steps->m_loading_state, LS_GET_VERSION);
    ASSERT_TRUE(waitForState(LS_DOWNLOAD_MUST));

    EXPECT_EQ(steps->m_remote_version, 7);
    // There is no stored list yet, so the local version is 0 and the question below reads
    // file_diff=7_0. The file fetched is still the one named in the answer, 7_3.
    EXPECT_EQ(steps->m_loacal_version, 0);
    // Optional files are listed unchecked; must files only when stale.
    EXPECT_THAT(downloadPaths(), ElementsAre("/ui/d.png", "/ui/b.png", "/ui/c.png"));
    EXPECT_EQ(steps->m_download_list[1].source, "B");
    EXPECT_EQ(steps->m_must_update, 1);
    EXPECT_EQ(steps->m_choose_update, 2);
    // Sizes count in units of 1024 bytes: b.png gives 2 for the must files, and 1 + 2 + 4 = 7 for
    // the three that are listed.
    EXPECT_EQ(steps->m_must_size, 2u);
    EXPECT_EQ(steps->m_total_size, 7u);
    // Counts the distinct paths of the whole list, so a.png is in it although it is not
    // downloaded.
    EXPECT_EQ(service->GetDiffSouceInfo().size(), 4u);
    // The length 4 is given because the mark ends in a zero byte, at which a plain literal would
    // stop.
    EXPECT_THAT(contents(storedList), StartsWith(std::string("WVF\0", 4)));
    EXPECT_THAT(targetsWithoutQuery(),
                ElementsAre("/zip/version/remote/version.wvf", "/cgi/diff.php", "/zip/version/remote/7_3_v2.zip"));
    EXPECT_EQ(server.targets()[1], "/cgi/diff.php?file_diff=7_0&ditch_name=qa&plat_name=pname");
    EXPECT_THAT(steps->finishedIn, IsEmpty());
    EXPECT_GE(steps->workConfigs, 1);
}

// The request succeeds, but its body is a web page. It must be recognised before the stored list
// is replaced; the game then starts on the files it has, and no failure is reported.
TEST_F(VersionCheck, AnAnswerThatIsNoVersionListLeavesTheStoredOneAndStartsTheGame) {
    put(storedList, "the old list");
    server.put("/zip/version/remote/version.wvf", "<html>gateway</html>");
    start();
    ASSERT_TRUE(waitForState(LS_DELAY_FINISH));
    EXPECT_TRUE(steps->m_deleay_finsh_flag);
    EXPECT_EQ(contents(storedList), "the old list");
    EXPECT_THAT(steps->finishedIn, IsEmpty());
}

TEST_F(VersionCheck, AListThatCannotBeStoredFailsTheFlow) {
    // A directory with something in it takes the place of the list file, so the new list cannot be
    // written or moved there. Unlike an unreadable answer, this ends the flow with
    // LS_VERSION_FAIL.
    std::filesystem::create_directories(storedList + "/in-the-way");
    serveVersionList(7);
    start();
    ASSERT_TRUE(deliverUntil([&] { return !steps->finishedIn.empty(); }));
    EXPECT_THAT(steps->finishedIn, ElementsAre(LS_VERSION_FAIL));
    EXPECT_TRUE(std::filesystem::is_directory(storedList + "/in-the-way"));
}

TEST_F(VersionCheck, EqualVersionsStartTheGameWithoutAskingForDifferences) {
    service->AddRawFilePack("/version/remote", "version");
    int remote = 7, local = 0;
    // Enters version 7 for the list's own path, so the local version reads 7 and equals the one
    // served below. The single request at the end shows that the difference address was not asked.
    service->UpdateVersionInfo("version", "version/remote/version.wvf", remote, local);
    serveVersionList(7);
    start();
    ASSERT_TRUE(waitForState(LS_DELAY_FINISH));
    EXPECT_TRUE(steps->m_deleay_finsh_flag);
    EXPECT_EQ(steps->m_loacal_version, 7);
    EXPECT_THAT(targetsWithoutQuery(), ElementsAre("/zip/version/remote/version.wvf"));
}

TEST_F(VersionCheck, AStaleMemberListIsLoadedBeforeTheVersionsAreCompared) {
    // Names a second list that the game root does not have, so it counts as stale. It is fetched
    // through the remote address set below, where the server has nothing for it.
    serveVersionList(7, R"(, {"path": "/version/remote/main.wvf", "version": 2})");
    service->SetRemoteUrlPath(server.url("/cdn/"));
    // If the versions were compared too early, this error code would send the flow to
    // LS_DELAY_FINISH. Ending in LS_WVF_FAIL instead proves that the member list came first.
    server.put("/cgi/diff.php", R"({"code": 3})");
    start();
    ASSERT_TRUE(deliverUntil([&] { return steps->m_loading_state == LS_WVF_FAIL; }));
    EXPECT_THAT(steps->finishedIn, ElementsAre(LS_WVF_FAIL));
    EXPECT_THAT(targetsWithoutQuery(), testing::Contains("/cdn/version/remote/main.wvf"));
}

TEST_F(VersionCheck, AnUnusableEndpointAnswerOrListStartsTheGameOnItsFiles) {
    struct Case {
        const char* what;
        std::string answer;
        std::string list;
        const char* lastTarget;
    };
    LogConfig::g_http_log = 1;
    // The codes past 32 bits are ±2^32, which become 0 when cut to 32 bits and would pass for
    // success. A code that follows a nested object is not taken either. With code 0 and no name
    // the request goes to the bare directory, and a list cut short leaves no entries behind.
    const Case cases[] = {
        {"an error code", R"({"code": 3, "msg": "a.zip"})", "", "/cgi/diff.php"},
        {"no code", R"({"msg": "a.zip"})", "", "/cgi/diff.php"},
        {"a code past 32 bits", R"({"code": 4294967296, "msg": "a.zip"})", "", "/cgi/diff.php"},
        {"a negative code", R"({"code": -4294967296, "msg": "a.zip"})", "", "/cgi/diff.php"},
        {"a code after an object", R"({"x": {}, "code": 0, "msg": "a.zip"})", "", "/cgi/diff.php"},
        {"code 0 without a name", R"({"code": 0})", "", "/zip/version/remote"},
        {"a list cut short", R"({"code": 0, "msg": "a.zip"})", R"({"cut": 4, "entries": [{"path": "/ui/a"}]})",
         "/zip/version/remote/a.zip"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Enters the flow at the question for the differences, without a version check before it.
        // State and flag are set back because the row before left both at the delayed finish.
        steps->m_loading_state = LS_GET_DIFF_NAME;
        steps->m_deleay_finsh_flag = false;
        steps->m_remote_version = 7;
        server.put("/cgi/diff.php", test.answer);
        if (!test.list.empty()) serveDifferenceList("/zip/version/remote/a.zip", test.list);
        // The count shows that this row sent something itself. Otherwise the last target could be
        // one from the row before.
        const size_t before = server.targets().size();
        steps->SendGetDiffRequest();
        ASSERT_TRUE(waitForState(LS_DELAY_FINISH));
        EXPECT_TRUE(steps->m_deleay_finsh_flag);
        EXPECT_THAT(steps->m_download_list, IsEmpty());
        ASSERT_GT(server.targets().size(), before);
        EXPECT_EQ(targetsWithoutQuery().back(), test.lastTarget);
    }
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr("GetdiffentName error"));
}

/// With one worker, answers come back in the order asked: once a later request is answered, every earlier one is.
class OrderedVersionCheck : public VersionCheck {
protected:
    OrderedVersionCheck() {
        // The base fixture has already started two workers, so they are stopped before a single
        // one takes over.
        service->StopHttpThread();
        service->StartHttpThread(1);
    }
    void askSentinel() {
        HttpRequestInfo info;
        fillField(info.url, server.url("/zip/version/remote/version.wvf"));
        fillField(info.file, "version.wvf");
        // The recorder writes "sentinel" to the journal when its answer is delivered. The tests
        // wait for that entry, and by then the answers to all earlier requests have been dealt
        // with.
        service->AsyncHttpRequest(info, new RecordingListener(journal, "sentinel"), false, "", false, 0, "", RRT_HTTP);
    }
};

// The list is asked for again while the first request is under way. setWorkConfig() must have run
// once at the end, since an answer taken twice would run it again.
TEST_F(OrderedVersionCheck, OnlyTheFirstOfTheTwoListAnswersIsTaken) {
    service->AddRawFilePack("/version/remote", "version");
    int remote = 7, local = 0;
    service->UpdateVersionInfo("version", "version/remote/version.wvf", remote, local);
    serveVersionList(7);
    start();
    steps->ReSendWVFRequest();
    steps->ReSendWVFRequest();
    askSentinel();
    ASSERT_TRUE(deliverCount(1));
    EXPECT_GE(server.targets().size(), 2u);
    EXPECT_EQ(steps->m_loading_state, LS_DELAY_FINISH);
    EXPECT_EQ(steps->workConfigs, 1);
}

TEST_F(OrderedVersionCheck, AnAnswerOfAnEndedFlowIsDropped) {
    serveVersionList(7);
    start();
    // Moves the flow's number on after the request has left, so the answer belongs to a flow that
    // is over. The state then stays as it was and no list is stored.
    ++steps->m_flow;
    askSentinel();
    ASSERT_TRUE(deliverCount(1));
    EXPECT_EQ(steps->m_loading_state, LS_GET_VERSION);
    EXPECT_EQ(contents(storedList), "(none)");
}

// The maintenance report, through the scripts' HTTP client.

TEST(MaintenanceReport, GoesOutOnlyInMaintenanceModeTwoOfTheK9Build) {
    LoopbackHttpServer server(LoopbackHttpServer::replying("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    // This test has no fixture, so it takes ownership of the default engine itself and frees it on
    // leaving.
    const std::unique_ptr<myCCLuaEngine> engine(myCCLuaEngine::defaultEngine());
    lua_State* L = engine->getLuaState();
    const std::string settings =
        "PlatformTable = {common = {ditch_name = 'qa', ios_sdk_version = '4', "
        "plat_url_device_static = '" +
        server.url("/k9/stat.php") + "'}}";
    ASSERT_EQ(luaL_dostring(L, settings.c_str()), 0);
    ASSERT_TRUE(UpdateSteps::IsK9());
    // Mode 2 comes last on purpose. The reports for modes 1 and 0 are tried first, so if one of
    // them were sent it would reach the server before the allowed one.
    for (const char* mode : {"1", "0", "2"}) {
        ASSERT_EQ(luaL_dostring(L, (std::string("MobileTable = {in_maintain = ") + mode + "}").c_str()), 0);
        EXPECT_EQ(UpdateSteps::IsK9IOSMaintainReport(), std::string(mode) == "2");
        UpdateSteps::K9IOSMaintainReport(std::string("mode") + mode, "item");
    }
    // The client sends one request at a time, in order: had an earlier one gone out, it would be first.
    for (long turn = 0; turn < 50'000'000 && server.requests().empty(); ++turn) std::this_thread::yield();
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_THAT(request, StartsWith("GET /k9/stat.php?"));
    // The client percent-escapes the underscores of names and values.
    for (const char* field : {"ac=mt%5Freport", "ac%5Ftype=mode2", "ac%5Fparam=item", "os%5Ftype=ios",
                              "ditch%5Fname=qa", "sdk%5Fversion=4"}) {
        EXPECT_THAT(request, HasSubstr(field));
    }
    // The client is a shared instance and would outlive this test's server and engine, so it is
    // ended while both still exist.
    myCCHttpClient::destroyInstance();
}

}  // namespace
}  // namespace quellix
