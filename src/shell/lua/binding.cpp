#include "shell/lua/binding.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace quellix {
namespace {

/// Moves on whenever a state that holds bindings closes, or a package opens: metatables of a closed state may come
/// back at the same addresses as other classes.
std::atomic<uint64_t> g_boundTypesEpoch{1};

/// Answers of one thread, by metatable and type name; the slot is chosen by both addresses.
struct BoundTypeAnswers {
    struct Answer {
        const void* metatable = nullptr;
        const char* typeName = nullptr;
    };
    static constexpr size_t kSlots = 256;

    uint64_t epoch = 0;
    std::array<Answer, kSlots> answers{};

    Answer& slot(const void* metatable, const char* typeName) {
        uintptr_t key = reinterpret_cast<uintptr_t>(metatable) ^ (reinterpret_cast<uintptr_t>(typeName) * 0x9E3779B1u);
        key ^= key >> 16;
        return answers[(key >> 4) % kSlots];
    }
};

thread_local BoundTypeAnswers t_boundTypeAnswers;

int onBoundStateClosed(lua_State*) {
    g_boundTypesEpoch.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

/// The registry key of the userdata whose collection, as its state closes, forgets the answers.
const char kWatchKey = 0;

}  // namespace

bool hasScriptType(lua_State* L, const char* typeName) {
    luaL_getmetatable(L, typeName);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    return known;
}

void pushBoundObject(lua_State* L, CCObject* object, const char* typeName) {
    if (!object || !typeName || !hasScriptType(L, typeName)) {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->GetId()), &object->m_nScriptId, object, typeName);
}

CCObject* boundObjectAt(lua_State* L, int index, const char*) {
    if (lua_isnoneornil(L, index)) return nullptr;
    void* const* box = static_cast<void* const*>(lua_touserdata(L, index));
    if (!box) luaL_error(L, "argument #%d is no object", index);
    if (!*box) luaL_error(L, "argument #%d is an object that no longer exists", index);
    return static_cast<CCObject*>(*box);
}

int isBoundUserType(lua_State* L, int index, const char* typeName, int def, tolua_Error* error) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
        return tolua_isusertype(L, index, typeName, def, error);
    }
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    BoundTypeAnswers& answers = t_boundTypeAnswers;
    const uint64_t epoch = g_boundTypesEpoch.load(std::memory_order_acquire);
    if (answers.epoch != epoch) answers = {.epoch = epoch};
    BoundTypeAnswers::Answer& answer = answers.slot(metatable, typeName);
    if (answer.metatable == metatable && answer.typeName == typeName) return 1;
    if (!tolua_isusertype(L, index, typeName, def, error)) return 0;
    answer = {metatable, typeName};
    return 1;
}

void watchBoundTypes(lua_State* L) {
    g_boundTypesEpoch.fetch_add(1, std::memory_order_acq_rel);
    lua_pushlightuserdata(L, const_cast<char*>(&kWatchKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (watched) return;
    lua_pushlightuserdata(L, const_cast<char*>(&kWatchKey));
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, onBoundStateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace quellix
