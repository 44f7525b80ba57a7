/*
 * Plays an animation from a resource on a sprite, as an action that may start before the resource
 * is there. `init` starts the request, and the listener brings the answer to `_OnResLoaded`, which
 * picks the animation and decides whether the action goes on. `step` counts time throughout, but
 * only after the answer does it tell the scripts and choose a frame, either by elapsed time or, in
 * custom mode, by the index the caller set.
 */
#include "quellix/sprites/actions/res_sprite_animate.h"

#include <algorithm>
#include <limits>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

// Provisional length in seconds; `_OnResLoaded` replaces it only for an animation found by name.
constexpr float kLoadingDuration = 10;
constexpr const char* kCallLabel = "CCResSpriteAnimate::_OnResLoaded";

/// Hands the resource's answer to the action, which it keeps alive until then.
class ResSpriteAnimateListener final : public myResObj::Listner {
public:
    explicit ResSpriteAnimateListener(myCCResSpriteAnimate* action) : m_action(action) {}

    void OnPreparedCompleted(myResObj* resource) override { m_action->_OnResLoaded(resource); }
    // The listener is made with `new` and ends here, which also drops its reference to the action.
    void Free() override { delete this; }

private:
    Ref<myCCResSpriteAnimate> m_action;
};

}  // namespace

myCCResSpriteAnimate* myCCResSpriteAnimate::create(const char* resourceName, const char* animationName, bool custom) {
    return createObjectWith<myCCResSpriteAnimate>(&myCCResSpriteAnimate::init, resourceName, animationName, custom);
}

myCCResSpriteAnimate::~myCCResSpriteAnimate() = default;

bool myCCResSpriteAnimate::init(const char* resourceName, const char* animationName, bool custom) {
    checkThat(resourceName, "res_name !=0", "CCResSpriteAnimate::init res_name is null");
    checkThat(animationName, "anim_name != 0", "CCResSpriteAnimate::init anim_name is null");
    m_resourceName = resourceName ? resourceName : "";
    m_animationName = animationName ? animationName : "";
    // For "a.csprite", "*" is stored as "default", and lookups, end events and copies then use
    // that name.
    if (m_resourceName.find(".csprite") != std::string::npos && m_animationName == "*") m_animationName = "default";
    m_loader = std::make_unique<CCResAnimatonCspriteLoader>(m_resourceName, m_animationName,
                                                            new ResSpriteAnimateListener(this), kLoadPriority);
    m_bLoading = true;
    m_bCustom = custom;
    initWithDuration(kLoadingDuration);
    return true;
}

void myCCResSpriteAnimate::RegisterLuaCallBackFunc(int whileRunning, int beforeStart) {
    m_whileRunningFunction.reset(whileRunning);
    m_beforeStartFunction.reset(beforeStart);
}

bool myCCResSpriteAnimate::setCurAnimTime(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times; the earlier
    // value then stays.
    if (!(seconds > 0)) return false;
    m_customAnimTime = seconds;
    return true;
}

void myCCResSpriteAnimate::setCurFrameByIndex(int index) {
    // Outside custom mode `m_currentFrame` records the frame last shown, so callers must not
    // change it. The range is checked at the next step.
    if (m_bCustom) m_currentFrame = index;
}

void myCCResSpriteAnimate::setMainSpriteDelayReleaseTime(int milliseconds) {
    // Kept even while loading, because `_OnResLoaded` applies it on arrival. A negative value is
    // never passed on.
    m_delayReleaseTime = milliseconds;
    myCCResCsprite* loaded = resource();
    if (!m_bLoading && loaded && milliseconds >= 0) loaded->SetDelayReleaseTime(static_cast<unsigned>(milliseconds));
}

void myCCResSpriteAnimate::_OnResLoaded(myResObj* object) {
    m_bLoading = false;
    // Done is the default outcome: a failed resource or a missing named animation leaves it set,
    // and the branches below clear it.
    m_bDone = true;
    auto* loaded = dynamic_cast<myCCResCsprite*>(object);
    if (!loaded || !loaded->IsOk()) return;
    if (m_delayReleaseTime >= 0) loaded->SetDelayReleaseTime(static_cast<unsigned>(m_delayReleaseTime));
    const bool named = loaded->GetResourceType() == myCCResCsprite::kCspriteType && !wholeResource();
    myCCAnimation* animation = named ? loaded->GetAnimationByName(m_animationName) : loaded->GetFirstAnimation();
    if (animation) {
        if (named) setDuration(animation->getDuration());
        m_bDone = false;
        m_animation = animation;
    } else {
        CCLog(kLogError, "GET ANIMATION ERROR %s: it has no animation %s", m_resourceName.c_str(),
              named ? ("\"" + m_animationName + "\"").c_str() : "at all");
        // The first animation of a resource that has none: the action idles and shows nothing.
        if (!named) m_bDone = false;
    }
    // A target at this point means the action started before its resource came, which decides the
    // function `LoadFinishCallBack` calls.
    if (m_pTarget) m_bArrivedWhileRunning = true;
}

void myCCResSpriteAnimate::step(float dt) {
    // A script function may stop the action or remove its node.
    const Ref<myCCResSpriteAnimate> self = this;
    if (m_bTimedOut) {
        m_bDone = true;
        return;
    }
    // The first tick's `dt` is dropped: three steps of 0.1 give elapsed times of 0, 0.1 and 0.2.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // Time has already been counted above, so a resource that arrives late joins its animation
    // part of the way through.
    if (m_bLoading) return;
    // Comes before the animation test, so scripts hear of the arrival even when there is nothing
    // to play. The target is tested afterwards because the function may have changed it.
    LoadFinishCallBack();
    if (!m_animation || !m_pTarget) return;
    if (m_bCustom) {
        stepForCustomAnimation();
    } else {
        stepForNormalAnimation();
    }
    FirstStepCallBack();
}

void myCCResSpriteAnimate::LoadFinishCallBack() {
    if (m_bArrivalToldScripts) return;
    // Set before the call, so a function that leads back here does not run a second time.
    m_bArrivalToldScripts = true;
    if (m_bArrivedWhileRunning) {
        const ScriptObject action{"CCResSpriteAnimate", this};
        m_whileRunningFunction.invoke(kCallLabel, action);
    } else if (m_pTarget) {
        const ScriptObject node{"CCNode", m_pTarget};
        m_beforeStartFunction.invoke(kCallLabel, node);
    }
    // At most one of the two functions has run; both are given back, as neither is needed after
    // the arrival.
    ClearLuaFuncHandle();
}

void myCCResSpriteAnimate::ClearLuaFuncHandle() {
    m_whileRunningFunction.reset();
    m_beforeStartFunction.reset();
}

void myCCResSpriteAnimate::FirstStepCallBack() {
    if (m_bFirstStepDone || !m_pTarget) return;
    m_bFirstStepDone = true;
    const ScriptObject node{"CCNode", m_pTarget};
    m_firstStepFunction.invoke(kCallLabel, node);
    ClearLuaFirstStepFuncHandle();
}

// Shows the chosen index again at every step. Elapsed time plays no part, and nothing here ends
// the action or sends the end event.
void myCCResSpriteAnimate::stepForCustomAnimation() {
    CCArray* frames = m_animation->getFrames();
    const uint32_t count = frames ? static_cast<uint32_t>(frames->count()) : 0;
    if (count == 0) return;
    // Any index outside the frames shows the first.
    if (m_currentFrame < 0 || static_cast<uint32_t>(m_currentFrame) >= count) m_currentFrame = 0;
    auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget);
    myCCAnimationFrame* frame = m_animation->getAnimFrameByIndex(static_cast<unsigned>(m_currentFrame));
    if (sprite && frame) sprite->setDisplayFrame(frame->getSpriteFrame());
}

void myCCResSpriteAnimate::stepForNormalAnimation() {
    CCArray* frames = m_animation->getFrames();
    const uint32_t count = frames ? static_cast<uint32_t>(frames->count()) : 0;
    // Without frames there is nothing to show.
    if (count == 0) return;
    // A positive custom time overrides the animation's own. With 8 frames over 2 seconds at ratio
    // 1, 1.5 seconds give 1.5 * (8 / 2) = 6, the seventh frame.
    const float length = m_customAnimTime > 0 ? m_customAnimTime : m_animation->getDuration();
    // Held to the range and 0 for NaN: an animation of no length shows its first frame, then wraps or ends.
    const uint32_t frame = saturate<uint32_t>(m_elapsed * m_speedUpRatio * (static_cast<float>(count) / length));
    auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget);
    switch (m_animation->getLoopType()) {
    case kFramePlayOnce:
        if (frame < count) {
            showFrame(frame);
        } else {
            // Set before the event, so the script function already finds the action done. The last
            // picture stays for this step; a further step would clear it.
            m_bDone = true;
            if (m_bBeforeFirstEnd) {
                sendEndEvent();
            } else if (sprite) {
                sprite->setDisplayFrame(nullptr);
            }
        }
        break;
    case kFrameHold:
        if (frame < count) {
            // The step that sends the event draws nothing. If a long `dt` jumps from frame 1 to 5
            // of 4, the following step shows frame 3.
            showFrame(frame);
        } else if (m_bBeforeFirstEnd) {
            sendEndEvent();
        } else {
            showFrame(count - 1);
        }
        break;
    case kFrameLoop:
        // Only the first pass sends the event, in place of a frame. Later passes just wrap: frame
        // 10 of 8 shows 10 % 8 = 2.
        if (frame >= count && m_bBeforeFirstEnd) {
            sendEndEvent();
        } else {
            showFrame(frame % count);
        }
        break;
    default:
        if (sprite) sprite->setDisplayFrame(nullptr);
        break;
    }
}

void myCCResSpriteAnimate::showFrame(uint32_t index) {
    // Compared in 64 bits, so that a huge unsigned index cannot equal a negative `m_currentFrame`.
    // An unchanged index leaves the sprite alone.
    if (static_cast<int64_t>(index) == m_currentFrame) return;
    m_currentFrame = static_cast<int32_t>(std::min<uint32_t>(index, std::numeric_limits<int32_t>::max()));
    auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget);
    myCCAnimationFrame* frame = m_animation->getAnimFrameByIndex(index);
    if (sprite && frame) sprite->setDisplayFrame(frame->getSpriteFrame());
}

void myCCResSpriteAnimate::sendEndEvent() {
    // Cleared before the call, so the event goes out once even if the function steps the action
    // again.
    m_bBeforeFirstEnd = false;
    m_endFunction.send(&CCScriptEngineProtocol::executeCCResCspriteAnimateEndEvent, m_animationName.c_str());
}

void myCCResSpriteAnimate::stop() {
    // The frame stays while the resource loads and after "TimeOut", whatever the flag says.
    if (auto* sprite = dynamic_cast<myCCSprite*>(m_pTarget); sprite && !m_bLoading && !m_bTimedOut) {
        // Done before the base class's `stop`, because it needs the target.
        sprite->setDisplayFrameToNull();
    }
    myCCActionInterval::stop();
}

CCFiniteTimeAction* myCCResSpriteAnimate::reverse() {
    // The copy plays forwards, not backwards. `copyWithZone` hands over one reference, which
    // `adopt` takes without adding another.
    return autoreleased(Ref<myCCResSpriteAnimate>::adopt(static_cast<myCCResSpriteAnimate*>(copyWithZone(nullptr))));
}

CCObject* myCCResSpriteAnimate::copyWithZone(CCZone*) {
    // A new request of the same animation.
    Ref<myCCResSpriteAnimate> copy = makeRef<myCCResSpriteAnimate>();
    // Only the two names and the custom flag carry over; script functions, custom time, speed
    // ratio and release delay do not.
    copy->init(m_resourceName.c_str(), m_animationName.c_str(), m_bCustom);
    return copy.detach();
}

}  // namespace quellix
