#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object/ref.h"
#include "quellix/actions/action_interval.h"
#include "quellix/script/script_handler.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"

namespace quellix {

/// Plays a frame animation of a csprite or image resource on a sprite, loading the resource first, with script
/// functions for the resource's arrival, the first step and the first end. It does not end by itself unless the
/// animation plays once; its time runs while the resource loads. GL thread only.
class myCCResSpriteAnimate : public myCCActionInterval {
    QX_POOLED_AS(myCCResSpriteAnimate, CCResSpriteAnimate)
public:
    static constexpr uint16_t kLoadPriority = 65503;

    /// "*" and "default" play the resource's first animation. `custom`: frames are chosen by the script.
    static myCCResSpriteAnimate* create(const char* resourceName, const char* animationName, bool custom);

    myCCResSpriteAnimate() = default;
    ~myCCResSpriteAnimate() override;

    bool init(const char* resourceName, const char* animationName, bool custom);

    void setAnimEndFuncId(int function) { m_endFunction.reset(function); }
    void RegisterLuaCallBackFunc(int whileRunning, int beforeStart);
    void RegisterLuaFirstStepCallBackFunc(int function) { m_firstStepFunction.reset(function); }
    /// Replaces the animation's own duration; false, changing nothing, unless above 0.
    bool setCurAnimTime(float seconds);
    /// In custom mode only.
    void setCurFrameByIndex(int index);
    void setSpeedUpRatio(float ratio) { m_speedUpRatio = ratio; }
    float getSpeedUpRatio() const { return m_speedUpRatio; }
    /// Seconds; the first step sets the time to 0 again.
    void setElapsed(float seconds) { m_elapsed = seconds; }
    void setMainSpriteDelayReleaseTime(int milliseconds);
    /// Ends the action at its next step and keeps the frame shown.
    void TimeOut() { m_bTimedOut = true; }

    /// The resource's answer.
    void _OnResLoaded(myResObj* resource);

    const char* getActionType() override { return "CCResSpriteAnimate"; }
    bool isDone() override { return m_bDone; }
    void update(float) override {}
    void step(float dt) override;
    void stop() override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

    const std::string& getResourceName() const { return m_resourceName; }
    const std::string& getAnimationName() const { return m_animationName; }
    myCCAnimation* getAnimation() const { return m_animation.get(); }
    bool isLoading() const { return m_bLoading; }
    int getCurrentFrame() const { return m_currentFrame; }

private:
    bool wholeResource() const { return m_animationName == "*" || m_animationName == "default"; }
    myCCResCsprite* resource() const { return m_loader ? m_loader->GetResource() : nullptr; }
    void LoadFinishCallBack();
    void FirstStepCallBack();
    void ClearLuaFuncHandle();
    void ClearLuaFirstStepFuncHandle() { m_firstStepFunction.reset(); }
    void stepForCustomAnimation();
    void stepForNormalAnimation();
    void showFrame(uint32_t index);
    void sendEndEvent();

    std::string m_resourceName;
    std::string m_animationName;
    std::unique_ptr<CCResAnimatonCspriteLoader> m_loader;  // holds the resource, and the request while it runs
    Ref<myCCAnimation> m_animation;
    int32_t m_currentFrame = -1;
    bool m_bLoading = false;
    bool m_bBeforeFirstEnd = true;
    bool m_bDone = false;
    bool m_bCustom = false;
    bool m_bArrivalToldScripts = false;
    bool m_bFirstStepDone = false;
    ScriptHandler m_endFunction;
    ScriptHandler m_whileRunningFunction;
    ScriptHandler m_beforeStartFunction;
    ScriptHandler m_firstStepFunction;
    int32_t m_delayReleaseTime = 0;  // milliseconds; negative: not handed to the resource
    bool m_bArrivedWhileRunning = false;
    bool m_bTimedOut = false;
    float m_customAnimTime = 0;
    float m_speedUpRatio = 1.0f;
};

}  // namespace quellix
