#include "foundation/log/log.h"

#include "foundation/log/log_agent.h"
#include "foundation/text/format.h"

namespace quellix {
namespace {

constexpr size_t kLongestText = 16'384;

std::atomic<MessageBoxHook> g_messageBoxHook = nullptr;

// The agents are never destroyed: worker threads may still log while the process exits.
LogAgent& engineAgent() {
    static auto* agent = new LogAgent;
    return *agent;
}

LogAgent& luaAgent() {
    static auto* agent = new LogAgent;
    return *agent;
}

void bind(LogAgent& agent, LogModule* module, const char* category, const std::string& path) {
    // An agent with a name registers as soon as it gets a module, and would then keep the previous file.
    agent.SetCatagory("", nullptr, false, false);
    agent.SetLogModule(module);
    agent.SetCatagory(category, path.c_str(), /*immediate=*/false, /*keepOld=*/false);
}

}  // namespace

void CCOpenLog(LogModule* module, const std::string& directory) {
    const std::string path = directory + "/client.log";
    bind(engineAgent(), module, "engine", path);
    bind(luaAgent(), module, "lua", path);
}

void CCLog(LogLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformatText(format, arguments);
    va_end(arguments);
    if (text.size() > kLongestText) text.resize(kLongestText);

    engineAgent().print(level, text);
    if (level <= kLogError && LogConfig::g_error_msg_box > 0) CCMessageBox(text.c_str(), "CRITICAL ERROR");
}

void CCLuaLog(int level, std::string_view text) {
    if (level <= kLogInfo) luaAgent().print(level, text);
}

void logFailedAssertion(const char* condition, const char* message) {
    CCLog(kLogError, "assertion failed:(%s) %s", condition, message);
}

void setMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

void CCMessageBox(const char* message, const char* title) {
    if (const auto show = g_messageBoxHook.load()) show(message, title);
}

}  // namespace quellix
