/*
 * Builds the handlers that pair a delegate with its priority for the touch dispatcher. Each
 * factory hands its object's initWithDelegate to createObjectWith, and the targeted kind adds a
 * claimed set and a swallow flag to the base setup.
 */
#include "quellix/input/touch_handler.h"

#include "foundation/log/log.h"

namespace quellix {

CCTouchHandler* CCTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    return createObjectWith<CCTouchHandler>(
        [&](CCTouchHandler& handler) { return handler.initWithDelegate(delegate, priority); });
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    // A handler without a delegate is refused here, because the dispatcher calls the delegate
    // without testing it.
    if (!checkThat(delegate, "pDelegate != NULL", "touch delegate should not be null")) return false;
    setDelegate(delegate);
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

void CCTouchHandler::setDelegate(CCTouchDelegate* delegate) {
    // The cast gives null for a delegate that is not a CCObject; such a delegate is known through
    // m_pDelegate alone.
    m_delegateObject = dynamic_cast<CCObject*>(delegate);
    m_pDelegate = delegate;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                                    bool swallows) {
    return createObjectWith<CCTargetedTouchHandler>(
        [&](CCTargetedTouchHandler& handler) { return handler.initWithDelegate(delegate, priority, swallows); });
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows) {
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    // The dispatcher uses this set without a null check, so it has to exist before the handler
    // enters a list.
    m_pClaimedTouches = makeRef<CCSet>();
    m_bSwallowsTouches = swallows;
    return true;
}

// The base setup is enough here: standard handlers receive whole sets and claim no single touch.
myCCStandardTouchHandler* myCCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    return createObjectWith<myCCStandardTouchHandler>(
        [&](myCCStandardTouchHandler& handler) { return handler.initWithDelegate(delegate, priority); });
}

}  // namespace quellix
