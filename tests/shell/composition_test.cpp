/*
 * Puts the subsystems together as the game does, over a host's Java side, and checks that each
 * hook draws on its real source: the device's name, id and memory use, the Java dialog, and the
 * director that loads sprites. Expected values are therefore asked of the device while the test
 * runs. For the director's services, the game's own rows are wrapped so that their starts, stops
 * and purges are written to a log in order. Hooks, services and the clock are settings of the
 * whole process, so a test that replaces the services or the clock puts them back.
 */
#include "shell/composition.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "foundation/log/log.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "resources/service/batch_loader.h"
#include "resources/service/engine_clock.h"
#include "resources/service/res_obj_manager.h"
#include "resources/service/res_service.h"
#include "shell/config/device_config.h"
#include "shell/lua/lua_engine.h"
#include "support/engine_host.h"
#include "support/frames_until.h"
#include "support/jvm.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// The subsystems as the game composes them, over the host's Java side: what each hook gives comes from where the
/// game takes it, not from a value that the test sets.
class Composition : public testing::Test {
protected:
    Composition() {
        composeSubsystems();
        // Both members are built before this body runs, so the temporary directory already has a
        // path to give to the host.
        host.configure(directory.path());
    }

    EngineHost host;
    TempDirectory directory;
};

TEST_F(Composition, TheDeviceEntryOfTheConfigurationIsTheDevicesOwnSystem) {
    const std::string system = CCDevice::getDeviceSystemInfo();
    ASSERT_FALSE(system.empty());
    const std::unique_ptr<myCCLuaEngine> engine(myCCLuaEngine::defaultEngine());
    // The table is keyed by the name the device gives for itself, and it must exist before the
    // configuration is asked. Getting 99 back shows that the entry was found under that name.
    ASSERT_EQ(engine->executeString(("DeviceInfo = {['" + system + "'] = {ResMem = 99}}").c_str()), 0);
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetSystemInfo(), system);
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem(), 99);
}

TEST_F(Composition, TheErrorLogNamesTheDevice) {
    const std::string id = CCDevice::getDeviceId();
    ASSERT_FALSE(id.empty());
    // A service of the test's own, not the shared one. Start has to come before LogError, since a
    // message logged earlier could not carry the id.
    const Ref<myResService> service = makeRef<myResService>(1);
    service->Start();  // takes the device's id
    LogConfig::g_http_log = 1;
    myResService::GetErrorLog();
    myResService::LogError("a file went missing");
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr(" " + id + " a file went missing"));
    // The switch is global, so it is set back for the tests that follow.
    LogConfig::g_http_log = 0;
    service->Stop();
}

TEST_F(Composition, AMessageBoxIsTheJavaSidesDialog) {
    // The call takes the text first and the title second, while the printed line has the title in
    // front.
    EXPECT_THAT(jvmOutputOf([] { CCMessageBox("the disk is nearly full", "Storage"); }),
                HasSubstr("Storage: the disk is nearly full"));
}

/// The game's own director services, only the rows named, each noting in `log` when the director starts, stops or
/// purges it.
DirectorServices composedServices(const std::vector<std::string>& names, std::vector<std::string>& log) {
    DirectorServices services = directorServices();
    std::vector<DirectorServiceRow> rows;
    // The rows keep the game's order, whatever the order of `names`, so the log shows the order
    // that the game itself would have.
    for (const DirectorServiceRow& row : services.rows) {
        if (std::find(names.begin(), names.end(), row.name) == names.end()) continue;
        // Each wrapper holds a copy of its row, because the originals go when `services.rows` is
        // replaced below. The log is held by reference and must outlive every use of these
        // services.
        rows.push_back({row.name,
                        [&log, row](myCCDirector& director) -> CCObject* {
                            log.push_back("start " + row.name);
                            // A row may lack a start or a stop function. The event is noted all
                            // the same, and a missing start gives no object to schedule.
                            return row.start ? row.start(director) : nullptr;
                        },
                        [&log, row] {
                            log.push_back("stop " + row.name);
                            if (row.stop) row.stop();
                        }});
    }
    // A misspelt name matches no row, so three names would give two rows and the check fails. A
    // name given twice fails it too.
    EXPECT_EQ(rows.size(), names.size()) << "a row that the game does not have";
    services.rows = rows;
    // The purges are not filtered by `names`, so the log also shows purges of services that the
    // caller did not ask for.
    for (DirectorPurgeRow& row : services.purges) {
        // The captures are evaluated before the assignment, so `purge` is the game's own function
        // and not this wrapper, which would otherwise call itself without end.
        row.purge = [&log, name = row.name, purge = row.purge] {
            log.push_back("purge " + name);
            purge();
        };
    }
    return services;
}

// Gives the targets in the scheduler's own order, so a test can compare the sequence and not just
// the set.
std::vector<CCObject*> systemTargets(myCCDirector* director) {
    std::vector<CCObject*> targets;
    for (const auto& [target, priority] : director->getScheduler()->updateTargets()) {
        if (priority == myCCScheduler::kPrioritySystem) targets.push_back(target);
    }
    return targets;
}

TEST_F(Composition, ADirectorOfTheRowsItNeedsSchedulesThemInRowOrderRunsAFrameAndStopsThemInReverse) {
    std::vector<std::string> log;
    // The services must be set before the director is first asked for, as the rows start while it
    // is being made.
    myCCDirector::setServices(composedServices({"resource service", "csprite manager", "mesh manager"}, log));
    myCCDirector* director = myCCDirector::sharedDirector();
    EXPECT_THAT(log, testing::ElementsAre("start resource service", "start csprite manager", "start mesh manager"));
    // The action manager comes first although no row names it: the director schedules it itself,
    // ahead of the services.
    EXPECT_THAT(systemTargets(director),
                testing::ElementsAre(director->getActionManager(), myResService::sharedResService(),
                                     myCCResCspriteManager::existingManager(), CCMeshManager::existingManager()));
    EXPECT_EQ(CCSkeleton3DManager::existingManager(), nullptr) << "a row left out is not started";

    director->runWithScene(myCCScene::create());
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 1u);

    // Cleared so that the next comparison sees only what the release does: the stops in reverse
    // row order, then the purges.
    log.clear();
    director->release();
    EXPECT_THAT(log, testing::ElementsAre("stop mesh manager", "stop csprite manager", "stop resource service",
                                          "purge water effect manager", "purge particle data manager"));
    EXPECT_EQ(myCCResCspriteManager::existingManager(), nullptr);
    EXPECT_EQ(CCMeshManager::existingManager(), nullptr);
    // The wrapped rows refer to the local `log`. Left in place, they would write into a vector
    // that no longer exists as soon as another test makes a director.
    myCCDirector::setServices(directorServices());
}

/// A resource object that only counts the living.
class CountedObject : public myResObj {
public:
    CountedObject(const std::string& name, myResObjManager* manager, int& alive)
        : myResObj(name, manager), m_alive(alive) {
        SetHeldReferences(1);
        ++m_alive;
    }
    ~CountedObject() override { --m_alive; }

private:
    int& m_alive;
};

class CountedObjects : public myResObjManager {
public:
    explicit CountedObjects(int& alive) : m_alive(alive) {}
    myResObj* Create(const std::string& name) override {
        auto* object = new CountedObject(name, this, m_alive);
        // The handle is given before AddResource, so the object enters the manager with it.
        object->SetHandle(GetNextResourceHandle());
        // Creation gives one reference and this adds a second. The autorelease gives one back when
        // the pool is popped, which leaves the object alive in the manager.
        object->retain();
        object->autorelease();
        AddResource(object);
        return object;
    }

private:
    int& m_alive;
};

// It stands outside the test so that the clock's lambda can read it without a capture, and it is
// atomic so that another thread may read it too.
std::atomic<uint32_t> g_engineTime = 0;

TEST_F(Composition, TimedResourceReleasesWeighTheDevicesMemoryInUse) {
    // Memory over the threshold lets six go at every tick; memory within it would wait a second before the next six.
    ASSERT_GT(CCDevice::get_memory_usage(), int64_t{1} << 20);
    setResourceEngineClock([] { return g_engineTime.load(); });
    // Declared outside the block, because each object's destructor still counts down here when the
    // manager goes at the block's end.
    int alive = 0;
    {
        const Ref<CountedObjects> objects = makeRef<CountedObjects>(alive);
        objects->SetDelayMem(1);
        for (int i = 0; i < 20; ++i) objects->Create("/res/" + std::to_string(i));
        // The pop drops the references that the autoreleases left in the pool, without which the
        // objects would not be held by the manager alone. The push gives later autoreleases a pool
        // again.
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
        ASSERT_EQ(alive, 20);  // each held by the manager alone, and due within 6 s
        g_engineTime = 6'000;
        objects->update(0);
        EXPECT_EQ(alive, 14);
        // Only 500 ms after the last tick, so six more may go just because memory is over the
        // threshold: 20, 14, 8. Within it the count would stay at 14.
        g_engineTime = 6'500;
        objects->update(0);
        EXPECT_EQ(alive, 8);
    }
    // Taken back after the block, so the manager is destroyed while the test's clock is still set.
    setResourceEngineClock(nullptr);
}

/// Notes which objects of a batch loaded.
struct BatchAnswer final : IBatchLoadListner {
    void batchLoadFinish(myResObj** objects, int count) override {
        // The null check comes first, so an entry without an object is noted as false and not read
        // through.
        for (int i = 0; i < count; ++i) loaded.push_back(objects[i] && objects[i]->IsOk());
        // Set last, so whoever waits for `done` finds the list complete.
        done = true;
    }
    std::vector<bool> loaded;
    bool done = false;
};

TEST_F(Composition, ABatchLoadsItsCspriteFilesThroughTheGamesDirector) {
    runSampleWriter("csprite", directory / "res/one_hd.csprite", R"({
        "images": [{"width": 8, "height": 8, "colour": [255, 0, 0]}],
        "animations": [{"name": "dot", "frames": [{"size": [8, 8], "image": 0}]}]})");
    myCCDirector* director = myCCDirector::sharedDirector();
    myResService* service = myResService::sharedResService();
    // The root and the "/res" pack have to be known before the batch starts: together they lead
    // from /res/one_hd.csprite to the file written above. No file is written for none_hd, hence
    // the false in second place.
    service->SetGameRootPath(directory.path() + "/");
    service->SetGameTempRootPath(directory.path() + "/tmp");
    service->AddDevelopFilePack("/res", "develop");
    // Declared before the batch, so it is destroyed after it and the listener's pointer stays
    // valid for as long as this reference to the batch exists.
    BatchAnswer answer;
    const auto batch = Ref<BatchLoader>::adopt(new BatchLoader({"/res/one_hd.csprite", "/res/none_hd.csprite"}, false));
    batch->startBatchLoad(&answer);
    ASSERT_TRUE(runFramesUntil([&] { director->mainLoop(); }, [&] { return answer.done; }));
    EXPECT_THAT(answer.loaded, testing::ElementsAre(true, false));
}

}  // namespace
}  // namespace quellix
