#include "shell/http/script_http.h"

#include "extensions/network/http_client.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

/// The configuration keeps the version in 64 bytes.
constexpr uint32_t kSdkVersionCapacity = 64;

}  // namespace

std::string androidSdkVersion() {
    CCScriptEngineProtocol* engine = scriptEngine();
    if (!engine || engine->getScriptType() != ScriptType::Lua) return "";
    char version[kSdkVersionCapacity] = {};
    if (static_cast<myCCLuaEngine*>(engine)->getLuaVariable("sss>s", "PlatformTable", "common", "android_sdk_version",
                                                            version, kSdkVersionCapacity) != 0) {
        return "";
    }
    return version;
}

void HttpErrorLogUploader::upload(const std::string& url, const std::string& text) {
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    request->m_requestType = myCCHttpRequest::kHttpGet;
    request->m_url = url;
    request->setRequestData("error_msg", text);
    myCCHttpClient::getInstance()->send(request);
}

}  // namespace quellix
