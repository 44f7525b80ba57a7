#pragma once

#include <vector>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/input/touch_delegate.h"
#include "quellix/input/touch_handler.h"

namespace quellix {

/// Touch event kinds, shared with the layers and the scripts.
enum { CCTOUCHBEGAN = 0, CCTOUCHMOVED = 1, CCTOUCHENDED = 2, CCTOUCHCANCELLED = 3 };

/// Delivers the GL view's touches: first one by one to the targeted handlers in ascending priority, each asked
/// only for a touch inside it, then as a set to the standard handlers, unless a targeted handler swallowed one.
///
/// GL thread only. A delegate's callback may add, remove or re-prioritise any delegate: during a dispatch such
/// changes wait and are applied after it, removals first.
class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatch) { m_bDispatchEvents = dispatch; }

    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    /// A delegate's priority, stored at once; the lists are re-sorted after a running dispatch.
    void setPriority(int priority, CCTouchDelegate* delegate);
    void setTargetedHandlerSwallow(bool swallows, CCTouchDelegate* delegate);
    bool isTargetedHandlerSwallow(CCTouchDelegate* delegate);

    CCTouchHandler* findHandler(CCTouchDelegate* delegate);

    /// `index` is the event kind, CCTOUCHBEGAN to CCTOUCHCANCELLED.
    void touches(CCSet* touches, CCEvent* event, unsigned index);
    void touchesBegan(CCSet* touches, CCEvent* event) override { dispatchIfOn(touches, event, CCTOUCHBEGAN); }
    void touchesMoved(CCSet* touches, CCEvent* event) override { dispatchIfOn(touches, event, CCTOUCHMOVED); }
    void touchesEnded(CCSet* touches, CCEvent* event) override { dispatchIfOn(touches, event, CCTOUCHENDED); }
    void touchesCancelled(CCSet* touches, CCEvent* event) override { dispatchIfOn(touches, event, CCTOUCHCANCELLED); }

private:
    using HandlerList = std::vector<Ref<CCTouchHandler>>;

    void dispatchIfOn(CCSet* touches, CCEvent* event, unsigned index) {
        if (m_bDispatchEvents) this->touches(touches, event, index);
    }
    void addHandler(Ref<CCTouchHandler> handler, HandlerList& list);
    void forceAddHandler(CCTouchHandler* handler, HandlerList& list);
    void forceRemoveDelegate(CCTouchDelegate* delegate);
    void forceRemoveAllDelegates();
    static CCTouchHandler* findHandler(const HandlerList& list, CCTouchDelegate* delegate);
    static void rearrangeHandlers(HandlerList& list);
    void dispatchTargeted(CCSet* touches, CCSet* mutableTouches, CCEvent* event, unsigned index, bool& swallowed);
    void applyWaitingChanges();

    HandlerList m_targetedHandlers;
    HandlerList m_standardHandlers;
    bool m_bLocked = false;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    bool m_bToRearrange = false;
    HandlerList m_handlersToAdd;  // targeted and standard mixed
    std::vector<CCTouchDelegate*> m_handlersToRemove;
    bool m_bToQuit = false;
    bool m_bDispatchEvents = true;
};

}  // namespace quellix
