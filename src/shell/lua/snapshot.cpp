#include "shell/lua/snapshot.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace quellix {
namespace {

// The scratch state's tables, by the kind of object they record.
enum Table { kTables = 1, kFunctions = 2, kSources = 3, kThreads = 4, kUserdata = 5, kMarked = 6 };

/// Walks the heap of `L` and records each object in the scratch state `S`.
class HeapWalker {
public:
    HeapWalker(lua_State* L, lua_State* S) : L(L), S(S) {}

    /// Follows the value on L's top, which it pops.
    void mark(const void* parent, const std::string& description);

private:
    /// Records the object under its kind; false when it was already known, so that it is not followed again.
    bool record(int table, const void* object, const void* parent, const std::string& description);
    void markTable(const void* self);
    void markUserdata(const void* self);
    void markFunction(const void* self);
    void markThread(const void* self);
    static std::string keyDescription(lua_State* L, int index);

    lua_State* L;
    lua_State* S;
};

bool HeapWalker::record(int table, const void* object, const void* parent, const std::string& description) {
    lua_pushlightuserdata(S, const_cast<void*>(object));
    lua_rawget(S, table);
    const bool known = !lua_isnil(S, -1);
    if (!known) {
        lua_pop(S, 1);
        lua_newtable(S);
        lua_pushlightuserdata(S, const_cast<void*>(object));
        lua_pushvalue(S, -2);
        lua_rawset(S, table);
    }
    lua_pushlightuserdata(S, const_cast<void*>(parent));
    lua_pushlstring(S, description.data(), description.size());
    lua_rawset(S, -3);
    lua_pop(S, 1);
    return !known;
}

void HeapWalker::mark(const void* parent, const std::string& description) {
    luaL_checkstack(L, 8, "the heap is nested too deeply for a snapshot");
    const void* self = lua_topointer(L, -1);
    int table = 0;
    switch (lua_type(L, -1)) {
    case LUA_TTABLE: table = kTables; break;
    case LUA_TFUNCTION: table = kFunctions; break;
    case LUA_TTHREAD: table = kThreads; break;
    case LUA_TUSERDATA: table = kUserdata; break;
    default: lua_pop(L, 1); return;
    }
    if (!record(table, self, parent, description)) {
        lua_pop(L, 1);
        return;
    }
    switch (table) {
    case kTables: markTable(self); break;
    case kFunctions: markFunction(self); break;
    case kThreads: markThread(self); break;
    default: markUserdata(self);
    }
    lua_pop(L, 1);
}

std::string HeapWalker::keyDescription(lua_State* L, int index) {
    char text[128];
    switch (lua_type(L, index)) {
    case LUA_TSTRING: return lua_tostring(L, index);
    case LUA_TNUMBER: snprintf(text, sizeof text, "[%lg]", lua_tonumber(L, index)); break;
    case LUA_TBOOLEAN: snprintf(text, sizeof text, "[%s]", lua_toboolean(L, index) ? "true" : "false"); break;
    default: snprintf(text, sizeof text, "[%s:%p]", luaL_typename(L, index), lua_topointer(L, index));
    }
    return text;
}

void HeapWalker::markTable(const void* self) {
    bool weakKeys = false;
    bool weakValues = false;
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__mode");
        if (const char* mode = lua_tostring(L, -1)) {
            weakKeys = std::strchr(mode, 'k') != nullptr;
            weakValues = std::strchr(mode, 'v') != nullptr;
        }
        lua_pop(L, 1);
        mark(self, "[metatable]");
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (weakValues) {
            lua_pop(L, 1);
        } else {
            mark(self, keyDescription(L, -2));
        }
        if (!weakKeys) {
            lua_pushvalue(L, -1);
            mark(self, "[key]");
        }
    }
}

void HeapWalker::markUserdata(const void* self) {
    if (lua_getmetatable(L, -1)) mark(self, "[metatable]");
    lua_getfenv(L, -1);
    if (lua_istable(L, -1)) {
        mark(self, "[uservalue]");
    } else {
        lua_pop(L, 1);
    }
}

void HeapWalker::markFunction(const void* self) {
    lua_getfenv(L, -1);
    mark(self, "[environment]");
    for (int i = 1;; ++i) {
        const char* name = lua_getupvalue(L, -1, i);
        if (!name) break;
        mark(self, *name ? name : "?");
    }
    if (!lua_iscfunction(L, -1)) {
        lua_Debug info;
        lua_pushvalue(L, -1);
        lua_getinfo(L, ">S", &info);
        char text[LUA_IDSIZE + 32];
        snprintf(text, sizeof text, "%s:%d", info.short_src, info.linedefined);
        lua_pushlightuserdata(S, const_cast<void*>(self));
        lua_pushstring(S, text);
        lua_rawset(S, kSources);
    }
}

void HeapWalker::markThread(const void* self) {
    lua_State* thread = lua_tothread(L, -1);
    std::string stack;
    lua_Debug level;
    for (int depth = 0; lua_getstack(thread, depth, &level); ++depth) {
        lua_getinfo(thread, "Sl", &level);
        char entry[LUA_IDSIZE + 32];
        snprintf(entry, sizeof entry, "%s:%d ", level.short_src, level.currentline);
        stack += entry;
        for (int i = 1;; ++i) {
            const char* name = lua_getlocal(thread, &level, i);
            if (!name) break;
            lua_xmove(thread, L, 1);
            char description[LUA_IDSIZE + 256];
            snprintf(description, sizeof description, "%s : %s:%d", name, level.short_src, level.currentline);
            mark(self, description);
        }
    }
    lua_pushlightuserdata(S, const_cast<void*>(self));
    lua_pushlstring(S, stack.data(), stack.size());
    lua_rawset(S, kSources);
}

int countObjects(lua_State* S, int table) {
    int count = 0;
    lua_pushnil(S);
    while (lua_next(S, table)) {
        lua_pop(S, 1);
        ++count;
    }
    return count;
}

/// Adds one text per object of the kind to the result on L's top.
void describe(lua_State* L, lua_State* S, int table, const char* kind) {
    lua_pushnil(S);
    while (lua_next(S, table)) {
        const void* object = lua_touserdata(S, -2);
        std::string text;
        if (table == kFunctions || table == kThreads) {
            lua_pushvalue(S, -2);
            lua_rawget(S, kSources);
            text = lua_isstring(S, -1) ? lua_tostring(S, -1) : "cfunction";
            lua_pop(S, 1);
        } else {
            text = kind;
        }
        text += '\n';
        lua_pushnil(S);
        while (lua_next(S, -2)) {
            char address[32];
            snprintf(address, sizeof address, "%p : ", lua_touserdata(S, -2));
            text += address;
            text += lua_tostring(S, -1);
            text += '\n';
            lua_pop(S, 1);
        }
        lua_pop(S, 1);
        lua_pushlightuserdata(L, const_cast<void*>(object));
        lua_pushlstring(L, text.data(), text.size());
        lua_rawset(L, -3);
    }
}

int snapshot(lua_State* L) {
    lua_State* S = luaL_newstate();
    for (int i = kTables; i <= kMarked; ++i) lua_newtable(S);
    HeapWalker walker(L, S);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    walker.mark(nullptr, "[registry]");
    const int count =
        countObjects(S, kTables) + countObjects(S, kFunctions) + countObjects(S, kThreads) + countObjects(S, kUserdata);
    lua_createtable(L, 0, count);
    describe(L, S, kTables, "table");
    describe(L, S, kUserdata, "userdata");
    describe(L, S, kFunctions, "function");
    describe(L, S, kThreads, "thread");
    lua_close(S);
    return 1;
}

}  // namespace

int luaopen_snapshot(lua_State* L) {
    if (lua_pushthread(L) == 0) return luaL_error(L, "Must require in main thread");
    lua_setfield(L, LUA_REGISTRYINDEX, "mainthread");
    static const luaL_Reg functions[] = {{"snapshot", snapshot}, {nullptr, nullptr}};
    luaL_register(L, "memory", functions);
    lua_pop(L, 1);
    return 0;
}

}  // namespace quellix
