#include "quellix/sprites/actions/progress_from_to.h"

#include "foundation/object/create.h"
#include "quellix/nodes/progress_timer.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

/// Squared distance below which the end percentage counts as reached.
constexpr float kReached = 0.000001f;

}  // namespace

CCProgressFromTo* CCProgressFromTo::create(float seconds, float fromPercentage, float toPercentage) {
    return createObjectWith<CCProgressFromTo>(
        static_cast<bool (CCProgressFromTo::*)(float, float, float)>(&CCProgressFromTo::initWithDuration), seconds,
        fromPercentage, toPercentage);
}

bool CCProgressFromTo::initWithDuration(float seconds, float fromPercentage, float toPercentage) {
    if (!myCCActionInterval::initWithDuration(seconds)) return false;
    m_fTo = toPercentage;
    m_fFrom = fromPercentage;
    return true;
}

void CCProgressFromTo::update(float time) {
    // The functions may stop this action or remove its timer.
    const Ref<CCProgressFromTo> self = this;
    const float percentage = m_fFrom + (m_fTo - m_fFrom) * time;
    if (auto* timer = dynamic_cast<CCProgressTimer*>(m_pTarget)) timer->setPercentage(percentage);
    const float left = m_fTo - percentage;
    if (left * left < kReached) DealFinishCallBackFunc();
    if (m_updateFunction) DealUpdateCallBackFunc();
}

void CCProgressFromTo::DealFinishCallBackFunc() {
    // Taken out before the call, so that it runs once even when the call leads here again.
    const ScriptHandler finish = std::move(m_finishFunction);
    finish.invoke(kCallLabel);
}

void CCProgressFromTo::DealUpdateCallBackFunc() { m_updateFunction.invoke(kCallLabel); }

CCObject* CCProgressFromTo::copyWithZone(CCZone*) {
    Ref<CCProgressFromTo> copy = makeRef<CCProgressFromTo>();
    copy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    return copy.detach();
}

}  // namespace quellix
