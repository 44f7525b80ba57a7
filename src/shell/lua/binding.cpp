/*
 * Ties native objects to their Lua handles on top of the tolua library. Native records are hung in
 * the classes' metatables, where casts and argument reads find them again. Type checks remember
 * their positive answers per thread, and a shared epoch voids them when a watched state closes or
 * watchBoundTypes runs. References that scripts take are counted in a registry table, apart from
 * the objects' own counts. An error raised through luaL_error does not return, so the lines after
 * it may rely on the condition it tested.
 */
#include "shell/lua/binding.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace quellix {
namespace {

/// Moves on whenever a state that holds bindings closes, or a package opens: metatables of a closed state may come
/// back at the same addresses as other classes.
std::atomic<uint64_t> g_boundTypesEpoch{1};

/// Answers of one thread, by metatable and type name; the slot is chosen by both addresses.
struct BoundTypeAnswers {
    // A null metatable marks a free slot. The name is compared by address, so a caller must pass
    // text that stays unchanged at its address, such as a literal; equal text elsewhere merely
    // takes a slot of its own.
    struct Answer {
        const void* metatable = nullptr;
        const char* typeName = nullptr;
    };
    // Each pair has exactly one possible slot. Two pairs that meet there push each other out,
    // which costs a repeated check but never gives a wrong answer.
    static constexpr size_t kSlots = 256;

    // The shared epoch starts at 1, so a thread's first lookup finds a difference and sets the
    // table up.
    uint64_t epoch = 0;
    std::array<Answer, kSlots> answers{};

    Answer& slot(const void* metatable, const char* typeName) {
        // The multiplication spreads the name's address before the two are mixed. The low four
        // bits are dropped later, as aligned addresses hardly differ in them: keys 0x1230 and
        // 0x1240 fall into slots 0x23 and 0x24.
        uintptr_t key = reinterpret_cast<uintptr_t>(metatable) ^ (reinterpret_cast<uintptr_t>(typeName) * 0x9E3779B1u);
        key ^= key >> 16;
        return answers[(key >> 4) % kSlots];
    }
};

// One table per thread needs no lock; only the epoch is shared, and it is atomic.
thread_local BoundTypeAnswers t_boundTypeAnswers;

// Runs as the __gc of the watch userdata. The other threads notice the new epoch at their next
// check.
int onBoundStateClosed(lua_State*) {
    g_boundTypesEpoch.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

/// The registry key of the userdata whose collection, as its state closes, forgets the answers.
const char kWatchKey = 0;
/// Keys in a class's metatable: what the runtime knows of the class, and where its single instance is found.
const char kClassKey = 0;
// Only a key's address counts, pushed as light userdata. They all hold the same 0, so they must
// stay separate objects.
const char kInstanceKey = 0;

// Writes to the metatables of both "T" and "const T", so that a const handle leads to the same
// record. A name without a metatable is passed over silently, so the class must be declared to
// tolua first.
void setInClass(lua_State* L, const char* typeName, const char* key, const void* value) {
    const std::string constName = std::string("const ") + typeName;
    for (const char* name : {typeName, constName.c_str()}) {
        luaL_getmetatable(L, name);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, const_cast<char*>(key));
            lua_pushlightuserdata(L, const_cast<void*>(value));
            // Raw, so that metamethods of the metatable itself cannot catch the write. The table
            // lies below key and value, at -3.
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

/// The value stored under `key` in the metatable of the value at `index`, or null.
const void* inClassOf(lua_State* L, int index, const char* key) {
    // Pushes nothing when it fails, so there is nothing to pop. The index is used before the first
    // push, so a negative one still points at the right value.
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(key));
    // A raw read does not look into base classes: each class must carry its own record.
    lua_rawget(L, -2);
    const void* value = lua_touserdata(L, -1);
    lua_pop(L, 2);
    return value;
}

// Null both for an unknown name and for a metatable without a record, since lua_touserdata gives
// null for nil.
const BoundClass* classNamed(lua_State* L, const char* typeName) {
    luaL_getmetatable(L, typeName);
    const BoundClass* bound = nullptr;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
        lua_rawget(L, -2);
        bound = static_cast<const BoundClass*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return bound;
}

/// tolua.cast: the object under the class named, or nil when the object is not of that class.
int castBound(lua_State* L) {
    const char* target = luaL_checkstring(L, 2);
    const BoundClass* to = classNamed(L, target);
    if (!to) return luaL_error(L, "tolua.cast: '%s' is no bound class", target);
    // Only a full userdata has a class record here; nil, numbers and light userdata become a nil
    // result, not an error.
    const auto* from =
        lua_type(L, 1) == LUA_TUSERDATA ? static_cast<const BoundClass*>(inClassOf(L, 1, &kClassKey)) : nullptr;
    if (!from) {
        lua_pushnil(L);
        return 1;
    }
    void* stored = *static_cast<void**>(lua_touserdata(L, 1));
    if (!stored) return luaL_error(L, "tolua.cast: the object no longer exists");
    // A counted object is stored as a CCObject pointer and others are not, so no cast can lead
    // from one kind to the other.
    if (from->counted != to->counted) {
        lua_pushnil(L);
    } else if (from->counted) {
        auto* object = static_cast<CCObject*>(stored);
        // The target class tests the object itself, not the handle's metatable, so a handle typed
        // as a base can be cast down to the object's real class.
        if (to->holds(object)) {
            pushBoundObject(L, object, target);
        } else {
            lua_pushnil(L);
        }
    } else {
        // The binding library knows the bases of a class that is not counted.
        tolua_Error error;
        if (tolua_isusertype(L, 1, target, 0, &error)) {
            // Read through ownedObjectAt, so that a class that follows an instance yields the
            // present one and not the stored pointer.
            tolua_pushusertype(L, ownedObjectAt(L, 1, nullptr), target);
        } else {
            lua_pushnil(L);
        }
    }
    return 1;
}

int refuseOwnership(lua_State* L) {
    return luaL_error(L, "tolua.takeownership: who frees an object is fixed by how it was made");
}

// Replaces two functions in the global table `tolua`, so the library must already be open; without
// that table nothing is changed.
void mendBindingLibrary(lua_State* L) {
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, castBound);
        lua_setfield(L, -2, "cast");
        lua_pushcfunction(L, refuseOwnership);
        lua_setfield(L, -2, "takeownership");
    }
    lua_pop(L, 1);
}

void setError(tolua_Error* error, int index, const char* type) {
    error->index = index;
    error->array = 0;
    error->type = type;
}

}  // namespace

bool hasScriptType(lua_State* L, const char* typeName) {
    luaL_getmetatable(L, typeName);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    return known;
}

// Pushes exactly one value in every case, nil included, so a binding can return 1 without a test.
void pushBoundObject(lua_State* L, CCObject* object, const char* typeName) {
    if (!object || !typeName || !hasScriptType(L, typeName)) {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->GetId()), &object->m_nScriptId, object, typeName);
}

// Nil and a missing argument give null, but a handle whose object is gone raises an error. The
// class is not tested here; isBoundUserType does that.
CCObject* boundObjectAt(lua_State* L, int index, const char*) {
    if (lua_isnoneornil(L, index)) return nullptr;
    void* const* box = static_cast<void* const*>(lua_touserdata(L, index));
    if (!box) luaL_error(L, "argument #%d is no object", index);
    if (!*box) luaL_error(L, "argument #%d is an object that no longer exists", index);
    return static_cast<CCObject*>(*box);
}

int isBoundUserType(lua_State* L, int index, const char* typeName, int def, tolua_Error* error) {
    if (lua_isnoneornil(L, index)) {
        // Nil passes only for an argument that has a default.
        if (def) return 1;
        setError(error, index, typeName);
        return 0;
    }
    // Values without a metatable are left to the library, which also fills in the error.
    // lua_getmetatable has pushed nothing in that case.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
        return tolua_isusertype(L, index, typeName, def, error);
    }
    // Only the address is needed, and the value at `index` keeps its metatable alive after the
    // pop.
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    BoundTypeAnswers& answers = t_boundTypeAnswers;
    const uint64_t epoch = g_boundTypesEpoch.load(std::memory_order_acquire);
    // Clears all 256 slots at once, as a metatable's address may now belong to another class.
    if (answers.epoch != epoch) answers = {.epoch = epoch};
    BoundTypeAnswers::Answer& answer = answers.slot(metatable, typeName);
    if (answer.metatable == metatable && answer.typeName == typeName) return 1;
    // Only a yes is remembered. A no goes to the library each time, because the error must be
    // filled in for that very call.
    if (!tolua_isusertype(L, index, typeName, def, error)) return 0;
    answer = {metatable, typeName};
    return 1;
}

void watchBoundTypes(lua_State* L) {
    // Comes before the test for an earlier watch: another call on the same state must void the
    // answers too.
    g_boundTypesEpoch.fetch_add(1, std::memory_order_acq_rel);
    lua_pushlightuserdata(L, const_cast<char*>(&kWatchKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (watched) return;
    lua_pushlightuserdata(L, const_cast<char*>(&kWatchKey));
    // Its one byte is never read; only its collection matters. The registry holds it, so it is
    // collected when the state closes.
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, onBoundStateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // On the stack are the key and the userdata, whose metatable has just been popped; this stores
    // the one under the other.
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Reached once per state, as later calls return at the watch test.
    mendBindingLibrary(L);
}

// The record is stored as a bare pointer, so it must live as long as the state. The cast function
// later reads it from there.
void registerBoundClass(lua_State* L, const char* typeName, const BoundClass* bound) {
    setInClass(L, typeName, &kClassKey, bound);
}

bool isBoundClass(lua_State* L, int index) {
    // Asks about a class's metatable itself, not about an object of the class.
    if (!lua_istable(L, index)) return false;
    lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
    // The pushed key moves relative positions by one: what was at -1 is now at -2.
    lua_rawget(L, index < 0 ? index - 1 : index);
    const bool bound = lua_touserdata(L, -1) != nullptr;
    lua_pop(L, 1);
    return bound;
}

void followInstance(lua_State* L, const char* typeName, const BoundInstance* instance) {
    // As with the class record, only the pointer is kept, so `instance` must outlive the state.
    setInClass(L, typeName, &kInstanceKey, instance);
}

void* ownedObjectAt(lua_State* L, int index, void* def) {
    if (lua_isnoneornil(L, index)) return def;
    if (lua_type(L, index) != LUA_TUSERDATA) luaL_error(L, "argument #%d is no object", index);
    void* stored = *static_cast<void**>(lua_touserdata(L, index));
    // Tested before the instance is looked up, so a dead handle is refused even when its class
    // follows a living instance.
    if (!stored) luaL_error(L, "argument #%d is an object that no longer exists", index);
    if (const auto* instance = static_cast<const BoundInstance*>(inClassOf(L, index, &kInstanceKey))) {
        // The pointer in the handle may be older than the present instance, so it is not used for
        // such a class.
        return instance->instance();
    }
    return stored;
}

bool dropOwnership(lua_State* L, int index, bool counted) {
    auto* box = static_cast<void**>(lua_touserdata(L, index));
    if (!box || !*box) return false;
    void* stored = *box;
    // tolua keeps in this table, by address, the objects that Lua is to free. Removing the entry
    // leaves the freeing to native code.
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, stored);
    lua_rawget(L, -2);
    const bool owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (owned) {
        lua_pushlightuserdata(L, stored);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    // True tells the caller that Lua did own the object. A counted object keeps its handle;
    // another one has it emptied below, so that later uses raise "no longer exists". A second call
    // finds no entry and gives false.
    if (!owned || counted) return owned;
    // Forgotten by the cache of script objects too, so that a new object at the address gets a handle of its own.
    *box = nullptr;
    if (lua_getmetatable(L, index)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        // The cache may belong to the class's metatable or be the common one in the registry, so
        // the second is tried when the first is missing.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
        }
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, stored);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        // Removes the cache, or whatever was found in its place, and the metatable; the stack is
        // then as it was on entry.
        lua_pop(L, 2);
    }
    return true;
}

namespace {

/// The registry key of the table that counts, by object, the references that scripts took with retain.
const char kRetainsKey = 0;

/// Adds `change` to the object's count and gives the count it had.
int changeScriptRetains(lua_State* L, CCObject* object, int change) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRetainsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The table is made at the first retain or release of a state and then stays in its registry.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&kRetainsKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    // An object without an entry reads as nil, which converts to 0.
    const int held = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // A count that would fall below zero is left alone. With one reference, the first release
    // gives 1 and removes the entry; the next gives 0 and writes nothing, which the callers take
    // as a refusal.
    if (held + change >= 0) {
        lua_pushlightuserdata(L, object);
        if (held + change == 0) {
            // Removed rather than kept at 0, so that another object at the same address starts
            // without an entry.
            lua_pushnil(L);
        } else {
            lua_pushinteger(L, held + change);
        }
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return held;
}

}  // namespace

void retainFromScript(lua_State* L, CCObject* object) {
    // Counted first: if Lua raises an error for lack of memory here, the object has not been
    // retained yet.
    changeScriptRetains(L, object, 1);
    object->retain();
}

void releaseFromScript(lua_State* L, CCObject* object) {
    // The result is the count before the change, so 0 means that nothing was held, and the
    // object's own count stays untouched.
    if (changeScriptRetains(L, object, -1) == 0) {
        luaL_error(L, "release: the script holds no reference to the object that its retain took");
        return;
    }
    // Last, because it may destroy the object.
    object->release();
}

CCObject* autoreleaseFromScript(lua_State* L, CCObject* object) {
    // The script's reference passes to the autorelease at once, so a following release from the
    // script needs a retain of its own.
    if (changeScriptRetains(L, object, -1) == 0) {
        luaL_error(L, "autorelease: the script holds no reference to the object that its retain took");
        return nullptr;
    }
    return object->autorelease();
}

int isBoundText(lua_State* L, int index, int def, tolua_Error* error) {
    // lua_isstring also accepts numbers, so 5 passes as text. Nil passes only with a default.
    if (lua_isnoneornil(L, index) ? def != 0 : lua_isstring(L, index) != 0) return 1;
    setError(error, index, "string");
    return 0;
}

const char* toBoundText(lua_State* L, int index, const char* def) {
    // The text belongs to Lua and is valid only while the value stays reachable there. A number is
    // turned into a string in its place on the stack.
    return lua_isnoneornil(L, index) ? def : lua_tostring(L, index);
}

// Copies by length, so zero bytes inside the text survive, as they do in pushBoundString. A null
// default and a value that is not text both give an empty string.
std::string toBoundString(lua_State* L, int index, const char* def) {
    if (lua_isnoneornil(L, index)) return def ? def : "";
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

void pushBoundString(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

}  // namespace quellix
