#pragma once

#include <lua.hpp>

#include <cstdarg>
#include <memory>
#include <string>

// A small toolkit for native code that keeps Lua values: handles that hold a function, table or userdata under a
// registry id of their own, a variant of the plain kinds, and 64-bit integers as userdata.
namespace lua_kit {

/// Receives what `print_error` reports, when set.
using error_notify_function = void (*)(void* userdata, const char* format, va_list args);
inline error_notify_function ERROR_NOTIFY_FUNCTION = nullptr;
inline void* ERROR_NOTIFY_FUNCTION_USERDATA = nullptr;

/// Installs the 64-bit metatables and the three registries, whose ids start again at 1.
void init(lua_State* L);
void init_s64(lua_State* L);
void init_u64(lua_State* L);
/// Pushes an 8-byte userdata with the metatable "__s64" or "__u64".
void push_s64(lua_State* L, int64_t value);
void push_u64(lua_State* L, uint64_t value);

/// To the notify function, else through the global `_ALERT`, else to standard output.
[[gnu::format(printf, 2, 3)]] void print_error(lua_State* L, const char* format, ...);
/// An error handler: prints the message on the top and then the call stack.
int on_error(lua_State* L);
/// Prints one line per level of the call stack.
void enum_stack(lua_State* L);

/// Compile and run with one result under `on_error`; 0 on success. Handler and result are popped again.
int dofile(lua_State* L, const char* path);
int dobuffer(lua_State* L, const char* bytes, size_t length);
int dostring(lua_State* L, const char* text);

/// One registration of a value in a registry table of the toolkit; dropped when the holder dies.
class fix_value_obj {
public:
    fix_value_obj(const fix_value_obj&) = delete;
    fix_value_obj& operator=(const fix_value_obj&) = delete;
    ~fix_value_obj();

    lua_State* state() const { return m_state; }
    int id() const { return m_id; }
    /// Pushes the value, or nil.
    void push() const;

protected:
    fix_value_obj(lua_State* L, int index, const char* key, bool (*accepts)(lua_State*, int), int& counter);

private:
    lua_State* m_state;
    const char* m_key;
    int m_id = 0;
};

class fix_function_obj : public fix_value_obj {
public:
    static inline int m_global_ref_count = 0;
    fix_function_obj(lua_State* L, int index);
};

class fix_table_obj : public fix_value_obj {
public:
    static inline int m_global_ref_count = 0;
    fix_table_obj(lua_State* L, int index);
};

/// Full or light userdata.
class fix_userdata_obj : public fix_value_obj {
public:
    static inline int m_global_ref_count = 0;
    fix_userdata_obj(lua_State* L, int index);
};

int ref_lua_function(lua_State* L, int index);
int ref_lua_table(lua_State* L, int index);
int ref_lua_userdata(lua_State* L, int index);
void get_lua_function_by_refid(lua_State* L, int id);
void remove_lua_function_by_refid(lua_State* L, int id);

/// Keeps one value alive. A copy registers the value again, so that each handle owns its own registration.
template <class Holder>
class handle {
public:
    handle() = default;
    handle(lua_State* L, int index) {
        if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
        m_holder = std::make_shared<Holder>(L, index);
    }
    handle(const handle& other) { *this = other; }
    handle& operator=(const handle& other) {
        if (this == &other) return *this;
        set_null();
        if (other.m_holder) {
            lua_State* L = other.m_holder->state();
            other.m_holder->push();
            m_holder = std::make_shared<Holder>(L, lua_gettop(L));
            lua_pop(L, 1);
        }
        return *this;
    }
    ~handle() { set_null(); }

    void set_null() { m_holder.reset(); }
    bool is_nil() const { return !m_holder || m_holder->id() == 0; }
    int id() const { return m_holder ? m_holder->id() : 0; }
    /// Pushes the value, or nil when the handle holds none.
    void push(lua_State* L) const {
        if (m_holder) {
            m_holder->push();
        } else {
            lua_pushnil(L);
        }
    }

private:
    std::shared_ptr<Holder> m_holder;
};

using function = handle<fix_function_obj>;
using table = handle<fix_table_obj>;
using userdata = handle<fix_userdata_obj>;

/// A Lua value of one of the kinds nil, boolean, number, string, table, function or userdata.
class variant {
public:
    variant() = default;
    variant(lua_State* L, int index) { init_from_stack(L, index); }
    variant(const variant& other) { *this = other; }
    variant& operator=(const variant& other);

    void init_from_stack(lua_State* L, int index);
    /// Pushes the value; nothing when the variant was never filled from a stack.
    void push_me() const;
    void set_null();

    int type() const { return m_type; }
    double number() const { return m_number; }
    const std::string& string() const { return m_string; }
    bool boolean() const { return m_boolean; }

private:
    int m_type = LUA_TNIL;
    lua_kit::table m_table;
    lua_kit::function m_function;
    lua_kit::userdata m_userdata;
    double m_number = 0;
    std::string m_string;
    bool m_boolean = false;
    lua_State* m_state = nullptr;
};

}  // namespace lua_kit
