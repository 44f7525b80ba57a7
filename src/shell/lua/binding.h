#pragma once

// What the generated bindings call for counted objects, script functions and script tables. The generator script
// (bindings.lua) names these in place of the binding runtime's own functions.

#include <concepts>
#include <vector>

#include "foundation/math/saturate.h"
#include "foundation/object/object.h"

namespace quellix {
template <class T>
void destroyBound(T* object);
}
// An object that the scripts made is released, not deleted, when their collector frees it: native code may hold it.
#define Mtolua_delete(EXP) quellix::destroyBound(EXP)

#include "shell/lua/toluafix.h"

/// A bound argument that takes a script function: its handler id, which the callee owns from then on.
using LUA_FUNCTION = int;
/// A bound argument that takes a script table: its table id.
using LUA_TABLE = int;

namespace quellix {

/// Whether the bindings registered the type.
bool hasScriptType(lua_State* L, const char* typeName);
/// Pushes the object under its script id, or nil for null or for a type that no binding registered. The userdata holds
/// the address of the `CCObject` part, which `toBoundObject` casts back: a class whose counted base is not its first
/// still arrives whole. Retains nothing.
void pushBoundObject(lua_State* L, CCObject* object, const char* typeName);
/// The object at `index`, or null for nil; raises a Lua error for an object that has died.
CCObject* boundObjectAt(lua_State* L, int index, const char* typeName);
/// The binding library's check that the value at `index` is of the bound type (or nil), which the generated bindings
/// call in its place. A userdata's yes is remembered by its metatable and the type name's text, since a class's bases
/// never change while its state lives; a no, and every value that is no userdata, ask the library each time.
int isBoundUserType(lua_State* L, int index, const char* typeName, int def, tolua_Error* error);
/// Forgets the remembered answers when the state closes; every package's opener calls it.
void watchBoundTypes(lua_State* L);

template <class T>
int pushCounted(lua_State* L, void* object, const char* typeName) {
    pushBoundObject(L, static_cast<CCObject*>(static_cast<T*>(object)), typeName);
    return 1;
}

template <class T>
void* toCounted(lua_State* L, int index, void* /*def*/) {
    return static_cast<T*>(boundObjectAt(L, index, nullptr));
}

template <class T>
void destroyBound(T* object) {
    if constexpr (std::derived_from<T, CCObject>) {
        if (object) object->release();
    } else {
        delete object;
    }
}

template <class Integer>
Integer boundInteger(lua_State* L, int index, lua_Number def) {
    return saturate<Integer>(tolua_tonumber(L, index, def));
}

/// Copies of the objects in a script's list (a table indexed from 1) of bound objects of the type; anything else, a
/// hole or a dead object raises a Lua error.
template <class T>
std::vector<T> boundList(lua_State* L, int index, const char* typeName) {
    if (!lua_istable(L, index)) luaL_error(L, "a list of %s expected, got %s", typeName, luaL_typename(L, index));
    std::vector<T> list;
    const auto count = static_cast<int>(lua_objlen(L, index));
    list.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        // The binding runtime reads only absolute indices.
        const int item = lua_gettop(L);
        tolua_Error error;
        T* object = tolua_isusertype(L, item, typeName, 0, &error) ? static_cast<T*>(boundObjectAt(L, item, typeName))
                                                                   : nullptr;
        if (!object) luaL_error(L, "item %d of the list is no %s", i, typeName);
        list.push_back(*object);
        lua_pop(L, 1);
    }
    return list;
}

inline int refFunctionArgument(lua_State* L, int index, int def) { return toluafix_ref_function(L, index, def); }
inline int refTableArgument(lua_State* L, int index, int def) { return toluafix_ref_table(L, index, def); }

}  // namespace quellix
