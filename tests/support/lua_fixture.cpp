/*
 * Builds the Lua environment around each test: subsystems, a recording uploader for error logs and
 * a default engine, which the script manager owns while the fixture keeps plain pointers to it and
 * its state. The destructor takes the engine down and resets the uploader.
 */
#include "support/lua_fixture.h"

#include <filesystem>
#include <memory>

#include "foundation/log/log.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/platform/file_utils.h"
#include "shell/composition.h"

namespace quellix {

LuaTest::LuaTest() {
    composeSubsystems();
    setErrorLogUploader(&uploader);
    LogConfig::g_http_log = 1;
    LogConfig::g_error_http_url = "http://127.0.0.1/error";
    engine = myCCLuaEngine::defaultEngine();
    myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
    L = engine->getLuaState();
}

LuaTest::~LuaTest() {
    CCPoolManager::sharedPoolManager()->pop();
    myCCScriptEngineManager::purgeSharedManager();
    setErrorLogUploader(nullptr);
    LogConfig::g_http_log = 0;
}

void LuaTest::run(const std::string& code) {
    const int before = top();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    lua_settop(L, before);
}

const TempDirectory& LuaTest::userDefaultsDirectory() {
    static const TempDirectory directory;
    CCFileUtils::sharedFileUtils()->setWritablePath(directory.path());
    // The directory is shared by the whole process, so an earlier test may have left its file
    // here.
    std::filesystem::remove(directory / "UserDefault.xml");
    return directory;
}

std::string LuaTest::errorOf(const std::string& code) {
    const int before = top();
    std::string error;
    // An error value may be a table or nil; "?" keeps it distinct from no error.
    if (luaL_dostring(L, code.c_str()) != 0) error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, before);
    return error;
}

}  // namespace quellix
