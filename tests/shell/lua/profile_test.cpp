#include <algorithm>

#include "shell/lua/lua_profile.h"
#include "shell/lua/snapshot.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

TEST_F(LuaTest, TheProfilerCountsEachLuaFunction) {
    run("function work(n) local s = 0 for i = 1, n do s = s + i end return s end");
    LuaProfile profile;
    profile.Init(L);
    profile.StartProfile();
    run("work(10) work(20)");
    profile.SetHooksFlag(0);
    const auto& profiles = LuaProfile::profiles();
    const auto work = std::find_if(profiles.begin(), profiles.end(), [](const auto& entry) {
        return entry.second.name.find("function work(n)") != std::string::npos;
    });
    ASSERT_NE(work, profiles.end());
    EXPECT_EQ(work->first, work->second.name + "1");
    EXPECT_EQ(work->second.callCount, 2);
    EXPECT_GE(work->second.totalMilliseconds, 0);
    profile.EndProfile();
    EXPECT_TRUE(LuaProfile::profiles().empty());
    profile.Stop();
    profile.EndProfile();  // with no state left
    profile.StartProfile();
    EXPECT_TRUE(LuaProfile::profiles().empty());
}

TEST_F(LuaTest, WithTheHookOffNothingIsProfiled) {
    run("function work() return 1 end work()");
    EXPECT_TRUE(LuaProfile::profiles().empty());
    engine->StopProfile();
    engine->Close();
}

TEST_F(LuaTest, ASnapshotNamesEveryReferrer) {
    run(R"(
        shared = {}
        holder = {inner = shared}
        weak = setmetatable({shared}, {__mode = 'v'})
        local snap = memory.snapshot()
        local text
        for k, v in pairs(snap) do if v:find('inner') and v:find('shared') then text = v end end
        assert(text, 'the shared table is listed')
        assert(text:sub(1, 6) == 'table\n', text)
        local lines = 0
        for _ in text:gmatch('\n') do lines = lines + 1 end
        assert(lines == 3, text)  -- the kind, and one line for each of the two tables that hold it
    )");
}

TEST_F(LuaTest, TheSnapshotOpensOnlyInTheMainThread) {
    lua_State* thread = lua_newthread(L);
    lua_pushcfunction(thread, luaopen_snapshot);
    EXPECT_NE(lua_pcall(thread, 0, 0, 0), 0);
    EXPECT_THAT(lua_tostring(thread, -1), HasSubstr("Must require in main thread"));
}

}  // namespace
}  // namespace quellix
