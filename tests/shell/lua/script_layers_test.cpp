#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "quellix/base/director.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/engine_host.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// Starts the Lua engine and lets a script build and run the first scene.
class ScriptApplication : public CCApplication {
public:
    explicit ScriptApplication(std::string script) : m_script(std::move(script)) {}

    bool applicationDidFinishLaunching() override {
        myCCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
        myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        return engine->executeString(m_script.c_str()) == 0;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string m_script;
};

class ScriptLayers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        composeSubsystems();
    }
    void TearDown() override {
        CCApplication::setFactory(nullptr);
        myCCScriptEngineManager::purgeSharedManager();
    }
    void start(std::string script) {
        CCApplication::setFactory([script] { return new ScriptApplication(script); });
        host.init();
        host.frame();
    }
    /// The text of a global string that the scripts wrote.
    static std::string global(const char* name) {
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        lua_getglobal(L, name);
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        return text;
    }

    LogCapture capture;
    EngineHost host;
};

// Both layers register at the same priority, the bottom one first; the draw order decides.
constexpr const char* kTwoLayers = R"(
    seen = ''
    local scene = CCScene:create()
    local function layer(name)
        local l = CCLayer:create()
        l:registerScriptTouchHandler(function(event, x, y)
            seen = seen .. name .. ':' .. event .. ' ' .. math.floor(x + 0.5) .. ',' .. math.floor(y + 0.5) .. ';'
            return claims[name]
        end, false, 0, true)
        l:setTouchEnabled(true)
        scene:addChild(l)
        return l
    end
    claims = {bottom = true, top = true}
    bottom = layer('bottom')
    top = layer('top')
    CCDirector:sharedDirector():runWithScene(scene)
)";

TEST_F(ScriptLayers, TheTopLayerGetsAndSwallowsATouch) {
    start(kTwoLayers);
    // The window's centre is the world's origin.
    host.touchBegin(0, 500, 300);
    host.touchMove(0, 510, 290);
    host.touchEnd(0, 510, 290);
    EXPECT_EQ(global("seen"), "top:0 20,20;top:1 30,30;top:2 30,30;");
}

TEST_F(ScriptLayers, ATouchTheTopLayerDeclinesOrLosesGoesBeneath) {
    start(kTwoLayers);
    myCCLuaEngine::defaultEngine()->executeString("claims.top = false");
    host.touchBegin(0, 500, 300);
    host.touchEnd(0, 500, 300);
    EXPECT_EQ(global("seen"), "top:0 20,20;bottom:0 20,20;bottom:2 20,20;");

    // A hidden top layer keeps its place: it is still asked first.
    myCCLuaEngine::defaultEngine()->executeString("seen = '' claims.top = true top:setVisible(false)");
    host.frame();
    host.touchBegin(0, 500, 300);
    host.touchEnd(0, 500, 300);
    EXPECT_EQ(global("seen"), "top:0 20,20;top:2 20,20;");

    // Registered again at its script priority 0, it is asked first; removed by its own handler, it hands the next
    // touch to the layer beneath.
    myCCLuaEngine::defaultEngine()->executeString(
        "seen = '' local t = top top = nil t:registerScriptTouchHandler(function()"
        " seen = seen .. 'removed;' t:removeFromParent() return true end, false, 0, true)"
        " t:setTouchEnabled(false) t:setTouchEnabled(true)");
    host.touchBegin(0, 500, 300);
    host.touchEnd(0, 500, 300);
    host.frame();
    host.touchBegin(0, 500, 300);
    host.touchEnd(0, 500, 300);
    EXPECT_EQ(global("seen"), "removed;bottom:0 20,20;bottom:2 20,20;");
}

TEST_F(ScriptLayers, TheGameSceneHandsPickedNodesToTheScripts) {
    start(R"(
        game = CCGameScene:create()
        local function node(x, type, info)
            local n = CCNode:create()
            n:setContentSize(CCSizeMake(20, 20))
            n:setPosition(x, 0)
            n:setPickType(type)
            n:setPickInfo(info)
            game:addToRenderGroup(n, 3, 0, info)
        end
        node(0, 2, 9)
        node(100, 4, 7)
        CCDirector:sharedDirector():runWithScene(game)
    )");
    host.frame();
    // Screen points count from the top left: (490, 310) is the world's (10, 10).
    myCCLuaEngine::defaultEngine()->executeString(R"(
        local picked = game:intersectQuery(490, 310)
        found = #picked .. ' ' .. picked[1].pick_type .. ' ' .. picked[1].pick_info
        found = found .. ' ' .. #game:intersectQuery(490, 310, 8) .. ' ' .. #game:intersectQuery(300, 100)
    )");
    EXPECT_EQ(global("found"), "1 2 9 0 0");
}

}  // namespace
}  // namespace quellix
