/*
 * Builds the reactions to control events and runs them. Both script overloads end in the one that
 * takes an entry, and a single invocation can serve a native action, a script function or neither.
 */
#include "extensions/controls/invocation.h"

#include "quellix/scene/node.h"
#include "quellix/script/script_engine.h"

namespace quellix {

CCInvocation* CCInvocation::create(CCObject* target, SEL_CCControlHandler action, unsigned controlEvent) {
    Ref<CCInvocation> invocation = makeRef<CCInvocation>();
    invocation->m_target = target;
    invocation->m_action = action;
    invocation->m_controlEvent = controlEvent;
    return autoreleased(std::move(invocation));
}

CCInvocation* CCInvocation::create(CCScriptHandlerEntry* handler, unsigned controlEvent) {
    Ref<CCInvocation> invocation = makeRef<CCInvocation>();
    invocation->m_handler = handler;
    invocation->m_controlEvent = controlEvent;
    return autoreleased(std::move(invocation));
}

CCInvocation* CCInvocation::create(int handler, unsigned controlEvent) {
    // Handler 0 still yields an invocation, one with no script function to call.
    return create(handler != 0 ? CCScriptHandlerEntry::create(handler) : nullptr, controlEvent);
}

void CCInvocation::invoke(CCObject* sender, const CCPoint& point) {
    // The action may drop the last reference to this invocation; without this one, reading
    // m_handler afterwards would touch freed memory.
    const Ref<CCInvocation> held = this;
    if (m_target && m_action) (m_target->*m_action)(sender, m_controlEvent);
    // The action may have let go of the script function.
    const Ref<CCScriptHandlerEntry> handler = m_handler;
    if (handler) {
        // A sender that is not a node reaches the script as null.
        handler->getHandler().send(&CCScriptEngineProtocol::executeControlEvent, static_cast<int>(m_controlEvent),
                                   dynamic_cast<myCCNode*>(sender), point);
    }
}

}  // namespace quellix
