#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"

namespace quellix {

/// How the scripts build and send an HTTP request; the answer goes to the script function it holds.
class myHttpManager : public CCObject {
    QX_POOLED_AS(myHttpManager, HttpManager)
    /// A builder that the script deletes.
    static myHttpManager* New() { return new myHttpManager; }

    void SetUrl(const char* url) { m_url = url ? url : ""; }
    const char* GetUrl() const { return m_url.c_str(); }
    void SetIsPost(bool post) { m_post = post; }
    bool GetIsPost() const { return m_post; }
    void SetParams(const char* name, const char* value);
    /// Null for a missing name.
    const char* GetParamByKey(const char* name) const;
    void SetUploadFilePath(const char* field, const char* path);
    const char* GetUploadFilePathByKey(const char* field) const;
    /// Gives back the previous function, even while a request sent with it is in flight: that answer calls nothing.
    /// The last function stays registered after the builder dies, since its requests may still be in flight.
    void SetCallBackFunc(int handler);
    int GetCallBackFunc() const { return m_handler; }
    /// Kept, and passed on to nothing.
    void SetLoadPriority(int priority) { m_loadPriority = priority; }
    int GetLoadPriority() const { return m_loadPriority; }
    void SetWriteFileMode(bool toFile) { m_writeToFile = toFile; }
    bool GetWriteFileMode() const { return m_writeToFile; }
    void SetDownloadPath(const char* directory) { m_downloadDir = directory ? directory : ""; }
    const char* GetDownloadPath() const { return m_downloadDir.c_str(); }
    void SetPostFields(const char* body) { m_postFields = body ? body : ""; }
    const char* GetPostFields() const { return m_postFields.c_str(); }
    void SetHeader(const char* line) { m_headers.emplace_back(line ? line : ""); }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    /// The client's time-outs in seconds, for every later request of every builder.
    static void SetConnectTimeOut(int seconds);
    static int GetConnectTimeOut();
    static void SetReadTimeOut(int seconds);
    static int GetReadTimeOut();
    static std::string UrlEncode(const std::string& text);
    static std::string UrlDecode(const char* text);

    /// Builds a request of the fields and sends it.
    void AsyncHttpRequest();

    /// The `android_sdk_version` of the platform configuration, which the scripts' requests carry.
    using SdkVersionSource = std::string (*)();
    static void setSdkVersionSource(SdkVersionSource source);

private:
    std::string m_url;
    bool m_post = false;
    int m_handler = 0;
    int m_loadPriority = 0;
    bool m_writeToFile = false;
    std::string m_downloadDir;
    std::map<std::string, std::string> m_params;
    std::map<std::string, std::string> m_uploadFiles;
    std::string m_postFields;
    std::vector<std::string> m_headers;
};

/// `AsyncHttpRequest` as the scripts call it: it first adds "sdk_version" and "os_type" = "android".
void asyncHttpRequestFromScript(myHttpManager* manager);

}  // namespace quellix
