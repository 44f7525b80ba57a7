#include "resources/service/res_obj.h"

#include "foundation/object/autorelease_pool.h"
#include "resources/service/res_obj_manager.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// What the objects and their listeners went through, in order.
using Trace = std::vector<std::string>;

class TestObj : public myResObj {
public:
    TestObj(const std::string& name, myResObjManager* manager, Trace& trace) : myResObj(name, manager), m_trace(trace) {
        SetHeldReferences(1);
        ++s_alive;
    }
    ~TestObj() override { --s_alive; }

    void PresentImpl() override { m_trace.push_back("present " + GetName()); }
    /// Rejects the bytes within the call, as a decoder that finds them broken does.
    void myPresentImplAsync() override { SetLoadState(kFailed); }
    void SubReatin(const std::string&) override { m_trace.push_back("SubReatin"); }
    void SubRelease(const std::string&) override { m_trace.push_back("SubRelease"); }

    static inline int s_alive = 0;

private:
    Trace& m_trace;
};

class TestManager : public myResObjManager {
public:
    explicit TestManager(Trace& trace) : m_trace(trace) {}

    myResObj* Create(const std::string& name) override {
        if (myResObj* object = GetByName(name)) return object;
        auto* object = new TestObj(name, this, m_trace);
        object->SetHandle(GetNextResourceHandle());
        object->retain();
        object->autorelease();
        AddResource(object);  // after the frame, the map's entry is its one reference
        return object;
    }

private:
    Trace& m_trace;
};

class ObjListener final : public myResObj::Listner {
public:
    using Then = std::function<void(myResObj*)>;
    ObjListener(Trace& trace, std::string name, Then then = {})
        : m_trace(trace), m_name(std::move(name)), m_then(std::move(then)) {}

    void OnPreparedCompleted(myResObj* object) override {
        m_trace.push_back(m_name + (object->IsOk() ? " ok" : " failed"));
        if (m_then) m_then(object);
    }
    void Free() override {
        m_trace.push_back(m_name + " freed");
        delete this;
    }

private:
    Trace& m_trace;
    std::string m_name;
    Then m_then;
};

class ResObjects : public ServiceTest {
protected:
    ResObjects() {
        service->AddDevelopFilePack("/res", "develop");
        CCPoolManager::sharedPoolManager()->push();
    }
    ~ResObjects() override {
        manager = nullptr;
        CCPoolManager::sharedPoolManager()->pop();
    }

    /// The end of a frame: the pool lets go of what was autoreleased.
    static void drainPool() {
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }
    unsigned load(const char* name, const char* listener, ObjListener::Then then = {}) {
        return manager->myAsyncLoad(name, new ObjListener(trace, listener, std::move(then)), &object, 65503, 0, false);
    }
    bool traced(const std::string& line) {
        return deliverUntil([&] { return std::ranges::find(trace, line) != trace.end(); });
    }

    Trace trace;
    Ref<TestManager> manager = makeRef<TestManager>(trace);
    myResObj* object = nullptr;
};

TEST_F(ResObjects, LoadsOfOneNameShareARequestAndLoadedObjectsAnswerAtTheNextTick) {
    directory.write("game/res/a.bin", "bytes");
    load("res/a.bin", "first");
    myResObj* first = object;
    load("/res//a.bin", "second");
    EXPECT_EQ(object, first);
    ASSERT_TRUE(traced("second freed"));
    EXPECT_THAT(trace, ElementsAre("present /res/a.bin", "first ok", "first freed", "second ok", "second freed"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->GetResStream()->data()), 5), "bytes");

    trace.clear();
    load("/res/a.bin", "late");
    EXPECT_THAT(trace, IsEmpty()) << "never told during the call";
    manager->update(0);
    EXPECT_THAT(trace, ElementsAre("late ok", "late freed", "SubRelease"));
}

TEST_F(ResObjects, AFailedLoadAnswersAtOnceUntilItIsReloaded) {
    load("/res/late.bin", "first");
    ASSERT_TRUE(traced("first freed"));
    EXPECT_EQ(object->GetLoadState(), myResObj::kFailed);
    load("/res/late.bin", "again");
    manager->update(0);
    EXPECT_THAT(trace, ElementsAre("first failed", "first freed", "again failed", "again freed", "SubRelease"));

    trace.clear();
    directory.write("game/res/late.bin", "now");
    EXPECT_TRUE(manager->Reload("/res/late.bin"));
    EXPECT_EQ(object->GetLoadState(), myResObj::kLoading);
    load("/res/late.bin", "reloaded");
    ASSERT_TRUE(traced("reloaded freed"));
    EXPECT_TRUE(object->IsOk());
}

TEST_F(ResObjects, AStateSetDuringAnAsynchronousPresentationStands) {
    myResObj* embedded = manager->Create("/res/e.bin");
    const unsigned char bytes[] = {1, 2, 3};
    embedded->SetAsEmbeded(bytes, 3);
    embedded->SetAsyncPresent(true);
    embedded->Present();
    EXPECT_EQ(embedded->GetLoadState(), myResObj::kFailed);
}

TEST_F(ResObjects, ListenersMayCancelAddAndReleaseWhileTheyAreTold) {
    directory.write("game/res/a.bin", "a");
    unsigned cancelled = 0, cancelledInTick = 0;
    load("/res/a.bin", "first", [&](myResObj*) {
        manager->CancelAsyncLoad("/res/a.bin", cancelled);
        load("/res/a.bin", "added");  // loaded: answered at the next tick
    });
    cancelled = load("/res/a.bin", "cancelled");
    ASSERT_TRUE(traced("first freed"));
    EXPECT_THAT(trace, ElementsAre("present /res/a.bin", "first ok", "cancelled freed", "first freed"));

    trace.clear();
    load("/res/a.bin", "tickFirst", [&](myResObj*) {
        manager->CancelAsyncLoad("/res/a.bin", cancelledInTick);
        manager->Remove("/res/a.bin");  // the object lives until the calls have returned
    });
    cancelledInTick = load("/res/a.bin", "tickCancelled");
    manager->update(0);
    EXPECT_THAT(trace, ElementsAre("added ok", "added freed", "SubRelease", "tickFirst ok", "tickCancelled freed",
                                   "SubRelease", "tickFirst freed", "SubRelease"));
    EXPECT_EQ(manager->GetByName("/res/a.bin"), nullptr);
    drainPool();
    EXPECT_EQ(TestObj::s_alive, 0);
}

TEST_F(ResObjects, AListenerForAnIdAlreadyWaitingIsFreedAndTheFirstIsToldOnce) {
    directory.write("game/res/a.bin", "a");
    const unsigned id = load("/res/a.bin", "first");
    object->AddLoadedListner(id, new ObjListener(trace, "second"));
    EXPECT_THAT(trace, ElementsAre("second freed"));
    ASSERT_TRUE(traced("first freed"));
    EXPECT_THAT(trace, ElementsAre("second freed", "present /res/a.bin", "first ok", "first freed"));
}

TEST_F(ResObjects, AnUnheldObjectLeavesAfterItsDelayUnlessRetaken) {
    directory.write("game/res/a.bin", "a");
    load("/res/a.bin", "holder");
    ASSERT_TRUE(traced("holder freed"));
    myResObj* held = object;
    held->retain();
    drainPool();
    g_testEngineTime = 10'000;
    held->release();  // due between 15,000 and 15,999
    const uint32_t due = held->GetDueTime();
    EXPECT_GE(due, 15'000u);
    EXPECT_LT(due, 16'000u);

    g_testEngineTime = 12'000;
    held->retain();
    held->release();  // a later due time supersedes the first
    g_testEngineTime = due + 1;
    manager->update(0);
    EXPECT_EQ(TestObj::s_alive, 1);
    g_testEngineTime = held->GetDueTime() + 1;
    manager->update(0);
    EXPECT_EQ(TestObj::s_alive, 0);
    EXPECT_EQ(manager->GetResourceHandleByName("res/a.bin"), 0u);
}

TEST_F(ResObjects, UnderAMemoryThresholdTimedReleasesComeSixAtATime) {
    static std::atomic<uint64_t> used = 0;
    myResObjManager::SetMemoryUsageSource([] { return used.load(); });
    manager->SetDelayMem(100);
    for (int i = 0; i < 20; ++i) manager->Create("/res/" + std::to_string(i));
    drainPool();  // each is now held by its manager alone, and due within 6 s
    EXPECT_EQ(TestObj::s_alive, 20);

    auto tickAt = [&](uint32_t time) {
        g_testEngineTime = time;
        manager->update(0);
        return TestObj::s_alive;
    };
    EXPECT_EQ(tickAt(6'000), 14);
    EXPECT_EQ(tickAt(6'500), 14) << "memory was within the threshold less than a second ago";
    EXPECT_EQ(tickAt(7'001), 8);
    used = 200ull << 20;
    EXPECT_EQ(tickAt(8'002), 2);
    EXPECT_EQ(tickAt(8'003), 0) << "over the threshold: six every frame";
    myResObjManager::SetMemoryUsageSource(nullptr);
}

}  // namespace
}  // namespace quellix
