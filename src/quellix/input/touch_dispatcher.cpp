/*
 * Delivers touch events to two lists of handlers, both kept in ascending priority.
 * dispatchTargeted offers the touches one by one to the targeted list, and touches() then gives
 * the set to the standard list if none was swallowed. m_bLocked is set during delivery: adds,
 * removals, re-sorting and a clear-all are then queued or flagged, and applyWaitingChanges carries
 * them out after the lock is off. The force functions edit the lists directly, so they belong
 * outside a delivery. Each targeted handler's claimed set links the beginning of a touch to its
 * later events.
 */
#include "quellix/input/touch_dispatcher.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "quellix/input/touch.h"

namespace quellix {

bool CCTouchDispatcher::init() {
    m_targetedHandlers.reserve(8);
    m_standardHandlers.reserve(4);
    m_handlersToAdd.reserve(8);
    m_handlersToRemove.reserve(8);
    m_bDispatchEvents = true;
    return true;
}

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, HandlerList& list) {
    // After every lower priority and before the equal ones: a newcomer is asked before older handlers.
    size_t position = 0;
    bool present = false;
    for (const Ref<CCTouchHandler>& existing : list) {
        // Counting the lower priorities gives the index only because the list is sorted: in a list
        // of -1, 0, 0, 5 a new 0 counts one and goes to index 1, ahead of both zeros.
        if (existing->getPriority() < handler->getPriority()) ++position;
        if (existing->getDelegate() == handler->getDelegate()) present = true;
    }
    // A delegate may appear once per list; a second add is dropped and the first handler keeps its
    // priority.
    if (!checkThat(!present, "0")) return;
    list.insert(list.begin() + static_cast<ptrdiff_t>(position), Ref<CCTouchHandler>(handler));
}

void CCTouchDispatcher::addHandler(Ref<CCTouchHandler> handler, HandlerList& list) {
    if (!handler) return;
    // Inserting during a dispatch could move the vector's elements under the loops that walk it.
    if (!m_bLocked) {
        forceAddHandler(handler, list);
        return;
    }
    // Removed and added again within one dispatch: the old handler stays as it was.
    const auto waiting = std::find(m_handlersToRemove.begin(), m_handlersToRemove.end(), handler->getDelegate());
    if (waiting != m_handlersToRemove.end()) {
        m_handlersToRemove.erase(waiting);
        return;
    }
    m_handlersToAdd.push_back(std::move(handler));
    m_bToAdd = true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
    addHandler(myCCStandardTouchHandler::handlerWithDelegate(delegate, priority), m_standardHandlers);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches), m_targetedHandlers);
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* delegate) {
    // The same delegate may have a handler in each list, so both are searched; within one list the
    // first match is the only one.
    for (HandlerList* list : {&m_standardHandlers, &m_targetedHandlers}) {
        const auto found = std::find_if(list->begin(), list->end(),
                                        [&](const Ref<CCTouchHandler>& h) { return h->getDelegate() == delegate; });
        if (found != list->end()) list->erase(found);
    }
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    if (!delegate) return;
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    const auto waiting = std::find_if(m_handlersToAdd.begin(), m_handlersToAdd.end(),
                                      [&](const Ref<CCTouchHandler>& h) { return h->getDelegate() == delegate; });
    if (waiting != m_handlersToAdd.end()) {
        m_handlersToAdd.erase(waiting);
        return;
    }
    // The handler stays in its list and may still be called until the current event is over.
    m_handlersToRemove.push_back(delegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    // Moved out first: a delegate that dies with its handler must find consistent lists.
    HandlerList standard = std::move(m_standardHandlers);
    HandlerList targeted = std::move(m_targetedHandlers);
    // A moved-from vector is valid but its contents are unspecified, so clear() makes both lists
    // certainly empty before the handlers are released at the end of the function.
    m_standardHandlers.clear();
    m_targetedHandlers.clear();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (m_bLocked) {
        // Carried out as the last waiting change, so handlers added during the same dispatch go
        // too, whether they were added before or after this call.
        m_bToQuit = true;
    } else {
        forceRemoveAllDelegates();
    }
}

CCTouchHandler* CCTouchDispatcher::findHandler(const HandlerList& list, CCTouchDelegate* delegate) {
    for (const Ref<CCTouchHandler>& handler : list) {
        if (handler->getDelegate() == delegate) return handler;
    }
    return nullptr;
}

// For a delegate in both lists the targeted handler wins, so setPriority changes that one and
// leaves the standard handler as it is.
CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* delegate) {
    if (CCTouchHandler* handler = findHandler(m_targetedHandlers, delegate)) return handler;
    return findHandler(m_standardHandlers, delegate);
}

void CCTouchDispatcher::rearrangeHandlers(HandlerList& list) {
    // The sort is stable, so handlers of equal priority keep their order: A 0, B 0, C -1 becomes
    // C, A, B.
    std::stable_sort(list.begin(), list.end(), [](const Ref<CCTouchHandler>& a, const Ref<CCTouchHandler>& b) {
        return a->getPriority() < b->getPriority();
    });
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate) {
    if (!checkThat(delegate, "pDelegate != NULL")) return;
    CCTouchHandler* handler = findHandler(delegate);
    // A handler that waits to be added keeps its priority for when it is inserted.
    if (!handler && m_bLocked) handler = findHandler(m_handlersToAdd, delegate);
    if (!checkThat(handler, "handler != NULL") || handler->getPriority() == priority) return;
    handler->setPriority(priority);
    if (m_bLocked) {
        // Sorting now would reorder the list under the running dispatch, which could then skip a
        // handler or call it twice.
        m_bToRearrange = true;
    } else {
        rearrangeHandlers(m_targetedHandlers);
        rearrangeHandlers(m_standardHandlers);
    }
}

// Not deferred during a dispatch, since it changes a flag and not the lists.
void CCTouchDispatcher::setTargetedHandlerSwallow(bool swallows, CCTouchDelegate* delegate) {
    if (!checkThat(delegate, "pDelegate != NULL")) return;
    for (const Ref<CCTouchHandler>& handler : m_targetedHandlers) {
        if (handler->getDelegate() == delegate)
            static_cast<CCTargetedTouchHandler*>(handler.get())->setSwallowsTouches(swallows);
    }
}

bool CCTouchDispatcher::isTargetedHandlerSwallow(CCTouchDelegate* delegate) {
    if (!checkThat(delegate, "pDelegate != NULL")) return false;
    // The cast relies on the targeted list holding nothing but CCTargetedTouchHandler; a null
    // result stays null and gives false.
    const auto* handler = static_cast<CCTargetedTouchHandler*>(findHandler(m_targetedHandlers, delegate));
    return handler && handler->isSwallowsTouches();
}

void CCTouchDispatcher::dispatchTargeted(CCSet* touches, CCSet* mutableTouches, CCEvent* event, unsigned index,
                                         bool& swallowed) {
    // The lists do not change while locked, but a callback may release the last other hold on a touch.
    const std::vector<Ref<CCObject>> snapshot(touches->begin(), touches->end());
    for (const Ref<CCObject>& object : snapshot) {
        auto* touch = static_cast<CCTouch*>(object.get());
        for (const Ref<CCTouchHandler>& entry : m_targetedHandlers) {
            auto* handler = static_cast<CCTargetedTouchHandler*>(entry.get());
            CCTouchDelegate* delegate = handler->getDelegate();
            CCSet* claimed = handler->getClaimedTouches();
            if (index == CCTOUCHBEGAN) {
                // A touch outside the handler never reaches ccTouchBegan. A handler that declines
                // leaves the touch to the next one.
                if (!delegate->ccTouchInside(touch) || !delegate->ccTouchBegan(touch, event)) continue;
                claimed->addObject(touch);
            } else {
                // Later events go by the claim alone: ccTouchInside is not asked again, so a
                // handler keeps following a finger that has left it.
                if (!claimed->containsObject(touch)) continue;
                if (index == CCTOUCHMOVED) {
                    delegate->ccTouchMoved(touch, event);
                } else {
                    if (index == CCTOUCHENDED) {
                        delegate->ccTouchEnded(touch, event);
                    } else {
                        delegate->ccTouchCancelled(touch, event);
                    }
                    // The claim ends after the callback, and for a cancelled touch just as for an
                    // ended one.
                    claimed->removeObject(touch);
                }
            }
            // Reached only for a touch this handler has claimed. The flag is read after the
            // callback, so a delegate that changes it there affects this very touch. Without
            // swallowing, handlers further down may claim the same touch as well.
            if (handler->isSwallowsTouches()) {
                swallowed = true;
                // Only the copy is edited; the caller's set stays whole.
                if (mutableTouches != touches) mutableTouches->removeObject(touch);
                break;
            }
        }
    }
}

void CCTouchDispatcher::touches(CCSet* touches, CCEvent* event, unsigned index) {
    if (!checkThat(index < 4, "uIndex >= 0 && uIndex < 4") || !touches) return;
    // A callback may release the last other hold on the dispatcher, whose members are still needed
    // below.
    const Ref<CCTouchDispatcher> self(this);
    m_bLocked = true;

    // The copy is needed only when both kinds are present: with one kind, nobody reads the set
    // after a swallowed touch would have been taken out.
    const bool both = !m_targetedHandlers.empty() && !m_standardHandlers.empty();
    Ref<CCSet> copy;
    if (both) {
        copy = makeRef<CCSet>();
        for (const Ref<CCObject>& touch : *touches) copy->addObject(touch);
    }
    CCSet* mutableTouches = both ? copy.get() : touches;

    bool swallowed = false;
    if (!m_targetedHandlers.empty()) dispatchTargeted(touches, mutableTouches, event, index, swallowed);

    // One swallowed touch withholds the whole event from every standard handler.
    if (!swallowed && !m_standardHandlers.empty() && mutableTouches->count() > 0) {
        for (const Ref<CCTouchHandler>& handler : m_standardHandlers) {
            CCTouchDelegate* delegate = handler->getDelegate();
            switch (index) {
            case CCTOUCHBEGAN: delegate->ccTouchesBegan(mutableTouches, event); break;
            case CCTOUCHMOVED: delegate->ccTouchesMoved(mutableTouches, event); break;
            case CCTOUCHENDED: delegate->ccTouchesEnded(mutableTouches, event); break;
            // The index was checked to be below 4, so this case is CCTOUCHCANCELLED.
            default: delegate->ccTouchesCancelled(mutableTouches, event); break;
            }
        }
    }

    copy = nullptr;
    // Unlocked first, so that a delegate which adds or removes handlers while the waiting changes
    // are applied takes the direct path.
    m_bLocked = false;
    applyWaitingChanges();
}

void CCTouchDispatcher::applyWaitingChanges() {
    // Sorting comes before the adds, because forceAddHandler finds its position by counting in a
    // sorted list.
    if (m_bToRearrange) {
        m_bToRearrange = false;
        rearrangeHandlers(m_targetedHandlers);
        rearrangeHandlers(m_standardHandlers);
    }
    if (m_bToRemove) {
        m_bToRemove = false;
        const std::vector<CCTouchDelegate*> removed = std::move(m_handlersToRemove);
        m_handlersToRemove.clear();
        for (CCTouchDelegate* delegate : removed) forceRemoveDelegate(delegate);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        const HandlerList added = std::move(m_handlersToAdd);
        m_handlersToAdd.clear();
        for (const Ref<CCTouchHandler>& handler : added) {
            // The waiting list mixes both kinds, so the handler's dynamic type decides which list
            // it joins.
            const bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get()) != nullptr;
            forceAddHandler(handler, targeted ? m_targetedHandlers : m_standardHandlers);
        }
    }
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

}  // namespace quellix
