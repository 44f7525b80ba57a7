// The scripts' index names everything the engine gives the scripts: every class in the registry of a state with
// every binding, and every global the engine sets beyond Lua's own. The copy in docs/ is the one the build writes.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/lua_fixture.h"

namespace quellix {
namespace {

std::string readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Names that a state has before the engine opens anything in it.
constexpr const char* kLuaOwn =
    " _G _VERSION assert collectgarbage coroutine debug dofile error gcinfo getfenv getmetatable io ipairs jit load"
    " loadfile loadstring math module newproxy next os package pairs pcall rawequal rawget rawset require select"
    " setfenv setmetatable string table tonumber tostring type unpack xpcall ";

class ScriptIndex : public LuaTest {
protected:
    /// The names that `code` leaves in the Lua table `found`, one a line.
    std::string names(const std::string& code) {
        run("found = {}\n" + code + "\ntable.sort(found)\nfoundText = table.concat(found, '\\n')");
        lua_getglobal(L, "foundText");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    const std::string index = readFile(QUELLIX_BUILT_INDEX);
};

TEST_F(ScriptIndex, NamesEveryBoundClass) {
    ASSERT_NE(index.find("\n### CCSprite\n"), std::string::npos);
    std::istringstream classes(names(R"(
        local registry = debug.getregistry()
        for name, class in pairs(registry) do
            if type(name) == 'string' and type(class) == 'table' and registry[class] == name and
               not name:find('^const ') and not name:find('^tolua') then
                found[#found + 1] = name
            end
        end)"));
    int count = 0;
    for (std::string name; std::getline(classes, name); ++count) {
        EXPECT_NE(index.find("\n### " + name + "\n"), std::string::npos) << "the index lacks the class " << name;
    }
    EXPECT_GT(count, 100);
}

TEST_F(ScriptIndex, NamesEveryGlobalTheEngineSetsAndTheFunctionsOfItsTables) {
    // The network's facade registers the message table when it is first made.
    std::istringstream globals(names(std::string("local own = '") + kLuaOwn + R"('
        CCNetManager:sharedNetManager()
        local registry = debug.getregistry()
        for name, value in pairs(_G) do
            if not own:find(' ' .. name .. ' ', 1, true) and name ~= 'found' and not registry[value] then
                found[#found + 1] = name
                if type(value) == 'table' and not getmetatable(value) then
                    for field, member in pairs(value) do
                        if type(member) == 'function' then found[#found + 1] = name .. '.' .. field end
                    end
                end
            end
        end)"));
    int count = 0;
    for (std::string name; std::getline(globals, name); ++count) {
        EXPECT_NE(index.find("`" + name), std::string::npos) << "the index lacks the global " << name;
    }
    EXPECT_GT(count, 30);
}

TEST(ScriptIndexCopy, InTheDocsIsTheOneTheBuildWrites) {
    EXPECT_TRUE(readFile(QUELLIX_BUILT_INDEX) == readFile(QUELLIX_DOCS_INDEX))
        << "docs/script_index.md differs from what the build wrote: after changing a .pkg file, copy "
        << QUELLIX_BUILT_INDEX << " over it";
}

}  // namespace
}  // namespace quellix
