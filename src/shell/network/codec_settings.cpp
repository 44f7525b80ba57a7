#include "shell/network/codec_settings.h"

#include <utility>

#include "quellix/platform/application.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

constexpr const char* kTable = "ConfigTable";
constexpr const char* kModule = "ScriptModule";
constexpr uint32_t kKeyCapacity = 64;

}  // namespace

CodecSettings readCodecSettings(myCCLuaEngine& engine) {
    CodecSettings settings;
    int sceneType = 0;
    if (engine.getLuaVariable("sss>i", kTable, kModule, "scene_protocal", &sceneType) == 0) {
        settings.sceneType = sceneType;
    }
    char key[kKeyCapacity] = {};
    if (engine.getLuaVariable("sss>s", kTable, kModule, "net_key", key, kKeyCapacity) == 0) settings.netKey = key;
    engine.getLuaVariable("sss>I", kTable, kModule, "send_bias", &settings.sendBias);
    engine.getLuaVariable("sss>I", kTable, kModule, "recv_bias", &settings.recvBias);
    return settings;
}

std::string messageFileDirectory() {
    const CCApplication* application = CCApplication::sharedApplication();
    return application ? application->getCachePath() : std::string();
}

}  // namespace quellix
