/*
 * Passes key messages to a list of delegates that may change while it is being walked. m_bLocked
 * marks a running message: adds and removals then go to two waiting lists, and dispatchKeypadMSG
 * replays them through the same two methods after unlocking.
 */
#include "quellix/input/keypad_dispatcher.h"

#include <algorithm>
#include <utility>

namespace quellix {

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_bLocked) {
        // Adding cancels a waiting removal. If A removes B and adds it again, B is still told of
        // this message and keeps its place, because the replayed add finds it listed.
        std::erase(m_toRemove, delegate);
        m_toAdd.push_back(delegate);
    } else if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
        m_delegates.push_back(delegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_bLocked) {
        std::erase(m_toAdd, delegate);
        m_toRemove.push_back(delegate);
    } else {
        std::erase(m_delegates, delegate);
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType message) {
    // Taken from the list before the callbacks, so a delegate added during this message does not
    // count.
    const bool any = !m_delegates.empty();
    m_bLocked = true;
    for (CCKeypadDelegate* delegate : m_delegates) {
        // One removed by an earlier delegate of this message is not told.
        if (std::find(m_toRemove.begin(), m_toRemove.end(), delegate) != m_toRemove.end()) continue;
        if (message == kTypeBackClicked) {
            delegate->keyBackClicked();
        } else if (message == kTypeMenuClicked) {
            delegate->keyMenuClicked();
        }
    }
    // Unlocked before the replay; otherwise both methods would only queue the changes again.
    m_bLocked = false;
    for (CCKeypadDelegate* delegate : std::exchange(m_toRemove, {})) removeDelegate(delegate);
    for (CCKeypadDelegate* delegate : std::exchange(m_toAdd, {})) addDelegate(delegate);
    return any;
}

}  // namespace quellix
