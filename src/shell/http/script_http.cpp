/*
 * Gives script requests the SDK version from the shared channel settings, and sends each error
 * text as a GET request that carries it under error_msg.
 */
#include "shell/http/script_http.h"

#include "extensions/network/http_client.h"
#include "shell/config/lua_config.h"

namespace quellix {

std::string androidSdkVersion() { return myCCLuaConfig::Instance().android_sdk_version; }

void HttpErrorLogUploader::upload(const std::string& url, const std::string& text) {
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    request->m_requestType = myCCHttpRequest::kHttpGet;
    request->m_url = url;
    request->setRequestData("error_msg", text);
    myCCHttpClient::getInstance()->send(request);
}

}  // namespace quellix
