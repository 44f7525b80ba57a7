#include "shell/lua/toluafix.h"

#include <cstdint>

#include "foundation/log/log.h"

namespace {

using quellix::CCLog;
using quellix::kLogDebug;
using quellix::kLogError;

constexpr const char* kObjectPointers = "toluafix_refid_ptr_mapping";
constexpr const char* kObjectTypes = "toluafix_refid_type_mapping";
constexpr const char* kFunctions = "toluafix_refid_function_mapping";
constexpr const char* kTables = "toluafix_refid_table_mapping";

int g_lastFunctionId = 0;
int g_lastTableId = 0;

void pushRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

/// Stores the value at `index` under a new id of `counter` in the registry table `key`.
int registerValue(lua_State* L, int index, int type, const char* key, int& counter) {
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    if (lua_type(L, index) != type) return 0;
    const int id = ++counter;
    pushRegistryTable(L, key);
    lua_pushinteger(L, id);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return id;
}

void pushRegistered(lua_State* L, const char* key, int id) {
    pushRegistryTable(L, key);
    lua_rawgeti(L, -1, id);
    lua_remove(L, -2);
}

void removeRegistered(lua_State* L, const char* key, int id) {
    pushRegistryTable(L, key);
    lua_pushnil(L);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
}

/// Leaves the type's cache of script objects, from object address to userdata, on the stack.
void pushObjectCache(lua_State* L, const char* typeName) {
    luaL_getmetatable(L, typeName);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_istable(L, -1)) return;
    }
    lua_pop(L, 1);
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

int toluafix_open(lua_State* L) {
    for (const char* key : {kObjectPointers, kObjectTypes, kFunctions, kTables}) {
        lua_pushstring(L, key);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return 0;
}

int toluafix_register_ccobject(lua_State* L, int id, int* scriptId, void* object, const char* typeName) {
    if (!object || !scriptId) {
        lua_pushnil(L);
        return -1;
    }
    if (*scriptId != 0) return 0;
    *scriptId = id;
    pushRegistryTable(L, kObjectPointers);
    lua_pushlightuserdata(L, object);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    pushRegistryTable(L, kObjectTypes);
    lua_pushstring(L, typeName);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    return 0;
}

int toluafix_pushusertype_ccobject(lua_State* L, int id, int* scriptId, void* object, const char* typeName) {
    if (toluafix_register_ccobject(L, id, scriptId, object, typeName) != 0) return 0;  // its nil is pushed
    tolua_pushusertype(L, object, typeName);
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int id) {
    const int top = lua_gettop(L);
    pushRegistryTable(L, kObjectPointers);
    lua_rawgeti(L, -1, id);
    void* object = lua_touserdata(L, -1);
    pushRegistryTable(L, kObjectTypes);
    lua_rawgeti(L, -1, id);
    const char* typeName = lua_tostring(L, -1);
    if (!typeName) {
        CCLog(kLogError, "[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %x\n", id,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)));
    } else if (object) {
        pushObjectCache(L, typeName);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_rawget(L, -2);
            if (void** box = static_cast<void**>(lua_touserdata(L, -1))) {
                *box = nullptr;  // what the bindings read as a dead object
                lua_pushlightuserdata(L, object);
                lua_pushnil(L);
                lua_rawset(L, -4);
            } else {
                CCLog(kLogError, "[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %x, type: %s\n", id,
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)), typeName);
            }
        }
    }
    lua_settop(L, top);
    // Nor may the collector free the address again, once another object lives there.
    if (object) {
        lua_pushstring(L, "tolua_gc");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_settop(L, top);
    }
    removeRegistered(L, kObjectPointers, id);
    removeRegistered(L, kObjectTypes, id);
    return 0;
}

int toluafix_ref_function(lua_State* L, int index, int) {
    return registerValue(L, index, LUA_TFUNCTION, kFunctions, g_lastFunctionId);
}
void toluafix_get_function_by_refid(lua_State* L, int id) { pushRegistered(L, kFunctions, id); }
void toluafix_remove_function_by_refid(lua_State* L, int id) { removeRegistered(L, kFunctions, id); }

int toluafix_ref_table(lua_State* L, int index, int) {
    return registerValue(L, index, LUA_TTABLE, kTables, g_lastTableId);
}
void toluafix_get_table_by_refid(lua_State* L, int id) { pushRegistered(L, kTables, id); }
void toluafix_remove_table_by_refid(lua_State* L, int id) { removeRegistered(L, kTables, id); }

int toluafix_isfunction(lua_State* L, int index, const char* type, int def, tolua_Error* error) {
    if (lua_gettop(L) >= index && lua_isfunction(L, index)) return 1;
    if (def && lua_gettop(L) < index) return 1;
    error->index = index;
    error->array = 0;
    error->type = type;
    return 0;
}

int toluafix_istable(lua_State* L, int index, const char* type, int def, tolua_Error* error) {
    if (lua_gettop(L) >= index && lua_istable(L, index)) return 1;
    if (def && lua_gettop(L) < index) return 1;
    error->index = index;
    error->array = 0;
    error->type = type;
    return 0;
}

void toluafix_stack_dump(lua_State* L, const char* label) {
    const int top = lua_gettop(L);
    CCLog(kLogDebug, "Total [%d] in lua stack: %s\n", top, label ? label : "");
    for (int i = -1; i >= -top; --i) {
        switch (lua_type(L, i)) {
        case LUA_TNUMBER: CCLog(kLogDebug, "  [%02d] number %g\n", i, lua_tonumber(L, i)); break;
        case LUA_TSTRING: CCLog(kLogDebug, "  [%02d] string %s\n", i, lua_tostring(L, i)); break;
        case LUA_TBOOLEAN: CCLog(kLogDebug, "  [%02d] boolean %s\n", i, lua_toboolean(L, i) ? "true" : "false"); break;
        default: CCLog(kLogDebug, "  [%02d] %s\n", i, lua_typename(L, lua_type(L, i)));
        }
    }
}
