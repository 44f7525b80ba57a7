/*
 * Runs the stored function once per start with the target; `m_done` guards the call and
 * `startWithTarget` re-arms it.
 */
#include "quellix/actions/call_func.h"

#include "foundation/object/ref.h"
#include "quellix/scene/node.h"

namespace quellix {

void CCCallFuncN::update(float) {
    if (m_done) return;
    m_done = true;
    // The function may remove this action, so the reference keeps it alive until the call returns.
    const Ref<CCCallFuncN> held = this;
    if (m_function && m_pTarget) m_function(m_pTarget);
}

CCObject* CCCallFuncN::copyWithZone(CCZone* zone) {
    CCZone own;
    if (!zone || !zone->m_pCopyObject) {
        own.m_pCopyObject = new CCCallFuncN;
        zone = &own;
    }
    CCFiniteTimeAction::copyWithZone(zone);
    static_cast<CCCallFuncN*>(zone->m_pCopyObject)->initWithFunction(m_function);
    return zone->m_pCopyObject;
}

}  // namespace quellix
