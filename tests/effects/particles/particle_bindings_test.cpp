/*
 * Runs Lua chunks against the bound particle classes and checks what scripts can do with an
 * effect: load it from a file, change its timing and scales, hear it end, and have unusable
 * numbers refused. The fixture builds the engine and a running root node; effects added under that
 * node advance when tick drives the director's scheduler. Loading a file also registers a template
 * under the file's name, which the C++ side can look up.
 */
#include <gmock/gmock.h>

#include <memory>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_emitter.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/node.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/log_capture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// The scripts' view of effects, through the Lua engine with every binding.
class ParticleBindings : public testing::Test {
protected:
    ParticleBindings() {
        composeSubsystems();
        engine = myCCLuaEngine::defaultEngine();
        // The manager takes ownership here. The plain pointers engine and L stay usable only until
        // the destructor purges the manager.
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        L = engine->getLuaState();
        CCPoolManager::sharedPoolManager()->push();
        root = myCCNode::create();
        // No scene is running, so root is entered by hand; effects added beneath it are then
        // updated through the scheduler.
        root->onEnter();
        engine->pushCCObject(root.get(), "CCNode");
        lua_setglobal(L, "root");
    }
    ~ParticleBindings() override {
        // Scripts let go first, while the interpreter still lives: clearing both globals and
        // collecting drops Lua's hold on the objects before the nodes are taken apart. The script
        // manager is purged last because run needs its engine.
        run("root = nil fx = nil collectgarbage()");
        root->onExit();
        root->removeAllChildren();
        CCPoolManager::sharedPoolManager()->pop();
        myCCParticleDataManager::PurgeParticleDataMgr();
        myCCScriptEngineManager::purgeSharedManager();
    }
    // A failed chunk leaves its message on top of the Lua stack. The assertion returns from run
    // only, so the calling test carries on.
    void run(const std::string& code) { ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1); }
    static void tick(float dt) { myCCDirector::sharedDirector()->getScheduler()->update(dt); }
    /// Writes the effect file and has the scripts play it under the root, as `fx`.
    void play(const std::string& file, const std::string& effect) {
        run("path = '" + directory.write(file, effect) + "'");
        run("fx = CCMyParticleSystem:ParticleWithFile(path, nil) fx:AddToCustomCCNode(root)");
    }

    myCCLuaEngine* engine;
    lua_State* L;
    Ref<myCCNode> root;
    TempDirectory directory;
};

TEST_F(ParticleBindings, ScriptsPlayAnEffectAndHearItEnd) {
    const std::string path = directory.write("smoke.xml", R"(<ParticleSystem is_cycle="true">
        <Technique><name>puff</name><Emitter type="Point"/></Technique></ParticleSystem>)");
    run("path = '" + path + "'");
    // The time-out is the cycle length times the loop time: 3 s at first, then 2 * 0.5 = 1 s. A
    // time scale of 0 is held at 0.0001. The listener removes the effect from inside its own
    // callback, which the update in progress has to withstand.
    run(R"(
        local manager = CCParticleDataManager:SharedParticleDataMgr()
        fx = CCMyParticleSystem:ParticleWithFile(path, nil)
        assert(tolua.type(fx) == 'CCMyParticleSystem')
        assert(manager:IsParticleTemplateExist('smoke'))
        assert(CCMyParticleSystem:ParticleWithFile(path, nil) == nil, 'the template exists already')
        fx:AddToCustomCCNode(root)
        assert(fx:IsCycle())
        fx:SetCycle(false)
        assert(not fx:IsCycle() and fx:GetTimeOut() == 3)
        fx:SetCycleTotalTime(2)
        fx:SetLoopTime(0.5)
        assert(fx:GetTimeOut() == 1 and fx:GetCycleTotalTime() == 2)
        fx:SetScaleTime(0)
        assert(math.abs(fx:GetScaleTime() - 0.0001) < 1e-9)
        fx:SetScaleTime(2)
        fx:SetScaleSpeed(1.5)
        assert(fx:GetScaleSpeed() == 1.5)
        fx:setPosition(1, 2, 3)
        fx:SetParticleSystemScale(2, 2, 2)
        fx:SetZRotation(0.5)
        fx:SetTechAngle(30)
        fx:SetRenderGroupID(100)
        fx:SetForceDrawFromPs(true)
        assert(fx:IsForceDrawFromPs())
        ended = 0
        fx:SetPlayEndListener(function() ended = ended + 1 fx:removeFromParentAndCleanup(true) end)
    )");
    tick(0.25f);  // scaled by 2: half its second
    run("assert(ended == 0)");
    // Another 0.25 s, doubled, brings the played time to the 1 s time-out, and the listener must
    // fire exactly once.
    tick(0.25f);
    run("assert(ended == 1, ended)");
    EXPECT_EQ(root->getChildrenCount(), 0u);
    // A wrong argument type has to surface as a Lua error that names the method and that pcall can
    // catch.
    run(R"(
        local ok, message = pcall(function() fx:AddToCustomCCNode(5) end)
        assert(not ok and message:find('AddToCustomCCNode'), message)
    )");
}

TEST_F(ParticleBindings, ACycleWithoutEndOrThatIsNoNumberIsRefused) {
    LogCapture log;
    play("glow.xml", R"(<ParticleSystem is_cycle="true">
        <Technique><Emitter type="Point"/><Affector type="Colour"><time_colour>0 1 0 0 1</time_colour>
        </Affector></Technique></ParticleSystem>)");
    // Setting 2 first gives a known value to keep. 0 / 0 is NaN, and 1e300 is finite as a Lua
    // double but beyond a float's limit of about 3.4e38, so it is refused like the infinities.
    run(R"(
        fx:SetCycleTotalTime(2)
        for _, seconds in ipairs({0 / 0, math.huge, -math.huge, 1e300}) do fx:SetCycleTotalTime(seconds) end
        assert(fx:GetCycleTotalTime() == 2, fx:GetCycleTotalTime())
    )");
    EXPECT_NE(log.take().find("a cycle of inf s is refused; it stays 2 s"), std::string::npos);
    // The effect must still play after the refusals: these steps update it on the 2 s cycle it
    // kept.
    tick(0.1f);
    tick(0.1f);
    run("fx:removeFromParentAndCleanup(true)");
}

TEST_F(ParticleBindings, ScalesOfTheClockAndTheMovesWithoutEndOrThatAreNoNumberAreRefused) {
    LogCapture log;
    play("drift.xml", R"(<ParticleSystem is_cycle="true">
        <Technique><Emitter type="Point"><emission_rate>50</emission_rate><velocity>40</velocity></Emitter>
        </Technique></ParticleSystem>)");
    // Refusing differs from clamping: -inf leaves the time scale at 0.5, while the finite -3 is
    // raised to 0.0001. The comparison allows 1e-9 because a float cannot hold 0.0001 exactly as a
    // double does.
    run(R"(
        fx:SetScaleSpeed(2)
        fx:SetScaleTime(0.5)
        for _, scale in ipairs({0 / 0, math.huge, -math.huge}) do
            fx:SetScaleSpeed(scale)
            fx:SetScaleTime(scale)
        end
        assert(fx:GetScaleSpeed() == 2 and fx:GetScaleTime() == 0.5, fx:GetScaleSpeed() .. ' ' .. fx:GetScaleTime())
        -- A scale below the floor is held at it, as before.
        fx:SetScaleTime(-3)
        assert(math.abs(fx:GetScaleTime() - 0.0001) < 1e-9, fx:GetScaleTime())
        fx:SetScaleTime(1)
    )");
    const std::string said = log.take();
    EXPECT_NE(said.find("a speed scale of inf is refused; it stays 2"), std::string::npos) << said;
    EXPECT_NE(said.find("a time scale of -inf is refused; it stays 0.5"), std::string::npos) << said;
    tick(0.1f);
    tick(0.1f);
    run("fx:removeFromParentAndCleanup(true)");
}

TEST_F(ParticleBindings, ReadsTheScriptThatTheFormatWriterWrites) {
    const std::string path = directory.path() + "/burst.xml";
    // The writer turns this JSON into the effect file that the parser then loads, so a name or
    // value the two sides treat differently shows up in the checks below.
    runSampleWriter("particle-script", path, R"({"is_cycle": false, "attributes": {"cycle_total_time": 2},
        "techniques": [{"name": "sparks", "attributes": {"particle_quota": 60},
            "render": {"type": "Billboard", "texture_name": "spark.csprite"},
            "emitters": [{"type": "Point", "name": "burst", "force_emit": true,
                          "dyn": {"live_time": 1.5, "velocity": [120, 200]}}],
            "affectors": [{"type": "Colour", "name": "fade", "time_colour": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]]}]}]})");
    run("fx = CCMyParticleSystem:ParticleWithFile('" + path + "', nil)");
    run("assert(not fx:IsCycle() and fx:GetCycleTotalTime() == 2 and fx:GetTimeOut() == 2)");
    auto* system = myCCMyParticleSystem::ParticleWithFile(path, nullptr);
    ASSERT_EQ(system, nullptr) << "the template is made once";
    // The template is named after the file, burst.xml without its extension; the emitter called
    // burst gets its name from the JSON.
    system = myCCParticleDataManager::SharedParticleDataMgr()->GetTemplate("burst");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->GetIndexTechnique("sparks"), 0);
    myCCParticleTechnique* technique = system->GetTechnique(0);
    char text[64];
    ASSERT_TRUE(technique->GetAttribute("particle_quota", text, sizeof text));
    EXPECT_STREQ(text, "60");
    myCCParticleEmitter* emitter = technique->GetEmitter("burst");
    ASSERT_NE(emitter, nullptr);
    ASSERT_TRUE(emitter->GetAttribute("force_emit", text, sizeof text));
    EXPECT_STREQ(text, "true");
    EXPECT_NE(technique->GetAffector("fade"), nullptr);
}

}  // namespace
}  // namespace quellix
