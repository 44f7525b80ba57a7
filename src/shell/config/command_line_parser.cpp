/*
 * Collects quoted launch options into a map and passes the one named luapath to the script engine,
 * so ParseCommandLine and Init must both run before DispatchCommandLine, which otherwise does
 * nothing.
 */
#include "shell/config/command_line_parser.h"

#include "quellix/script/script_engine.h"

namespace quellix {

bool myCommandLineParser::ParseCommandLine(std::string_view text) {
    // Text outside quotes is skipped, and an unclosed quote ends the reading without failure.
    for (size_t open; (open = text.find('"')) != std::string_view::npos;) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view item = text.substr(open + 1, close - open - 1);
        text.remove_prefix(close + 1);

        // The search starts after the dashes and stops at the first blank, so "--luapath /a b"
        // gives the key luapath and the value "/a b".
        const size_t blank = item.find(' ', 2);
        if (!item.starts_with("--") || blank == std::string_view::npos) return false;
        m_values.emplace(std::string(item.substr(2, blank - 2)), std::string(item.substr(blank + 1)));
    }
    return true;
}

const char* myCommandLineParser::GetValue(const std::string& key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : found->second.c_str();
}

void myCommandLineParser::DispatchCommandLine() {
    if (const char* path = GetValue("luapath"); path && m_engine) m_engine->AddLuaPath(path);
}

}  // namespace quellix
