#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

class myCCHttpClient;
class CCHttpResponse;

/// What the scripts' HTTP client is asked to fetch or post. Its builders set the fields directly.
class myCCHttpRequest : public CCObject {
    QX_POOLED_AS(myCCHttpRequest, CCHttpRequest)
    enum Type : int { kHttpGet = 0, kHttpPost = 1, kHttpUnknown = 2 };
    /// A native answer: called on the GL thread with the client and the response.
    using SEL_HttpResponse = void (CCObject::*)(myCCHttpClient* client, CCHttpResponse* response);

    /// Replaces an earlier value of that name.
    void setRequestData(const std::string& name, const std::string& value) { m_params[name] = value; }
    void setResponseCallback(CCObject* target, SEL_HttpResponse selector) {
        m_target = target;
        m_selector = selector;
    }

    int m_requestType = kHttpUnknown;
    std::string m_url;
    std::map<std::string, std::string> m_params;
    /// Form field name to file path, below the application's cache path.
    std::map<std::string, std::string> m_uploadFiles;
    /// The application's cache path, taken on the GL thread when the request is sent.
    std::string m_uploadRoot;
    /// Free for the caller; the client does not read it, nor the two words.
    std::string m_tag;
    Ref<CCObject> m_target;
    SEL_HttpResponse m_selector = nullptr;
    uint32_t m_userWord = 0;
    /// A script function that the request does not own: its builder does.
    int m_luaHandler = 0;
    uint32_t m_userWord2 = 0;
    /// Whole header lines, "Name: value".
    std::vector<std::string> m_headers;
    bool m_writeToFile = false;
    std::string m_downloadDir;
    std::string m_postFields;
    /// Seconds; 0 takes the client's. Only GET applies them.
    int m_readTimeout = 0;
    int m_connectTimeout = 0;
};

/// The answer to one request, made on the client's worker thread and delivered on the GL thread.
class CCHttpResponse : public CCObject {
    QX_POOLED(CCHttpResponse, 8, PoolUse::AnyThread)
    explicit CCHttpResponse(myCCHttpRequest* request) : m_request(request) {}

    myCCHttpRequest* getHttpRequest() const { return m_request; }
    bool isSucceed() const { return m_succeed; }
    const std::vector<char>& getResponseData() const { return m_data; }
    int getResponseCode() const { return m_code; }
    const std::string& getErrorBuffer() const { return m_error; }

    Ref<myCCHttpRequest> m_request;
    bool m_succeed = false;
    std::vector<char> m_data;
    /// The HTTP status; -1 when no transfer took place or it broke off.
    int m_code = -1;
    std::string m_error;
};

}  // namespace quellix
