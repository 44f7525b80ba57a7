/*
 * Checks how the shell's configuration is read from Lua tables, a quoted command line and built-in
 * tables. The Lua-backed tests share a fixture that composes the subsystems, makes the default
 * engine and runs a chunk that defines the tables. That chunk has to run before the first access
 * to a singleton, because later changes to the tables are not picked up. The command-line tests
 * use a parser of their own and follow a script path through to the engine's module search path.
 */
#include <gmock/gmock.h>

#include <memory>

#include "shell/composition.h"
#include "shell/config/command_line_parser.h"
#include "shell/config/device_config.h"
#include "shell/config/language_config.h"
#include "shell/config/lua_config.h"
#include "shell/config/start_mode.h"
#include "shell/lua/lua_engine.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// A new default engine, with the configuration tables that `tables` defines: the singletons under test are read
/// afresh from it.
class ConfigTest : public testing::Test {
protected:
    void load(const char* tables) {
        // A chunk that fails leaves its message on top of the Lua stack, and the failure prints
        // it. ASSERT_EQ returns from this helper alone, so the calling test still goes on.
        ASSERT_EQ(luaL_dostring(engine->getLuaState(), tables), 0) << lua_tostring(engine->getLuaState(), -1);
    }
    ~ConfigTest() override { delete engine; }

    LogCapture log;
    // The comma operator composes the subsystems before the engine is made; `log` is declared
    // first, so it is already capturing by then.
    myCCLuaEngine* engine = (composeSubsystems(), myCCLuaEngine::defaultEngine());
};

TEST_F(ConfigTest, TheChannelSettingsAreReadOnceAndCut) {
    load(R"(PlatformTable = {common = {ditch_name = string.rep('d', 80), config_url = 'http://config/',
                                        login_mode = 2, ticket_url_root = string.rep('t', 300)}})");
    const myCCLuaConfig& config = myCCLuaConfig::Instance();
    // The channel name is cut from 80 characters to 63 and the ticket root from 300 to 255. Fields
    // that the table leaves out read as 0 or empty.
    EXPECT_EQ(config.ditch_name, std::string(63, 'd'));
    EXPECT_EQ(config.root_ditch_name, config.ditch_name);
    EXPECT_EQ(config.ticket_url_root, std::string(255, 't'));
    EXPECT_EQ(config.config_url, "http://config/");
    EXPECT_EQ(config.login_mode, 2);
    EXPECT_EQ(config.show_splash_time, 0);
    EXPECT_EQ(config.android_sdk_version, "");
    EXPECT_FALSE(config.isVietnamPlatform());

    char root[100] = "";
    // The table had no root_ditch_name, so reading the configuration has written this one back.
    // The buffer holds 100, so the cut at 63 is not its doing.
    EXPECT_EQ(engine->getLuaVariable("sss>s", "PlatformTable", "common", "root_ditch_name", root, uint32_t{100}), 0);
    EXPECT_EQ(root, std::string(63, 'd'));
    EXPECT_THAT(log.take(), HasSubstr("CCLuaConfig::CCLuaConfig  root_ditch_name ddd"));

    load("PlatformTable.common.ditch_name = 'zpr'");
    EXPECT_EQ(myCCLuaConfig::Instance().ditch_name, std::string(63, 'd'));
}

TEST_F(ConfigTest, TheVietnameseChannelsAreKnown) {
    load("PlatformTable = {common = {ditch_name = 'brelo'}}");
    EXPECT_TRUE(myCCLuaConfig::Instance().isVietnamPlatform());
}

std::string androidNine() { return "9"; }

TEST_F(ConfigTest, TheDeviceEntryGivesTheResourceMemory) {
    CCDeviceConfig::setSystemInfoSource(androidNine);
    load("DeviceInfo = {['9'] = {ResMem = 120}, ANDROID = {ResMem = 80}}");
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem(), 120);
}

TEST_F(ConfigTest, ADeviceEntryOfZeroFallsBackToAndroid) {
    CCDeviceConfig::setSystemInfoSource(androidNine);
    // An entry of 0 counts as no value, so the lookup moves on from '9' to ANDROID and gives 80.
    load("DeviceInfo = {['9'] = {ResMem = 0}, ANDROID = {ResMem = 80}}");
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem(), 80);
}

TEST_F(ConfigTest, WithoutEitherEntryTheResourceMemoryIs60) {
    CCDeviceConfig::setSystemInfoSource(androidNine);
    load("DeviceInfo = {ANDROID = {ResMem = 0}}");
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem(), 60);
}

TEST(CommandLineTest, QuotedItemsGiveKeysAndValues) {
    // `values` must be readable even where parsing fails: in the second text `b 2` lacks the
    // dashes, which stops the parser with `a` kept and `c` not reached. A repeated key keeps its
    // first value, and an item without its closing quote is dropped without a failure.
    struct Case {
        const char* text;
        bool parsed;
        std::map<std::string, std::string> values;
    } cases[] = {
        {R"(x "--account tom" y "--luapath /sdcard/x y")", true, {{"account", "tom"}, {"luapath", "/sdcard/x y"}}},
        {R"("--a 1" "b 2" "--c 3")", false, {{"a", "1"}}},
        {R"("--a 1" "--a 2")", true, {{"a", "1"}}},
        {R"("--a")", false, {}},
        {R"("--empty " "--b 2" "--c)", true, {{"empty", ""}, {"b", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        myCommandLineParser parser;
        EXPECT_EQ(parser.ParseCommandLine(c.text), c.parsed);
        for (const auto& [key, value] : c.values) {
            ASSERT_NE(parser.GetValue(key), nullptr) << key;
            EXPECT_EQ(parser.GetValue(key), value);
        }
        for (const char* absent : {"c", "devicetype"}) {
            if (!c.values.count(absent)) {
                EXPECT_EQ(parser.GetValue(absent), nullptr) << absent;
            }
        }
    }
}

TEST(CommandLineTest, TheLuaPathGoesToTheEngine) {
    composeSubsystems();
    const std::unique_ptr<myCCLuaEngine> engine(myCCLuaEngine::create());
    myCommandLineParser parser;
    parser.Init(engine.get());
    parser.ParseCommandLine(R"("--luapath /tmp/config-test-scripts")");
    parser.DispatchCommandLine();
    engine->FirstLoader("scripts");
    lua_State* L = engine->getLuaState();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    EXPECT_THAT(lua_tostring(L, -1), HasSubstr(";/tmp/config-test-scripts/?.lua"));
}

TEST(StartModeTest, TheBuiltInTablesAndSwitches) {
    EXPECT_EQ(FxxkIOS::sharedFxxIOS()->GetStatus(), 1);
    EXPECT_EQ(LanguageConfig::shareLanguageConfig()->GetString("ENTER_GAME"), "进入游戏中...");
    EXPECT_EQ(LanguageConfig::shareLanguageConfig()->GetString("CHECKING_VERSION"), "检查最新版本...");
    EXPECT_EQ(LanguageConfig::shareLanguageConfig()->GetString("MISSING"), "");
    EXPECT_THAT(RandomUrl(), HasSubstr("https://"));
}

}  // namespace
}  // namespace quellix
