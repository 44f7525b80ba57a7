#include "resources/service/batch_loader.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "support/csprite_media.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down each report: the objects' names and whether each loaded.
class Reports final : public IBatchLoadListner {
public:
    void batchLoadFinish(myResObj** objects, int count) override {
        std::vector<std::string> report;
        for (int i = 0; i < count; ++i)
            report.push_back(objects[i]->GetName() + (objects[i]->IsOk() ? " ok" : " failed"));
        reports.push_back(report);
        if (then) then(objects, count);
    }
    std::vector<std::vector<std::string>> reports;
    std::function<void(myResObj**, int)> then;
};

/// Counts its destruction.
class CountedBatch : public BatchLoader {
public:
    using BatchLoader::BatchLoader;
    ~CountedBatch() override { ++s_destroyed; }
    static inline int s_destroyed = 0;
};

class BatchLoads : public ServiceTest {
protected:
    BatchLoads() {
        service->AddDevelopFilePack("/res", "develop");
        CCPoolManager::sharedPoolManager()->push();
        setCspriteMedia(&media);
        setBatchRequestFactory(makeCspriteBatchRequest);
        manager = myCCResCspriteManager::mysharedCCResCspriteManger();
        for (const char* name : {"a", "b", "c"}) {
            runSampleWriter("csprite", gameRoot + "/res/" + name + ".csprite",
                            R"({"images": [{}], "animations": [{"name": "x", "frames": [{}]}]})");
        }
        runSampleWriter("csprite", gameRoot + "/res/broken.csprite", R"({"version": 1})");
        CountedBatch::s_destroyed = 0;
    }
    ~BatchLoads() override {
        myCCResCspriteManager::purgeSharedManager();
        setBatchRequestFactory(nullptr);
        setCspriteMedia(nullptr);
        CCPoolManager::sharedPoolManager()->pop();
    }
    void frame() {
        service->update(0);
        media.deliver();
        manager->update(0);
    }
    bool framesUntil(const std::function<bool()>& done) {
        return deliverUntil([&] {
            frame();
            return done();
        });
    }

    TestMedia media;
    myCCResCspriteManager* manager = nullptr;
    Reports listener;
};

TEST_F(BatchLoads, ReportsOnceInListOrderWhateverFinishesFirst) {
    myCCResCspriteLoader early("/res/c.csprite", nullptr, 65500);
    ASSERT_TRUE(framesUntil([&] { return early.GetResource()->IsOk(); }));

    const Ref<BatchLoader> batch = makeRef<BatchLoader>(
        std::vector<std::string>{"/res/a.csprite", "/res/broken.csprite", "/res/c.csprite", "/res/a.csprite"}, false);
    batch->startBatchLoad(&listener);
    EXPECT_THAT(listener.reports, IsEmpty()) << "never during the start";
    ASSERT_TRUE(framesUntil([&] { return !listener.reports.empty(); }));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_THAT(listener.reports, ElementsAre(ElementsAre("/res/a.csprite ok", "/res/broken.csprite failed",
                                                          "/res/c.csprite ok", "/res/a.csprite ok")));

    listener.reports.clear();
    batch->startBatchLoad(&listener);
    ASSERT_TRUE(framesUntil([&] { return !listener.reports.empty(); })) << "a batch may run again";
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST_F(BatchLoads, AnEmptyListNeverReports) {
    const Ref<BatchLoader> batch = makeRef<BatchLoader>(std::vector<std::string>{}, true);
    batch->startBatchLoad(&listener);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_THAT(listener.reports, IsEmpty());
    EXPECT_EQ(CountedBatch::s_destroyed, 0);
}

TEST_F(BatchLoads, ABatchThatDeletesItselfGoesRightAfterItsReport) {
    auto* batch = new CountedBatch({"/res/a.csprite", "/res/b.csprite"}, true);
    listener.then = [&](myResObj**, int count) {
        EXPECT_EQ(count, 2);
        EXPECT_EQ(CountedBatch::s_destroyed, 0);
    };
    batch->startBatchLoad(&listener);
    ASSERT_TRUE(framesUntil([&] { return !listener.reports.empty(); }));
    EXPECT_EQ(CountedBatch::s_destroyed, 1);
}

TEST_F(BatchLoads, ABatchReleasedWhileLoadingNeverReports) {
    auto* batch = new CountedBatch({"/res/a.csprite", "/res/b.csprite"}, true);
    batch->startBatchLoad(&listener);
    ASSERT_TRUE(deliverUntil([&] {
        service->update(0);
        return media.queued() == 2;
    }));
    batch->release();
    EXPECT_EQ(CountedBatch::s_destroyed, 1);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_THAT(listener.reports, IsEmpty());
}

}  // namespace
}  // namespace quellix
