#pragma once

#include <memory>
#include <span>
#include <string>

#include "foundation/math/vector.h"

namespace quellix {

class CCObject;
class CCPoint;
class myCCNode;

enum class ScriptType { None = 0, Lua = 1 };

/// An object with the script type under which it is pushed: what the call format's argument letter 'u' points at.
struct ScriptObject {
    const char* typeName = nullptr;
    CCObject* object = nullptr;
};

// The scripts see these numbers.
enum class NodeEvent { Enter = 0, Exit = 1 };
enum class TouchEvent { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
enum class KeypadEvent { Back = 1, Menu = 2 };

/// One reading of the accelerometer.
struct CCAcceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

/// The one door through which native code calls the scripts. GL thread only.
///
/// A handler is the id under which the engine keeps a script function; 0 stands for none.
class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() = default;

    virtual ScriptType getScriptType() const { return ScriptType::None; }
    virtual void removeScriptObjectByCCObject(CCObject* object) = 0;
    virtual void removeScriptHandler(int /*handler*/) {}

    /// Both give 0 on success.
    virtual int executeString(const char* code) = 0;
    virtual int executeScriptFile(const char* path) = 0;

    // These give the script function's first result as an integer, and 0 without a function. Each leaves the stack
    // exactly as it found it.
    virtual int executeGlobalFunction(const char* name) = 0;
    virtual int executeNodeEvent(int handler, NodeEvent event) = 0;
    virtual int executeMenuItemEvent(int handler, int tag) = 0;
    virtual int executeNotificationEvent(int handler, const char* name) = 0;
    virtual int executeCallFuncActionEvent(int handler, CCObject* target, const char* typeName) = 0;
    virtual int executeSchedule(int handler, float dt) = 0;
    virtual int executeLayerTouchesEvent(int handler, TouchEvent event, std::span<const kmVec2> locationsInView) = 0;
    /// The location in GL coordinates, as the director converts it.
    virtual int executeLayerTouchEvent(int handler, TouchEvent event, const CCPoint& location) = 0;
    virtual int executeLayerKeypadEvent(int handler, KeypadEvent key) = 0;
    virtual int executeAccelerometerEvent(int handler, const CCAcceleration& acceleration) = 0;
    virtual int executeCCResCspriteAnimateEndEvent(int handler, const char* animationName) = 0;
    virtual int executeControlEvent(int handler, int eventType, myCCNode* node, const CCPoint& point) = 0;

    /// `format` has a letter for each argument and, after '>', one for each result; `name` is for messages.
    /// Both give 0 on success, 1 when there is no function and -1 when it raised an error.
    virtual int CallGlobalFunctionAdv(const char* name, const char* format, ...) = 0;
    virtual int CallFunctionInStackTop(const char* name, const char* format, ...) = 0;
    /// The pairs nest.
    virtual void SaveStackTop() = 0;
    virtual void RestoreStackTop() = 0;
    /// False, with nothing pushed, when the handler names no function.
    virtual bool pushFunction(int handler) = 0;

    /// Afterwards every call does nothing and gives its failure result.
    virtual void Close() = 0;
    virtual void HotUpdateAllScripts(bool report) = 0;
    virtual void HotReloadReloadDotLua(bool report) = 0;
    virtual void AddLuaPath(const std::string& path) = 0;

    virtual void SetGcStepmul(int multiplier) = 0;
    void SetGcStepData(int data) { m_nGcStepData = data; }
    void SetGcFrameTime(float time) { m_fGcFrameTime = time; }
    void SetCollectTime(float time) { m_fCollectTime = time; }

protected:
    int m_nGcStepData = 0;
    float m_fGcFrameTime = 0;
    float m_fCollectTime = 0;
};

/// Holds the process's script engine.
class myCCScriptEngineManager {
public:
    static myCCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

    CCScriptEngineProtocol* getScriptEngine() const { return m_engine.get(); }
    /// The previous engine is destroyed first.
    void setScriptEngine(std::unique_ptr<CCScriptEngineProtocol> engine);
    void removeScriptEngine() { m_engine.reset(); }

private:
    std::unique_ptr<CCScriptEngineProtocol> m_engine;
};

/// The installed engine, or null.
CCScriptEngineProtocol* scriptEngine();

}  // namespace quellix
