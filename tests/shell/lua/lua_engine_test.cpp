/*
 * Drives one Lua engine from C++ and from scripts, and checks values, return codes, log lines and
 * the height of the Lua stack. Calls go in by letter format, by C++ type or by a stored handler,
 * and run on the state L that the fixture shares with the engine; functions defined by run() are
 * the other end. Stack height matters because these calls can happen inside a running binding,
 * whose own values must survive. Later tests cover error upload, closing, hot reload, module
 * loading and table handles.
 */
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "quellix/script/script_handler.h"
#include "quellix/sprites/sprite.h"
#include "shell/lua/toluafix.h"
#include "support/file_roots.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

TEST_F(LuaTest, ArgumentAndResultLettersCrossBothWays) {
    run("function echo(...) return ... end");
    int i = 0;
    uint32_t u = 0;
    int64_t l = 0;
    uint64_t ul = 0;
    double d = 0;
    char text[8];
    char cut[4];
    uint32_t cutCapacity = sizeof cut;
    // Letters before > are arguments, those after it results. As an argument s# takes a pointer
    // and a length; as a result s takes a buffer and its capacity, while s# takes the capacity by
    // pointer and stores the copied length there. cut holds 4 bytes, so it gets lon and a zero,
    // and cutCapacity goes from 4 to 3.
    EXPECT_EQ(engine->CallFunctionDirectly("echo", "iIlLds#s>iIlLdss#", -7, 4000000000u, int64_t{-1} << 40,
                                           uint64_t{1} << 50, 2.5, "a\0b", 3, "longer than four", &i, &u, &l, &ul, &d,
                                           text, uint32_t{sizeof text}, cut, &cutCapacity),
              0);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, int64_t{-1} << 40);
    EXPECT_EQ(ul, uint64_t{1} << 50);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(std::string(text, 3), std::string("a\0b", 3));  // the whole string, zero byte and all
    EXPECT_STREQ(cut, "lon");
    EXPECT_EQ(cutCapacity, 3u);
    EXPECT_EQ(top(), 0);
}

// Each C++ type gives its letter; results follow a '>' in the order given.
static_assert(std::string_view(luaCallFormat<>()).empty());
static_assert(std::string_view(
                  luaCallFormat<bool, int, int16_t, uint8_t, unsigned, uint32_t, int64_t, uint64_t, float, double>()) ==
              "biiIIIlLdd");
// Only std::string and std::string_view carry their length, so they give s#; text behind a char
// pointer ends at its first zero byte.
static_assert(std::string_view(luaCallFormat<const char*, char*, std::string, std::string_view, ScriptObject>()) ==
              "sss#s#u");
static_assert(std::string_view(luaCallFormat<myCCNode*, const myCCSprite*, CCObject*, CCArray*>()) == "nnoo");
// The first result target puts in the one >, and the targets after it add only their letters.
static_assert(
    std::string_view(luaCallFormat<uint32_t, int*, uint32_t*, int64_t*, uint64_t*, double*, std::span<char>>()) ==
    "I>iIlLds");
static_assert(std::string_view(luaCallFormat<int*>()) == ">i");

// A type with no letter, or an argument after a result, does not compile.
template <class... Args>
concept Callable = requires(myCCLuaEngine& engine, const Args&... args) {
    engine.CallFunction("f", args...);
};
static_assert(Callable<int, const char*, double*>);
static_assert(!Callable<char>);
static_assert(!Callable<std::nullptr_t>);
static_assert(!Callable<TouchEvent>);
static_assert(!Callable<long double>);
static_assert(!Callable<std::vector<int>>);
static_assert(!Callable<short*>);
// A result needs a target that can be written, so pointers and spans to const are refused.
static_assert(!Callable<const int*>);
static_assert(!Callable<std::span<const char>>);
static_assert(!Callable<std::string*>);
static_assert(!Callable<int*, int>);

TEST_F(LuaTest, TypedCallsPushEachTypeAsItsLetterAndStoreTheResults) {
    // Returns the type names of all arguments, joined, and then every argument from the second on,
    // so kinds is filled first and i receives -7, not the leading true.
    run("function echo(...) local t = {} for i = 1, select('#', ...) do t[i] = type((select(i, ...))) end "
        "return table.concat(t, ','), select(2, ...) end");
    char kinds[64] = "";
    int i = 0;
    uint32_t u = 0;
    int64_t l = 0;
    uint64_t ul = 0;
    double d = 0;
    char text[8] = "";
    const std::string bytes("a\0b", 3);
    EXPECT_EQ(engine->CallFunction("echo", true, -7, 4000000000u, int64_t{-1} << 40, uint64_t{1} << 50, 2.5f, bytes,
                                   std::span<char>(kinds), &i, &u, &l, &ul, &d, std::span<char>(text)),
              0);
    EXPECT_STREQ(kinds, "boolean,number,number,number,number,number,string");
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, int64_t{-1} << 40);
    EXPECT_EQ(ul, uint64_t{1} << 50);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(std::string(text, 3), bytes);  // the exact bytes, zero byte and all
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(top(), 0);

    run("function count(...) return select('#', ...) end");
    EXPECT_EQ(engine->CallFunction("count", &i), 0);
    EXPECT_EQ(i, 0);
    run("function flag(b) return b and 1 or 0 end");
    // Only nil and false are false in Lua; a bool pushed as the number 0 would count as true and
    // give 1.
    EXPECT_EQ(engine->CallFunction("flag", false, &i), 0);
    EXPECT_EQ(i, 0);
}

TEST_F(LuaTest, AHandlersTypedCallPushesTheLettersOfItsTypesAndLeavesTheStack) {
    run("function describe(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end "
        "seen = table.concat(t, ' ') return 40 + select('#', ...) end");
    lua_getglobal(L, "describe");
    const ScriptHandler handler(toluafix_ref_function(L, -1));
    // The handler keeps its function by reference, so the stack can be emptied before the call.
    lua_settop(L, 0);
    EXPECT_TRUE(handler.invoke("describe", false, 3u, 2.5, std::string_view("a b")));
    run("assert(seen == 'false 3 2.5 a b', seen)");
    EXPECT_TRUE(handler.invoke("describe"));
    run("assert(seen == '', seen)");
    int result = 0;
    lua_getglobal(L, "describe");
    EXPECT_EQ(callInStackTop(*engine, "describe", int64_t{-5}, &result), 0);
    EXPECT_EQ(result, 41);
    lua_settop(L, 0);
    EXPECT_FALSE(ScriptHandler().invoke("nobody", 1));
    EXPECT_EQ(top(), 0);
}

TEST_F(LuaTest, ATextResultNeverRunsPastItsBuffer) {
    run("function long() return string.rep('x', 100), 12.5 end");
    // Six bytes hold five letters and the closing zero; the ? filler would show a byte that was
    // not written.
    char buffer[6] = "?????";
    EXPECT_EQ(engine->CallFunctionDirectly("long", ">s", buffer, uint32_t{sizeof buffer}), 0);
    EXPECT_STREQ(buffer, "xxxxx");
    EXPECT_EQ(engine->getLuaVariable("s>s", "_VERSION", buffer, uint32_t{4}), 0);
    EXPECT_STREQ(buffer, "Lua");
}

TEST_F(LuaTest, AResultOfTheWrongTypeLeavesItsTargetAndTheRestGoOn) {
    run("function pair() return 'no number', 'text' end");
    // Text that is no number leaves the target at 41, yet the call still returns 0 and the next
    // result is stored.
    int untouched = 41;
    char text[8] = "";
    EXPECT_EQ(engine->CallFunctionDirectly("pair", ">is", &untouched, text, uint32_t{sizeof text}), 0);
    EXPECT_EQ(untouched, 41);
    EXPECT_STREQ(text, "text");
    EXPECT_THAT(log.take(), HasSubstr("CallFunction[pair] result fmt error: is."));
}

TEST_F(LuaTest, FailedCallsLeaveTheStackLevel) {
    run("function fails() error('broken') end");
    lua_pushinteger(L, 1);  // what a running binding has on the stack
    // 1 means that there was no function to call, -1 that the call was made and failed or, with q,
    // that the format has an unknown letter.
    EXPECT_EQ(engine->CallFunctionDirectly("missing", "i", 1), 1);
    EXPECT_EQ(engine->CallFunctionDirectly("fails", "i", 1), -1);
    EXPECT_EQ(engine->CallGlobalFunctionAdv("fails", ""), -1);
    EXPECT_EQ(engine->CallGlobalFunctionAdv("missing", ""), 1);
    EXPECT_EQ(engine->CallFunctionDirectly("fails", "q"), -1);
    EXPECT_EQ(top(), 1);
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("CallFunctionDirectly Failed! FuncName:missing is not exist!"));
    EXPECT_THAT(lines, HasSubstr("Call Function[fails] Error."));
    EXPECT_THAT(lines, HasSubstr("Call Function[Fuction_name:fails] Error info stack top"));
    EXPECT_THAT(lines, HasSubstr("VCallFunctionInStackTop Failed! Stack top is not function! name is missing"));
    EXPECT_THAT(lines, HasSubstr("CallFunction[fails] args_fmt error: q"));
    EXPECT_THAT(lines, HasSubstr("broken"));
    EXPECT_THAT(lines, HasSubstr("    File: [string \"function fails() error('broken') end\"], Currentline: 1"));
}

TEST_F(LuaTest, AStackTopCallKeepsItsFunction) {
    run("function twice(x) return x * 2 end");
    lua_getglobal(L, "twice");
    int result = 0;
    // The function stays on the stack after the call, so the caller can call it again and has to
    // pop it in the end.
    EXPECT_EQ(engine->CallFunctionInStackTop("twice", "i>i", 21, &result), 0);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(top(), 1);
    EXPECT_TRUE(lua_isfunction(L, -1));
}

// A native function that scripts call, and that calls back into the scripts.
int callBack(lua_State* L) {
    // Calls the script function inner with the depth and returns its result; a failed call comes
    // back as status times 1000, so -1 gives -1000. The save and restore bracket removes the
    // pushed string, and since inner may call this function again, such brackets nest and must
    // stay paired.
    auto* engine = static_cast<myCCLuaEngine*>(scriptEngine());
    const int depth = static_cast<int>(lua_tointeger(L, 1));
    int result = -100;
    engine->SaveStackTop();
    lua_pushstring(L, "clutter that the restore removes");
    const int status = engine->CallFunctionDirectly("inner", "i>i", depth, &result);
    engine->RestoreStackTop();
    lua_pushinteger(L, status == 0 ? result : status * 1000);
    return 1;
}

TEST_F(LuaTest, NativeToLuaToNativeNestsFailsAndYieldsWithALevelStack) {
    lua_register(L, "callBack", callBack);
    run(R"(
        function inner(depth)
            if depth == 0 then error('at the bottom') end
            if depth == 5 then return 5 end
            return callBack(depth - 1) + 1
        end
        function outer(depth) return callBack(depth) end
        function inCoroutine(depth)
            local co = coroutine.create(function(d)
                local got = callBack(d)
                coroutine.yield(got)
                return callBack(d) + 100
            end)
            local _, first = coroutine.resume(co, depth)
            local _, second = coroutine.resume(co)
            return first + second
        end
    )");
    const int before = top();
    // The outermost level: the nested calls save and restore their own in between, and the nil
    // pushed later is removed by the matching restore.
    engine->SaveStackTop();
    int result = 0;
    EXPECT_EQ(engine->CallFunctionDirectly("outer", "i>i", 8, &result), 0);
    EXPECT_EQ(result, 8);  // 5 at depth 5, plus one for each of the three levels above it
    EXPECT_EQ(engine->CallFunctionDirectly("outer", "i>i", 3, &result), 0);
    // inner(0) raises, so the deepest callBack gives -1000, and inner(1), inner(2) and inner(3)
    // add one each: -997. The error ends at the call that met it.
    EXPECT_EQ(result, -1000 + 3);  // the innermost call failed; each level above still returned
    EXPECT_EQ(engine->CallFunctionDirectly("inCoroutine", "i>i", 6, &result), 0);
    // The coroutine yields 6 in mid-run and returns 6 + 100 after being resumed, both values
    // having gone through callBack.
    EXPECT_EQ(result, 6 + 6 + 100);
    lua_pushnil(L);
    engine->RestoreStackTop();
    EXPECT_EQ(top(), before);
    EXPECT_THAT(log.take(), HasSubstr("at the bottom"));
}

TEST_F(LuaTest, AHandlerCallRemovesItsArgumentsAndLeavesNothing) {
    run(R"(
        handlers = {}
        function register(f) return f end
        calls = {}
    )");
    // Compiles a chunk that returns a function, stores the function under a numeric handle and
    // pops it, leaving the stack as it was.
    auto handlerOf = [&](const char* code) {
        luaL_dostring(L, code);
        const int id = toluafix_ref_function(L, -1);
        lua_pop(L, 1);
        return id;
    };
    const int sum = handlerOf("return function(a, b) return a + b end");
    const int flag = handlerOf("return function() return true end");
    // The error object is a table, not text, so reporting it must not rely on a message string.
    const int fails = handlerOf("return function() error({}) end");
    lua_pushstring(L, "beneath");
    // The rows run in order, and a traceback function once defined stays for the next rows.
    // Without one the engine logs the error itself. A true result comes back as 1; a failure or an
    // unknown handle such as 9999 as 0.
    const struct {
        int handler;
        int expected;
        std::string traceback;
    } cases[] = {
        {sum, 5, ""},
        {flag, 1, ""},
        {fails, 0, ""},
        {9999, 0, ""},
        {sum, 5, "function __G__TRACKBACK__(m) calls[#calls + 1] = m end"},
        {fails, 0, "function __G__TRACKBACK__(m) calls[#calls + 1] = m return 'handled' end"},
    };
    for (const auto& c : cases) {
        if (!c.traceback.empty()) run(c.traceback);
        // Both arguments are pushed above the text beneath and must be gone afterwards, even when
        // the handler does not exist.
        lua_pushinteger(L, 2);
        lua_pushinteger(L, 3);
        EXPECT_EQ(engine->executeFunctionByHandler(c.handler, 2), c.expected);
        EXPECT_EQ(top(), 1);
        EXPECT_STREQ(lua_tostring(L, 1), "beneath");
    }
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("[LUA ERROR] (error object is a table value)"));
    EXPECT_THAT(lines, HasSubstr("[LUA ERROR] function refid '9999' does not reference a Lua function"));
    run("assert(#calls == 1 and type(calls[1]) == 'table')");
}

TEST_F(LuaTest, ScriptEventsPassTheirArgumentsAndLeaveTheStackAsTheyFoundIt) {
    // record returns how many events it has seen, so the expected results count up 1, 2, 3 and so
    // on.
    run(R"(
        seen = {}
        function record(...) seen[#seen + 1] = {...} return #seen end
    )");
    lua_getglobal(L, "record");
    const ScriptHandler handler(toluafix_ref_function(L, -1));
    lua_settop(L, 0);
    lua_pushstring(L, "a binding's own value");
    const kmVec2 touches[] = {{1, 2}, {3, 4}};
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeNodeEvent, NodeEvent::Enter), 1);
    // The value 2 is not passed on: the call gives 0 and records nothing, since the Exit that
    // follows is number 2.
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeNodeEvent, static_cast<NodeEvent>(2)), 0);
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeNodeEvent, NodeEvent::Exit), 2);
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeMenuItemEvent, 17), 3);
    // All points arrive in one flat list, x before y, so seen[4][2] is 1, 2, 3, 4.
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeLayerTouchesEvent, TouchEvent::Moved,
                           std::span<const kmVec2>(touches)),
              4);
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeLayerTouchEvent, TouchEvent::Ended, CCPoint(5, 6)), 5);
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeAccelerometerEvent, CCAcceleration{1, 2, 3, 4}), 6);
    // The null sender reaches the script as nil, with the point still third.
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeControlEvent, 32, nullptr, CCPoint(7, 8)), 7);
    EXPECT_EQ(handler.send(&CCScriptEngineProtocol::executeCallFuncActionEvent, nullptr, "CCNode"), 8);
    EXPECT_EQ(top(), 1);
    run(R"(
        local function same(t, ...)
            local want = {...}
            assert(#t == #want, #t)
            for i = 1, #want do assert(t[i] == want[i], tostring(t[i])) end
        end
        assert(seen[1][1].name == 'enter' and seen[2][1].name == 'exit')
        same(seen[3], 17)
        same(seen[4][2], 1, 2, 3, 4)
        same(seen[5], 2, 5, 6)
        same(seen[6], 1, 2, 3, 4)
        assert(seen[7][1] == 32 and seen[7][2] == nil)
        assert(tolua.type(seen[7][3]) == 'CCPoint' and seen[7][3].x == 7 and seen[7][3].y == 8)
        assert(select('#', unpack(seen[8])) == 0)
    )");
}

TEST_F(LuaTest, KeyPathsReadAndWriteNestedValues) {
    // Cookies starts as a number so that the write below must replace it with a table. Guarded has
    // a __newindex that notes each new key, which shows that writes go through metatables and not
    // past them.
    run(R"(
        ConfigTable = {fps = 'fast', list = {10, 20}}
        Cookies = 5
        seenKeys = {}
        Guarded = setmetatable({}, {__newindex = function(t, k, v) seenKeys[#seenKeys + 1] = k rawset(t, k, v) end})
    )");
    int value = 7;
    // Text under fps cannot become a number, Missing is no table and list has no third item: each
    // gives 1 and leaves value at 7.
    EXPECT_EQ(engine->getLuaVariable("ss>i", "ConfigTable", "fps", &value), 1);
    EXPECT_EQ(engine->getLuaVariable("ss>i", "Missing", "fps", &value), 1);
    EXPECT_EQ(engine->getLuaVariable("ssi>i", "ConfigTable", "list", 3, &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(engine->getLuaVariable("ssi>i", "ConfigTable", "list", 1, &value), 0);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(engine->getLuaVariable("x>i", "ConfigTable", &value), 1);
    EXPECT_EQ(engine->getLuaVariable(nullptr), 1);

    // Makes the tables Cookies, Common, login_data and value on the way down, then stores the text
    // after >.
    EXPECT_EQ(engine->setLuaVariable("sssss>s", "Cookies", "Common", "login_data", "value", "last_account", "ann"), 0);
    char account[16];
    EXPECT_EQ(engine->getLuaVariable("sssss>s", "Cookies", "Common", "login_data", "value", "last_account", account,
                                     uint32_t{sizeof account}),
              0);
    EXPECT_STREQ(account, "ann");
    EXPECT_EQ(engine->setLuaVariable("ss>d", "Guarded", "NowTime", 1.5), 0);
    EXPECT_EQ(engine->setLuaVariable("s>d", "Plain", 2.5), 0);
    EXPECT_EQ(engine->setLuaVariable("ssi>i", "ConfigTable", "list", 3, 30), 0);
    EXPECT_EQ(engine->setLuaVariable("sq>i", "ConfigTable", 1), 1);
    EXPECT_EQ(top(), 0);
    run("assert(Guarded.NowTime == 1.5 and seenKeys[1] == 'NowTime' and Plain == 2.5 and ConfigTable.list[3] == 30)");
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("GetGlobal/GetGlobal Format Error![ss>i]"));
    EXPECT_THAT(lines, HasSubstr("GetGlobal Format Error![x>i]"));
    EXPECT_THAT(lines, HasSubstr("SetGlobal Format Error![sq>i]"));
}

TEST_F(LuaTest, OneErrorTwiceIsLoggedTwiceAndUploadedOnce) {
    // Level 0 keeps Lua from putting a position before the text, so the message is exactly the
    // argument.
    run("function fails(what) error(what, 0) end");
    engine->CallFunctionDirectly("fails", "s", "first");
    engine->CallFunctionDirectly("fails", "s", "first");
    engine->CallFunctionDirectly("fails", "s", "second");
    const std::string lines = log.take();
    size_t count = 0;
    for (size_t at = lines.find("(Error): first"); at != std::string::npos; at = lines.find("(Error): first", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 2u);
    EXPECT_THAT(uploader.sent, testing::Contains("http://127.0.0.1/error first").Times(1));
    EXPECT_THAT(uploader.sent, testing::Contains("http://127.0.0.1/error second").Times(1));
    const uint32_t firstSerial = g_error_md5_record.serials.begin()->second;
    EXPECT_GE(g_error_md5_record.lastSerial, firstSerial + 1);

    // Switches uploading off; the log still gets the line. The %s must come out as it stands, so
    // the text is not used as a format.
    LogConfig::g_http_log = 0;
    const size_t uploads = uploader.sent.size();
    engine->ErrorReport("third %s");
    EXPECT_EQ(uploader.sent.size(), uploads);
    EXPECT_THAT(log.take(), HasSubstr("third %s"));
}

TEST_F(LuaTest, AnErrorBeforeTheCollectorIsKnownIsUploadedOnceItIs) {
    // Without an address nothing is sent, and the text must not be remembered as sent: the second
    // report goes out and only the third counts as a repeat.
    LogConfig::g_error_http_url.clear();
    engine->ErrorReport("early");
    EXPECT_TRUE(uploader.sent.empty());
    EXPECT_THAT(log.take(), HasSubstr("early"));
    LogConfig::g_error_http_url = "http://127.0.0.1/error";
    engine->ErrorReport("early");
    engine->ErrorReport("early");
    EXPECT_THAT(uploader.sent, testing::ElementsAre("http://127.0.0.1/error early"));
}

TEST_F(LuaTest, ADeepTracebackIsCutAtItsBuffer) {
    // The + 1 after the call prevents a tail call, so 400 frames stay on the stack and their
    // traceback overruns the buffer.
    run("function deep(n) if n == 0 then error('deep') end return deep(n - 1) + 1 end");
    engine->CallFunctionDirectly("deep", "i", 400);
    bool sawCut = false;
    for (const std::string& text : uploader.sent) {
        if (text.find("    File: ") == std::string::npos) continue;
        // An uploaded text is the address, a space and the report, whose capacity includes the
        // closing zero, hence the - 1.
        EXPECT_EQ(text.size(), std::string("http://127.0.0.1/error ").size() + kErrorTextCapacity - 1);
        // Without this flag the test would pass when no upload had a traceback at all.
        sawCut = true;
    }
    EXPECT_TRUE(sawCut);
}

TEST_F(LuaTest, AfterCloseEverythingFailsQuietly) {
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    const int handler = toluafix_ref_function(L, -1);
    engine->Close();
    EXPECT_EQ(engine->getLuaState(), nullptr);
    EXPECT_EQ(engine->executeNodeEvent(handler, NodeEvent::Exit), 0);
    EXPECT_EQ(engine->CallFunctionDirectly("Stop", ""), 1);
    EXPECT_EQ(engine->CallGlobalFunctionAdv("Stop", ""), 1);
    EXPECT_EQ(engine->executeString("x = 1"), 1);
    EXPECT_EQ(engine->getLuaVariable("s>i", "x", nullptr), 1);
    EXPECT_FALSE(engine->pushFunction(handler));
    engine->removeScriptHandler(handler);
    Ref<CCPoint> point = makeRef<CCPoint>();
    // A nonzero id marks the object as known to scripts, so its destruction reaches the engine.
    point->m_nScriptId = 5;
    point = nullptr;  // a dying object asks the closed engine to forget it
    engine->SaveStackTop();
    engine->RestoreStackTop();
    engine->HotUpdateAllScripts(true);
    engine->Close();
}

TEST_F(LuaTest, TheEngineDefinesItsGlobals) {
    run(R"(
        assert(print('anything', {}) == nil)
        loginfo('one', 2, nil, true)
        local cjson = require 'cjson'
        assert(cjson.encode({1, 2}) == '[1,2]')
        assert(bit.band(6, 3) == 2)
        assert(type(memory.snapshot) == 'function')
    )");
    EXPECT_THAT(log.take(), HasSubstr("(Info): one\t2\tnil\ttrue"));
    // A __tostring that returns no string is a Lua error, as with Lua's own print, and not text in
    // the log.
    EXPECT_THAT(errorOf("loginfo(setmetatable({}, {__tostring = function() return {} end}))"),
                HasSubstr("must return a string"));
}

TEST_F(LuaTest, HotReloadBeforeTheFirstLoaderOnlyForgetsEveryModule) {
    // One module entry put in by hand: with no loader added, nothing is loaded again, and the
    // reload just empties package.loaded.
    run("package.loaded.mine = {} mine_loaded = true");
    engine->HotUpdateAllScripts(false);
    run("assert(next(package.loaded) == nil)");
    EXPECT_EQ(top(), 0);
}

// The foreign function library's finalizers live in a table that the state walks as it closes. Once the reload has
// dropped the library, nothing else holds that table; texts of 'A's then fill what a collection frees, so a table
// that went with it would be read as garbage pointers.
TEST_F(LuaTest, TheStateClosesWholeAfterAReloadDroppedTheForeignFunctionLibrary) {
    engine->HotUpdateAllScripts(false);
    // Two collections, since objects with finalizers are freed only in the one after. The running
    // number makes each text different; equal strings share one copy in Lua and would fill
    // nothing.
    run(R"(
        collectgarbage() collectgarbage()
        fill = {}
        for i = 1, 20000 do fill[i] = ('A'):rep(32) .. string.format('%07d', i) end
    )");
    // This close is the actual check: it walks that table of finalizers.
    engine->Close();
    EXPECT_EQ(engine->getLuaState(), nullptr);
}

TEST_F(LuaTest, RequireAfterAReloadGivesTheSameForeignFunctionLibrary) {
    run(R"(
        before = require 'ffi'
        call = before.cast('int (*)(void*, double)', nil)
    )");
    // Takes ffi out of package.loaded; require must then find the same library again, because
    // cdata made before still depends on its types.
    engine->HotUpdateAllScripts(false);
    run(R"(
        assert(package.loaded.ffi == nil)
        local ffi = require 'ffi'
        assert(rawequal(ffi, before), 'the library was opened again')
        assert(ffi.istype('int (*)(void*, double)', call), 'a cdata made before changed its type')
        local finalized = false
        local block = ffi.gc(ffi.new('int[4]'), function() finalized = true end)
        block = nil
        collectgarbage() collectgarbage()
        assert(finalized, 'the finalizer did not run')
        -- The quick setters' calls were made before the reload too.
        local sprite = CCSprite:create()
        sprite:setPosition(1.5, -2)
        assert(sprite:getPositionX() == 1.5 and sprite:getPositionY() == -2)
    )");
}

TEST_F(LuaTest, LoadersAndSearchPathsFindModules) {
    TempDirectory directory;
    directory.write("found.lua", "return 'from the path'");
    directory.write("broken.lua", "return +");
    engine->addSearchPath(directory.path());
    run("assert(require 'found' == 'from the path')");

    // The loader takes second place among package.loaders, after the one for preloaded modules. A
    // module with a syntax error must be reported as broken, and not passed over as if it were
    // absent.
    engine->addLuaLoader(loader_Android);
    run("assert(package.loaders[2] == select(2, next(package.loaders, 1)))");
    const std::string prefix = directory.path() + "/";
    EXPECT_THAT(errorOf("require '" + prefix + "broken'"), HasSubstr("error loading module " + prefix + "broken"));
    EXPECT_THAT(errorOf("require 'absent'"), HasSubstr("absent"));
}

TEST_F(LuaTest, TheAndroidLoaderReadsTheWritableDirectoryBeforeThePackagesAssets) {
    TempDirectory directory;
    directory.write("data/patched.lua", "return 'patched'");
    // patched exists in both places with different results, shipped only in the package, so the
    // answers tell which copy was read.
    const std::string apk = directory.writeZip(
        "game.apk", {{"assets/shipped.lua", "return 'shipped'"}, {"assets/patched.lua", "return 'as shipped'"}});
    const FileRoots roots(directory / "data", apk);
    engine->addLuaLoader(loader_Android);
    run("assert(require 'shipped' == 'shipped') assert(require 'patched' == 'patched')");
}

TEST_F(LuaTest, ChunksReportTheirErrors) {
    EXPECT_EQ(engine->executeString("ran = true"), 0);
    EXPECT_EQ(engine->executeString("error('chunk broke')"), 1);
    EXPECT_EQ(engine->executeString("this is no lua"), 1);
    EXPECT_EQ(engine->executeScriptFile("/nonexistent/file.lua"), 1);
    run("function answer() return 42 end function text() return 'x' end");
    EXPECT_EQ(engine->executeGlobalFunction("answer"), 42);
    // A result that is no number gives 0, the same as a missing function, so 0 alone does not tell
    // a failure.
    EXPECT_EQ(engine->executeGlobalFunction("text"), 0);
    EXPECT_EQ(engine->executeGlobalFunction("nothing"), 0);
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("[LUA ERROR] [string \"error('chunk broke')\"]:1: chunk broke"));
    EXPECT_THAT(lines, HasSubstr("[LUA ERROR] name 'nothing' does not represent a Lua function"));
}

TEST_F(LuaTest, NativeValuesBecomeTables) {
    const CCLuaValueDict dict{{"b", CCLuaValue(true)},
                              {"list", CCLuaValue(CCLuaValueArray{CCLuaValue(1), CCLuaValue(std::string("two"))})}};
    engine->pushCCLuaValueDict(dict);
    lua_setglobal(L, "dict");
    run("assert(dict.b == true and dict.list[1] == 1 and dict.list[2] == 'two')");
}

TEST_F(LuaTest, TableHandlesGiveTheirMembers) {
    run("registered = {greeting = 'hello'}");
    lua_getglobal(L, "registered");
    const int id = toluafix_ref_table(L, -1);
    lua_pushnumber(L, 3);
    // A value that is no table gets 0 and uses up no id: the next table is given id + 1.
    EXPECT_EQ(toluafix_ref_table(L, -1), 0);
    lua_settop(L, 0);
    // Pushes the table and then the member, so the caller has two values to pop.
    engine->PushMemberInTableHandle(id, "greeting");
    EXPECT_STREQ(lua_tostring(L, -1), "hello");
    EXPECT_TRUE(lua_istable(L, -2));
    lua_settop(L, 0);
    lua_newtable(L);
    EXPECT_EQ(toluafix_ref_table(L, -1), id + 1);
    engine->RemoveTableHandle(id);
    // A removed handle still pushes two values, both nil, so callers can pop the same number. With
    // the new table beneath them the height is 3.
    engine->PushMemberInTableHandle(id, "greeting");
    EXPECT_EQ(top(), 3);
    EXPECT_TRUE(lua_isnil(L, -1) && lua_isnil(L, -2));
}

}  // namespace
}  // namespace quellix
