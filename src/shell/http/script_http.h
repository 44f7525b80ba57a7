#pragma once

#include <string>

#include "shell/lua/error_report.h"

namespace quellix {

/// The configured `android_sdk_version`, which every request that a script sends carries.
std::string androidSdkVersion();

/// Sends the Lua engine's error texts to the collector through the scripts' HTTP client.
class HttpErrorLogUploader : public ErrorLogUploader {
public:
    void upload(const std::string& url, const std::string& text) override;
};

}  // namespace quellix
