/*
 * Times Lua functions with a call and return hook: a call is stacked in g_openCalls, and its
 * matching return adds the elapsed milliseconds to g_profiles. Both and the clock are shared by
 * every LuaProfile, and creating one resets the clock. Init must come before StartProfile, which
 * otherwise sets no hook.
 */
#include "shell/lua/lua_profile.h"

#include "foundation/system/clock.h"

namespace quellix {
namespace {

std::map<std::string, CallFuncInfo> g_profiles;
std::deque<CallFuncInfo> g_openCalls;
myTimer g_profileClock;

void clearProfiles() {
    g_profiles.clear();
    g_openCalls.clear();
}

void profileHook(lua_State* L, lua_Debug* event) {
    if (!lua_getinfo(L, "Sn", event) || std::string_view(event->what) != "Lua") return;
    const int now = static_cast<int>(g_profileClock.getMilliseconds());
    if (event->event == LUA_HOOKCALL) {
        g_openCalls.push_back({event->short_src, event->linedefined, 0, now, 0});
        return;
    }
    if (g_openCalls.empty()) return;
    const CallFuncInfo& open = g_openCalls.back();
    if (open.name != event->short_src || open.lineDefined != event->linedefined) return;  // after a tail call
    const std::string key = open.name + std::to_string(open.lineDefined);
    auto [entry, isNew] = g_profiles.try_emplace(key, open);
    entry->second.callCount = isNew ? 1 : entry->second.callCount + 1;
    // The time includes nested calls: entered at 100 and left at 130, a function gains 30 even if
    // a callee took 20 of them.
    entry->second.totalMilliseconds = (isNew ? 0 : entry->second.totalMilliseconds) + now - open.startMilliseconds;
    g_openCalls.pop_back();
}

}  // namespace

LuaProfile::LuaProfile() { g_profileClock.reset(); }

const std::map<std::string, CallFuncInfo>& LuaProfile::profiles() { return g_profiles; }

void LuaProfile::SetHooksFlag(int mask) {
    if (m_state) lua_sethook(m_state, mask ? profileHook : nullptr, mask, 0);
}

void LuaProfile::StartProfile() {
    clearProfiles();
    SetHooksFlag(LUA_MASKCALL | LUA_MASKRET);
}

void LuaProfile::EndProfile() {
    SetHooksFlag(0);  // without a state, after Stop, there is no hook to remove
    PrintProfiles();
    // profiles() is empty from here on, so its results have to be read earlier.
    clearProfiles();
}

void LuaProfile::Stop() {
    // Has to precede the reset of m_state, through which the hook is removed.
    SetHooksFlag(0);
    clearProfiles();
    m_state = nullptr;
}

}  // namespace quellix
