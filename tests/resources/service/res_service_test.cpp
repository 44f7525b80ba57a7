/*
 * Exercises the service's local side: how queued loads are shared, ordered, inflated, delivered,
 * aborted and stopped, plus the static error log and the export threads. Requests are queued from
 * the test thread, and listeners hear back during update, so a test decides when deliveries happen
 * by when it pumps the service. The fixture's journal keeps both the deliveries and the number of
 * times each listener was freed, because a listener must be freed once whether or not it was told
 * anything.
 */
#include "resources/service/res_service.h"

#include "foundation/log/log.h"
#include "support/deflated_text.h"
#include "support/log_capture.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

class LocalLoads : public ServiceTest {
protected:
    // One pack serves two prefixes, separated by "|". Paths under "/ui" are read from the game
    // root, while "/%tmp%" leads to the separate tmp directory.
    LocalLoads() { service->AddDevelopFilePack("/ui|/%tmp%", "develop"); }
};

TEST_F(LocalLoads, ListenersOfOnePathShareOneLoadAndAreEachFreedOnce) {
    directory.write("game/ui/a.txt", "first");
    // Captured by reference and filled in only after the first request is made. That works because
    // the callback runs during the wait below, when the id is already known.
    unsigned long long abortedByFirst = 0;
    // Made before delivery: one load, done as the first asked, whatever the others' type, priority or MD5.
    const auto first = request("first", "/ui/a.txt", RRT_LOCAL_FIRST, 11, 0, "", [&](unsigned long long, ResLoadInfo&) {
        // An earlier listener may abort a later one.
        service->AbortAsyncLoad(abortedByFirst);
        // A request for the path being delivered starts a load of its own.
        directory.write("game/ui/a.txt", "second");
        request("again", "ui\\a.txt");
    });
    // "ui//a.txt" and "ui\\a.txt" are the same path as "/ui/a.txt" once normalised, so this
    // request joins the waiting load instead of starting another. Its digest does not match the
    // file and is not applied.
    const auto joined = request("joined", "ui//a.txt", RRT_VERSIONED, 65505, 4, "00112233445566778899AABBCCDDEEFF");
    const auto aborted = request("aborted", "/ui/a.txt");
    abortedByFirst = request("abortedByFirst", "/ui/a.txt");
    service->AbortAsyncLoad(aborted);

    // Five listeners, three deliveries: one was aborted before delivery and one during it. "again"
    // reads "second" because its load began after the file was rewritten.
    ASSERT_TRUE(deliverCount(3));
    using D = Journal::Delivery;
    EXPECT_THAT(journal.deliveries,
                ElementsAre(AllOf(Field(&D::listener, "first"), Field(&D::id, first), Field(&D::bytes, "first")),
                            AllOf(Field(&D::listener, "joined"), Field(&D::id, joined), Field(&D::bytes, "first")),
                            AllOf(Field(&D::listener, "again"), Field(&D::bytes, "second"))));
    // The two aborted listeners appear here as well, since an abort withholds the call but not the
    // release.
    EXPECT_EQ(journal.freed, (std::map<std::string, int>{
                                 {"first", 1}, {"joined", 1}, {"aborted", 1}, {"abortedByFirst", 1}, {"again", 1}}));
}

TEST_F(LocalLoads, OnlyThePriorityLowByteOrdersTheQueueThenTheRequestOrder) {
    stop();
    service = makeRef<myResService>(1);  // not started: requests wait in the queue
    service->SetGameRootPath(gameRoot);
    service->AddDevelopFilePack("/ui", "develop");
    // The low bytes are E1, E5, E1, 0B and FF. The two E1 entries keep their request order, so
    // "/ui/low" precedes "/ui/same" although its full value 0x01E1 is far smaller than 0xFFE1.
    const std::pair<const char*, unsigned short> requests[] = {
        {"/ui/low", 0x01E1}, {"/ui/high", 0xFFE5}, {"/ui/same", 0xFFE1}, {"/ui/lowest", 11}, {"/ui/top", 0x00FF}};
    for (const auto& [path, priority] : requests) {
        directory.write(std::string("game") + path, path);
        request(path, path, RRT_LOCAL_FIRST, priority);
    }
    // Starting after all five are queued is what makes the order testable; a running service could
    // take the first request before the others arrive.
    service->Start();
    ASSERT_TRUE(deliverCount(5));
    std::vector<std::string> order;
    for (const auto& delivery : journal.deliveries) order.push_back(delivery.listener);
    EXPECT_THAT(order, ElementsAre("/ui/top", "/ui/high", "/ui/low", "/ui/same", "/ui/lowest"));
    EXPECT_EQ(myResService::GetLoadPriority(myResService::CombineLoadPriority(0xE1, 7)), 0xE1);
}

TEST_F(LocalLoads, LayoutAndXmlFilesArriveInflated) {
    const std::string large(40'000, 'x');
    directory.write("game/ui/w.layout", deflated("<Window/>"));
    directory.write("game/ui/big.xml", deflated(large));
    // The extension test is case sensitive: ".XML" does not count as XML, so this file is expected
    // to arrive still deflated.
    directory.write("game/ui/upper.XML", deflated("kept"));
    // A stream that cannot be inflated is reported as a failure with no bytes, not handed over as
    // it was stored.
    directory.write("game/ui/broken.xml", "not a deflate stream");
    directory.write("tmp/cache.txt", "temporary");
    for (const char* path : {"/ui/w.layout", "/ui/big.xml", "/ui/upper.XML", "/ui/broken.xml", "/%tmp%/cache.txt"}) {
        request(path, path);
    }
    ASSERT_TRUE(deliverCount(5));
    std::map<std::string, std::pair<int, std::string>> got;
    for (const auto& delivery : journal.deliveries) got[delivery.listener] = {delivery.result, delivery.bytes};
    EXPECT_EQ(got["/ui/w.layout"], std::make_pair(0, std::string("<Window/>")));
    EXPECT_EQ(got["/ui/big.xml"], std::make_pair(0, large));
    EXPECT_EQ(got["/ui/upper.XML"], std::make_pair(0, deflated("kept")));
    EXPECT_EQ(got["/ui/broken.xml"], std::make_pair(1, std::string()));
    EXPECT_EQ(got["/%tmp%/cache.txt"], std::make_pair(0, std::string("temporary")));
}

TEST_F(LocalLoads, WithoutHttpWorkersMissingFilesFailAndVersionedRequestsAreNotFound) {
    LogCapture log;
    request("missing", "/ui/none.txt");
    request("unclaimed", "/other/a.txt");
    // A versioned request needs HTTP workers. With none running it is answered as not found, a
    // different result from the two plain failures.
    request("versioned", "/ui/a.txt", RRT_VERSIONED, 65505, 4);
    ASSERT_TRUE(deliverCount(3));
    std::map<std::string, int> results;
    for (const auto& delivery : journal.deliveries) results[delivery.listener] = delivery.result;
    EXPECT_EQ(results, (std::map<std::string, int>{{"missing", 1}, {"unclaimed", 1}, {"versioned", 2}}));
    stop();  // no thread logs once the capture is gone
    // Each file that reached nobody is named at Error level, with the pack its path chose.
    const std::string lines = log.take();
    EXPECT_THAT(lines, testing::HasSubstr("(Error): ResService: cannot load /ui/none.txt: the pack develop, which its "
                                          "prefix chose, does not hold it, and no resource root is asked"));
    EXPECT_THAT(lines, testing::HasSubstr("(Error): ResService: cannot load /other/a.txt: no pack's prefixes hold"));
}

// Each listener takes at least 1 ms, so after eight of them the 8 ms are used up, and one more is
// tolerated at the edge. With at most 9 a frame, three frames deliver 27 of the 30 files, so at
// least four are needed.
TEST_F(LocalLoads, DeliveryStopsAfterEightMillisecondsOfAFrame) {
    constexpr int kFiles = 30;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = "/ui/" + std::to_string(i);
        directory.write("game" + path, path);
        request(path, path.c_str(), RRT_LOCAL_FIRST, 65505, 0, "", [](unsigned long long, ResLoadInfo&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a slow listener, not a wait for a result
        });
    }
    std::vector<size_t> perFrame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (journal.deliveries.size() < kFiles && std::chrono::steady_clock::now() < deadline) {
        const size_t before = journal.deliveries.size();
        service->update(0);
        // Frames in which no load was ready are left out, as they say nothing about the time
        // limit.
        if (journal.deliveries.size() > before) perFrame.push_back(journal.deliveries.size() - before);
        std::this_thread::yield();
    }
    ASSERT_EQ(journal.deliveries.size(), size_t{kFiles});
    EXPECT_GT(perFrame.size(), 3u);
    for (const size_t count : perFrame) EXPECT_LE(count, 9u);
}

TEST_F(LocalLoads, StopFreesWaitingListenersWithoutTellingThem) {
    directory.write("game/ui/a.txt", "a");
    request("done", "/ui/a.txt");
    ASSERT_TRUE(deliverCount(1));
    // Only what comes after this point may count in the emptiness check; the freed map is
    // deliberately left to keep "done".
    journal.deliveries.clear();

    request("finished", "/ui/a.txt");
    request("queued", "/ui/b.txt");
    service->StartHttpThread(2);
    // No update runs between the requests and the stop, so even a load that has finished in the
    // background has not been delivered and must be dropped.
    stop();
    EXPECT_THAT(journal.deliveries, IsEmpty());
    EXPECT_EQ(journal.freed, (std::map<std::string, int>{{"done", 1}, {"finished", 1}, {"queued", 1}}));
}

TEST_F(LocalLoads, AListenerMayStopTheService) {
    for (const char* name : {"a", "b", "c"}) directory.write(std::string("game/ui/") + name, name);
    // Priority 0xFF puts this load ahead of the two at 0x01. Stop is then called from inside a
    // delivery, so the service has to survive releasing its waiting listeners while one is still
    // running.
    request("stopper", "/ui/a", RRT_LOCAL_FIRST, 0xFF, 0, "",
            [&](unsigned long long, ResLoadInfo&) { service->Stop(); });
    request("b", "/ui/b", RRT_LOCAL_FIRST, 0x01);
    request("c", "/ui/c", RRT_LOCAL_FIRST, 0x01);
    // Waits for the release rather than the delivery, since the listener is freed after its
    // callback returns.
    ASSERT_TRUE(deliverUntil([&] { return journal.freed.contains("stopper"); }));
    service->update(0);
    EXPECT_EQ(journal.deliveries.size(), 1u);
    EXPECT_EQ(journal.freed, (std::map<std::string, int>{{"stopper", 1}, {"b", 1}, {"c", 1}}));
}

TEST(ErrorLog, KeepsTwentyDifferentMessagesAndHandsEachOutOnce) {
    // Recording depends on this switch; with it at 0 the last call below leaves no trace.
    LogConfig::g_http_log = 1;
    myResService::SetDeviceIdSource([] { return std::string("device-7"); });
    {
        setResourceEngineClock([] { return 0u; });
        const Ref<myResService> service = makeRef<myResService>(1);
        service->update(0);  // fetches the device id on this thread
        myResService::LogError("first %d", 1);
        myResService::LogError("first %d", 1);
        myResService::LogError("second");
        // An entry is the clock value, the device id and the message, closed by "||". The repeated
        // "first 1" is left out. Comparing lengths alone says nothing about the order of the two
        // entries.
        EXPECT_EQ(myResService::GetErrorLog().size(), std::string("0 device-7 first 1||0 device-7 second||").size());
        EXPECT_EQ(myResService::GetErrorLog(), "");
        myResService::LogError("second");
        EXPECT_EQ(myResService::GetErrorLog(), "") << "a message is uploaded once per run";
        // "first 1" and "second" already use two of the twenty places, even though they were
        // handed out. "other 0" to "other 17" fill the remaining eighteen.
        for (int i = 0; i < 30; ++i) myResService::LogError("other %d", i);
        const std::string log = myResService::GetErrorLog();
        EXPECT_NE(log.find("0 device-7 other 17||"), std::string::npos);
        EXPECT_EQ(log.find("other 18"), std::string::npos) << "the 21st message is dropped";
        setResourceEngineClock(nullptr);
    }
    LogConfig::g_http_log = 0;
    myResService::LogError("off");
    EXPECT_EQ(myResService::GetErrorLog(), "");
}

TEST(ExportThreads, CountEveryItemAndStopWhenAsked) {
    setResourceEngineClock([] { return 0u; });
    const Ref<myResService> service = makeRef<myResService>(1);
    service->StartExportThread(2);
    // The test creates no files under these names. The count must still reach 5, so an item is
    // counted once it is dealt with, whatever came of it.
    for (int i = 0; i < 5; ++i) service->ExportFile({"assets/" + std::to_string(i), std::to_string(i), i % 2});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (service->GetExportFinishCount() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(service->GetExportFinishCount(), 5);
    service->StopExportThread();
    service->Stop();
    setResourceEngineClock(nullptr);
}

}  // namespace
}  // namespace quellix
