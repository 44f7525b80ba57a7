/*
 * Settles one memory threshold from the scripts' tables while the shared object is being built, so
 * a version source set after that build counts only at the next one.
 */
#include "shell/config/device_config.h"

#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

SystemInfoSource g_systemInfo = nullptr;

/// `DeviceInfo.<entry>.ResMem`, or 0 when it is missing.
int readResMem(const std::string& entry) {
    int value = 0;
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>i", "DeviceInfo", entry.c_str(), "ResMem", &value);
    return value;
}

}  // namespace

void CCDeviceConfig::setSystemInfoSource(SystemInfoSource source) { g_systemInfo = source; }

CCDeviceConfig* CCDeviceConfig::sharedDeviceConfig() {
    static DefaultEngineValue<CCDeviceConfig> shared;
    return &shared.get([] { return new CCDeviceConfig; });
}

CCDeviceConfig::CCDeviceConfig() {
    // With ANDROID at 80 and no entry for the device's version the result is 80; with neither it
    // is 60.
    int fallback = readResMem("ANDROID");
    if (fallback == 0) fallback = kDefaultResMem;
    m_systemInfo = g_systemInfo ? g_systemInfo() : std::string();
    res_update_mem = readResMem(m_systemInfo);
    if (res_update_mem == 0) res_update_mem = fallback;
}

}  // namespace quellix
