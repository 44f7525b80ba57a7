/*
 * Interpolates each axis of the target's scale on its own, from the values read when the action
 * starts to the end values set at init.
 */
#include "quellix/actions/scale_to.h"

#include "quellix/scene/node.h"

namespace quellix {

bool CCScaleTo::initWithDuration(float seconds, float scale) {
    if (!myCCActionInterval::initWithDuration(seconds)) return false;
    m_fEndScaleX = m_fEndScaleY = scale;
    return true;
}

void CCScaleTo::startWithTarget(myCCNode* target) {
    myCCActionInterval::startWithTarget(target);
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
}

void CCScaleTo::update(float time) {
    if (!m_pTarget) return;
    // From 1 to 3, time 0.25 gives 1 + 2 * 0.25 = 1.5.
    m_pTarget->setScaleX(m_fStartScaleX + (m_fEndScaleX - m_fStartScaleX) * time);
    m_pTarget->setScaleY(m_fStartScaleY + (m_fEndScaleY - m_fStartScaleY) * time);
}

CCObject* CCScaleTo::copyWithZone(CCZone* zone) {
    CCZone own;
    if (!zone || !zone->m_pCopyObject) {
        own.m_pCopyObject = new CCScaleTo;
        zone = &own;
    }
    myCCActionInterval::copyWithZone(zone);
    auto* copy = static_cast<CCScaleTo*>(zone->m_pCopyObject);
    copy->initWithDuration(m_fDuration, m_fEndScaleX);
    // `initWithDuration` puts one value on both axes, so the end value for y is set again
    // afterwards.
    copy->m_fEndScaleY = m_fEndScaleY;
    return copy;
}

}  // namespace quellix
