#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/log/log_level.h"

namespace quellix {

class LogModule;

/// The process-wide log switches.
struct LogConfig {
    /// Above 0, critical and error lines are also shown in a message box.
    static inline std::atomic<int32_t> g_error_msg_box = 0;
    /// Whether error texts are uploaded.
    static inline std::atomic<int32_t> g_http_log = 0;
    static inline std::atomic<int32_t> g_log_mode = 1;
    /// Where they are uploaded to. GL thread only.
    static inline std::string g_error_http_url;
};

/// Sends the "engine" and "lua" categories to client.log in `directory`. Without a module, lines reach no file.
void CCOpenLog(LogModule* module, const std::string& directory);

/// Writes a line to the "engine" category. Any thread may log.
[[gnu::format(printf, 2, 3)]] void CCLog(LogLevel level, const char* format, ...);
/// Writes a line to the "lua" category; debug lines are dropped.
void CCLuaLog(int level, std::string_view text);

/// Logs a broken precondition as an error. Execution goes on.
void logFailedAssertion(const char* condition, const char* message = "");

/// Returns `holds`, after logging a failed assertion when it is false.
///
///     if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
template <class Condition>
bool checkThat(const Condition& holds, const char* condition, const char* message = "") {
    if (holds) [[likely]] {
        return true;
    }
    logFailedAssertion(condition, message);
    return false;
}

/// How the platform shows a message box. It is called on the thread that logged, and must not wait.
using MessageBoxHook = void (*)(const char* message, const char* title);
void setMessageBoxHook(MessageBoxHook hook);
void CCMessageBox(const char* message, const char* title);

}  // namespace quellix
