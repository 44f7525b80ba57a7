/*
 * Looks up cipher keys in the scripts' configuration and falls back to the built-in ones, leaving
 * the Lua stack as it was.
 */
#include "shell/config/script_keys.h"

#include <cmath>

namespace quellix {
namespace {

uint32_t readKey(lua_State* L, const char* name, uint32_t fallback) {
    if (!L) return fallback;
    const int top = lua_gettop(L);
    uint32_t key = fallback;
    lua_getglobal(L, "ConfigTable");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "ScriptModule");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, name);
            // Tests the actual type because lua_tonumber would also convert a numeric string such
            // as "12".
            if (lua_type(L, -1) == LUA_TNUMBER) {
                const double value = lua_tonumber(L, -1);
                // The range is checked before the cast, which is undefined for values outside it;
                // 1.5 and NaN fail too.
                if (value >= 0 && value <= 4294967295.0 && std::floor(value) == value)
                    key = static_cast<uint32_t>(value);
            }
        }
    }
    // Drops one to three values, depending on how deep the lookup got.
    lua_settop(L, top);
    return key;
}

}  // namespace

uint32_t scriptPackKey(lua_State* L) { return readKey(L, "pack_key", kDefaultPackKey); }
uint32_t cookieKey(lua_State* L) { return readKey(L, "cookie_key", kDefaultCookieKey); }

}  // namespace quellix
