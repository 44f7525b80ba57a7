/*
 * Interpolates the target's position linearly between the point read at the start and a fixed end
 * point. The start is read in `startWithTarget`, so one action can run again from wherever its
 * target then stands.
 */
#include "quellix/actions/move_to.h"

#include "quellix/scene/node.h"

namespace quellix {

bool CCMoveTo::initWithDuration(float seconds, const CCPoint& position) {
    if (!myCCActionInterval::initWithDuration(seconds)) return false;
    m_endPosition = position;
    return true;
}

void CCMoveTo::startWithTarget(myCCNode* target) {
    myCCActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
}

void CCMoveTo::update(float time) {
    if (!m_pTarget) return;
    // Going from x 100 to x 300, time 0.25 gives 100 + 200 * 0.25 = 150.
    m_pTarget->setPosition(CCPoint(m_startPosition.x + (m_endPosition.x - m_startPosition.x) * time,
                                   m_startPosition.y + (m_endPosition.y - m_startPosition.y) * time));
}

CCObject* CCMoveTo::copyWithZone(CCZone* zone) {
    CCZone own;
    if (!zone || !zone->m_pCopyObject) {
        own.m_pCopyObject = new CCMoveTo;
        zone = &own;
    }
    myCCActionInterval::copyWithZone(zone);
    static_cast<CCMoveTo*>(zone->m_pCopyObject)->initWithDuration(m_fDuration, m_endPosition);
    return zone->m_pCopyObject;
}

}  // namespace quellix
