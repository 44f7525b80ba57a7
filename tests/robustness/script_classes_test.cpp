// Every class the scripts can reach, each of its functions called with what a script gets wrong: nothing, nil,
// values of the wrong type, and objects that have died. The answer has to be a Lua error or a refusal; a crash
// or a sanitizer report fails the test. Classes are found in the registry, so a new binding is walked unasked.

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/platform/file_utils.h"
#include "support/draw_fixture.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// Finds the classes and keeps, for each, the functions it binds and an object of it when one can be made without
/// arguments. Objects made here are autoreleased: once the pool drains they are dead.
constexpr const char* kSurvey = R"(
    local registry = debug.getregistry()
    survey = {}
    for name, class in pairs(registry) do
        if type(name) == 'string' and type(class) == 'table' and registry[class] == name and
           not name:find('^const ') then
            local functions = {}
            for key, value in pairs(class) do
                if type(key) == 'string' and type(value) == 'function' and not key:find('^[_.]') then
                    functions[#functions + 1] = key
                end
            end
            table.sort(functions)
            survey[#survey + 1] = {name = name, class = class, functions = functions}
        end
    end
    table.sort(survey, function(a, b) return a.name < b.name end)

    -- An object of the class, made as scripts make one; nil when it takes arguments.
    function makeObject(entry)
        for _, maker in ipairs({'create', 'node', 'new_local'}) do
            local make = rawget(entry.class, maker)
            if make then
                local ok, object = pcall(make, entry.class)
                if ok and type(object) == 'userdata' and tolua.type(object) == entry.name then return object end
            end
        end
    end
    for _, entry in ipairs(survey) do entry.doomed = makeObject(entry) end
)";

/// `walk(index)` calls every function of one class with self missing, nil, of the wrong type or dead, and then with
/// a live self (or the class, for its static functions) and one to four nils, wrong values or dead objects as its
/// arguments. A nil reaches the native side as a null object or text wherever a binding lets it through.
constexpr const char* kWalk = R"(
    local wrong = {1, 'text', {}, true, function() end, ccp(1, 2)}
    local dead = {}
    for _, entry in ipairs(survey) do
        if entry.doomed then dead[#dead + 1] = entry.doomed end
    end
    calls, refusals = 0, 0
    local function try(f, ...)
        calls = calls + 1
        if not pcall(f, ...) then refusals = refusals + 1 end
    end
    function walk(index)
        local entry = survey[index]
        noteCall(entry.name)
        local live = makeObject(entry)
        for _, name in ipairs(entry.functions) do
            noteCall(entry.name .. '.' .. name)
            local f = entry.class[name]
            try(f)
            try(f, nil)
            for _, value in ipairs(wrong) do try(f, value) end
            if entry.doomed then try(f, entry.doomed) end
            for _, self in ipairs({live or false, entry.class}) do
                if self then
                    for count = 1, 4 do
                        try(f, self, unpack({nil, nil, nil, nil}, 1, count))
                        try(f, self, unpack({'text', 1, {}, true}, 1, count))
                        for _, object in ipairs(dead) do try(f, self, unpack({object, object, object, object}, 1, count)) end
                    end
                end
            end
        end
    end
)";

/// Where the child writes the function it is about to call.
int g_notes = -1;

int noteCall(lua_State* L) {
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    std::string line = std::string(name, length) + "\n";
    if (write(g_notes, line.data(), line.size()) < 0) return luaL_error(L, "cannot note the call");
    return 0;
}

/// What the calls write lands in a directory of the test's own.
class ScriptClasses : public LuaTest {
protected:
    ScriptClasses() { CCFileUtils::sharedFileUtils()->setWritablePath(files.path()); }

    DrawFixture draw{16, 16};
    TempDirectory files;
};

TEST_F(ScriptClasses, EveryFunctionRefusesMissingWrongAndDeadArguments) {
    run(kSurvey);
    // The walk only means something when it finds the engine's classes and can kill their objects.
    run(R"(
        local doomed = 0
        for _, entry in ipairs(survey) do
            if entry.doomed then doomed = doomed + 1 end
            if entry.name == 'CCNode' then node = entry.doomed end
        end
        assert(#survey > 80 and doomed > 20, #survey .. ' classes, ' .. doomed .. ' objects')
        assert(node:getTag() == -1))");

    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_THAT(errorOf("node:getTag()"), testing::HasSubstr("no longer exists"));
    lua_register(L, "noteCall", noteCall);
    run(kWalk);
    run("classes = #survey");
    lua_getglobal(L, "classes");
    const int classes = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // Each class in a child of its own, so that a crash names its function and the walk goes on to the next.
    std::vector<std::string> crashes;
    for (int index = 1; index <= classes; ++index) {
        int notes[2];
        ASSERT_EQ(pipe(notes), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(notes[0]);
            g_notes = notes[1];
            if (chdir(files.path().c_str()) != 0) _exit(2);
            lua_getglobal(L, "walk");
            lua_pushinteger(L, index);
            _exit(lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1);
        }
        close(notes[1]);
        std::string noted;
        char buffer[4096];
        for (ssize_t got; (got = read(notes[0], buffer, sizeof buffer)) > 0;)
            noted.append(buffer, static_cast<size_t>(got));
        close(notes[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        // The last name noted: the class, or the function being called.
        if (!noted.empty()) noted.pop_back();
        const std::string last = noted.substr(noted.rfind('\n') + 1);
        crashes.push_back(last + (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                                      : " (exit " + std::to_string(WEXITSTATUS(status)) + ")"));
    }
    EXPECT_THAT(crashes, testing::IsEmpty());
}

}  // namespace
}  // namespace quellix
