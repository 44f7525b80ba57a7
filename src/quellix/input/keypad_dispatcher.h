#pragma once

#include <vector>

#include "foundation/object/object.h"
#include "quellix/input/keypad_delegate.h"

namespace quellix {

/// Keypad messages, shared with the layers and the scripts.
enum ccKeypadMSGType { kTypeBackClicked = 1, kTypeMenuClicked = 2 };

/// Hands the device's back and menu keys to its delegates, oldest first. GL thread only; a delegate may add or
/// remove delegates from its callback, which takes effect after the message.
class CCKeypadDispatcher : public CCObject {
public:
    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);
    /// False when no delegate got the message.
    bool dispatchKeypadMSG(ccKeypadMSGType message);

private:
    std::vector<CCKeypadDelegate*> m_delegates;  // not owned: a delegate removes itself before it dies
    std::vector<CCKeypadDelegate*> m_toAdd;
    std::vector<CCKeypadDelegate*> m_toRemove;
    bool m_bLocked = false;
};

}  // namespace quellix
