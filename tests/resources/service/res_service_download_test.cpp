/*
 * Runs the resource service against loopback file servers and checks what reaches the listeners,
 * what is stored, and which URLs were asked for. The parameterised tests write a remote version
 * list, register the pack "main", start HTTP workers and then request paths, once per pack kind.
 * The plain tests send an HttpRequestInfo straight to a URL instead. Results gather in the
 * fixture's journal in the order of delivery, so tests with several downloads in flight look them
 * up by listener name. Server targets show how many attempts were made and at which root.
 */
#include <cstring>
#include <filesystem>

#include "foundation/system/clock.h"
#include "resources/packs/file_size_limit.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/sample_formats.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

enum class Kind { Raw, Sqlite };

class Downloads : public ServiceTest, public testing::WithParamInterface<Kind> {
protected:
    /// The pack "main" over "/ui", whose remote list gives each path its version.
    void addPack(const std::string& entries) {
        // The list goes to disk before the pack is registered. A second call in the same test
        // replaces the whole list, so paths named only by the earlier call are gone from it.
        writeVersionList(gameRoot + "/version/remote/main.wvf", R"({"entries": [)" + entries + "]}");
        registerPack();
    }
    // Kept apart from addPack so that a restarted service can take up the pack again over the list
    // and files already on disk.
    void registerPack() {
        service->SetRemoteUrlPath(primary.url("/cdn/"));
        // The first root ends in a slash and this one does not, yet the targets expected below
        // have a single slash after both.
        service->SetRemoteUrlPath2(backup.url("/backup"));
        if (GetParam() == Kind::Raw) {
            service->AddRawFilePack("/ui", "main");
        } else {
            service->AddSqliteFilePack("/ui", "main");
        }
    }
    // Writes through the pack itself, so the bytes and their version are recorded together without
    // any download. A failed ASSERT_TRUE here returns from this helper only; the calling test goes
    // on.
    void storeLocally(const char* path, std::string_view bytes, int version) {
        const RealPathInfo info = GetRealPathInfo(path);
        ASSERT_TRUE(service->GetFilePacks().Find("main")->WriteFile(
            info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), version, ""));
    }
    /// The last attempt of each download goes to the backup root.
    void putOnBoth(const std::string& path, const std::string& body) {
        primary.put("/cdn" + path, body);
        backup.put("/backup" + path, body);
    }
    int localVersion(const char* path) {
        // Starting from -1 keeps a query that sets nothing apart from version 0, which the tests
        // expect for a listed file that was never stored.
        int remote = -1, local = -1;
        service->myQueryVersionInfo("main", path, remote, local);
        return local;
    }

    FileServer primary;
    FileServer backup;
};

// Each TEST_P in this suite therefore runs twice, and the suffix in its name tells which pack kind
// failed.
INSTANTIATE_TEST_SUITE_P(Packs, Downloads, testing::Values(Kind::Raw, Kind::Sqlite),
                         [](const auto& info) { return info.param == Kind::Raw ? "Raw" : "Sqlite"; });

// The local copy is at 1 and the list says 35, so even a local-first request has to fetch. The
// version in the query is the remote one, and it becomes the local version once the bytes are
// stored.
TEST_P(Downloads, AStaleFileIsFetchedCheckedStoredAndThenReadOffline) {
    addPack(R"({"path": "/ui/a.txt", "version": 35})");
    storeLocally("/ui/a.txt", "old", 1);
    primary.put("/cdn/ui/a.txt", "new content");
    service->StartHttpThread(2);

    request("fetch", "/ui/a.txt", RRT_LOCAL_FIRST, 65505, 0, md5Of("new content"));
    ASSERT_TRUE(deliverCount(1));
    EXPECT_EQ(journal.deliveries[0].result, RLR_LOAD_SUC);
    EXPECT_EQ(journal.deliveries[0].bytes, "new content");
    EXPECT_THAT(primary.targets(), ElementsAre("/cdn/ui/a.txt?v1=35"));

    // The restarted service gets no HTTP workers, so the second delivery can only come from what
    // the first run stored. The journal carries on across the restart, which is why the new
    // delivery has index 1 and the freed total is 2.
    stop();
    start();
    registerPack();
    request("offline", "/ui/a.txt");
    ASSERT_TRUE(deliverCount(2));
    EXPECT_EQ(journal.deliveries[1].result, RLR_LOAD_SUC);
    EXPECT_EQ(journal.deliveries[1].bytes, "new content");
    EXPECT_EQ(localVersion("/ui/a.txt"), 35);
    EXPECT_EQ(journal.freedTotal(), 2);
}

TEST_P(Downloads, ABadDigestIsRetriedTheLastTimeFromTheBackupRoot) {
    addPack(R"({"path": "/ui/b.txt", "version": 7}, {"path": "/ui/gone.txt", "version": 0})");
    primary.put("/cdn/ui/b.txt", "damaged");
    backup.put("/backup/ui/b.txt", "whole");
    service->StartHttpThread(1);

    // Two retries make three attempts: the primary root twice, where the damaged body fails the
    // digest, then the backup root, whose body matches. Without the digest the first answer would
    // have been accepted.
    request("versioned", "/ui/b.txt", RRT_VERSIONED, 65505, 2, md5Of("whole"));
    request("unknown", "/ui/gone.txt", RRT_VERSIONED, 65505, 2);
    ASSERT_TRUE(deliverCount(2));
    std::map<std::string, std::pair<int, std::string>> got;
    // The unknown file fails without any transfer and may be delivered before the other, so
    // results are looked up by listener name.
    for (const auto& delivery : journal.deliveries) got[delivery.listener] = {delivery.result, delivery.bytes};
    EXPECT_EQ(got["versioned"], std::make_pair(0, std::string("whole")));
    EXPECT_EQ(got["unknown"].first, RLR_NOT_FOUND) << "a file the remote list does not know is not fetched";
    EXPECT_THAT(primary.targets(), ElementsAre("/cdn/ui/b.txt?v1=7", "/cdn/ui/b.txt?v1=7"));
    EXPECT_THAT(backup.targets(), ElementsAre("/backup/ui/b.txt?v1=7"));
    EXPECT_EQ(localVersion("/ui/b.txt"), 7);

    // A digest in lower case never matches.
    journal.deliveries.clear();
    addPack(R"({"path": "/ui/c.txt", "version": 8})");
    // Both roots hold the right body, and with no retries allowed the one attempt goes to the
    // backup. The digest's case is thus the one thing left to make the download fail.
    putOnBoth("/ui/c.txt", "c");
    std::string lower = md5Of("c");
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request("lower", "/ui/c.txt", RRT_VERSIONED, 65505, 0, lower);
    ASSERT_TRUE(deliverCount(1));
    EXPECT_EQ(journal.deliveries[0].result, RLR_HTTP_FAIL);
    EXPECT_EQ(journal.deliveries[0].bytes, "");
    EXPECT_EQ(localVersion("/ui/c.txt"), 0);
}

// Two ways for storing to fail: a file that outgrows a size limit, and a path that climbs out of
// the game root. Both report RLR_WRITE_FAIL without bytes, although the servers hold a body for
// each path.
TEST_P(Downloads, AFailedWriteLeavesTheOldFileAndItsVersion) {
    addPack(R"({"path": "/ui/a.txt", "version": 2}, {"path": "/ui/../../outside.txt", "version": 2})");
    storeLocally("/ui/a.txt", "old", 1);
    putOnBoth("/ui/a.txt", std::string(100'000, 'n'));
    putOnBoth("/ui/../../outside.txt", "escaped");
    service->StartHttpThread(1);
    {
        // The limit of 8,192 bytes is far below the 100,000 byte body. It lasts as long as this
        // object, so both deliveries must be awaited inside the block; a write that came later
        // would no longer meet the limit.
        const FileSizeLimit full(8 * 1024);
        request("full", "/ui/a.txt", RRT_VERSIONED);
        request("climbing", "/ui/../../outside.txt", RRT_VERSIONED);
        ASSERT_TRUE(deliverCount(2));
    }
    for (const auto& delivery : journal.deliveries) {
        EXPECT_EQ(delivery.result, RLR_WRITE_FAIL) << delivery.listener;
        EXPECT_EQ(delivery.bytes, "") << delivery.listener;
    }
    EXPECT_FALSE(std::filesystem::exists(directory / "outside.txt"));
    EXPECT_EQ(localVersion("/ui/a.txt"), 1);

    // With the workers gone, the request below cannot fetch version 2 and shows what is still on
    // disk.
    service->StopHttpThread();
    request("old", "/ui/a.txt");
    ASSERT_TRUE(deliverCount(3));
    EXPECT_EQ(journal.deliveries[2].bytes, "old");
}

// The transfer and the store both succeed, and inflating comes after them. That is why version 3
// is recorded although the listener gets RLR_LOAD_FAIL, and why the two allowed retries go unused:
// one request reaches the primary and the log has no retry line.
TEST_P(Downloads, AStoredLayoutThatDoesNotInflateEndsItsRunWithoutBytesAndWithoutARetry) {
    addPack(R"({"path": "/ui/w.layout", "version": 3})");
    putOnBoth("/ui/w.layout", "not a deflate stream");
    service->StartHttpThread(1);
    LogCapture log;
    request("layout", "/ui/w.layout", RRT_VERSIONED, 65505, 2);
    ASSERT_TRUE(deliverCount(1));
    EXPECT_EQ(journal.deliveries[0].result, RLR_LOAD_FAIL);
    EXPECT_EQ(journal.deliveries[0].bytes, "");
    EXPECT_THAT(primary.targets(), ElementsAre("/cdn/ui/w.layout?v1=3"));
    EXPECT_EQ(localVersion("/ui/w.layout"), 3) << "stored as it came";
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("inflate [/ui/w.layout] failed"));
    EXPECT_THAT(lines, Not(HasSubstr("ExcuteHttpResRequest_in_delay")));
    EXPECT_THAT(lines, Not(HasSubstr("ExcuteHttpResRequest Fail")));
}

HttpRequestInfo plainRequest(const std::string& url, const char* file,
                             std::initializer_list<std::pair<const char*, const char*>> parameters = {}) {
    HttpRequestInfo info;
    // strncpy stops one byte short of each buffer and cuts longer text. When a text fills the
    // buffer, the ending zero has to come from the initial state of HttpRequestInfo, since these
    // calls do not write it.
    std::strncpy(info.url.data(), url.c_str(), info.url.size() - 1);
    std::strncpy(info.file.data(), file, info.file.size() - 1);
    for (const auto& [name, value] : parameters) {
        // The caller must pass no more parameters than the arrays of HttpRequestInfo hold, as the
        // index is not checked here.
        std::strncpy(info.names[info.count].data(), name, HttpRequestInfo::kNameLength - 1);
        std::strncpy(info.values[info.count].data(), value, HttpRequestInfo::kValueLength - 1);
        ++info.count;
    }
    info.priority = 65509;
    info.timeout = 10'000;
    return info;
}

// The file name replaces whatever follows the last slash of the URL: "/api/index.php" with
// "login.php" asks for "/api/login.php". Parameters are appended in their order, with a space sent
// as a plus sign.
TEST_F(ServiceTest, PlainRequestsGoToTheirFileInTheUrlsDirectory) {
    FileServer server;
    server.put("/api/login.php", "ticket");
    server.put("/list/version.wvf", "WVF");
    server.put("/list/ver.wvf", "list");
    service->SetRemoteUrlPath(server.url("/list"));
    service->SetRemoteUrlPath2(server.url("/list2"));
    service->StartHttpThread(2);

    auto send = [&](const char* name, const HttpRequestInfo& info, int type) {
        // The listener is handed over with new and not deleted here; the freed total of 3 at the
        // end shows that the service releases them.
        service->AsyncHttpRequest(info, new RecordingListener(journal, name), false, nullptr, false, 2, "", type);
    };
    // Whole division gives the number of the current 300 second slot: 1,799 s is slot 5 and 1,800
    // s is slot 6. It is read before sending, so a boundary may pass before the request is built,
    // and slot + 1 is accepted too.
    const int64_t slot = CCTime::curTimeSecond() / 300;
    send("login", plainRequest(server.url("/api/index.php"), "login.php", {{"user", "a b"}, {"n", "1"}}), -1);
    send("version", plainRequest(server.url("/list/x"), "ver.wvf"), RRT_HTTP_VERSIONED);
    send("missing", plainRequest(server.url("/api/"), "none.php"), -1);
    ASSERT_TRUE(deliverCount(3));

    std::map<std::string, std::pair<int, std::string>> got;
    for (const auto& delivery : journal.deliveries) got[delivery.listener] = {delivery.result, delivery.bytes};
    EXPECT_EQ(got["login"], std::make_pair(0, std::string("ticket")));
    EXPECT_EQ(got["version"], std::make_pair(0, std::string("list")));
    // int{...} makes the pair's type the same as the map's value type; the bare enumerator would
    // give a pair of another type.
    EXPECT_EQ(got["missing"], std::make_pair(int{RLR_WRITE_FAIL}, std::string()));
    const std::vector<std::string> targets = server.targets();
    EXPECT_THAT(targets, Contains("/api/login.php?user=a+b&n=1").Times(1));
    EXPECT_THAT(targets, Contains("/api/none.php").Times(3)) << "two retries";
    const bool sameSlot = std::ranges::count(targets, "/list/ver.wvf?v1=" + std::to_string(slot)) +
                              std::ranges::count(targets, "/list/ver.wvf?v1=" + std::to_string(slot + 1)) ==
                          1;
    EXPECT_TRUE(sameSlot) << "the version query changes every five minutes";
    EXPECT_EQ(journal.freedTotal(), 3);
}

TEST_F(ServiceTest, AMaintenanceReportCarriesEveryField) {
    // Two of its values are texts of the code's own, which once lived only until the list that held them was made.
    FileServer server;
    server.put("/stat/report.php", "");
    service->StartHttpThread(1);
    service->K9IOSMaintainSetInfo(true, server.url("/stat/report.php"), "d", "s", "c", "ch", "app", "uid");
    service->K9IOSMaintainReport("releasing", "item");
    // The report has no listener of the test's own, so the wait is for the request to arrive at
    // the server.
    ASSERT_TRUE(deliverUntil([&] { return !server.targets().empty(); }));
    EXPECT_EQ(server.targets().at(0),
              "/stat/report.php?ditch_name=d&sdk_version=s&client_type=c&channel_id=ch&"
              "platform_appid=app&os_type=ios&client_uid=uid&ac=mt_report&ac_type=releasing&"
              "ac_param=item");
}

// The retry count is 0, so a success after the silent first connection shows that a timeout is
// repeated without using up an attempt.
TEST_F(ServiceTest, ATimeOutIsTriedAgainAtOnceBeforeItCountsAsAFailedAttempt) {
    LoopbackHttpServer server([](ServerConnection& connection) {
        while (const auto request = connection.readRequest()) {
            if (connection.number() == 0) return connection.waitForClose();  // silent until the client gives up
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlater");
        }
    });
    service->StartHttpThread(1);
    HttpRequestInfo info = plainRequest(server.url("/api/"), "slow.php");
    // Replaces the 10'000 set by plainRequest, so the silent connection is given up soon.
    info.timeout = 500;
    service->AsyncHttpRequest(info, new RecordingListener(journal, "slow"), false, nullptr, false, 0, "", -1);
    ASSERT_TRUE(deliverCount(1));
    EXPECT_EQ(journal.deliveries[0].result, RLR_LOAD_SUC) << "no delayed retry was allowed";
    EXPECT_EQ(journal.deliveries[0].bytes, "later");
    EXPECT_EQ(server.connections(), 2);
}

TEST(DownloadSpeed, IsSampledOnceASecondAndKeptWhenTheWorkersStop) {
    ManualClock clock;
    setResourceEngineClock([] { return 0u; });
    const Ref<myResService> service = makeRef<myResService>(1);
    // Zero workers put the service in its HTTP state with no transfers of its own, so the byte
    // counts reported below are the sole input.
    service->StartHttpThread(0);
    service->update(0);
    for (const int bytes : {2'000, 3'000}) {
        myResService::SimpleFileHttpReqCtrlFun(service.get(), bytes, -1);
        // Stops 1 ms short of the second, where update must not sample; the next millisecond
        // completes it. A sample taken early would spread the bytes over the wrong span.
        clock.advanceMilliseconds(999);
        service->update(0);  // not yet a second since the last sample
        clock.advanceMilliseconds(1);
        service->update(0);
    }
    // Rates of 2 and 3 bytes a millisecond, over five samples.
    EXPECT_DOUBLE_EQ(service->GetCurDownSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(service->GetAvgDownSpeed(), 2.5);
    service->StopHttpThread();
    clock.advanceMilliseconds(5'000);
    service->update(0);
    EXPECT_DOUBLE_EQ(service->GetCurDownSpeed(), 1.0);
    service->Stop();
    // The clock hook is shared by the whole process, so it is put back for later tests.
    setResourceEngineClock(nullptr);
}

TEST_F(ServiceTest, ASavedDownloadStaysInsideTheGameRoot) {
    FileServer server;
    server.put("/files/pic.png", "png");
    server.put("/files/../../outside.png", "escaped");
    service->SetRemoteUrlPath(server.url("/files"));
    service->StartHttpThread(1);
    // The URL is a bare path, which is joined to the remote root for fetching and to the game root
    // for saving. The "/ignored" argument has no effect on where the file lands.
    service->AsyncHttpRequest(plainRequest("/pic.png", ""), new RecordingListener(journal, "inside"), true, "/ignored",
                              false, 0, "", -1);
    service->AsyncHttpRequest(plainRequest("/../../outside.png", ""), new RecordingListener(journal, "outside"), true,
                              "/ignored", false, 0, "", -1);
    ASSERT_TRUE(deliverCount(2));
    std::map<std::string, int> results;
    for (const auto& delivery : journal.deliveries) results[delivery.listener] = delivery.result;
    EXPECT_EQ(results, (std::map<std::string, int>{{"inside", 0}, {"outside", RLR_WRITE_FAIL}}));
    EXPECT_EQ(directory.read("game/pic.png"), "png");
    EXPECT_FALSE(std::filesystem::exists(directory / "outside.png"));
}

}  // namespace
}  // namespace quellix
