/*
 * Copies the channel's settings out of the scripts' tables into plain members when the shared
 * object is built. The constructor also writes one value back, so that the table and the object
 * agree on the root channel name. Later changes to the table do not reach the members until
 * another engine causes a new build.
 */
#include "shell/config/lua_config.h"

#include <vector>

#include "shell/lua/lua_engine.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {
namespace {

/// `PlatformTable.common.<key>` as at most capacity - 1 bytes; empty when it is missing.
std::string readText(myCCLuaEngine* engine, const char* key, size_t capacity) {
    // The capacity counts the terminating zero, so a name read with 64 keeps at most 63 bytes.
    std::vector<char> buffer(capacity, '\0');
    engine->getLuaVariable("sss>s", "PlatformTable", "common", key, buffer.data(), static_cast<uint32_t>(capacity));
    return buffer.data();
}

int readInt(myCCLuaEngine* engine, const char* key) {
    int value = 0;
    engine->getLuaVariable("sss>i", "PlatformTable", "common", key, &value);
    return value;
}

}  // namespace

myCCLuaConfig& myCCLuaConfig::Instance() {
    static DefaultEngineValue<myCCLuaConfig> config;
    return config.get([] { return new myCCLuaConfig; });
}

myCCLuaConfig::myCCLuaConfig() {
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    config_url = readText(engine, "config_url", kUrlCapacity);
    ditch_name = readText(engine, "ditch_name", kNameCapacity);
    login_mode = readInt(engine, "login_mode");
    show_splash_time = readInt(engine, "show_splash_time");
    plat_url_device_static = readText(engine, "plat_url_device_static", kUrlCapacity);
    ticket_url_root = readText(engine, "ticket_url_root", kUrlCapacity);
    android_sdk_version = readText(engine, "android_sdk_version", kNameCapacity);
    ios_sdk_version = readText(engine, "ios_sdk_version", kNameCapacity);

    // The platform bridge reads the channel name from the table.
    root_ditch_name = ditch_name;
    // Written from the member, which is already cut to its capacity, so the table receives the cut
    // name too.
    engine->setLuaVariable("sss>s", "PlatformTable", "common", "root_ditch_name", root_ditch_name.c_str());
    // Read again only for the log line, which shows both sides and so reveals a write that did not
    // arrive.
    const std::string readBack = readText(engine, "root_ditch_name", kNameCapacity);
    myPlatFormAdapter::sharedInstance()->LogInfo(
        ("CCLuaConfig::CCLuaConfig  root_ditch_name " + root_ditch_name + " lua_root_ditch_name " + readBack).c_str());
}

// Compares the whole name, case included, as it was when the object was built, not the table's
// present value.
bool myCCLuaConfig::isVietnamPlatform() const { return ditch_name == "brelo" || ditch_name == "zpr"; }

}  // namespace quellix
