// Every class the scripts can reach, each of its functions and those it inherits called with what a script gets
// wrong: nothing, nil, values of the wrong type, objects of other classes, objects that have died, were deleted or
// belong to a purged singleton. The answer has to be a Lua error or a refusal; a crash or a sanitizer report fails
// the test, and so does a call that gives other results than its Lua form. Classes are found in the registry, so a
// new binding is walked unasked.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/platform/file_utils.h"
#include "support/draw_fixture.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// Finds the classes and keeps, for each, the functions it binds and those it inherits, and objects of it made by
/// each of its constructor forms that the arguments below satisfy. Objects made here are autoreleased: once the pool
/// drains they are dead.
constexpr const char* kSurvey = R"(
    local registry = debug.getregistry()
    survey = {}
    local function isClass(value) return type(value) == 'table' and type(registry[value]) == 'string' end
    for name, class in pairs(registry) do
        if type(name) == 'string' and type(class) == 'table' and registry[class] == name and
           not name:find('^const ') then
            -- Each function under the class that binds it: its own first, then its bases' in order.
            local functions, owners, bound, seen = {}, {}, {}, {}
            local level = class
            while isClass(level) do
                local names = {}
                for key, value in pairs(level) do
                    if type(key) == 'string' and type(value) == 'function' and not key:find('^[_.]') and
                       not seen[key] then
                        names[#names + 1] = key
                    end
                end
                table.sort(names)
                for _, key in ipairs(names) do
                    seen[key] = true
                    functions[#functions + 1] = key
                    owners[key] = registry[level]
                    bound[key] = rawget(level, key)
                end
                local base = getmetatable(level)
                if base == level then break end
                level = base
            end
            survey[#survey + 1] = {name = name, class = class, functions = functions, owners = owners, bound = bound}
        end
    end
    table.sort(survey, function(a, b) return a.name < b.name end)

    -- The forms a script makes an object with: every maker, with no arguments or with plain ones.
    local makers = {'create', 'node', 'new_local', 'new', 'New', 'Create', 'createWithXML', 'createWithSpriteFile',
                    'createWithTexture', 'createWithSpriteFrame', 'sharedInstance', 'Instance'}
    function forms()
        return {{}, {'text'}, {'text', 'text'}, {1}, {1, 1}, {'text', 1}, {'text', 'text', 1}, {'text', 1, 1},
                {1, 1, 1}, {1, 1, 1, 1}, {ccp(1, 1)}, {CCSize(4, 4)}, {CCSize(4, 4), CCNode:create()},
                {'<map/>', ''}, {'text', true}, {CCSprite:create()}, {CCNode:create()},
                {CCScale9Sprite:create(), CCScale9Sprite:create(), CCSprite:create()}, {CCNode:create(), CCSprite:create()}}
    end
    function makeObjects(entry, most)
        local made = {}
        for _, maker in ipairs(makers) do
            local make = rawget(entry.class, maker)
            if make then
                for _, form in ipairs(forms()) do
                    local ok, object = pcall(make, entry.class, unpack(form))
                    if ok and type(object) == 'userdata' and tolua.type(object) == entry.name then
                        made[#made + 1] = object
                        if #made >= most then return made end
                        break
                    end
                end
            end
        end
        return made
    end
    for _, entry in ipairs(survey) do entry.doomed = makeObjects(entry, 1)[1] end
)";

/// `walk(index)` calls every function of one class, its inherited ones included, with self missing, nil, of the
/// wrong type, dead or deleted, and then with each live self (or the class, for its static functions) and one to
/// four nils, wrong values, objects of other classes or dead objects as its arguments. A nil reaches the native side
/// as a null object or text wherever a binding lets it through. A call that succeeds must give the results of its
/// Lua form; one that does not is noted. Last, the class's singletons are purged and its handles used again.
constexpr const char* kWalk = R"(
    local dead = {}
    for _, entry in ipairs(survey) do
        if entry.doomed then dead[#dead + 1] = entry.doomed end
    end
    calls, refusals = 0, 0
    local entry, name
    local function check(ok, ...)
        calls = calls + 1
        if not ok then
            refusals = refusals + 1
            return
        end
        local allowed = results[entry.owners[name] .. ' ' .. name]
        if allowed and not allowed[select('#', ...)] then
            noteCall('MISCOUNT ' .. entry.owners[name] .. '.' .. name .. ' gave ' .. select('#', ...))
        end
    end
    local function try(f, ...) check(pcall(f, ...)) end
    function walk(index)
        entry = survey[index]
        noteCall(entry.name)
        local lives = makeObjects(entry, 3)
        local others = {ccp(1, 2), CCNode:create(), CCString:create('x'), CCArray:create(), kmVec2:new_local(),
                        CCActionInterval:create(1), CCSprite:create()}
        local wrong = {1, 'text', {}, true, function() end, ccp(1, 2)}
        -- Numbers past every integer's range and not a number, which a float or double parameter takes as they are.
        local hostile = {1e300, -1e300, 0 / 0, math.huge}
        local deleted, twice
        if rawget(entry.class, 'delete') then
            for _, maker in ipairs({'new', 'new_local', 'New'}) do
                local make = rawget(entry.class, maker)
                local ok, object = make and pcall(make, entry.class)
                if ok and type(object) == 'userdata' then
                    deleted = object
                    try(object.delete, object)
                    twice = pcall(object.delete, object)
                    break
                end
            end
            if twice then noteCall('TWICE ' .. entry.name .. ' deleted twice') end
        end
        local function walkFunctions(selves, counts)
            for _, fname in ipairs(entry.functions) do
                name = fname
                noteCall(entry.name .. '.' .. name)
                local f = entry.bound[name]
                try(f)
                try(f, nil)
                for _, value in ipairs(wrong) do try(f, value) end
                for _, object in ipairs(others) do try(f, object) end
                if entry.doomed then try(f, entry.doomed) end
                if deleted then try(f, deleted) end
                for _, self in ipairs(selves) do
                    try(f, self)
                    for count = 1, counts do
                        try(f, self, unpack({nil, nil, nil, nil}, 1, count))
                        try(f, self, unpack({'text', 1, {}, true}, 1, count))
                        for _, number in ipairs(hostile) do
                            try(f, self, unpack({number, number, number, number}, 1, count))
                        end
                        for _, object in ipairs(others) do try(f, self, unpack({object, object, object, object}, 1, count)) end
                        for _, object in ipairs(dead) do try(f, self, unpack({object, object, object, object}, 1, count)) end
                    end
                end
            end
        end
        local selves = {entry.class}
        for _, live in ipairs(lives) do selves[#selves + 1] = live end
        walkFunctions(selves, 4)
        -- Purged singletons: the handles made before are used again.
        for _, fname in ipairs(entry.functions) do
            if fname:find('^[Pp]urge') or fname:find('^[Dd]estroy') then
                name = fname
                noteCall(entry.name .. '.' .. name)
                try(entry.bound[fname], entry.class)
            end
        end
        walkFunctions(lives, 1)
        collectgarbage()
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
    // The results of each function's Lua form, as the generator wrote them beside the bindings.
    run("results = {}");
    lua_getglobal(L, "results");
    const int results = lua_gettop(L);
    int listed = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(QUELLIX_BINDINGS_DIR)) {
        if (!file.path().string().ends_with(".results")) continue;
        std::ifstream lines(file.path());
        std::string className, function, counts;
        while (lines >> className >> function >> counts) {
            // A class that two packages extend is listed in both.
            const std::string key = className + " " + function;
            lua_getfield(L, results, key.c_str());
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_setfield(L, results, key.c_str());
            }
            std::stringstream list(counts);
            for (std::string count; std::getline(list, count, ',');) {
                lua_pushboolean(L, 1);
                lua_rawseti(L, -2, std::stoi(count));
            }
            lua_pop(L, 1);
            ++listed;
        }
    }
    lua_settop(L, results - 1);
    ASSERT_GT(listed, 1000);
    run(kWalk);
    run("classes = #survey");
    lua_getglobal(L, "classes");
    const int classes = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // Each class in a child of its own, so that a crash names its function and the walk goes on to the next; a few
    // children at a time, each noting into a file of its own.
    constexpr int kAtOnce = 4;
    std::vector<std::string> crashes;
    std::map<pid_t, std::string> running;
    auto finishOne = [&] {
        int status = 0;
        const pid_t child = waitpid(-1, &status, 0);
        ASSERT_GT(child, 0);
        const std::string path = running.at(child);
        running.erase(child);
        std::ifstream file(path);
        const std::string noted((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        // Calls that gave other results than their form, and objects that a second delete freed again.
        std::stringstream lines(noted);
        std::string last;
        for (std::string line; std::getline(lines, line); last = line) {
            if (line.starts_with("MISCOUNT ") || line.starts_with("TWICE ")) crashes.push_back(line);
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        // The last name noted: the class, or the function being called.
        crashes.push_back(last + (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                                      : " (exit " + std::to_string(WEXITSTATUS(status)) + ")"));
    };
    for (int index = 1; index <= classes; ++index) {
        if (running.size() >= kAtOnce) finishOne();
        const std::string path = files.path() + "/notes" + std::to_string(index);
        const int notes = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(notes, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_notes = notes;
            if (chdir(files.path().c_str()) != 0) _exit(2);
            lua_getglobal(L, "walk");
            lua_pushinteger(L, index);
            _exit(lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1);
        }
        close(notes);
        running[child] = path;
    }
    while (!running.empty()) finishOne();
    EXPECT_THAT(crashes, testing::IsEmpty());
}

}  // namespace
}  // namespace quellix
