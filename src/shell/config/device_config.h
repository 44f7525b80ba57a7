#pragma once

#include <string>

namespace quellix {

/// The Android version text of the device, from the Java side.
using SystemInfoSource = std::string (*)();

/// This device's resource memory threshold, from `DeviceInfo`: the entry named by the device's Android version, else
/// `DeviceInfo.ANDROID`, else 60 MiB. A configured 0 counts as missing.
class CCDeviceConfig {
public:
    static constexpr int kDefaultResMem = 60;

    /// composition.cpp gives the device's; without one the version text is empty.
    static void setSystemInfoSource(SystemInfoSource source);
    /// Built at the first call, from the default engine's tables; built again once another engine replaces it.
    static CCDeviceConfig* sharedDeviceConfig();

    /// In MiB.
    int GetResUpdateMem() const { return res_update_mem; }
    const std::string& GetSystemInfo() const { return m_systemInfo; }

private:
    CCDeviceConfig();

    std::string m_systemInfo;
    int res_update_mem = kDefaultResMem;
};

}  // namespace quellix
