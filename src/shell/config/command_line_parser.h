#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quellix {

class CCScriptEngineProtocol;

/// The launch options that a platform layer may pass: quoted items of the form --key value.
class myCommandLineParser {
public:
    /// Reads every quoted item; false at the first one without "--" or without a blank after the key, keeping the
    /// pairs read before it. A repeated key keeps its first value.
    bool ParseCommandLine(std::string_view text);
    /// Null when the key is absent.
    const char* GetValue(const std::string& key) const;

    void Init(CCScriptEngineProtocol* engine) { m_engine = engine; }
    /// Gives the engine the value of "luapath" as a Lua path, when there is one.
    void DispatchCommandLine();

private:
    std::map<std::string, std::string> m_values;
    CCScriptEngineProtocol* m_engine = nullptr;
};

}  // namespace quellix
