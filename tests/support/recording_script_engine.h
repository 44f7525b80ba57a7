/*
 * Stands in for a real script engine in tests. Node events and timers both go through `run`, which
 * records the call and then invokes the C++ function registered for its handler, if there is one.
 * The remaining event and script calls do nothing and return fixed values.
 */
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "quellix/script/script_engine.h"

namespace quellix {

/// A script engine whose "functions" are C++ callables registered under handler ids; it installs itself while it
/// lives and records the events it was sent.
class RecordingScriptEngine : public CCScriptEngineProtocol {
public:
    using Function = std::function<void(int handler, int event, float dt)>;

    /// Installs a new engine and returns it; the manager owns it.
    static RecordingScriptEngine& install() {
        auto engine = std::make_unique<RecordingScriptEngine>();
        // Taken before the pointer is moved away; it stays valid until the manager lets go of the
        // engine.
        RecordingScriptEngine& installed = *engine;
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::move(engine));
        return installed;
    }

    // A second definition for the same handler replaces the first.
    void define(int handler, Function function) { m_functions[handler] = std::move(function); }

    // The time step is not part of the record: `executeSchedule(7, 0.5f)` leaves {7, -1}, and only
    // the function sees the 0.5.
    struct Call {
        int handler;
        int event;  // the node event, or -1 for a timer
        friend bool operator==(const Call&, const Call&) = default;
    };
    // In order of arrival, including calls to handlers without a function.
    std::vector<Call> calls;
    // Removal is only noted here: the handler's function stays registered and would still run.
    std::vector<int> removedHandlers;

    ScriptType getScriptType() const override { return ScriptType::Lua; }
    void removeScriptObjectByCCObject(CCObject*) override {}
    void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(int handler, NodeEvent event) override { return run(handler, static_cast<int>(event), 0); }
    int executeMenuItemEvent(int, int) override { return 0; }
    int executeNotificationEvent(int, const char*) override { return 0; }
    int executeCallFuncActionEvent(int, CCObject*, const char*) override { return 0; }
    int executeSchedule(int handler, float dt) override { return run(handler, -1, dt); }
    int executeLayerTouchesEvent(int, TouchEvent, std::span<const kmVec2>) override { return 0; }
    int executeLayerTouchEvent(int, TouchEvent, const CCPoint&) override { return 0; }
    int executeLayerKeypadEvent(int, KeypadEvent) override { return 0; }
    int executeAccelerometerEvent(int, const CCAcceleration&) override { return 0; }
    int executeCCResCspriteAnimateEndEvent(int, const char*) override { return 0; }
    int executeControlEvent(int, int, myCCNode*, const CCPoint&) override { return 0; }
    int CallGlobalFunctionAdv(const char*, const char*, ...) override { return 1; }
    int CallFunctionInStackTop(const char*, const char*, ...) override { return 1; }
    void SaveStackTop() override {}
    void RestoreStackTop() override {}
    bool pushFunction(int) override { return false; }
    void Close() override {}
    void HotUpdateAllScripts(bool) override {}
    void HotReloadReloadDotLua(bool) override {}
    void AddLuaPath(const std::string&) override {}
    void SetGcStepmul(int) override {}

private:
    // Records before it calls, so when a function sets off another event, the outer call stands
    // before the inner one. The result is 0 whether or not a function was found.
    int run(int handler, int event, float dt) {
        calls.push_back({handler, event});
        // A copy, since the function may define or replace functions.
        if (auto found = m_functions.find(handler); found != m_functions.end()) {
            // Assigning to the entry from within would otherwise destroy the callable while it
            // runs.
            const Function function = found->second;
            function(handler, event, dt);
        }
        return 0;
    }

    std::map<int, Function> m_functions;
};

}  // namespace quellix
