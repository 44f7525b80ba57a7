#pragma once

#include <vector>

#include "quellix/script/script_handler.h"
#include "quellix/sprites/keyframe/animation_interfaces.h"

namespace quellix {

/// Calls the script function of a handler with one plain bound value, under the value's script type name; the value
/// lives only during the call. 0 on success, as `CallFunctionInStackTop`; the stack top is as it was. Plain values
/// have no script ids, so the engine's call formats cannot carry them: composition.cpp gives the Lua engine's way.
using ScriptValueCall = int (*)(int handler, const char* label, void* value, const char* typeName);
void setScriptValueCall(ScriptValueCall call);

/// Hands every value of an animation to a script function, and tells another one of its regular end.
class LuaAnimSetter : public IAnimValSetter {
public:
    LuaAnimSetter(int setFunction, int endFunction) : m_set(setFunction), m_end(endFunction) {}

    /// True, which stops the animation, when the function is missing or raised an error.
    bool OnSetValue(const AnimValue& value) override;
    void OnRegularEnd() override;
    void Free() override { delete this; }
    bool HasEnd() const { return static_cast<bool>(m_end); }

private:
    ScriptHandler m_set;
    ScriptHandler m_end;
};

/// A custom animation's getter: its length and loop flag. Stored scripts see all-zero values from it; the function
/// is held and never called.
class LuaAnimGetter : public IAnimValGetter {
public:
    LuaAnimGetter(int function, bool loop, double period) : m_function(function), m_loop(loop), m_period(period) {}

    AnimValue GetValue(double) override { return {}; }
    double GetPeriod() override { return m_period; }
    bool IsLoop() override { return m_loop; }
    void Free() override { delete this; }

private:
    ScriptHandler m_function;
    bool m_loop;
    double m_period;
};

/// Four numbers from a script.
struct FrameParam {
    double val_0 = 0;
    double val_1 = 0;
    double val_2 = 0;
    double val_3 = 0;
};

/// Key frames as a script builds them, in the order added.
class KeyFrameSet {
public:
    KeyFrameSet() = default;
    /// Two numeric keys: `from` at 0 and `to` at `duration`.
    KeyFrameSet(double from, double to, double duration);
    KeyFrameSet(const FrameParam& from, const FrameParam& to, double duration);

    void AddTimeValue(double time, double v0, double v1, double v2, double v3);
    void AddTimeValue(double time, double value) { AddTimeValue(time, value, 0, 0, 0); }
    void AddTimeValue(double time, const FrameParam& value) {
        AddTimeValue(time, value.val_0, value.val_1, value.val_2, value.val_3);
    }

    /// Null when empty.
    const AnimValue* _GetDataPtr() const { return m_keys.empty() ? nullptr : m_keys.data(); }
    unsigned _GetTotoalNum() const { return static_cast<unsigned>(m_keys.size()); }

private:
    std::vector<AnimValue> m_keys;
};

/// The scripts' way to the animation module: it makes setters of their functions and tracks of their key frames,
/// always four-component tracks at speed 1. Each start answers whether the module took the animation; when it did
/// not, the agent frees the setter it made, and so the script functions.
class myAnimCoreSAgent {
public:
    void Init(IAnimationModule* module) { m_module = module; }
    bool SaveKeyFrame(const char* name, const KeyFrameSet& keys, bool loop, bool spline);
    bool CreateKeyAnim(int setFunction, const KeyFrameSet& keys, bool loop, bool spline, int endFunction);
    bool CreateKeyAnimFromSave(int setFunction, const char* name, int endFunction);
    bool CreateCustomAnim(int setFunction, int getFunction, bool loop, double period, int endFunction);
    bool CreateFastAnimThreeOther(int setFunction, double from, double to, double duration, bool loop, bool spline,
                                  int endFunction);
    bool CreateFastAnimThreeOther(int setFunction, const FrameParam& from, const FrameParam& to, double duration,
                                  bool loop, bool spline, int endFunction);
    bool CreateFastAnimTwoOther(int setFunction, double from, double to, double duration, bool loop, bool spline);
    bool CreateFastAnimTwoOther(int setFunction, const FrameParam& from, const FrameParam& to, double duration,
                                bool loop, bool spline);
    bool CreateFastAnimOneOther(int setFunction, double from, double to, double duration, bool loop);
    bool CreateFastAnimOneOther(int setFunction, const FrameParam& from, const FrameParam& to, double duration,
                                bool loop);
    bool CreateFastAnimNoOther(int setFunction, double from, double to, double duration);
    bool CreateFastAnimNoOther(int setFunction, const FrameParam& from, const FrameParam& to, double duration);
    void Stop();

private:
    /// Without a module the functions are given back and the start fails.
    bool hasModule(int setFunction, int otherFunction, const char* call) const;
    bool startTrack(LuaAnimSetter* setter, const KeyFrameSet& keys, bool loop, bool spline);

    IAnimationModule* m_module = nullptr;
};

}  // namespace quellix
