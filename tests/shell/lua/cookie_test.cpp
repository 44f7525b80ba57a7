/*
 * Saves tables from the Lua global Cookies to files in a temporary directory and reads them back,
 * through the engine, the CCookieManager binding or a bare handler. The engine's round trips call
 * restart() between writing and CreateCookie, so that what is found afterwards can only have come
 * from the file. The fixture's engine and L are replaced at that point. Other tests cover what may
 * enter Cookies at all, and writes and reads that must fail without harming what is there.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/io/whole_file.h"
#include "shell/lua/cookie_handler.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;

class CookieTest : public LuaTest {
protected:
    /// As the game does on its next start: a new engine, and so a new `Cookies`.
    void restart() {
        // The old manager goes before a new engine is asked for, and the unique_ptr then hands
        // that engine to the new manager; engine stays as a plain pointer to it. L must be fetched
        // again because it pointed into the replaced engine's state.
        myCCScriptEngineManager::purgeSharedManager();
        engine = myCCLuaEngine::defaultEngine();
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        L = engine->getLuaState();
    }
    std::optional<std::string> fileOf(const std::string& name) { return directory.read(name + ".cfg"); }

    TempDirectory directory;
};

TEST_F(CookieTest, SavedDataComesBackUnchangedAfterARestart) {
    // Values that a careless number or string format would spoil: with six digits 1.25 and
    // 1.2500001 become one key, 1/3 loses bits, and 1/0 has no numeral. The zero byte is followed
    // by the digits 12 because a short escape \0 would merge with them into \012, a line feed.
    run(R"(
        Cookies.Common = {login_data = {value = {
            last_account = 'tom', last_time = 1700000001, last_ticket = 'say "hi"\r\n\\ and \0' .. '12 then',
        }}}
        Cookies.Common.numbers = {[0.1] = 'a tenth', [1.25] = 'one', [1.2500001] = 'another', [2^53] = 'big',
                                  [-0.5] = true, tiny = 5e-324, third = 1/3, inf = 1/0, [1] = false})");
    run("assert(CCookieManager:sharedCookieManager():CreateCookie('Fresh', '" + directory.path() + "') == true)");
    run("CCookieManager:sharedCookieManager():WriteSingleCookie('Common', 'Common', '" + directory.path() + "')");
    ASSERT_TRUE(fileOf("Common"));

    restart();
    EXPECT_TRUE(engine->CreateCookie("Common", directory.path().c_str()));
    run(R"(
        local value = Cookies.Common.login_data.value
        assert(value.last_account == 'tom')
        assert(value.last_time == 1700000001, 'time ' .. tostring(value.last_time))
        assert(value.last_ticket == 'say "hi"\r\n\\ and \0' .. '12 then', 'ticket ' .. value.last_ticket)
        local n = Cookies.Common.numbers
        assert(n[0.1] == 'a tenth' and n[1.25] == 'one' and n[1.2500001] == 'another' and n[2^53] == 'big')
        assert(n[-0.5] == true and n.tiny == 5e-324 and n.third == 1/3 and n.inf == 1/0 and n[1] == false)
        assert(getmetatable(Cookies.Common) == getmetatable(Cookies), 'rebuilt through the filter'))");
    char ticket[64] = "";
    EXPECT_EQ(engine->getLuaVariable("sssss>s", "Cookies", "Common", "login_data", "value", "last_account", ticket,
                                     uint32_t{sizeof ticket}),
              0);
    EXPECT_STREQ(ticket, "tom");
    // The ticket lies only inside the enciphered file.
    EXPECT_THAT(*fileOf("Common"), Not(HasSubstr("hi")));
    EXPECT_THAT(log.take(), Not(HasSubstr("hi")));
}

// The path splits at its dot into we"ird and in]side, whose quote and bracket would break out of a
// carelessly written key. The cookie's name and path differ, yet reading weird restores the table
// at its full path.
TEST_F(CookieTest, KeyPathPartsAreEscapedAndAShortTextIsSaved) {
    run(R"(Cookies['we"ird'] = {['in]side'] = {x = 1}})");
    EXPECT_TRUE(engine->WriteCookie("weird", "we\"ird.in]side", directory.path().c_str()));
    run("Cookies.y = {}");
    EXPECT_TRUE(engine->WriteCookie("y", "y", directory.path().c_str()));
    restart();
    engine->CreateCookie("weird", directory.path().c_str());
    engine->CreateCookie("y", directory.path().c_str());
    run(R"(assert(Cookies['we"ird']['in]side'].x == 1); assert(type(Cookies.y) == 'table'))");
}

TEST_F(CookieTest, AWriteThatCannotCompleteReturnsFalseAndKeepsTheOldFile) {
    const char* dir = directory.path().c_str();
    run("Cookies.Common = {a = 1}");
    ASSERT_TRUE(engine->WriteCookie("Common", "Common", dir));
    const std::optional<std::string> saved = fileOf("Common");

    // A table that contains itself has no finite text, so the write must fail rather than recurse
    // without end.
    run("Cookies.Common.loop = {}; rawget(Cookies.Common, 'loop').back = Cookies.Common");
    EXPECT_FALSE(engine->WriteCookie("Common", "Common", dir));
    run("Cookies.Common.loop = nil; rawset(Cookies.Common, 'loop', nil); Cookies.Other = 5");
    EXPECT_FALSE(engine->WriteCookie("Common", "Other.deeper", dir));  // no table along the path
    EXPECT_EQ(fileOf("Common"), saved);
    EXPECT_FALSE(fileOf("Other"));

    // A directory under the cookie's file name makes it impossible to put the file in place.
    std::filesystem::create_directory(directory / "Blocked.cfg");
    run("Cookies.Blocked = {b = 2}");
    EXPECT_FALSE(engine->WriteCookie("Blocked", "Blocked", dir));
    EXPECT_TRUE(std::filesystem::is_directory(directory / "Blocked.cfg"));
}

TEST_F(CookieTest, WritingAllSavesEveryNamedCookie) {
    run("Cookies.Common = {a = 1}; Cookies['7'] = {b = 2}; Cookies['a.b'] = {c = 3}");
    run(R"(
        local manager = CCookieManager:new()
        assert(manager:GetCookiePath() == './cookies/')
        manager:WriteAllCookie(')" +
        directory.path() + "')");
    EXPECT_TRUE(fileOf("Common"));
    EXPECT_TRUE(fileOf("7"));
    EXPECT_FALSE(fileOf("a.b"));  // its key path a.b leads to no table
    // Without a key path a cookie writes its own table, as scripts call it: WriteSingleCookie("plain").
    run("Cookies.plain = {v = 'kept'}; Cookies.common = {v = 'other'}");
    run("CCookieManager:new():WriteSingleCookie('plain', nil, '" + directory.path() + "')");
    restart();
    engine->CreateCookie("plain", directory.path().c_str());
    engine->CreateCookie("7", directory.path().c_str());
    run("assert(Cookies.plain.v == 'kept' and Cookies.common == nil); assert(Cookies['7'].b == 2)");
}

TEST_F(CookieTest, TheFilterLetsOnlyPlainDataIn) {
    // A table is refused whole when it holds a function or more than 50 tables at all depths.
    // nest(50) holds 50 and passes; wide holds two empty tables, the nest(48) table and the 48
    // inside it, 2 + 1 + 48 = 51, and is refused.
    run(R"(
        Cookies.f = function() end
        Cookies.u = {print}
        Cookies.t = {1, 2, {3}}
        local function nest(n) local t = {} for i = 1, n do t = {t} end return t end
        Cookies.fifty = nest(50)      -- 50 tables inside, all depths together
        Cookies.fiftyOne = nest(51)
        Cookies.wide = {{}, {}, nest(48)})");
    // Refusal is silent: the key just stays nil. Only the table assigned into Cookies gets the
    // filter's metatable, not the {3} within it, and through that metatable a later t.g is checked
    // too.
    run(R"(
        assert(Cookies.f == nil and Cookies.u == nil)
        local mt = getmetatable(Cookies)
        assert(getmetatable(Cookies.t) == mt and getmetatable(Cookies.t[3]) == nil)
        assert(Cookies.fifty and Cookies.fiftyOne == nil and Cookies.wide == nil)
        Cookies.t.g = coroutine.create(print)
        assert(rawget(Cookies.t, 'g') == nil))");
}

TEST_F(CookieTest, AFileThatIsNotACookieRunsNothingAndGivesAnEmptyCookie) {
    // The explicit length 12 keeps the zero bytes, at which a conversion from a plain literal
    // would stop.
    directory.write("Bad.cfg", std::string("KOOX\1\0\0\0\5\0\0\0", 12) + "x=1;y");
    run("x = 0");
    // Still returns 1, while x stays 0, so the text after the header never ran.
    EXPECT_EQ(engine->CreateCookie("Bad", directory.path().c_str()), 1);
    run("assert(x == 0); assert(next(Cookies.Bad) == nil)");
}

TEST_F(CookieTest, TheCookieKeyIsASetting) {
    run("ConfigTable = {ScriptModule = {cookie_key = 77}}; Cookies.Keyed = {v = 1}");
    ASSERT_TRUE(engine->WriteCookie("Keyed", "Keyed", directory.path().c_str()));
    // The new state has no ConfigTable, so the first read uses the default key and yields an empty
    // cookie; setting the same key again makes the same file readable.
    restart();
    engine->CreateCookie("Keyed", directory.path().c_str());
    run("assert(Cookies.Keyed.v == nil, 'read under the default key')");
    run("ConfigTable = {ScriptModule = {cookie_key = 77}}; Cookies.Keyed = nil");
    engine->CreateCookie("Keyed", directory.path().c_str());
    run("assert(Cookies.Keyed.v == 1)");
}

TEST(CookieHandlerTest, AnyTextIsSavedAndRuns) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    TempDirectory directory;
    myCookieHandler cookies;
    cookies.Init(L);
    // Saved with a backslash and no final slash, read with forward slashes: both must name the
    // same directory, which does not exist before the save.
    EXPECT_TRUE(cookies.SaveToFile("tiny", "y=1", (directory.path() + "\\sub").c_str()));
    EXPECT_TRUE(cookies.ReadCookie("tiny", (directory.path() + "/sub/").c_str()));
    lua_getglobal(L, "y");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_close(L);
}

}  // namespace
}  // namespace quellix
