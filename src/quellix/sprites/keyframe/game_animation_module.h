#pragma once

#include <memory>

#include "foundation/system/clock.h"
#include "quellix/sprites/keyframe/animation_manager.h"

namespace quellix {

/// The scripts' value animations: one module for the process, which the scripts create, reach and advance once per
/// frame. Nothing else drives it. GL thread only.
class GameAnimationModule : public IAnimationModule {
public:
    static constexpr int kModuleNumber = 9;

    /// Makes the module when there is none; it lives to the end of the process.
    static GameAnimationModule* Create();
    static GameAnimationModule* Instance() { return Create(); }

    GameAnimationModule() { GameAnimationModule::Init(); }
    ~GameAnimationModule() override { GameAnimationModule::Release(); }

    int Init() override;
    int Start() override { return 0; }
    int Update() override { return 0; }
    int Stop() override { return 0; }
    void Release() override;
    void Free() override { delete this; }

    /// The first step covers the time since the module was made.
    void ManualUpdate() override;
    bool CreateKeyFrameAnimGetterAsTemplate(const char* name, AnimDataType type, const AnimValue* keys, unsigned count,
                                            bool loop, bool spline) override;
    bool CreateAnimationByTemplateGetterWithName(const char* name, const char* templateName, IAnimValSetter* setter,
                                                 double speed) override;
    bool CreateAnimationByTemplateGetter(const char* templateName, IAnimValSetter* setter, double speed) override;
    bool CreateAnimationByCustomGetterWithName(const char* name, IAnimValGetter* getter, IAnimValSetter* setter,
                                               double speed) override;
    bool CreateAnimationByCustomGetter(IAnimValGetter* getter, IAnimValSetter* setter, double speed) override;
    bool CreateAnimationByKeyFrameDataWithName(const char* name, IAnimValSetter* setter, double speed,
                                               AnimDataType type, const AnimValue* keys, unsigned count, bool loop,
                                               bool spline) override;
    bool CreateAnimationByKeyFrameData(IAnimValSetter* setter, double speed, AnimDataType type, const AnimValue* keys,
                                       unsigned count, bool loop, bool spline) override;
    IAnimValGetter* CreateKeyFrameAnimValGetterOnFly(AnimDataType type, const AnimValue* keys, unsigned count,
                                                     bool loop, bool spline) override;
    void ClearAllInfo() override;

    AnimationManager* GetManager() const { return m_manager.get(); }

private:
    std::unique_ptr<myTimerHolder> m_clock;
    std::unique_ptr<AnimationManager> m_manager;
    static inline GameAnimationModule* s_module = nullptr;
};

}  // namespace quellix
