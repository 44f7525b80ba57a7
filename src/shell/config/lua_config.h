#pragma once

#include <string>

namespace quellix {

/// The channel's settings from `PlatformTable.common`, read once, at the first use, and kept for the whole run even
/// when the configuration scripts are loaded again. Texts are cut to the lengths that the readers have room for.
class myCCLuaConfig {
public:
    static constexpr size_t kUrlCapacity = 256;
    static constexpr size_t kNameCapacity = 64;

    /// Built at the first call, from the default engine's tables; built again once another engine replaces it.
    static myCCLuaConfig& Instance();

    /// The two channels of the Vietnamese edition.
    bool isVietnamPlatform() const;

    std::string config_url;
    std::string ditch_name;
    std::string root_ditch_name;
    std::string plat_url_device_static;
    std::string android_sdk_version;
    std::string ios_sdk_version;
    int login_mode = 0;
    int show_splash_time = 0;
    std::string ticket_url_root;

private:
    myCCLuaConfig();
};

}  // namespace quellix
