/*
 * Collects the parts of an HTTP request in a builder that scripts fill field by field, then copies
 * them into a fresh request and hands that to the shared client. Because the request holds copies,
 * the builder can be changed or sent again without altering a request already on its way. The
 * time-outs bypass the builder and go straight to the client. Requests sent from script take a
 * detour that first stores two extra parameters in the builder.
 */
#include "extensions/network/http_manager.h"

#include "extensions/network/http_client.h"
#include "foundation/log/log.h"
#include "quellix/script/script_engine.h"

namespace quellix {
namespace {

myHttpManager::SdkVersionSource g_sdkVersion = nullptr;

// The returned pointer belongs to the map entry, so it is good only until that entry is changed or
// erased. A null key counts as a missing one.
const char* find(const std::map<std::string, std::string>& map, const char* key) {
    const auto it = key ? map.find(key) : map.end();
    return it != map.end() ? it->second.c_str() : nullptr;
}

}  // namespace

void myHttpManager::SetParams(const char* name, const char* value) { m_params[name ? name : ""] = value ? value : ""; }

const char* myHttpManager::GetParamByKey(const char* name) const { return find(m_params, name); }

void myHttpManager::SetUploadFilePath(const char* field, const char* path) {
    m_uploadFiles[field ? field : ""] = path ? path : "";
}

const char* myHttpManager::GetUploadFilePathByKey(const char* field) const { return find(m_uploadFiles, field); }

void myHttpManager::SetCallBackFunc(int handler) {
    // Setting the same handler again must not release it, or the builder would go on using an id
    // it has given back; 0 stands for no handler.
    if (m_handler != 0 && m_handler != handler) {
        if (CCScriptEngineProtocol* engine = scriptEngine()) engine->removeScriptHandler(m_handler);
    }
    m_handler = handler;
}

void myHttpManager::SetConnectTimeOut(int seconds) { myCCHttpClient::getInstance()->setTimeoutForConnect(seconds); }
int myHttpManager::GetConnectTimeOut() { return myCCHttpClient::getInstance()->getTimeoutForConnect(); }
void myHttpManager::SetReadTimeOut(int seconds) { myCCHttpClient::getInstance()->setTimeoutForRead(seconds); }
int myHttpManager::GetReadTimeOut() { return myCCHttpClient::getInstance()->getTimeoutForRead(); }

std::string myHttpManager::UrlEncode(const std::string& text) { return HttpUrlEncode(std::string_view(text)); }
std::string myHttpManager::UrlDecode(const char* text) { return HttpUrlDecode(text); }

void myHttpManager::AsyncHttpRequest() {
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    if (!request) {
        CCLog(kLogError, "HttpManager::AsyncHttpRequest new CCHttpRequest instance fail, request is null");
        return;
    }
    request->m_url = m_url;
    // The body goes along only with a POST; for a GET the request's m_postFields stays empty even
    // when the builder holds one.
    if (m_post) {
        request->m_requestType = myCCHttpRequest::kHttpPost;
        request->m_postFields = m_postFields;
    } else {
        request->m_requestType = myCCHttpRequest::kHttpGet;
    }
    request->m_params = m_params;
    request->m_uploadFiles = m_uploadFiles;
    request->m_luaHandler = m_handler;
    request->m_writeToFile = m_writeToFile;
    request->m_downloadDir = m_downloadDir;
    request->m_headers = m_headers;
    myCCHttpClient::getInstance()->send(request);
}

void myHttpManager::setSdkVersionSource(SdkVersionSource source) { g_sdkVersion = source; }

void asyncHttpRequestFromScript(myHttpManager* manager) {
    if (!manager) return;
    // The source returns a temporary string that lives until the end of this statement, long
    // enough for SetParams to copy it. Both values stay in the builder and replace any that the
    // script stored under these names.
    manager->SetParams("sdk_version", g_sdkVersion ? g_sdkVersion().c_str() : "");
    manager->SetParams("os_type", "android");
    manager->AsyncHttpRequest();
}

}  // namespace quellix
