#pragma once

#include <lua.hpp>

#include <deque>
#include <map>
#include <string>

namespace quellix {

/// One function's share of a profile.
struct CallFuncInfo {
    std::string name;
    int lineDefined = 0;
    int totalMilliseconds = 0;
    int startMilliseconds = 0;
    int callCount = 0;
};

/// Times the calls of Lua functions through the debug hook. Off unless started.
class LuaProfile {
public:
    LuaProfile();

    void Init(lua_State* L) { m_state = L; }
    /// 0 removes the hook.
    void SetHooksFlag(int mask);
    void StartProfile();
    void EndProfile();
    void Stop();
    /// The data is only collected; nothing is reported.
    void PrintProfiles() {}

    /// By short source name and line defined, as "%s%d".
    static const std::map<std::string, CallFuncInfo>& profiles();

private:
    int m_flags = 0;
    lua_State* m_state = nullptr;
};

}  // namespace quellix
