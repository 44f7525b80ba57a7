#pragma once

#include <lua.hpp>

namespace quellix {

/// Registers the global table `memory` with `snapshot()`, which maps every table, function, thread and userdata
/// reachable from the registry to a text naming what refers to it. Only the main thread may open it.
int luaopen_snapshot(lua_State* L);

}  // namespace quellix
