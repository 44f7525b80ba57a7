#include "shell/lua/lua_kit.h"

#include <optional>

#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class LuaKit : public LuaTest {
protected:
    LuaKit() {
        lua_kit::init(L);
        run("alerts = {} function _ALERT(text) alerts[#alerts + 1] = text end");
    }
    std::string alert(int index) {
        lua_getglobal(L, "alerts");
        lua_rawgeti(L, -1, index);
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 2);
        return text;
    }
};

TEST_F(LuaKit, CopiedHandlesHoldRegistrationsOfTheirOwn) {
    luaL_dostring(L, "return function() return 'called' end");
    std::optional<lua_kit::function> first(std::in_place, L, -1);
    lua_pop(L, 1);
    lua_kit::function second = *first;
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(second.id(), 2);
    first.reset();
    second.push(L);
    lua_call(L, 0, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "called");
    lua_pop(L, 1);
    lua_kit::get_lua_function_by_refid(L, 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    lua_pushnumber(L, 3);
    const lua_kit::table notATable(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(notATable.is_nil());
    EXPECT_TRUE(lua_kit::table().is_nil());
}

TEST_F(LuaKit, VariantsKeepEveryKind) {
    run("sample = {1, 'two', true, {}, print}");
    lua_getglobal(L, "sample");
    std::vector<lua_kit::variant> values;
    for (int i = 1; i <= 5; ++i) {
        lua_rawgeti(L, -1, i);
        values.emplace_back(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    const std::vector<lua_kit::variant> copies = values;
    EXPECT_EQ(copies[0].number(), 1);
    EXPECT_EQ(copies[1].string(), "two");
    EXPECT_TRUE(copies[2].boolean());
    values.clear();
    for (const lua_kit::variant& value : copies) value.push_me();
    lua_getglobal(L, "sample");
    for (int i = 1; i <= 5; ++i) {
        lua_rawgeti(L, -1, i);
        EXPECT_TRUE(lua_rawequal(L, -1, i)) << i;
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    lua_kit::variant().push_me();
    EXPECT_EQ(top(), 0);
}

TEST_F(LuaKit, SixtyFourBitIntegersCompareAsNumbers) {
    lua_kit::push_u64(L, 256);
    lua_setglobal(L, "big");
    lua_kit::push_u64(L, 255);
    lua_setglobal(L, "small");
    lua_kit::push_s64(L, -5);
    lua_setglobal(L, "negative");
    lua_kit::push_s64(L, 3);
    lua_setglobal(L, "three");
    lua_kit::push_u64(L, UINT64_MAX);
    lua_setglobal(L, "largest");
    run(R"(
        assert(big > small and small <= big and not (big < small))
        assert(negative < three and tostring(negative) == '-5')
        assert(tostring(largest) == '18446744073709551615' and getmetatable(largest).__name == '__u64')
        -- A plain number, or a string that reads as one, is held to the type's range.
        local u64, s64 = getmetatable(largest).__tostring, getmetatable(negative).__tostring
        assert(u64(1e300) == '18446744073709551615' and u64(-1) == '0' and u64(0/0) == '0' and u64('1e400') == u64(1e300))
        assert(s64(-1e300) == '-9223372036854775808' and s64(1/0) == '9223372036854775807' and s64(-2.5) == '-2')
    )");
}

TEST_F(LuaKit, ErrorsAreReportedWithTheirCallStack) {
    EXPECT_NE(lua_kit::dostring(L, "local function inner() error('kit broke') end inner()"), 0);
    EXPECT_THAT(alert(1), HasSubstr("kit broke"));
    run("local frames = table.concat(alerts, '\\n', 2) assert(frames:find(':1: in'), frames)");
    EXPECT_NE(lua_kit::dobuffer(L, "return +", 8), 0);
    EXPECT_EQ(lua_kit::dostring(L, "return 1"), 0);
    EXPECT_EQ(top(), 0);

    std::vector<std::string> notified;
    lua_kit::ERROR_NOTIFY_FUNCTION = [](void* sink, const char* format, va_list args) {
        char text[64];
        vsnprintf(text, sizeof text, format, args);
        static_cast<std::vector<std::string>*>(sink)->push_back(text);
    };
    lua_kit::ERROR_NOTIFY_FUNCTION_USERDATA = &notified;
    lua_kit::print_error(L, "%d apples", 3);
    lua_kit::ERROR_NOTIFY_FUNCTION = nullptr;
    EXPECT_THAT(notified, ElementsAre("3 apples"));
}

}  // namespace
}  // namespace quellix
