#pragma once

#include <utility>

#include "quellix/script/call_arguments.h"
#include "quellix/script/script_engine.h"

namespace quellix {

/// Owns the id of a script function, and gives it back to the engine when it is replaced or dies.
///
/// The function may do anything, also destroy this holder's owner: hold a `Ref` to the owner across a call.
class ScriptHandler {
public:
    ScriptHandler() = default;
    explicit ScriptHandler(int id) : m_id(id) {}
    ScriptHandler(ScriptHandler&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    ScriptHandler& operator=(ScriptHandler&& other) noexcept {
        reset(std::exchange(other.m_id, 0));
        return *this;
    }
    ~ScriptHandler() { reset(); }

    int id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }

    void reset(int id = 0) {
        const int previous = std::exchange(m_id, id);
        if (previous != 0 && previous != id && scriptEngine()) scriptEngine()->removeScriptHandler(previous);
    }

    /// Sends one of the engine's events to the function; 0 when there is none.
    ///
    ///     m_handler.send(&CCScriptEngineProtocol::executeNodeEvent, NodeEvent::Enter);
    template <class Event, class... Args>
    int send(Event event, Args&&... args) const {
        CCScriptEngineProtocol* engine = m_id != 0 ? scriptEngine() : nullptr;
        return engine ? (engine->*event)(m_id, std::forward<Args>(args)...) : 0;
    }

    /// Calls the function with the letters of the arguments' own types (see call_arguments.h), results through
    /// pointers after them. False when there is none or it fails.
    ///
    ///     m_handler.invoke("CCControlScrollView::tableCellAtIndex", index, static_cast<myCCNode*>(cell));  // "In"
    template <class... Args>
    requires LuaCallArguments<Args...>
    bool invoke(const char* name, const Args&... args) const {
        return callWithFormat([&](const char* format, auto... values) { return call(name, format, values...) ? 0 : 1; },
                              args...) == 0;
    }

private:
    /// Calls the function with a format, as `CallFunctionInStackTop` does. False when there is none or it fails.
    /// Private, so that no caller can pass letters that the arguments do not match.
    template <class... Args>
    bool call(const char* name, const char* format, Args... args) const {
        CCScriptEngineProtocol* engine = m_id != 0 ? scriptEngine() : nullptr;
        if (!engine) return false;
        engine->SaveStackTop();
        const bool succeeded = engine->pushFunction(m_id) && engine->CallFunctionInStackTop(name, format, args...) == 0;
        engine->RestoreStackTop();
        return succeeded;
    }

    int m_id = 0;
};

/// `CallFunctionInStackTop` with the letters of the arguments' own types, results through pointers after them.
template <class... Args>
requires LuaCallArguments<Args...>
int callInStackTop(CCScriptEngineProtocol& engine, const char* name, const Args&... args) {
    return callWithFormat(
        [&](const char* format, auto... values) { return engine.CallFunctionInStackTop(name, format, values...); },
        args...);
}

}  // namespace quellix
