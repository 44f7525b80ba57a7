#include "shell/lua/lua_engine.h"

#include <cstdarg>
#include <cstring>
#include <optional>
#include <utility>

extern "C" int luaopen_cjson(lua_State* L);

#include "foundation/geometry/geometry.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/platform/file_utils.h"
#include "shell/lua/binding.h"
#include "shell/lua/bound_calls.h"
#include "shell/lua/call_format.h"
#include "shell/lua/error_report.h"
#include "shell/lua/snapshot.h"
#include "shell/lua/toluafix.h"

namespace quellix {
namespace {

std::vector<LuaModuleOpener> g_moduleOpeners;
ResourceRootSource g_resourceRoot = nullptr;

constexpr size_t kLogLineCapacity = 4096;

int doNothing(lua_State*) { return 0; }

/// The scripts' `loginfo`: its arguments through `tostring`, joined by tabs, at the info level of the script log.
int logInfo(lua_State* L) {
    const int count = lua_gettop(L);
    std::string text;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* piece = lua_tostring(L, -1);
        if (!piece) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) text += '\t';
        text += piece;
        lua_pop(L, 1);
    }
    if (text.size() > kLogLineCapacity - 1) text.resize(kLogLineCapacity - 1);
    CCLuaLog(4, text);
    return 0;
}

/// Reports the error and then where it happened, one entry per level of the call stack.
int handleError(lua_State* L) {
    LUA_ERROR("%s", errorText(L, 1));
    lua_pop(L, 1);
    std::string trace;
    lua_Debug level;
    for (int depth = 1; lua_getstack(L, depth, &level); ++depth) {
        if (!lua_getinfo(L, "Sl", &level)) break;
        char entry[LUA_IDSIZE + 64];
        snprintf(entry, sizeof entry, "    File: %s, Currentline: %d", level.short_src, level.currentline);
        if (trace.size() + std::strlen(entry) > kErrorTextCapacity - 1) {
            trace.append(entry, kErrorTextCapacity - 1 - trace.size());
            break;
        }
        trace += entry;
    }
    reportScriptError(trace);
    return 0;
}

/// Registers the JSON codec, which a script loads with require "cjson".
int luaopen_lua_extensions(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_cjson);
    lua_setfield(L, -2, "cjson");
    lua_pop(L, 2);
    return 0;
}

/// The bit operations as the global `bit`.
int luaopen_bit_custom(lua_State* L) {
    lua_pushcfunction(L, luaopen_bit);
    lua_call(L, 0, 1);
    lua_setglobal(L, "bit");
    return 0;
}

/// The registry key under which the state keeps its foreign function library.
const char kForeignLibraryKey = 0;

int giveForeignLibrary(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

/// Opens the foreign function library once, for the life of the state. Its types and its table of finalizers belong
/// to the state, yet only its module keeps that table alive, and opening it again replaces both: once a reload (or a
/// script) has cleared `package.loaded`, the table would be collected while the state still walks it as it closes,
/// and a second `require "ffi"` would give every cdata made before, the quick setters' calls among them, another
/// type. So the registry holds the module, and `require "ffi"` gives back that one.
void keepForeignLibrary(lua_State* L) {
    lua_getglobal(L, "require");
    lua_pushliteral(L, "ffi");
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kForeignLibraryKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -3);
        lua_pushcclosure(L, giveForeignLibrary, 1);
        lua_setfield(L, -2, "ffi");
    }
    lua_pop(L, 3);
}

/// Puts the stack top back when it goes out of scope.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : m_state(L), m_top(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(m_state, m_top); }
    int top() const { return m_top; }

private:
    lua_State* m_state;
    int m_top;
};

}  // namespace

void myCCLuaEngine::setModuleOpeners(std::span<const LuaModuleOpener> openers) {
    g_moduleOpeners.assign(openers.begin(), openers.end());
}

void myCCLuaEngine::setResourceRootSource(ResourceRootSource source) { g_resourceRoot = source; }

std::string myCCLuaEngine::resourceRootPath() { return g_resourceRoot ? g_resourceRoot() : std::string(); }

myCCLuaEngine* myCCLuaEngine::create() {
    auto* engine = new myCCLuaEngine;
    engine->init();
    // The director reloads the scripts through it. One made before the director is registered by the launch.
    if (myCCDirector::hasSharedDirector()) myCCDirector::sharedDirector()->RegistScriptsLoader(engine);
    return engine;
}

myCCLuaEngine* myCCLuaEngine::defaultEngine() {
    if (!m_defaultEngine) m_defaultEngine = create();
    return m_defaultEngine;
}

myCCLuaEngine::~myCCLuaEngine() {
    if (myCCDirector::hasSharedDirector() && myCCDirector::sharedDirector()->getScriptsLoader() == this) {
        myCCDirector::sharedDirector()->RegistScriptsLoader(nullptr);
    }
    Close();
    if (m_defaultEngine == this) m_defaultEngine = nullptr;
}

int myCCLuaEngine::init() {
    m_searchPaths.insert("scripts");
    m_state = luaL_newstate();
    luaL_openlibs(m_state);
    keepForeignLibrary(m_state);
    lua_register(m_state, "print", doNothing);
    lua_register(m_state, "loginfo", logInfo);
    for (LuaModuleOpener open : g_moduleOpeners) open(m_state);
    toluafix_open(m_state);
    luaopen_lua_extensions(m_state);
    luaopen_snapshot(m_state);
    luaopen_bit_custom(m_state);
    speedUpBoundCalls(m_state);
    lua_settop(m_state, 0);
    m_profile.Init(m_state);
    m_cookies.Init(m_state);
    return 1;
}

void myCCLuaEngine::Close() {
    if (!m_state) return;
    m_profile.EndProfile();
    m_profile.Stop();
    lua_close(std::exchange(m_state, nullptr));
    m_savedTops.clear();
}

void myCCLuaEngine::removeScriptObjectByCCObject(CCObject* object) {
    if (m_state && object) toluafix_remove_ccobject_by_refid(m_state, object->m_nScriptId);
}

void myCCLuaEngine::removeScriptHandler(int handler) {
    if (m_state) toluafix_remove_function_by_refid(m_state, handler);
}

int myCCLuaEngine::executeString(const char* code) {
    if (!m_state || !code) return 1;
    int status = luaL_loadstring(m_state, code);
    if (status == 0) status = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    if (status != 0) {
        LUA_ERROR("[LUA ERROR] %s", errorText(m_state, -1));
        lua_pop(m_state, 1);
    }
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    return status == 0 ? 0 : 1;
}

int myCCLuaEngine::executeScriptFile(const char* path) {
    if (!m_state || !path) return 1;
    if (luaL_loadfile(m_state, path) != 0 || lua_pcall(m_state, 0, LUA_MULTRET, 0) != 0) {
        LUA_ERROR("[LUA ERROR] %s", errorText(m_state, -1));
        lua_pop(m_state, 1);
        return 1;
    }
    return 0;
}

namespace {

/// A script's leaf setter runs without the Lua C interface, in the middle of a compiled call: a script may not
/// start from inside it.
bool scriptsMayRun() {
    if (!insideLeafCall()) return true;
    LUA_ERROR("[LUA ERROR] a script may not run inside a node's setter that a script called");
    return false;
}

}  // namespace

int myCCLuaEngine::executeGlobalFunction(const char* name) {
    if (!m_state || !scriptsMayRun()) return 0;
    StackGuard guard(m_state);
    lua_getglobal(m_state, name);
    if (!lua_isfunction(m_state, -1)) {
        LUA_ERROR("[LUA ERROR] name '%s' does not represent a Lua function", name);
        return 0;
    }
    if (lua_pcall(m_state, 0, 1, 0) != 0) {
        LUA_ERROR("[LUA ERROR] %s", errorText(m_state, -1));
        return 0;
    }
    return lua_isnumber(m_state, -1) ? saturate<int>(lua_tonumber(m_state, -1)) : 0;
}

bool myCCLuaEngine::pushFunction(int handler) {
    if (!m_state || !scriptsMayRun()) return false;
    toluafix_get_function_by_refid(m_state, handler);
    if (lua_isfunction(m_state, -1)) return true;
    LUA_ERROR("[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
    lua_pop(m_state, 1);
    return false;
}

int myCCLuaEngine::executeFunctionByHandler(int handler, int nargs) {
    if (!m_state) return 0;
    const int base = lua_gettop(m_state) - nargs;
    struct DropArguments {
        lua_State* L;
        int base;
        ~DropArguments() { lua_settop(L, base); }
    } dropArguments{m_state, base};
    if (!pushFunction(handler)) return 0;
    lua_insert(m_state, base + 1);
    int errorHandler = 0;
    lua_getglobal(m_state, "__G__TRACKBACK__");
    if (lua_isfunction(m_state, -1)) {
        lua_insert(m_state, base + 1);
        errorHandler = base + 1;
    } else {
        lua_pop(m_state, 1);
    }
    if (lua_pcall(m_state, nargs, 1, errorHandler) != 0) {
        if (!errorHandler) LUA_ERROR("[LUA ERROR] %s", errorText(m_state, -1));
        return 0;
    }
    if (lua_type(m_state, -1) == LUA_TNUMBER) return saturate<int>(lua_tonumber(m_state, -1));
    if (lua_isboolean(m_state, -1)) return lua_toboolean(m_state, -1);
    return 0;
}

template <class PushArguments>
int myCCLuaEngine::sendEvent(int handler, PushArguments pushArguments) {
    if (!m_state || handler == 0) return 0;
    StackGuard guard(m_state);
    const int count = pushArguments(m_state);
    return executeFunctionByHandler(handler, count);
}

int myCCLuaEngine::executeNodeEvent(int handler, NodeEvent event) {
    if (event != NodeEvent::Enter && event != NodeEvent::Exit) return 0;
    return sendEvent(handler, [&](lua_State* L) {
        lua_newtable(L);
        lua_pushstring(L, event == NodeEvent::Enter ? "enter" : "exit");
        lua_setfield(L, -2, "name");
        return 1;
    });
}

int myCCLuaEngine::executeMenuItemEvent(int handler, int tag) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushinteger(L, tag);
        return 1;
    });
}

int myCCLuaEngine::executeNotificationEvent(int handler, const char* name) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushstring(L, name ? name : "");
        return 1;
    });
}

int myCCLuaEngine::executeCallFuncActionEvent(int handler, CCObject* target, const char* typeName) {
    return sendEvent(handler, [&](lua_State* L) {
        pushBoundObject(L, target, typeName);
        return 1;
    });
}

int myCCLuaEngine::executeSchedule(int handler, float dt) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushnumber(L, dt);
        return 1;
    });
}

int myCCLuaEngine::executeLayerTouchesEvent(int handler, TouchEvent event, std::span<const kmVec2> locationsInView) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushinteger(L, static_cast<int>(event));
        lua_createtable(L, static_cast<int>(locationsInView.size() * 2), 0);
        int index = 0;
        for (const kmVec2& location : locationsInView) {
            lua_pushnumber(L, location.x);
            lua_rawseti(L, -2, ++index);
            lua_pushnumber(L, location.y);
            lua_rawseti(L, -2, ++index);
        }
        return 2;
    });
}

int myCCLuaEngine::executeLayerTouchEvent(int handler, TouchEvent event, const CCPoint& location) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushinteger(L, static_cast<int>(event));
        lua_pushnumber(L, location.x);
        lua_pushnumber(L, location.y);
        return 3;
    });
}

int myCCLuaEngine::executeLayerKeypadEvent(int handler, KeypadEvent key) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushinteger(L, static_cast<int>(key));
        return 1;
    });
}

int myCCLuaEngine::executeAccelerometerEvent(int handler, const CCAcceleration& acceleration) {
    return sendEvent(handler, [&](lua_State* L) {
        for (double value : {acceleration.x, acceleration.y, acceleration.z, acceleration.timestamp}) {
            lua_pushnumber(L, value);
        }
        return 4;
    });
}

int myCCLuaEngine::executeCCResCspriteAnimateEndEvent(int handler, const char* animationName) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushstring(L, animationName ? animationName : "");
        return 1;
    });
}

int myCCLuaEngine::executeControlEvent(int handler, int eventType, myCCNode* node, const CCPoint& point) {
    return sendEvent(handler, [&](lua_State* L) {
        lua_pushinteger(L, eventType);
        pushNode(L, node);
        // A copy that the scripts' collector owns.
        if (hasScriptType(L, "CCPoint")) {
            pushBoundObject(L, new CCPoint(point.x, point.y), "CCPoint");
            tolua_register_gc(L, lua_gettop(L));
        } else {
            lua_pushnil(L);
        }
        return 3;
    });
}

int myCCLuaEngine::CallFunctionDirectly(const char* name, const char* format, ...) {
    if (!m_state || !scriptsMayRun()) return 1;
    StackGuard guard(m_state);
    const int handlerIndex = pushErrorHandleFunc();
    lua_getglobal(m_state, name);
    if (!lua_isfunction(m_state, -1)) {
        LUA_ERROR("CallFunctionDirectly Failed! FuncName:%s is not exist!", name);
        return 1;
    }
    va_list args;
    va_start(args, format);
    const int count = pushCallArguments(m_state, name, format, &args);
    const char* results = resultFormatOf(format);
    if (lua_pcall(m_state, count, countResults(results), handlerIndex) != 0) {
        va_end(args);
        LUA_ERROR("Call Function[%s] Error.", name);
        return -1;
    }
    storeCallResults(m_state, name, results, handlerIndex + 1, &args);
    va_end(args);
    return 0;
}

int myCCLuaEngine::callInStackTop(const char* name, const char* format, va_list* args) {
    if (!m_state || !scriptsMayRun()) return 1;
    if (!lua_isfunction(m_state, -1)) {
        LUA_ERROR("VCallFunctionInStackTop Failed! Stack top is not function! name is %s", name);
        return 1;
    }
    StackGuard guard(m_state);  // the function stays
    const int handlerIndex = pushErrorHandleFunc();
    lua_pushvalue(m_state, guard.top());
    const int count = pushCallArguments(m_state, name, format, args);
    const char* results = resultFormatOf(format);
    if (lua_pcall(m_state, count, countResults(results), handlerIndex) != 0) {
        LUA_ERROR("Call Function[Fuction_name:%s] Error info %s", name, "stack top");
        return -1;
    }
    storeCallResults(m_state, name, results, handlerIndex + 1, args);
    return 0;
}

int myCCLuaEngine::CallFunctionInStackTop(const char* name, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = callInStackTop(name, format, &args);
    va_end(args);
    return result;
}

int myCCLuaEngine::CallGlobalFunctionAdv(const char* name, const char* format, ...) {
    if (!m_state) return 1;
    StackGuard guard(m_state);
    lua_getglobal(m_state, name);
    va_list args;
    va_start(args, format);
    const int result = callInStackTop(name, format, &args);
    va_end(args);
    return result;
}

int myCCLuaEngine::PCallFunction(int nargs, int nresults) {
    if (!m_state || !scriptsMayRun()) return 1;
    const int functionIndex = lua_gettop(m_state) - nargs;
    if (functionIndex < 1 || !lua_isfunction(m_state, functionIndex)) {
        LUA_ERROR("CCLuaEngine::PCallFunction Failed! Stack top is not function!");
        return 1;
    }
    lua_pushcfunction(m_state, handleError);
    lua_insert(m_state, functionIndex);
    const int status = lua_pcall(m_state, nargs, nresults, functionIndex);
    if (status != 0) lua_pop(m_state, 1);
    lua_remove(m_state, functionIndex);
    return status;
}

int myCCLuaEngine::getLuaVariable(const char* format, ...) {
    if (!m_state || !format) return 1;
    StackGuard guard(m_state);
    if (format[0] != 's') {
        CCLog(kLogInfo, "GetGlobal Format Error![%s]", format);
        return 1;
    }
    va_list args;
    va_start(args, format);
    lua_getglobal(m_state, va_arg(args, const char*));
    const char* letter = format + 1;
    bool failed = false;
    for (; *letter && *letter != '>' && !failed; ++letter) {
        if (!lua_istable(m_state, -1) || (*letter != 's' && *letter != 'i')) {
            failed = true;
            break;
        }
        if (*letter == 's') {
            lua_getfield(m_state, -1, va_arg(args, const char*));
        } else {
            lua_rawgeti(m_state, -1, va_arg(args, int));
        }
    }
    if (!failed && *letter == '>' && letter[1]) {
        const char* value = letter + 1;
        const bool numberLetter = std::strchr("iIlLd", *value) != nullptr;
        switch (storeValue(m_state, -1, value, &args)) {
        case StoreResult::Stored: break;
        case StoreResult::WrongType:
            CCLog(kLogInfo, numberLetter ? "GetGlobal/GetGlobal Format Error![%s]" : "GetGlobal Format Error![%s]",
                  format);
            failed = true;
            break;
        case StoreResult::UnknownLetter: CCLog(kLogInfo, "GetGlobal Format Error![%s]", format); failed = true;
        }
    } else if (!failed) {
        CCLog(kLogInfo, "GetGlobal Format Error![%s]", format);
        failed = true;
    } else {
        CCLog(kLogInfo, "GetGlobal Format Error![%s]", format);
    }
    va_end(args);
    return failed ? 1 : 0;
}

int myCCLuaEngine::setLuaVariable(const char* format, ...) {
    if (!m_state || !format) return 1;
    StackGuard guard(m_state);
    const char* marker = std::strchr(format, '>');
    const size_t keys = marker ? static_cast<size_t>(marker - format) : 0;
    const bool wellFormed = marker && format[0] == 's' && marker[1] && std::strspn(format + 1, "si") == keys - 1;
    if (!wellFormed) {
        LUA_ERROR("SetGlobal Format Error![%s]", format);
        return 1;
    }
    va_list args;
    va_start(args, format);
    const char* global = va_arg(args, const char*);

    // Each step leaves the table to write into on the top, and the key it is written under below it.
    auto pushKey = [&](char letter) {
        if (letter == 's') {
            lua_pushstring(m_state, va_arg(args, const char*));
        } else {
            lua_pushinteger(m_state, va_arg(args, int));
        }
    };
    bool pushedValue = true;
    auto pushValueArgument = [&](const char* letter) {
        switch (*letter) {
        case 'i': lua_pushnumber(m_state, va_arg(args, int)); break;
        case 'I': lua_pushnumber(m_state, va_arg(args, uint32_t)); break;
        case 'l': lua_pushnumber(m_state, static_cast<lua_Number>(va_arg(args, int64_t))); break;
        case 'L': lua_pushnumber(m_state, static_cast<lua_Number>(va_arg(args, uint64_t))); break;
        case 'd': lua_pushnumber(m_state, va_arg(args, double)); break;
        case 's':
            if (letter[1] == '#') {
                const char* text = va_arg(args, const char*);
                const int length = va_arg(args, int);
                lua_pushlstring(m_state, text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
            } else {
                const char* text = va_arg(args, const char*);
                lua_pushstring(m_state, text ? text : "");
            }
            break;
        default: pushedValue = false;
        }
    };

    if (keys == 1) {
        pushValueArgument(marker + 1);
        if (pushedValue) lua_setglobal(m_state, global);
    } else {
        lua_getglobal(m_state, global);
        if (!lua_istable(m_state, -1)) {
            lua_pop(m_state, 1);
            lua_newtable(m_state);
            lua_pushvalue(m_state, -1);
            lua_setglobal(m_state, global);
        }
        for (const char* letter = format + 1; letter + 1 < marker; ++letter) {
            pushKey(*letter);
            lua_pushvalue(m_state, -1);
            if (*letter == 's') {
                lua_gettable(m_state, -3);
            } else {
                lua_rawget(m_state, -3);
            }
            if (!lua_istable(m_state, -1)) {
                lua_pop(m_state, 1);
                lua_newtable(m_state);
                lua_pushvalue(m_state, -2);  // key
                lua_pushvalue(m_state, -2);  // new table
                lua_settable(m_state, -5);
            }
            lua_remove(m_state, -2);  // the key
            lua_remove(m_state, -2);  // the outer table
        }
        const char last = marker[-1];
        pushKey(last);
        pushValueArgument(marker + 1);
        if (pushedValue) {
            if (last == 's') {
                lua_settable(m_state, -3);
            } else {
                lua_rawset(m_state, -3);
            }
        }
    }
    va_end(args);
    if (!pushedValue) {
        LUA_ERROR("SetGlobal Format Error![%s]", format);
        return 1;
    }
    return 0;
}

int myCCLuaEngine::pushInt(int value) {
    if (!m_state) return 0;
    lua_pushinteger(m_state, value);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushFloat(double value) {
    if (!m_state) return 0;
    lua_pushnumber(m_state, value);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushBoolean(bool value) {
    if (!m_state) return 0;
    lua_pushboolean(m_state, value);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushString(const char* text) {
    if (!m_state) return 0;
    lua_pushstring(m_state, text ? text : "");
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushString(const char* text, int length) {
    if (!m_state) return 0;
    lua_pushlstring(m_state, text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushNil() {
    if (!m_state) return 0;
    lua_pushnil(m_state);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushCCObject(CCObject* object, const char* typeName) {
    if (!m_state) return 0;
    pushBoundObject(m_state, object, typeName);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushValue(const CCLuaValue& value) {
    struct Pusher {
        myCCLuaEngine* engine;
        void operator()(int number) { lua_pushinteger(engine->m_state, number); }
        void operator()(float number) { lua_pushnumber(engine->m_state, number); }
        void operator()(bool flag) { lua_pushboolean(engine->m_state, flag); }
        void operator()(const std::string& text) { lua_pushlstring(engine->m_state, text.data(), text.size()); }
        void operator()(const CCLuaValueDict& dict) { engine->pushCCLuaValueDict(dict); }
        void operator()(const CCLuaValueArray& array) { engine->pushCCLuaValueArray(array); }
        void operator()(const CCLuaObjectValue& object) {
            pushBoundObject(engine->m_state, object.object, object.typeName.c_str());
        }
    };
    std::visit(Pusher{this}, value.value());
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushCCLuaValue(const CCLuaValue& value) { return m_state ? pushValue(value) : 0; }

int myCCLuaEngine::pushCCLuaValueDict(const CCLuaValueDict& dict) {
    if (!m_state) return 0;
    lua_newtable(m_state);
    for (const auto& [key, value] : dict) {
        lua_pushlstring(m_state, key.data(), key.size());
        pushValue(value);
        lua_rawset(m_state, -3);
    }
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushCCLuaValueArray(const CCLuaValueArray& array) {
    if (!m_state) return 0;
    lua_createtable(m_state, static_cast<int>(array.size()), 0);
    int index = 0;
    for (const CCLuaValue& value : array) {
        pushValue(value);
        lua_rawseti(m_state, -2, ++index);
    }
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushLuaGlobal(const char* name) {
    if (!m_state) return 0;
    lua_getglobal(m_state, name);
    return lua_gettop(m_state);
}

int myCCLuaEngine::pushErrorHandleFunc() {
    if (!m_state) return 0;
    lua_pushcfunction(m_state, handleError);
    return lua_gettop(m_state);
}

void myCCLuaEngine::cleanStack() {
    if (m_state) lua_settop(m_state, 0);
}

void myCCLuaEngine::SaveStackTop() {
    if (m_state) m_savedTops.push_back(lua_gettop(m_state));
}

void myCCLuaEngine::RestoreStackTop() {
    if (!m_state || m_savedTops.empty()) return;
    lua_settop(m_state, m_savedTops.back());
    m_savedTops.pop_back();
}

void myCCLuaEngine::PushMemberInTableHandle(int tableId, const char* name) {
    if (!m_state) return;
    toluafix_get_table_by_refid(m_state, tableId);
    if (!lua_istable(m_state, -1)) {
        lua_pushnil(m_state);
        return;
    }
    lua_pushstring(m_state, name ? name : "");
    lua_rawget(m_state, -2);
}

void myCCLuaEngine::RemoveTableHandle(int tableId) {
    if (m_state) toluafix_remove_table_by_refid(m_state, tableId);
}

int myCCLuaEngine::FirstLoader(const std::string& path) {
    if (!m_state) return -1;
    AddLuaPath(path);
    for (const std::string& searched : m_searchPaths) addSearchPath(searched);
    if (!m_packLoader.Init(this, m_state, path)) {
        CCLog(kLogInfo, "CCLuaEngine::FirstLoader Lua Init Fail");
        return -1;
    }
    if (!m_packLoader.Start()) {
        CCLog(kLogInfo, "CCLuaEngine::FirstLoader Lua Start Fail");
        return -1;
    }
    m_mainModule = "main";
    m_reloadModule = "reload";
    m_toolModule = "systool/systool";
    return 0;
}

int myCCLuaEngine::ReLoader(const std::string& path) { return m_state ? m_packLoader.Init(this, m_state, path) : 0; }

void myCCLuaEngine::LoadConfigFile() {
    addSearchPath(resourceRootPath() + "/");
    for (const char* name : {"scriptspak/engineconfig", "platform/platform", "scriptspak/device", "scriptspak/cn"}) {
        CallFunction("require", name);
    }
}

int myCCLuaEngine::CreateCookie(const char* name, const char* directory) {
    return m_state ? m_cookies.CreateCookie(name, directory) : 0;
}

bool myCCLuaEngine::WriteCookie(const char* name, const char* keyPath, const char* directory) {
    return m_state && m_cookies.WriteCookie(name, keyPath, directory);
}

void myCCLuaEngine::WriteAllCookie(const char* directory) {
    if (m_state) m_cookies.WriteCookieAll(directory);
}

void myCCLuaEngine::SetCookiePath(const char* path) { m_cookies.SetCookiePath(path); }

std::string myCCLuaEngine::GetCookiePath() const { return m_cookies.GetCookiePath(); }

void myCCLuaEngine::AddLuaPath(const std::string& path) { m_searchPaths.insert(path); }

void myCCLuaEngine::addSearchPath(const std::string& path) {
    if (!m_state) return;
    StackGuard guard(m_state);
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "path");
    const std::string searched =
        std::string(lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "") + ";" + path + "/?.lua";
    lua_pushlstring(m_state, searched.data(), searched.size());
    lua_setfield(m_state, -3, "path");
}

void myCCLuaEngine::addLuaLoader(lua_CFunction loader) {
    if (!m_state || !loader) return;
    StackGuard guard(m_state);
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "loaders");
    if (!lua_istable(m_state, -1)) return;
    for (int i = static_cast<int>(lua_objlen(m_state, -1)); i >= 2; --i) {
        lua_rawgeti(m_state, -1, i);
        lua_rawseti(m_state, -2, i + 1);
    }
    lua_pushcfunction(m_state, loader);
    lua_rawseti(m_state, -2, 2);
}

void myCCLuaEngine::ErrorReport(const char* text) { reportScriptError(text ? text : ""); }

void myCCLuaEngine::hotReload(const std::string& module, bool report) {
    if (!m_state) return;
    {
        StackGuard guard(m_state);
        lua_getglobal(m_state, "package");
        lua_getfield(m_state, -1, "loaded");
        if (!lua_istable(m_state, -1)) return;
        std::vector<std::string> names;
        lua_pushnil(m_state);
        while (lua_next(m_state, -2)) {
            lua_pop(m_state, 1);
            if (lua_type(m_state, -1) == LUA_TSTRING) names.emplace_back(lua_tostring(m_state, -1));
        }
        for (const std::string& name : names) {
            lua_pushnil(m_state);
            lua_setfield(m_state, -2, name.c_str());
        }
    }
    if (module.empty()) return;
    m_reloadTimer.reset();
    CallFunction("require", module.c_str());
    if (report) LUA_ERROR("Reload Time Cost:%d", static_cast<int>(m_reloadTimer.getMicroseconds()));
}

void myCCLuaEngine::HotUpdateAllScripts(bool report) { hotReload(m_mainModule, report); }
void myCCLuaEngine::HotReloadReloadDotLua(bool report) { hotReload(m_reloadModule, report); }

void myCCLuaEngine::SetGcStepmul(int multiplier) {
    if (m_state) lua_gc(m_state, LUA_GCSETSTEPMUL, multiplier);
}

int loader_Android(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const std::string file = std::string(name) + ".lua";
    // Through the file utilities: the writable directory first, then the package's assets.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::optional<Bytes> bytes = files->getFileData(files->fullPathForFilename(file));
    if (!bytes) {
        lua_pushstring(L, name);
        return 1;
    }
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), file.c_str()) != 0) {
        return luaL_error(L, "error loading module %s from file %s :\n\t%s", name, file.c_str(), lua_tostring(L, -1));
    }
    return 1;
}

}  // namespace quellix
