#include <gmock/gmock.h>

#include <cstdarg>
#include <functional>
#include <map>
#include <string>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/render_group.h"
#include "support/deflated_text.h"
#include "support/recording_script_engine.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

/// Calls the C++ function defined for a handler when native code calls it on the stack top.
class HandlerEngine : public RecordingScriptEngine {
public:
    static HandlerEngine& install() {
        auto engine = std::make_unique<HandlerEngine>();
        HandlerEngine& installed = *engine;
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::move(engine));
        return installed;
    }
    void handle(int handler, std::function<void()> function) { m_handlers[handler] = std::move(function); }
    std::vector<std::string> called;

    bool pushFunction(int handler) override {
        m_pushed = handler;
        return m_handlers.contains(handler);
    }
    int CallFunctionInStackTop(const char* name, const char*, ...) override {
        called.push_back(std::string(name) + " " + std::to_string(m_pushed));
        const std::function<void()> function = m_handlers[m_pushed];
        function();
        return 0;
    }

private:
    std::map<int, std::function<void()>> m_handlers;
    int m_pushed = 0;
};

/// Without a renderer nothing needs GL; its particles are all the same simulated.
const char* const kBoom = R"(<ParticleSystem is_cycle="true"><cycle_total_time>2</cycle_total_time>
    <Technique><name>core</name><Emitter type="Point"/></Technique></ParticleSystem>)";

/// Effects whose scripts the resource service loads from the game root, with handlers the test defines.
class ParticleLoading : public ServiceTest {
protected:
    ParticleLoading() : engine(HandlerEngine::install()) {
        service->AddDevelopFilePack("/fx", "develop");
        CCPoolManager::sharedPoolManager()->push();
        directory.write("game/fx/boom.xml", deflated(kBoom));
        directory.write("game/fx/broken.xml", deflated("<ParticleSystem>"));
        myCCParticleDataManager::SharedParticleDataMgr()->SetScriptRootPath("/fx");
        root = myCCNode::create();
        root->onEnter();
    }
    ~ParticleLoading() override {
        root->onExit();
        root->removeAllChildren();
        root = nullptr;
        CCPoolManager::sharedPoolManager()->pop();
        myCCParticleDataManager::PurgeParticleDataMgr();
        myCCScriptEngineManager::purgeSharedManager();
    }
    static void tick(float dt) { myCCDirector::sharedDirector()->getScheduler()->update(dt); }
    /// Waits until a later request has been delivered: the service has dealt with every earlier one by then.
    bool settle() {
        request("marker", "/fx/boom.xml");
        return deliverCount(journal.deliveries.size() + 1);
    }

    HandlerEngine& engine;
    Ref<myCCNode> root;
};

TEST_F(ParticleLoading, AnEffectFillsOnceItsScriptHasLoaded) {
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("boom", nullptr);
    system->SetCycle(false);  // before the script's "is_cycle" arrives, and it holds
    system->AddToCustomCCNode(root.get());
    EXPECT_TRUE(system->IsLoadPending());
    EXPECT_EQ(system->GetNumTechniques(), 0u);
    ASSERT_TRUE(deliverUntil([&] { return !system->IsLoadPending(); }));
    EXPECT_TRUE(system->IsLoaded());
    EXPECT_EQ(system->GetNumTechniques(), 1u);
    EXPECT_FALSE(system->IsCycle());
    EXPECT_EQ(system->GetTimeOut(), 2);
    EXPECT_TRUE(myCCParticleDataManager::SharedParticleDataMgr()->IsParticleTemplateExist("boom"));
    // Scheduled once loaded: it plays, and ends after its cycle.
    tick(1.5f);
    EXPECT_FLOAT_EQ(system->GetPlayTime(), 1.5f);
    tick(1);
    EXPECT_FALSE(system->IsEnabled());

    // A second effect of the name is a copy of the cached template, loaded at once.
    Ref<myCCMyParticleSystem> copy = myCCMyParticleSystem::Create("boom", nullptr);
    EXPECT_TRUE(copy->IsLoaded());
    EXPECT_FALSE(copy->IsLoadPending());
}

TEST_F(ParticleLoading, ABrokenOrMissingScriptLeavesTheEffectEmpty) {
    for (const char* name : {"broken", "missing"}) {
        Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create(name, nullptr);
        system->SetLoadEndListener(5);
        engine.handle(5, [] { ADD_FAILURE() << "no load, no handler"; });
        ASSERT_TRUE(settle());
        EXPECT_FALSE(system->IsLoaded()) << name;
        EXPECT_EQ(system->GetNumTechniques(), 0u);
    }
}

TEST_F(ParticleLoading, AnEffectRemovedWhileItLoadsIsNeverTold) {
    {
        Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("boom", nullptr);
        system->AddToCustomCCNode(root.get());
        system->removeFromParent();
    }
    CCPoolManager::sharedPoolManager()->pop();  // the last reference goes; the request is aborted
    CCPoolManager::sharedPoolManager()->push();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(myCCParticleDataManager::SharedParticleDataMgr()->IsParticleTemplateExist("boom"));
}

TEST_F(ParticleLoading, ALoadEndHandlerMayRemoveTheEffect) {
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("boom", nullptr);
    system->AddToCustomCCNode(root.get());
    system->SetLoadEndListener(3);
    myCCMyParticleSystem* raw = system.get();
    engine.handle(3, [raw] { raw->removeFromParent(); });
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    ASSERT_TRUE(deliverUntil([&] { return !system->IsLoadPending(); }));
    EXPECT_THAT(engine.called, testing::ElementsAre("ParticalLoadEndListener 3"));
    EXPECT_TRUE(system->IsLoaded());
    // Neither in the node nor scheduled: this test holds the only reference.
    EXPECT_EQ(system->retainCount(), 1u);

    // Removed for good by the handler while only the load held it: nothing is left behind.
    Ref<myCCMyParticleSystem> other = myCCMyParticleSystem::Create("boom", nullptr);
    EXPECT_TRUE(other->IsLoaded());  // a copy, whose handler no one could set in time
}

TEST_F(ParticleLoading, APlayEndHandlerMayRemoveTheEffect) {
    ASSERT_NE(myCCParticleDataManager::SharedParticleDataMgr()->ParseScriptWithData(kBoom, strlen(kBoom), "boom"),
              nullptr);
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("boom", nullptr);
    system->AddToCustomCCNode(root.get());
    system->SetCycle(false);
    system->SetLoopTime(0.25f);  // a quarter of the cycle of 2 s
    system->SetPlayEndListener(4);
    myCCMyParticleSystem* raw = system.get();
    engine.handle(4, [raw] { raw->removeFromParent(); });
    system = nullptr;
    CCPoolManager::sharedPoolManager()->pop();  // the node and the scheduler hold it now
    CCPoolManager::sharedPoolManager()->push();
    tick(0.4f);
    EXPECT_TRUE(engine.called.empty());
    tick(0.2f);  // it ends, is removed and freed in its own update
    tick(0.2f);
    EXPECT_THAT(engine.called, testing::ElementsAre("ParticalPlayEndListener 4"));
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(ParticleLoading, MovingAnEffectKeepsItAliveAndPlaying) {
    Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::Create("boom", nullptr);
    ASSERT_TRUE(deliverUntil([&] { return !system->IsLoadPending(); }));
    myCCMyParticleSystem* raw = system.get();
    raw->AddToCustomCCNode(root.get());
    system = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    Ref<myCCNode> other = myCCNode::create();
    other->onEnter();
    raw->AddToCustomCCNode(other.get());  // its old parent held the last reference but one
    EXPECT_EQ(raw->getParent(), other.get());
    tick(0.5f);
    EXPECT_FLOAT_EQ(raw->GetPlayTime(), 0.5f);
    raw->AddToCustomCCNode(nullptr);  // logged, nothing else
    EXPECT_EQ(raw->getParent(), other.get());
    raw->removeFromParent();
    other->onExit();
}

TEST_F(ParticleLoading, AnEffectOutlivesItsScene) {
    myCCParticleDataManager::SharedParticleDataMgr()->ParseScriptWithData(kBoom, strlen(kBoom), "boom");
    Ref<myCCMyParticleSystem> system;
    {
        Ref<CCGameScene> scene = CCGameScene::create();
        system = myCCMyParticleSystem::Create("boom", scene.get());
        EXPECT_EQ(system->GetScene(), scene.get());
        EXPECT_EQ(system->getParent(),
                  static_cast<myCCNode*>(scene->getRenderGroup(myCCMyParticleSystem::kSystemGroup)));
        EXPECT_EQ(system->GetTechnique(0)->getParent(), static_cast<myCCNode*>(scene->getRenderGroup(61)));
        system->SetRenderGroupID(100);
        ASSERT_NE(scene->getRenderGroup(100), nullptr);
        EXPECT_EQ(system->GetTechnique(0)->getParent()->getTag(), myCCMyParticleSystem::kTechniqueHolderTag);
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }
    // The scene is gone: a system without scene.
    EXPECT_EQ(system->GetScene(), nullptr);
    EXPECT_EQ(system->GetCurCameraTransorm(), nullptr);
    system->SetRenderGroupID(40);
    system->update(0.1f);
    EXPECT_EQ(system->GetTechnique(0)->getParent(), nullptr);
}

}  // namespace
}  // namespace quellix
