#include "shell/lua/error_report.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/crypto/md5_digest.h"
#include "foundation/log/log.h"

namespace quellix {
namespace {

ErrorLogUploader* g_uploader = nullptr;

}  // namespace

ErrorRecord g_error_md5_record;

void setErrorLogUploader(ErrorLogUploader* uploader) { g_uploader = uploader; }

void reportScriptError(const std::string& whole) {
    const std::string text = whole.substr(0, kErrorTextCapacity - 1);
    // Until the configuration names the collector, a text is only logged, so that it still goes out once it does.
    if (LogConfig::g_http_log && LogConfig::g_error_http_url.empty()) {
        CCLog(kLogError, "%s", text.c_str());
        return;
    }
    MD5Digest digest;
    MD5_buffer(&digest, text.data(), text.size());
    std::string key;
    MD52String(&key, digest);
    auto [entry, isNew] = g_error_md5_record.serials.try_emplace(key, 0);
    if (isNew) {
        entry->second = ++g_error_md5_record.lastSerial;
        if (LogConfig::g_http_log && g_uploader) g_uploader->upload(LogConfig::g_error_http_url, text);
    }
    CCLog(kLogError, "%s", text.c_str());
}

void LUA_ERROR(const char* format, ...) {
    char text[kErrorTextCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportScriptError(text);
}

}  // namespace quellix
