#pragma once

#include <lua.hpp>

#include <cstdint>

namespace quellix {

/// The keys of the data cipher, as settings in `ConfigTable.ScriptModule`. Stored packs and cookie files are
/// enciphered under the defaults, and the update's difference list shares the pack key.
constexpr uint32_t kDefaultPackKey = 0x5c83d27e;
constexpr uint32_t kDefaultCookieKey = 1587436;

/// `ConfigTable.ScriptModule.pack_key`, or the default when it holds no whole number from 0 to 2^32 - 1.
uint32_t scriptPackKey(lua_State* L);
/// `ConfigTable.ScriptModule.cookie_key`, likewise.
uint32_t cookieKey(lua_State* L);

}  // namespace quellix
