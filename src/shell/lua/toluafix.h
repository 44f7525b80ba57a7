#pragma once

#include <lua.hpp>
#include <tolua++.h>

// The registries through which objects, functions and tables cross between native code and Lua. Each lives in the
// Lua registry under its key, and all of them vanish with the state. Ids count from 1 and are never reused.

namespace quellix {
class CCObject;
}

/// Creates the four registry tables.
int toluafix_open(lua_State* L);

/// Gives the object its script id the first time; later calls, with any id or type, change nothing.
/// A null object pushes nil and gives -1.
int toluafix_register_ccobject(lua_State* L, int id, int* scriptId, void* object, const char* typeName);
/// Registers the object as above and pushes it as a script object of the type, or exactly one nil for null.
int toluafix_pushusertype_ccobject(lua_State* L, int id, int* scriptId, void* object, const char* typeName);
/// The object is dying: Lua code that still holds it afterwards sees a dead object.
int toluafix_remove_ccobject_by_refid(lua_State* L, int id);

/// 0 when the value is no function.
int toluafix_ref_function(lua_State* L, int index, int def = 0);
/// Pushes the function, or nil.
void toluafix_get_function_by_refid(lua_State* L, int id);
void toluafix_remove_function_by_refid(lua_State* L, int id);
int toluafix_isfunction(lua_State* L, int index, const char* type, int def, tolua_Error* error);

/// 0 when the value is no table.
int toluafix_ref_table(lua_State* L, int index, int def = 0);
void toluafix_get_table_by_refid(lua_State* L, int id);
void toluafix_remove_table_by_refid(lua_State* L, int id);
int toluafix_istable(lua_State* L, int index, const char* type, int def, tolua_Error* error);

/// Logs every slot of the stack.
void toluafix_stack_dump(lua_State* L, const char* label);
