/*
 * Turns elapsed seconds into a progress from 0 to 1 and passes it to `update` on each step.
 * Starting the action again resets the clock, so one object can run repeatedly.
 */
#include "quellix/actions/action_interval.h"

#include <algorithm>

#include "foundation/log/log.h"

namespace quellix {

bool myCCActionInterval::initWithDuration(float seconds) {
    m_fDuration = seconds == 0 ? kMinimumDuration : seconds;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

void myCCActionInterval::startWithTarget(myCCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_bFirstTick = true;
}

// With a duration of 2, steps of 0.5, 0.5 and 3 give `update` 0, 0.25 and 1.
void myCCActionInterval::step(float dt) {
    if (m_bFirstTick) {
        // The first step only starts the clock.
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // The lower bound also covers a duration that was not set through `initWithDuration`.
    const float time = m_elapsed / std::max(m_fDuration, kMinimumDuration);
    update(time > 0 ? (time < 1 ? time : 1) : 0);
}

CCFiniteTimeAction* myCCActionInterval::reverse() {
    logFailedAssertion("false", "CCIntervalAction: reverse not implemented.");
    return nullptr;
}

void myCCActionInterval::setAmplitudeRate(float) { logFailedAssertion("0"); }

float myCCActionInterval::getAmplitudeRate() {
    logFailedAssertion("0");
    return 0;
}

CCObject* myCCActionInterval::copyWithZone(CCZone* zone) {
    // Lives on the stack for this call and carries the new object to the base classes, so that
    // they fill it rather than create their own.
    CCZone own;
    if (!zone || !zone->m_pCopyObject) {
        own.m_pCopyObject = new myCCActionInterval;
        zone = &own;
    }
    CCFiniteTimeAction::copyWithZone(zone);
    auto* copy = static_cast<myCCActionInterval*>(zone->m_pCopyObject);
    // Resets the clock too, so a copy of a running action begins at 0.
    copy->initWithDuration(m_fDuration);
    return copy;
}

}  // namespace quellix
