#pragma once

#include "quellix/sprites/keyframe/anim_value.h"

namespace quellix {

/// Turns an animation's time into its value.
class IAnimValGetter {
public:
    virtual ~IAnimValGetter() = default;
    virtual AnimValue GetValue(double time) = 0;
    /// The length in seconds.
    virtual double GetPeriod() = 0;
    virtual bool IsLoop() = 0;
    virtual void Free() = 0;
};

/// Receives an animation's value at every step.
class IAnimValSetter {
public:
    virtual ~IAnimValSetter() = default;
    /// True stops the animation.
    virtual bool OnSetValue(const AnimValue& value) = 0;
    /// After the last step of an animation that does not loop.
    virtual void OnRegularEnd() {}
    virtual void Free() = 0;
};

/// A part of the game that is started, stepped and stopped as one.
class IModule {
public:
    virtual int Init() = 0;
    virtual int Start() = 0;
    virtual int Update() = 0;
    virtual int Stop() = 0;
    virtual void Release() = 0;
    virtual void Free() = 0;
    virtual ~IModule() = default;
};

/// Runs value animations by name. Every creation that fails frees the getter it was given or made, never the setter.
class IAnimationModule : public IModule {
public:
    /// Advances every animation by the time since the last call.
    virtual void ManualUpdate() = 0;
    virtual bool CreateKeyFrameAnimGetterAsTemplate(const char* name, AnimDataType type, const AnimValue* keys,
                                                    unsigned count, bool loop, bool spline) = 0;
    virtual bool CreateAnimationByTemplateGetterWithName(const char* name, const char* templateName,
                                                         IAnimValSetter* setter, double speed) = 0;
    virtual bool CreateAnimationByTemplateGetter(const char* templateName, IAnimValSetter* setter, double speed) = 0;
    virtual bool CreateAnimationByCustomGetterWithName(const char* name, IAnimValGetter* getter, IAnimValSetter* setter,
                                                       double speed) = 0;
    virtual bool CreateAnimationByCustomGetter(IAnimValGetter* getter, IAnimValSetter* setter, double speed) = 0;
    virtual bool CreateAnimationByKeyFrameDataWithName(const char* name, IAnimValSetter* setter, double speed,
                                                       AnimDataType type, const AnimValue* keys, unsigned count,
                                                       bool loop, bool spline) = 0;
    virtual bool CreateAnimationByKeyFrameData(IAnimValSetter* setter, double speed, AnimDataType type,
                                               const AnimValue* keys, unsigned count, bool loop, bool spline) = 0;
    /// A new track that no manager knows; the caller frees it.
    virtual IAnimValGetter* CreateKeyFrameAnimValGetterOnFly(AnimDataType type, const AnimValue* keys, unsigned count,
                                                             bool loop, bool spline) = 0;
    virtual void ClearAllInfo() = 0;
};

}  // namespace quellix
