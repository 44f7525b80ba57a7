#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/object/create.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/script/handler_entry.h"

namespace quellix {

class myCCNode;

/// A native reaction to a control event: a member function of the target, called with the sender and the event.
using SEL_CCControlHandler = void (CCObject::*)(CCObject* sender, unsigned event);

/// One registered reaction of a control to one control event: a native target and action, a script function, or
/// both. A script function registered for several events is shared by their invocations, and given back to the
/// scripts once, with the last of them.
class CCInvocation : public CCObject {
    QX_POOLED(CCInvocation)
public:
    static CCInvocation* create(CCObject* target, SEL_CCControlHandler action, unsigned controlEvent);
    /// The entry owns the script function; the invocations of one registration share it.
    static CCInvocation* create(CCScriptHandlerEntry* handler, unsigned controlEvent);
    static CCInvocation* create(int handler, unsigned controlEvent);

    /// The native action first, then the script function with (event, sender, point).
    void invoke(CCObject* sender, const CCPoint& point);
    /// Lets go of the script function; it goes back to the scripts when no other invocation holds it.
    void unregisterScriptTapHandler() { m_handler = nullptr; }

    CCObject* getTarget() const { return m_target; }
    SEL_CCControlHandler getAction() const { return m_action; }
    unsigned getControlEvent() const { return m_controlEvent; }
    /// 0 when there is none.
    int getHandler() const { return m_handler ? m_handler->getHandler().id() : 0; }

private:
    CCObject* m_target = nullptr;  // not retained
    SEL_CCControlHandler m_action = nullptr;
    unsigned m_controlEvent = 0;
    Ref<CCScriptHandlerEntry> m_handler;
};

}  // namespace quellix
