/*
 * Holds the shared part of all actions: starting records the node as both targets, and copying
 * carries over the tag but no target or flag.
 */
#include "quellix/actions/action.h"

#include "foundation/text/format.h"

namespace quellix {

void myCCAction::startWithTarget(myCCNode* target) { m_pOriginalTarget = m_pTarget = target; }

CCObject* myCCAction::copyWithZone(CCZone* zone) {
    // A subclass puts its own new object in the zone, and this fills it instead of making a plain
    // action.
    myCCAction* copy = zone && zone->m_pCopyObject ? static_cast<myCCAction*>(zone->m_pCopyObject) : new myCCAction;
    copy->setTag(m_nTag);
    return copy;
}

std::string myCCAction::description() const { return formatText("<CCAction | Tag = %d>", m_nTag); }

}  // namespace quellix
