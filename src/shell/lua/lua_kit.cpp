/*
 * Keeps Lua values alive for native code by storing them in registry tables under integer ids,
 * carries 64-bit integers as userdata, and runs chunks under an error handler that prints the
 * stack. Holders and the ref functions go through registerIn, pushFrom and removeFrom. init must
 * run on a state first, since without its tables a registration yields id 0. The id counters are
 * static, one per kind, and not tied to a state.
 */
#include "shell/lua/lua_kit.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "foundation/math/saturate.h"

namespace lua_kit {
namespace {

constexpr const char* kFunctions = "__refid_f_m";
constexpr const char* kTables = "__refid_t_m";
constexpr const char* kUserdata = "__refid_u_m";
constexpr size_t kErrorCapacity = 4096;

bool isFunction(lua_State* L, int index) { return lua_isfunction(L, index); }
bool isTable(lua_State* L, int index) { return lua_istable(L, index); }
bool isUserdata(lua_State* L, int index) { return lua_isuserdata(L, index); }

// An 8-byte userdata is read by its bytes, without a look at its metatable; a number, or a string
// Lua can convert, goes through saturate; anything else counts as 0.
template <class T>
T read64(lua_State* L, int index) {
    T value = 0;
    if (lua_isuserdata(L, index) && lua_objlen(L, index) == sizeof value) {
        std::memcpy(&value, lua_touserdata(L, index), sizeof value);
    } else if (lua_isnumber(L, index)) {
        // A plain cast of a double outside the range of T would be undefined behaviour.
        value = quellix::saturate<T>(lua_tonumber(L, index));
    }
    return value;
}

template <class T>
int toText(lua_State* L) {
    char text[64];
    if constexpr (std::is_signed_v<T>) {
        snprintf(text, sizeof text, "%lld", static_cast<long long>(read64<T>(L, 1)));
    } else {
        snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(read64<T>(L, 1)));
    }
    lua_pushstring(L, text);
    return 1;
}

template <class T>
int equal(lua_State* L) {
    lua_pushboolean(L, read64<T>(L, 1) == read64<T>(L, 2));
    return 1;
}

template <class T>
int less(lua_State* L) {
    lua_pushboolean(L, read64<T>(L, 1) < read64<T>(L, 2));
    return 1;
}

template <class T>
int lessOrEqual(lua_State* L) {
    lua_pushboolean(L, read64<T>(L, 1) <= read64<T>(L, 2));
    return 1;
}

template <class T>
void installMetatable(lua_State* L, const char* name) {
    lua_newtable(L);
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    const luaL_Reg functions[] = {
        {"__tostring", toText<T>}, {"__eq", equal<T>}, {"__lt", less<T>}, {"__le", lessOrEqual<T>}, {nullptr, nullptr}};
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    lua_setglobal(L, name);
}

template <class T>
void push64(lua_State* L, T value, const char* name) {
    std::memcpy(lua_newuserdata(L, sizeof value), &value, sizeof value);
    // Before installMetatable has run this pushes nil, and the userdata then gets no metatable.
    lua_getglobal(L, name);
    lua_setmetatable(L, -2);
}

// Returns the new id, or 0 when the value is of the wrong kind or the registry table is absent.
// Ids grow from 1 and are not reused after a removal, and the same value registered twice gets two
// ids.
int registerIn(lua_State* L, int index, const char* key, bool (*accepts)(lua_State*, int), int& counter) {
    // The pushes below would shift a relative index: with three values on the stack, -1 becomes 3
    // + (-1) + 1 = 3. Pseudo-indices, at or below LUA_REGISTRYINDEX, stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (!accepts(L, index)) return 0;
    const int id = ++counter;
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    return id;
}

void pushFrom(lua_State* L, const char* key, int id) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) return;  // its nil stands for the value
    lua_rawgeti(L, -1, id);
    lua_remove(L, -2);
}

void removeFrom(lua_State* L, const char* key, int id) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_rawseti(L, -2, id);
    }
    lua_pop(L, 1);
}

int run(lua_State* L, int loadStatus) {
    if (loadStatus != 0) {
        print_error(L, "%s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return loadStatus;
    }
    lua_pushcfunction(L, on_error);
    // The handler has to lie below the chunk, because lua_pcall takes the chunk off the stack and
    // leaves its result above the handler.
    lua_insert(L, -2);
    const int status = lua_pcall(L, 0, 1, -2);
    // Two values remain either way: the handler and, above it, the one result or the error value.
    lua_pop(L, 2);
    return status;
}

}  // namespace

void init_s64(lua_State* L) { installMetatable<int64_t>(L, "__s64"); }
void init_u64(lua_State* L) { installMetatable<uint64_t>(L, "__u64"); }
void push_s64(lua_State* L, int64_t value) { push64(L, value, "__s64"); }
void push_u64(lua_State* L, uint64_t value) { push64(L, value, "__u64"); }

void init(lua_State* L) {
    init_s64(L);
    init_u64(L);
    // Fresh tables replace earlier ones, so ids handed out before no longer name their values.
    for (const char* key : {kFunctions, kTables, kUserdata}) {
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    fix_function_obj::m_global_ref_count = 0;
    fix_table_obj::m_global_ref_count = 0;
    fix_userdata_obj::m_global_ref_count = 0;
}

void print_error(lua_State* L, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (ERROR_NOTIFY_FUNCTION) {
        ERROR_NOTIFY_FUNCTION(ERROR_NOTIFY_FUNCTION_USERDATA, format, args);
        va_end(args);
        return;
    }
    char text[kErrorCapacity];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, text);
        lua_call(L, 1, 0);
    } else {
        lua_pop(L, 1);
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
}

void enum_stack(lua_State* L) {
    lua_Debug level;
    // lua_getstack returns 0 past the outermost level, which ends the loop. Level 0 is the running
    // function, on_error itself when it is the caller. A C function has no current line and shows
    // as "[C]:-1".
    for (int depth = 0; lua_getstack(L, depth, &level); ++depth) {
        lua_getinfo(L, "Sln", &level);
        print_error(L, "    %s:%d: in %s", level.short_src, level.currentline, level.name ? level.name : "?");
    }
}

// lua_pcall calls this before the stack unwinds, so enum_stack still sees the calls that led to
// the error.
int on_error(lua_State* L) {
    print_error(L, "%s", lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1));
    enum_stack(L);
    return 0;
}

int dofile(lua_State* L, const char* path) { return run(L, luaL_loadfile(L, path)); }
int dobuffer(lua_State* L, const char* bytes, size_t length) {
    // The name stands in for a file name in error messages. Unlike dostring, which stops at the
    // first zero byte, the length lets the chunk hold zeros.
    return run(L, luaL_loadbuffer(L, bytes, length, "lua_kit::dobuffer()"));
}
int dostring(lua_State* L, const char* text) { return run(L, luaL_loadstring(L, text)); }

fix_value_obj::fix_value_obj(lua_State* L, int index, const char* key, bool (*accepts)(lua_State*, int), int& counter)
    : m_state(L), m_key(key), m_id(registerIn(L, index, key, accepts, counter)) {}

fix_value_obj::~fix_value_obj() {
    // Works on the stored state, so the holder must die before that state is closed.
    if (m_id != 0) removeFrom(m_state, m_key, m_id);
}

void fix_value_obj::push() const {
    if (m_id == 0) {
        lua_pushnil(m_state);
    } else {
        pushFrom(m_state, m_key, m_id);
    }
}

fix_function_obj::fix_function_obj(lua_State* L, int index)
    : fix_value_obj(L, index, kFunctions, isFunction, m_global_ref_count) {}
fix_table_obj::fix_table_obj(lua_State* L, int index) : fix_value_obj(L, index, kTables, isTable, m_global_ref_count) {}
fix_userdata_obj::fix_userdata_obj(lua_State* L, int index)
    : fix_value_obj(L, index, kUserdata, isUserdata, m_global_ref_count) {}

// No holder owns this id: the function stays registered until remove_lua_function_by_refid is
// called with it.
int ref_lua_function(lua_State* L, int index) {
    return registerIn(L, index, kFunctions, isFunction, fix_function_obj::m_global_ref_count);
}
int ref_lua_table(lua_State* L, int index) {
    return registerIn(L, index, kTables, isTable, fix_table_obj::m_global_ref_count);
}
int ref_lua_userdata(lua_State* L, int index) {
    return registerIn(L, index, kUserdata, isUserdata, fix_userdata_obj::m_global_ref_count);
}
void get_lua_function_by_refid(lua_State* L, int id) { pushFrom(L, kFunctions, id); }
void remove_lua_function_by_refid(lua_State* L, int id) { removeFrom(L, kFunctions, id); }

variant& variant::operator=(const variant& other) {
    if (this == &other) return *this;
    set_null();
    if (other.m_state) {
        // Going through the stack gives a table, function or userdata a registration of its own.
        other.push_me();
        init_from_stack(other.m_state, -1);
        lua_pop(other.m_state, 1);
    }
    return *this;
}

void variant::init_from_stack(lua_State* L, int index) {
    set_null();
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    m_state = L;
    m_type = lua_type(L, index);
    switch (m_type) {
    case LUA_TBOOLEAN: m_boolean = lua_toboolean(L, index); break;
    case LUA_TNUMBER: m_number = lua_tonumber(L, index); break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        m_string.assign(text, length);
        break;
    }
    case LUA_TTABLE: m_table = lua_kit::table(L, index); break;
    case LUA_TFUNCTION: m_function = lua_kit::function(L, index); break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        m_type = LUA_TUSERDATA;
        m_userdata = lua_kit::userdata(L, index);
        break;
    // Threads, and an index with no value, end here as nil.
    default: m_type = LUA_TNIL;
    }
}

void variant::push_me() const {
    // Here the stack does not grow, so a caller that pops must first know that a state is set, as
    // the assignment does.
    if (!m_state) return;
    switch (m_type) {
    case LUA_TBOOLEAN: lua_pushboolean(m_state, m_boolean); break;
    case LUA_TNUMBER: lua_pushnumber(m_state, m_number); break;
    case LUA_TSTRING: lua_pushlstring(m_state, m_string.data(), m_string.size()); break;
    case LUA_TTABLE: m_table.push(m_state); break;
    case LUA_TFUNCTION: m_function.push(m_state); break;
    case LUA_TUSERDATA: m_userdata.push(m_state); break;
    default: lua_pushnil(m_state);
    }
}

// m_state stays, so push_me on a variant cleared after use pushes nil instead of nothing.
void variant::set_null() {
    m_table.set_null();
    m_function.set_null();
    m_userdata.set_null();
    m_type = LUA_TNIL;
    m_string.clear();
    m_number = 0;
    m_boolean = false;
}

}  // namespace lua_kit
