#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/system/clock.h"
#include "quellix/script/script_engine.h"
#include "shell/lua/cookie_handler.h"
#include "shell/lua/encrypt_lua_loader.h"
#include "shell/lua/lua_profile.h"
#include "shell/lua/lua_value.h"

namespace quellix {

/// Opens one level's script bindings in a new state.
using LuaModuleOpener = int (*)(lua_State*);
/// The application's resource root path, under which the configuration scripts and the script packs lie.
using ResourceRootSource = std::string (*)();

/// Owns the one Lua state of the game and is the only way in which native code calls into it. GL thread only.
///
/// Once `Close` has run, every call does nothing and gives its failure result.
class myCCLuaEngine : public CCScriptEngineProtocol {
public:
    /// The bindings that `init` opens, in order; composition.cpp gives them.
    static void setModuleOpeners(std::span<const LuaModuleOpener> openers);
    /// composition.cpp gives the application's; without one the root is empty.
    static void setResourceRootSource(ResourceRootSource source);
    static std::string resourceRootPath();

    static myCCLuaEngine* create();
    /// Created on first use.
    static myCCLuaEngine* defaultEngine();
    /// Which default engine there is, without making one: a number that no other engine of the process shares, or 0.
    /// What was read from one engine's tables is stale once another replaces it.
    static uint64_t defaultEngineSerial() { return m_defaultEngine ? m_defaultEngine->m_serial : 0; }

    myCCLuaEngine() = default;
    myCCLuaEngine(const myCCLuaEngine&) = delete;
    myCCLuaEngine& operator=(const myCCLuaEngine&) = delete;
    ~myCCLuaEngine() override;

    int init();
    lua_State* getLuaState() const { return m_state; }

    ScriptType getScriptType() const override { return ScriptType::Lua; }
    void removeScriptObjectByCCObject(CCObject* object) override;
    void removeScriptHandler(int handler) override;

    int executeString(const char* code) override;
    int executeScriptFile(const char* path) override;
    int executeGlobalFunction(const char* name) override;
    int executeNodeEvent(int handler, NodeEvent event) override;
    int executeMenuItemEvent(int handler, int tag) override;
    int executeNotificationEvent(int handler, const char* name) override;
    int executeCallFuncActionEvent(int handler, CCObject* target, const char* typeName) override;
    int executeSchedule(int handler, float dt) override;
    int executeLayerTouchesEvent(int handler, TouchEvent event, std::span<const kmVec2> locationsInView) override;
    int executeLayerTouchEvent(int handler, TouchEvent event, const CCPoint& location) override;
    int executeLayerKeypadEvent(int handler, KeypadEvent key) override;
    int executeAccelerometerEvent(int handler, const CCAcceleration& acceleration) override;
    int executeCCResCspriteAnimateEndEvent(int handler, const char* animationName) override;
    int executeControlEvent(int handler, int eventType, myCCNode* node, const CCPoint& point) override;

    /// Calls the global function; 0 on success, 1 when it is no function, -1 when it raised an error.
    int CallFunctionDirectly(const char* name, const char* format, ...);
    int CallGlobalFunctionAdv(const char* name, const char* format, ...) override;
    /// The function stays on the stack.
    int CallFunctionInStackTop(const char* name, const char* format, ...) override;
    /// Calls the function beneath `nargs` arguments, leaving `nresults` results; the Lua status, or 1 without one.
    int PCallFunction(int nargs, int nresults);
    /// Calls the handler's function with the `nargs` values on the stack top, which it removes; whatever happens,
    /// it leaves nothing behind. The first result as an integer, else 0.
    int executeFunctionByHandler(int handler, int nargs);
    bool pushFunction(int handler) override;

    /// A key path: 's' and a global, key letters ('s' string, 'i' integer), '>' and one value letter as for results.
    /// 0, or 1 on any failure; the stack is left as it was.
    int getLuaVariable(const char* format, ...);
    /// The text at a key path whose value letter is 's', cut to `capacity` bytes; empty when there is none.
    template <class... Keys>
    std::string getLuaText(size_t capacity, const char* format, Keys... keys) {
        std::string text(capacity + 1, '\0');
        if (getLuaVariable(format, keys..., text.data(), static_cast<uint32_t>(text.size())) != 0) return {};
        text.resize(text.find('\0'));
        return text;
    }
    /// The same path, creating the tables that are missing, and a value letter whose arguments give the value.
    int setLuaVariable(const char* format, ...);

    // Each push returns the new stack top.
    int pushInt(int value);
    int pushFloat(double value);
    int pushBoolean(bool value);
    int pushString(const char* text);
    int pushString(const char* text, int length);
    int pushNil();
    int pushCCObject(CCObject* object, const char* typeName);
    int pushCCLuaValue(const CCLuaValue& value);
    int pushCCLuaValueDict(const CCLuaValueDict& dict);
    int pushCCLuaValueArray(const CCLuaValueArray& array);
    int pushLuaGlobal(const char* name);
    int pushErrorHandleFunc();
    void cleanStack();
    void SaveStackTop() override;
    void RestoreStackTop() override;

    /// Pushes the registered table and its member (nil for either when missing).
    void PushMemberInTableHandle(int tableId, const char* name);
    void RemoveTableHandle(int tableId);

    /// Adds the search paths and installs the pack loader, then names the main, reload and tool modules; 0, or -1
    /// when the packs cannot be read.
    int FirstLoader(const std::string& path);
    /// Reads the packs again, so that replaced packs are seen; the pack loader's result.
    int ReLoader(const std::string& path);
    /// Requires the configuration scripts under the resource root, which define the configuration tables.
    void LoadConfigFile();
    const std::string& mainModule() const { return m_mainModule; }
    const std::string& reloadModule() const { return m_reloadModule; }
    const std::string& toolModule() const { return m_toolModule; }

    // The cookie store's operations; a null directory means the cookie directory.
    int CreateCookie(const char* name, const char* directory);
    bool WriteCookie(const char* name, const char* keyPath, const char* directory);
    void WriteAllCookie(const char* directory);
    void SetCookiePath(const char* path);
    std::string GetCookiePath() const;

    void AddLuaPath(const std::string& path) override;
    void addSearchPath(const std::string& path);
    /// Inserts the loader at position 2 of `package.loaders`.
    void addLuaLoader(lua_CFunction loader);

    void ErrorReport(const char* text);
    void HotUpdateAllScripts(bool report) override;
    void HotReloadReloadDotLua(bool report) override;
    void SetGcStepmul(int multiplier) override;

    void StartProfile() {}
    void StopProfile() { m_profile.Stop(); }
    void Close() override;

private:
    void hotReload(const std::string& module, bool report);
    /// Pushes what `pushArguments` pushes and runs the handler's function on it; the stack ends as it began.
    template <class PushArguments>
    int sendEvent(int handler, PushArguments pushArguments);
    int callInStackTop(const char* name, const char* format, va_list* args);
    int pushValue(const CCLuaValue& value);

    lua_State* m_state = nullptr;
    /// Saved tops, innermost last: the pairs nest.
    std::vector<int> m_savedTops;
    myCookieHandler m_cookies;
    myEncryptLuaLoader m_packLoader;
    std::string m_mainModule;
    std::string m_reloadModule;
    std::string m_toolModule;
    /// Measures a reload, in microseconds.
    myTimer m_reloadTimer;
    std::set<std::string> m_searchPaths;
    LuaProfile m_profile;

    uint64_t m_serial = ++s_engines;

    static inline myCCLuaEngine* m_defaultEngine = nullptr;
    static inline uint64_t s_engines = 0;
};

/// What was read from the default engine's tables: kept while that engine lives, read again once another replaces
/// it (another run of the game), and never made just to be asked when no engine is there.
template <class T>
class DefaultEngineValue {
public:
    /// The value, read with `read()` (a new T) when there is none yet or the engine has changed.
    template <class Read>
    T& get(Read read) {
        const uint64_t engine = myCCLuaEngine::defaultEngineSerial();
        if (!m_value || (engine != 0 && engine != m_readFrom)) {
            m_value.reset(read());
            m_readFrom = myCCLuaEngine::defaultEngineSerial();
        }
        return *m_value;
    }

private:
    std::unique_ptr<T> m_value;
    uint64_t m_readFrom = 0;
};

/// Finds "<module>.lua" through the file system; the module name itself is the result when there is no such file.
int loader_Android(lua_State* L);

}  // namespace quellix
