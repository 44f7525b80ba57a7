#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quellix {

/// Sends an error text to the error-log collector. The scripts' HTTP client fills it; until then texts are only
/// logged.
class ErrorLogUploader {
public:
    virtual ~ErrorLogUploader() = default;
    /// Fire and forget: a GET of `url` with the one parameter "error_msg" = `text`.
    virtual void upload(const std::string& url, const std::string& text) = 0;
};

void setErrorLogUploader(ErrorLogUploader* uploader);

/// Every distinct error text seen in this process run, by its MD5 digest in upper-case digits, with its serial.
struct ErrorRecord {
    std::map<std::string, uint32_t> serials;
    uint32_t lastSerial = 0;
};
extern ErrorRecord g_error_md5_record;

/// Logs a script error every time, and uploads each distinct text once per process when HTTP logging is on.
/// Texts longer than kErrorTextCapacity - 1 bytes are cut.
[[gnu::format(printf, 1, 2)]] void LUA_ERROR(const char* format, ...);
/// The same for a text that is no format.
void reportScriptError(const std::string& text);

constexpr size_t kErrorTextCapacity = 4096;

}  // namespace quellix
