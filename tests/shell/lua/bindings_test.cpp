#include "effects/particles/particle_data_manager.h"
#include "fixture/signal.h"
#include "foundation/geometry/geometry.h"
#include "foundation/log/log.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/user_default.h"
#include "shell/lua/toluafix.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

int tolua_signal_open(lua_State* L);

namespace quellix {
namespace {

using testing::HasSubstr;

TEST_F(LuaTest, ScriptsUseTheFoundationsBindings) {
    run(R"(
        local p = ccp(1, 2)
        assert(tolua.type(p) == 'CCPoint' and p.x == 1 and p.y == 2)
        assert(p:getID() > 0 and p:retainCount() == 1 and p:isSingleReference() and p:isEqual(p))
        assert(addr(p) > 0 and addr(p) ~= addr(ccp(1, 2)))
        assert(p:add(CCPointMake(2, 3)):equals(CCPoint(3, 5)))
        local r = CCRectMake(0, 0, 10, -4)
        assert(r.size.height == 0 and r:getMaxX() == 10 and r:containsPoint(ccp(10, 0)))
        assert(CCRect:new_local(1, -1, 2, 2):intersectsRect(r))
        assert(CCSizeMake(3, 4):equals(CCSize(3, 4)))
        assert(HMacSha1Hex('key', 3, 'The quick brown fox jumps over the lazy dog', 43) ==
               'DE7C9B85B8B78AA6BC8A7A36F70A90701C9DB4D9')
        assert(#HMacSha1('key', 3, 'The quick brown fox jumps over the lazy dog', 43) == 20)
        assert(get_sub_utf_str('a\228\184\173b', 5, 2) == 'a\228\184\173')
        assert(math.abs(CCTime:curTimeSecond() - os.time()) < 5)
        local v = kmVec2AddEx(kmVec2:new_local(), kmVec2:new_local())
        v.x = 3 v.y = 4
        assert(kmVec2Length(v) == 5 and kmVec2ScaleEx(v, 2).y == 8)
        local q = kmQuaternionNormalizeEx(kmQuaternion:new_local())
        assert(tolua.type(q) == 'kmQuaternion')
        collectgarbage()
    )");
}

TEST_F(LuaTest, ScriptsKeepSettingsAndReadTheQualityLevel) {
    const TempDirectory& directory = userDefaultsDirectory();
    run(R"(
        local settings = CCUserDefault:sharedUserDefault()
        settings:setIntegerForKey('level', 7)
        settings:setStringForKey('name', 'a & b')
        settings:flush()
        assert(settings:getIntegerForKey('level') == 7 and settings:getBoolForKey('level') == false)
        assert(settings:getStringForKey('missing') == '' and settings:getFloatForKey('missing') == 0)
        CCUserDefault:purgeSharedUserDefault()
        assert(CCUserDefault:sharedUserDefault():getStringForKey('name') == 'a & b')
        assert(CCUserDefault:getXMLFilePath():sub(-15) == 'UserDefault.xml')

        assert(GetClientSCLevel() == SC_HIGH and SC_LOW == 1 and SC_VERY_LOW == 2)
        StopSCLevel() ResumeSCLevel() IgnoreSCLevelFTS() ResetSCLevel()
        local performance = PerformanceModule:sharePerformance()
        performance:StartSimpleTimer('load')
        assert(performance:StopSimpleTimer('load') >= 0 and performance:StopSimpleTimer('load') == -1)
    )");
    myCCUserDefault::purgeSharedUserDefault();
    EXPECT_THAT(directory.read("UserDefault.xml").value_or(""), HasSubstr("<name>a &amp; b</name>"));
}

TEST_F(LuaTest, AScriptsMistakeIsALuaErrorNeverACrash) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"ccp('x', 2)", "error in function 'ccp'"},
        {"HMacSha1(1, 'no', 'data', 4)", "error in function 'HMacSha1'"},
        {"ccp(1, 2):equals(nil)", "error in function 'equals'"},
        {"ccp(1, 2).equals(5, ccp(1, 1))", "error in function 'equals'"},
        {"CCRectMake(0, 0, 1, 1):containsPoint(CCSize(1, 1))", "error in function 'containsPoint'"},
        {"kmVec2Length(3)", "error in function 'kmVec2Length'"},
    };
    for (const auto& c : cases) EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
    run("assert(get_sub_utf_str('abc', 1e300, -1e300) == '')");  // out-of-range numbers are held to the range
}

TEST_F(LuaTest, ADeadObjectIsALuaError) {
    Ref<CCPoint> point = makeRef<CCPoint>(1, 2);
    engine->pushCCObject(point, "CCPoint");
    lua_setglobal(L, "held");
    run("assert(held.x == 1 and held:equals(ccp(1, 2)))");
    point = nullptr;
    EXPECT_THAT(errorOf("return held.x"), HasSubstr("no longer exists"));
    EXPECT_THAT(errorOf("return ccp(1, 2):equals(held)"), HasSubstr("no longer exists"));
    run("held = nil collectgarbage()");
}

TEST_F(LuaTest, ATypeCheckThatPassedStillRefusesOtherTypes) {
    // Checks remember a class that passed for a type; what the class of each value is, is asked anew each call.
    run(R"(
        local sprite, node = CCSprite:create(), CCNode:create()
        for _ = 1, 3 do sprite:setPosition(1, 2) sprite:setFlipX(true) node:setPosition(3, 4) end
        assert(not pcall(CCSprite.setFlipX, node, true), 'a node is no sprite')
        assert(not pcall(CCNode.setPosition, {}, 1, 2), 'nor is a table a node')
        assert(not pcall(CCNode.setPosition, ccp(1, 2), 1, 2), 'nor a point')
        local spriteClass = getmetatable(sprite)
        debug.setmetatable(sprite, getmetatable(node))
        local refused = not pcall(CCSprite.setFlipX, sprite, true)
        debug.setmetatable(sprite, spriteClass)
        assert(refused, 'an object is of the class its metatable says')
        sprite:setFlipX(false)
    )");
}

TEST_F(LuaTest, AnObjectKeepsTheIdAndTypeOfItsFirstPush) {
    Ref<CCPoint> point = makeRef<CCPoint>();
    const int id = static_cast<int>(point->GetId());
    engine->pushCCObject(point, "CCPoint");
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, id + 1, &point->m_nScriptId, point.get(), "CCObject"), 0);
    EXPECT_EQ(point->m_nScriptId, id);
    EXPECT_EQ(lua_touserdata(L, -1), lua_touserdata(L, -2));  // one script object for one native object
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_type_mapping");
    lua_rawgeti(L, -1, id);
    EXPECT_STREQ(lua_tostring(L, -1), "CCPoint");
    lua_settop(L, 0);

    EXPECT_EQ(toluafix_pushusertype_ccobject(L, 1, nullptr, nullptr, "CCPoint"), 0);
    engine->pushCCObject(nullptr, "CCPoint");
    EXPECT_EQ(top(), 2);  // a null object is one nil, so argument counts hold
}

TEST_F(LuaTest, ObjectsThatScriptsMakeAreTheirsToCollect) {
    run("made = ccp(1, 2) weak = setmetatable({made}, {__mode = 'v'})");
    run("made = nil collectgarbage() collectgarbage() assert(weak[1] == nil)");
}

TEST_F(LuaTest, GeneratedBindingsTakeFunctionsTablesAndObjectsWithASecondBase) {
    tolua_signal_open(L);
    Ref<Signal> signal = Signal::create();
    engine->pushCCObject(signal, "Signal");
    lua_setglobal(L, "signal");
    run(R"(
        signal:setHandler(function(s, v) assert(rawequal(s, signal)) return v * 2 + s:getTag() end)
        signal:setTable({answer = 42})
    )");
    EXPECT_EQ(signal->fire(10), 27);
    EXPECT_EQ(top(), 0);
    engine->PushMemberInTableHandle(signal->getTable(), "answer");
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_settop(L, 0);
    EXPECT_THAT(errorOf("signal:setHandler(5)"), HasSubstr("error in function 'setHandler'"));
    EXPECT_THAT(errorOf("signal:setTable('no table')"), HasSubstr("error in function 'setTable'"));
    run("made = Signal:create() assert(made:getTag() == 7)");

    signal = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(errorOf("signal:fire(1)"), HasSubstr("no longer exists"));
    EXPECT_THAT(errorOf("made:getTag()"), HasSubstr("no longer exists"));
}

TEST_F(LuaTest, ScriptsSetTheParticleRootPaths) {
    run(R"(
        local manager = CCParticleDataManager:SharedParticleDataMgr()
        manager:SetScriptRootPath('res\\effect\\script')
        manager:SetTextureRootPath('/assets/media/effect/texture')
        manager:SetMeshRootPath('')
        assert(not manager:IsParticleTemplateExist('fire'))
    )");
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    EXPECT_EQ(manager->GetScriptRootPath(), "res\\effect\\script/");
    EXPECT_EQ(manager->GetTextureRootPath(), "/assets/media/effect/texture/");
    EXPECT_EQ(manager->GetMeshRootPath(), "");
    myCCParticleDataManager::PurgeParticleDataMgr();
}

}  // namespace
}  // namespace quellix
