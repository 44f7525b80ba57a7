// What a script may rely on at the boundary, whatever the class: who frees an object, what a cast, a nil and a
// text do, and how many results a call gives.

#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "quellix/base/director.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/user_default.h"
#include "shell/timer/timer_quest.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

TEST_F(LuaTest, WhatAScriptMakesIsFreedOnceAndIsDeadAfterwards) {
    run(R"(
        builder = HttpManager:New()
        builder:SetUrl('http://a')
        builder:delete()
        util = BaseSysUtil:new()
        util:delete()
        agent = AnimCoreSAgent:New()
        agent:delete()
        quests = TimerQuest:new()
        quests:delete()
        collectgarbage() collectgarbage()
    )");
    EXPECT_THAT(errorOf("builder:GetUrl()"), HasSubstr("no longer exists"));
    for (const char* second : {"builder:delete()", "util:delete()", "agent:delete()"}) {
        EXPECT_THAT(errorOf(second), HasSubstr("no longer exists")) << second;
    }
    EXPECT_THAT(errorOf("quests:delete()"), HasSubstr("no longer exists"));
    // What the engine made and autoreleased is not the script's to free.
    const Ref<myTimerQuest> native = makeRef<myTimerQuest>();
    engine->pushCCObject(native, "TimerQuest");
    lua_setglobal(L, "native");
    EXPECT_THAT(errorOf("native:delete()"), HasSubstr("not the script's to delete"));
    EXPECT_EQ(native->retainCount(), 1u);
    EXPECT_THAT(errorOf("CCLanguageManager:sharedInstance():delete()"), HasSubstr("attempt to call"));
    EXPECT_THAT(errorOf("tolua.takeownership(CCNode:create())"), HasSubstr("fixed by how it was made"));
    // A new builder may take the freed one's place; the old handle does not reach it.
    run("fresh = HttpManager:New() fresh:SetUrl('http://b') assert(fresh:GetUrl() == 'http://b') fresh:delete()");
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
}

TEST_F(LuaTest, ASingletonsHandleFollowsItAcrossAPurge) {
    myCCUserDefault::purgeSharedUserDefault();
    userDefaultsDirectory();
    run(R"(
        settings = CCUserDefault:sharedUserDefault()
        settings:setIntegerForKey('level', 7)
        settings:flush()
        CCUserDefault:purgeSharedUserDefault()
        assert(settings:getIntegerForKey('level') == 7, settings:getIntegerForKey('level'))
        settings:setIntegerForKey('level', 8)
        assert(CCUserDefault:sharedUserDefault():getIntegerForKey('level') == 8)
    )");
    myCCUserDefault::purgeSharedUserDefault();
}

TEST_F(LuaTest, AfterTheEndAScriptFindsNoDirectorAndItsNodesDoNothing) {
    userDefaultsDirectory();
    myCCDirector* director = myCCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    ASSERT_TRUE(myCCDirector::hasEnded());
    run(R"(
        assert(CCDirector:sharedDirector() == nil)
        local node = CCNode:create()
        node:scheduleUpdate()
        node:unscheduleUpdate()
        node:stopAllActions()
        CCScene:create():addChild(node)
        CCSprite:create():setFlipX(true)
        CCLabelTTF:create('late', 'Arial', 12):setString('later')
        assert(CCLayer:create() == nil)
        CCUserDefault:sharedUserDefault():setIntegerForKey('late', 1)
    )");
    EXPECT_THAT(errorOf("CCDirector:sharedDirector():getWinSize()"), HasSubstr("nil"));
    EXPECT_FALSE(myCCDirector::hasSharedDirector());
    myCCDirector::restartForTests();
    myCCUserDefault::purgeSharedUserDefault();
}

TEST_F(LuaTest, ACastToAClassTheObjectIsNotGivesNil) {
    run(R"(
        local node, sprite = CCNode:create(), CCSprite:create()
        assert(tolua.cast(node, 'CCSprite') == nil)
        assert(tolua.cast(node, 'CCControlButton') == nil)
        assert(tolua.cast(ccp(1, 2), 'CCNode') == nil)
        assert(tolua.cast(kmVec2:new_local(), 'CCNode') == nil)
        assert(tolua.cast(nil, 'CCNode') == nil and tolua.cast(5, 'CCNode') == nil)
        local asNode = tolua.cast(sprite, 'CCNode')
        assert(rawequal(asNode, sprite) and rawequal(tolua.cast(asNode, 'CCSprite'), sprite))
        sprite:setFlipX(true)
        assert(tolua.cast(node, 'CCObject'):getTag() == -1)
    )");
    EXPECT_THAT(errorOf("tolua.cast(CCNode:create(), 'NoSuchClass')"), HasSubstr("no bound class"));
}

TEST_F(LuaTest, NilIsAnObjectOrATextOnlyWhereTheCallAllowsIt) {
    run(R"(
        label = CCLabelTTF:create('a', 'Arial', 12)
        scroll = CCScrollView:create()
        slider = CCControlSlider:create(CCScale9Sprite:create(), CCScale9Sprite:create(), CCSprite:create())
        manager = CCDirector:sharedDirector():getActionManager()
        assert(label and scroll and slider and manager)
    )");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"CCLabelTTF:create(nil, 'Arial', 12)", "argument #2 is 'nil'"},
        {"label:setString(nil)", "error in function 'setString'"},
        {"slider:locationFromTouch(nil)", "error in function 'locationFromTouch'"},
        {"slider:isTouchInside(nil)", "error in function 'isTouchInside'"},
        {"CCControl.isTouchInside(slider, nil)", "error in function 'isTouchInside'"},
        {"manager:addAction(CCActionInterval:create(1), CCString:create('x'), false)", "argument #3"},
        {"label:setString()", "error in function 'setString'"},
    };
    for (const auto& c : cases) EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
    // Where the call itself logs and refuses a null, nil reaches it.
    run("scroll:addChild(nil) label:addChild(nil) manager:addAction(nil, label, false)");
    EXPECT_THAT(log.take(), HasSubstr("child != NULL"));
}

TEST_F(LuaTest, ANodeCannotBeAddedBelowItself) {
    run(R"(
        local top, middle = CCNode:create(), CCNode:create()
        top:addChild(middle)
        middle:addChild(top)
        top:addChild(top)
        assert(top:getParent() == nil and middle:getChildrenCount() == 0)
        top:cleanup()
    )");
    EXPECT_THAT(log.take(), HasSubstr("a node can't be added below itself"));
}

TEST_F(LuaTest, AScenesNestingIsBoundedWhicheverWayAChainIsBuilt) {
    // A chain of a hundred thousand nodes would overflow the stack of every walk of it, down to its destruction; the
    // scene nests at most 256 levels, and the first link past them is refused.
    run(R"(
        local function levelsAbove(node)
            local levels = 1
            while node:getParent() do node, levels = node:getParent(), levels + 1 end
            return levels
        end
        -- Each new node below the last one.
        local top = CCNode:create()
        local last = top
        for i = 2, 100000 do
            local node = CCNode:create()
            last:addChild(node)
            if node:getParent() ~= last then break end
            last = node
        end
        assert(levelsAbove(last) == 256, levelsAbove(last))
        -- Each new node above the last one, and a whole chain below another node.
        local bottom = CCNode:create()
        local root, below = bottom, nil
        for i = 2, 100000 do
            local node = CCNode:create()
            node:addChild(root)
            if root:getParent() ~= node then break end
            root, below = node, root
        end
        assert(levelsAbove(bottom) == 256, levelsAbove(bottom))
        local holder = CCNode:create()
        holder:addChild(root)
        assert(root:getParent() == nil)
        root:removeChild(below, false)
        holder:addChild(below)
        assert(below:getParent() == holder and levelsAbove(bottom) == 256, levelsAbove(bottom))
        top:cleanup()
        holder:cleanup()
    )");
    EXPECT_THAT(log.take(), HasSubstr("the scene would nest too deep"));
}

TEST_F(LuaTest, ACallGivesBackExactlyItsResults) {
    run(R"(
        local xml = [[<map orientation="orthogonal" width="2" height="1" tilewidth="4" tileheight="4">
            <layer name="ground" width="2" height="1"><data encoding="base64">AQAAAAIAAIA=</data></layer></map>]]
        assert(select('#', CCTMXTiledMap:createWithXML(xml, '')) == 1)
        local parent = CCNode:create()
        parent:addChild(CCTMXTiledMap:createWithXML(xml, ''))
        assert(parent:getChildrenCount() == 1)
        assert(select('#', CCLanguageManager:sharedInstance():getStringByKey('missing')) == 1)
        -- Where the call's contract gives a value back through an argument, it comes back.
        local layer = CCTMXTiledMap:createWithXML(xml, ''):layerNamed('ground')
        local gid, flags = layer:tileGIDAt(ccp(1, 0), 0)
        assert(gid == 2 and flags == 0x80000000, tostring(gid) .. ' ' .. tostring(flags))
        assert(select('#', layer:tileGIDAt(ccp(1, 0))) == 1)
        assert(select('#', CCWaterEffectManager:SharedWaterEffectMgr():InitWaterPath('w', 'm', 1, 1)) == 2)
    )");
}

TEST_F(LuaTest, TextsCrossWithEveryByte) {
    run(R"(
        local key = string.rep('\11', 20)
        local digest = HMacSha1(key, 20, 'Hi There', 8)
        assert(#digest == 20 and digest:byte(20) == 0, #digest)
        assert(HMacSha1Hex(key, 20, 'Hi There', 8) == 'B617318655057264E28BC0B6FB378C8EF146BE00')
        assert(HMacSha1Hex('a\0b', 3, 'data', 4) == 'CE98AA3C3AD6CA2FDFB4B77C26BCA55E084100C1')
        assert(HttpManager:UrlEncode('a\0b c') == 'a%00b+c')
        assert(HttpManager:UrlDecode('a%00b') == 'a\0b')
    )");
}

TEST_F(LuaTest, ACallOnNoInstanceKeepsNoFunction) {
    run(R"(
        local handler = function() end
        local weak = setmetatable({handler}, {__mode = 'v'})
        assert(not pcall(TimerQuest.AddDelayQuest, nil, handler, 1))
        assert(not pcall(TimerQuest.AddPeriodQuest, 5, handler, 1, 1))
        handler = nil
        collectgarbage() collectgarbage()
        assert(weak[1] == nil, 'the handler is still registered')
    )");
}

}  // namespace
}  // namespace quellix
