#pragma once

#include <string>

#include "shell/lua/error_report.h"

namespace quellix {

/// `PlatformTable.common.android_sdk_version` of the configuration scripts, at most 63 bytes; "" when unset.
std::string androidSdkVersion();

/// Sends the Lua engine's error texts to the collector through the scripts' HTTP client.
class HttpErrorLogUploader : public ErrorLogUploader {
public:
    void upload(const std::string& url, const std::string& text) override;
};

}  // namespace quellix
