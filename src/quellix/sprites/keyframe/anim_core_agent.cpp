/*
 * Connects script functions to the animation module. A start checks for the module through
 * hasModule, wraps the function ids in a LuaAnimSetter and offers that to m_module; OnSetValue
 * then forwards the values it receives through g_valueCall. No start can succeed before Init has
 * supplied a module. A FreeingPtr owns the setter until the module accepts it, and release then
 * hands over the ownership.
 */
#include "quellix/sprites/keyframe/anim_core_agent.h"

#include "foundation/log/log.h"
#include "foundation/memory/freeing_ptr.h"

namespace quellix {
namespace {

// Shared by all setters and read anew at each value, so until it is set every animation stops at
// its first value.
ScriptValueCall g_valueCall = nullptr;

constexpr double kSpeed = 1.0;

}  // namespace

void setScriptValueCall(ScriptValueCall call) { g_valueCall = call; }

bool LuaAnimSetter::OnSetValue(const AnimValue& value) {
    if (!m_set || !g_valueCall) return true;
    // The call takes a plain void pointer, so the script gets a writable copy and its changes
    // cannot reach the caller's value.
    AnimValue copy = value;
    return g_valueCall(m_set.id(), "11windowTopSetterCreator", &copy, "AnimValue") != 0;
}

void LuaAnimSetter::OnRegularEnd() {
    if (m_end) m_end.invoke("OnAnimEndCallBack");
}

// From 1 to 5 over 2 seconds gives the keys {1, 0, 0, 0} at time 0 and {5, 0, 0, 0} at time 2.
KeyFrameSet::KeyFrameSet(double from, double to, double duration) {
    AddTimeValue(0, from);
    AddTimeValue(duration, to);
}

KeyFrameSet::KeyFrameSet(const FrameParam& from, const FrameParam& to, double duration) {
    AddTimeValue(0, from);
    AddTimeValue(duration, to);
}

// Keys are neither sorted nor checked for equal times, and keyIndex stays 0 here. Adding a key can
// move the vector's storage, so a pointer from _GetDataPtr must not be kept across this call.
void KeyFrameSet::AddTimeValue(double time, double v0, double v1, double v2, double v3) {
    AnimValue key;
    key.values[0] = v0;
    key.values[1] = v1;
    key.values[2] = v2;
    key.values[3] = v3;
    key.time = time;
    m_keys.push_back(key);
}

// Starts call this before they make a setter, so the function ids have one owner on either path:
// the local handlers here on failure, the LuaAnimSetter otherwise.
bool myAnimCoreSAgent::hasModule(int setFunction, int otherFunction, const char* call) const {
    if (m_module) return true;
    CCLog(kLogError, "AnimCoreSAgent::%s called before Init", call);
    // Taken over from the binding: given back here.
    const ScriptHandler set(setFunction), other(otherFunction);
    return false;
}

bool myAnimCoreSAgent::startTrack(LuaAnimSetter* setter, const KeyFrameSet& keys, bool loop, bool spline) {
    // The module takes the setter only when it starts the animation.
    FreeingPtr<LuaAnimSetter> owned(setter);
    // Numeric tracks go out as four components too, with the last three 0. The keys may belong to
    // a temporary set of a CreateFastAnim call, so their pointer is good only until this start
    // returns.
    if (!m_module->CreateAnimationByKeyFrameData(setter, kSpeed, ADT_VECTOR4, keys._GetDataPtr(), keys._GetTotoalNum(),
                                                 loop, spline)) {
        return false;
    }
    owned.release();
    return true;
}

bool myAnimCoreSAgent::SaveKeyFrame(const char* name, const KeyFrameSet& keys, bool loop, bool spline) {
    // Saving involves no script functions, hence the zeros: there is nothing to give back.
    if (!hasModule(0, 0, "SaveKeyFrame")) return false;
    return m_module->CreateKeyFrameAnimGetterAsTemplate(name, ADT_VECTOR4, keys._GetDataPtr(), keys._GetTotoalNum(),
                                                        loop, spline);
}

bool myAnimCoreSAgent::CreateKeyAnim(int setFunction, const KeyFrameSet& keys, bool loop, bool spline,
                                     int endFunction) {
    if (!hasModule(setFunction, endFunction, "CreateKeyAnim")) return false;
    return startTrack(new LuaAnimSetter(setFunction, endFunction), keys, loop, spline);
}

// Takes no loop or spline flag, because both were fixed when SaveKeyFrame stored the template.
bool myAnimCoreSAgent::CreateKeyAnimFromSave(int setFunction, const char* name, int endFunction) {
    if (!hasModule(setFunction, endFunction, "CreateKeyAnimFromSave")) return false;
    FreeingPtr<LuaAnimSetter> setter(new LuaAnimSetter(setFunction, endFunction));
    if (!m_module->CreateAnimationByTemplateGetter(name, setter.get(), kSpeed)) return false;
    setter.release();
    return true;
}

bool myAnimCoreSAgent::CreateCustomAnim(int setFunction, int getFunction, bool loop, double period, int endFunction) {
    if (!hasModule(setFunction, endFunction, "CreateCustomAnim")) {
        // hasModule gives back only two functions, so the third is released here.
        const ScriptHandler get(getFunction);
        return false;
    }
    FreeingPtr<LuaAnimSetter> setter(new LuaAnimSetter(setFunction, endFunction));
    // The getter needs no guard, since a failed creation frees it. The setter is never freed by a
    // failed creation and so stays guarded until release.
    if (!m_module->CreateAnimationByCustomGetter(new LuaAnimGetter(getFunction, loop, period), setter.get(), kSpeed)) {
        return false;
    }
    setter.release();
    return true;
}

bool myAnimCoreSAgent::CreateFastAnimThreeOther(int setFunction, double from, double to, double duration, bool loop,
                                                bool spline, int endFunction) {
    return CreateKeyAnim(setFunction, KeyFrameSet(from, to, duration), loop, spline, endFunction);
}

bool myAnimCoreSAgent::CreateFastAnimThreeOther(int setFunction, const FrameParam& from, const FrameParam& to,
                                                double duration, bool loop, bool spline, int endFunction) {
    return CreateKeyAnim(setFunction, KeyFrameSet(from, to, duration), loop, spline, endFunction);
}

bool myAnimCoreSAgent::CreateFastAnimTwoOther(int setFunction, double from, double to, double duration, bool loop,
                                              bool spline) {
    return CreateKeyAnim(setFunction, KeyFrameSet(from, to, duration), loop, spline, 0);
}

bool myAnimCoreSAgent::CreateFastAnimTwoOther(int setFunction, const FrameParam& from, const FrameParam& to,
                                              double duration, bool loop, bool spline) {
    return CreateKeyAnim(setFunction, KeyFrameSet(from, to, duration), loop, spline, 0);
}

bool myAnimCoreSAgent::CreateFastAnimOneOther(int setFunction, double from, double to, double duration, bool loop) {
    return CreateFastAnimTwoOther(setFunction, from, to, duration, loop, false);
}

bool myAnimCoreSAgent::CreateFastAnimOneOther(int setFunction, const FrameParam& from, const FrameParam& to,
                                              double duration, bool loop) {
    return CreateFastAnimTwoOther(setFunction, from, to, duration, loop, false);
}

// Each shorter form fills in one more default and calls the next. From 0 to 10 in 2 seconds passes
// through loop false, then spline false, then end function 0, and reaches CreateKeyAnim with keys
// at times 0 and 2.
bool myAnimCoreSAgent::CreateFastAnimNoOther(int setFunction, double from, double to, double duration) {
    return CreateFastAnimOneOther(setFunction, from, to, duration, false);
}

bool myAnimCoreSAgent::CreateFastAnimNoOther(int setFunction, const FrameParam& from, const FrameParam& to,
                                             double duration) {
    return CreateFastAnimOneOther(setFunction, from, to, duration, false);
}

// The module pointer is kept, so new animations can be started afterwards without another Init.
void myAnimCoreSAgent::Stop() {
    if (m_module) m_module->ClearAllInfo();
}

}  // namespace quellix
