#pragma once

// What the generated bindings call for counted objects, script functions and script tables. The generator script
// (bindings.lua) names these in place of the binding runtime's own functions.

#include <concepts>
#include <string>
#include <string_view>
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

/// Marks a text argument that a call also gives back, where that is the call's contract.
#define tolua_out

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
/// The binding library's check that the value at `index` is of the bound type, which the generated bindings call in
/// its place. Nil or none passes only where the declaration gives a default (`def`). A userdata's yes is remembered by
/// its metatable and the type name's text, since a class's bases never change while its state lives; a no, and every
/// value that is no userdata, ask the library each time.
int isBoundUserType(lua_State* L, int index, const char* typeName, int def, tolua_Error* error);
/// Forgets the remembered answers when the state closes; every package's opener calls it.
void watchBoundTypes(lua_State* L);

/// What the runtime knows of a bound class: its C++ type, for casts.
struct BoundClass {
    bool counted = false;
    /// Whether a counted object is of the class.
    bool (*holds)(CCObject*) = nullptr;
};
/// Where the one instance of a class that is not counted is found, each time a handle of it is used.
struct BoundInstance {
    void* (*instance)() = nullptr;
};

void registerBoundClass(lua_State* L, const char* typeName, const BoundClass* bound);
/// Whether the value at `index` is the metatable of a class that the bindings registered.
bool isBoundClass(lua_State* L, int index);
/// Handles of the class reach the instance that the accessor gives now, so a handle outlives a purge.
void followInstance(lua_State* L, const char* typeName, const BoundInstance* instance);

template <class T>
void registerBoundClass(lua_State* L, const char* typeName) {
    static const BoundClass bound = [] {
        if constexpr (std::derived_from<T, CCObject>) {
            return BoundClass{true, [](CCObject* object) { return dynamic_cast<T*>(object) != nullptr; }};
        } else {
            return BoundClass{};
        }
    }();
    registerBoundClass(L, typeName, &bound);
}

/// Only a class that is not counted follows its instance: a counted one is told dead when it dies.
template <class T>
void followInstance(lua_State* L, const char* typeName, void* (*instance)()) {
    if constexpr (!std::derived_from<T, CCObject>) {
        static const BoundInstance bound{instance};
        followInstance(L, typeName, &bound);
    }
}

/// The address that an object that is not counted was pushed with, or `def` for nil; raises a Lua error for one
/// that was deleted, and gives the current instance for a handle of a single instance.
void* ownedObjectAt(lua_State* L, int index, void* def);
/// Lua's hold on the object at `index` ends: false when Lua held none (it did not make the object, or it was
/// deleted before). An object that is not counted is forgotten, so that its handles are dead.
bool dropOwnership(lua_State* L, int index, bool counted);

template <class T>
int pushBound(lua_State* L, void* object, const char* typeName) {
    if constexpr (std::derived_from<T, CCObject>) {
        pushBoundObject(L, static_cast<CCObject*>(static_cast<T*>(object)), typeName);
    } else if (object) {
        tolua_pushusertype(L, object, typeName);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

template <class T>
void* toBound(lua_State* L, int index, void* def) {
    if constexpr (std::derived_from<T, CCObject>) {
        CCObject* object = boundObjectAt(L, index, nullptr);
        return object ? static_cast<T*>(object) : def;
    } else {
        return ownedObjectAt(L, index, def);
    }
}

/// A result given by reference: a counted object is pushed as it is; anything else is copied into an object of Lua's
/// own, since the scripts may keep it beyond the object that it belongs to.
template <class T>
void pushBoundResult(lua_State* L, const T& result, const char* typeName) {
    if constexpr (std::derived_from<T, CCObject>) {
        pushBound<T>(L, const_cast<T*>(&result), typeName);
    } else {
        pushBound<T>(L, new T(result), typeName);
        tolua_register_gc(L, lua_gettop(L));
    }
}

/// What the collector frees: the object as its push stored it.
template <class T>
T* collectedAt(lua_State* L) {
    void* stored = tolua_tousertype(L, 1, nullptr);
    if constexpr (std::derived_from<T, CCObject>) {
        return static_cast<T*>(static_cast<CCObject*>(stored));
    } else {
        return static_cast<T*>(stored);
    }
}

/// A script's delete: frees what Lua owns once, and refuses anything else.
template <class T>
void deleteBound(lua_State* L, T* object) {
    constexpr bool counted = std::derived_from<T, CCObject>;
    if (!dropOwnership(L, 1, counted)) {
        luaL_error(L,
                   "delete: the object is not the script's to delete (it was not made with new or new_local, "
                   "or was deleted before)");
        return;
    }
    destroyBound(object);
}

// Kept for the packages' own code.
template <class T>
int pushCounted(lua_State* L, void* object, const char* typeName) {
    return pushBound<T>(L, object, typeName);
}
template <class T>
void* toCounted(lua_State* L, int index, void* def) {
    return toBound<T>(L, index, def);
}

template <class T>
void destroyBound(T* object) {
    if constexpr (std::derived_from<T, CCObject>) {
        if (object) object->release();
    } else {
        delete object;
    }
}

/// A script's retain and release. A release, or an autorelease, only hands back a reference that a script's retain
/// took, so that no script frees what native code or the collector holds; any other is a Lua error.
void retainFromScript(lua_State* L, CCObject* object);
void releaseFromScript(lua_State* L, CCObject* object);
CCObject* autoreleaseFromScript(lua_State* L, CCObject* object);

/// A text argument: nil or none only where the declaration gives a default.
int isBoundText(lua_State* L, int index, int def, tolua_Error* error);
/// The text at `index` (nil gives the default); for a `std::string`, with every byte.
const char* toBoundText(lua_State* L, int index, const char* def);
std::string toBoundString(lua_State* L, int index, const char* def);

/// A text argument declared as a C text, which reaches a callee that takes a `std::string` with every byte. It lives
/// on the Lua stack for the call.
class BoundText {
public:
    BoundText(lua_State* L, int index, const char* def) {
        if (lua_isnoneornil(L, index)) {
            m_text = def;
            m_length = def ? std::char_traits<char>::length(def) : 0;
        } else {
            m_text = lua_tolstring(L, index, &m_length);
        }
    }
    operator const char*() const { return m_text; }
    operator std::string() const { return m_text ? std::string(m_text, m_length) : std::string(); }
    operator std::string_view() const { return m_text ? std::string_view(m_text, m_length) : std::string_view(); }

private:
    const char* m_text = nullptr;
    size_t m_length = 0;
};
void pushBoundString(lua_State* L, const std::string& text);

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
