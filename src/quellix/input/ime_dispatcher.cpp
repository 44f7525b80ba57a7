/*
 * Connects text fields to the keyboard through one shared dispatcher. A CCIMEDelegate registers
 * itself when constructed and unregisters when destroyed; its attach and detach calls go to the
 * dispatcher, which asks for consent before it changes m_attached. Typed text, deletions and
 * content queries then go to m_attached alone, while keyboard show and hide events go through
 * dispatchKeyboard to the whole list.
 */
#include "quellix/input/ime_dispatcher.h"

#include <algorithm>

#include "foundation/object/shared_instance.h"

namespace quellix {

// The derived part does not exist yet, so addDelegate may store the pointer but must not call the
// delegate's virtual methods.
CCIMEDelegate::CCIMEDelegate() { myCCIMEDispatcher::sharedDispatcher()->addDelegate(this); }

CCIMEDelegate::~CCIMEDelegate() { myCCIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool CCIMEDelegate::attachWithIME() { return myCCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool CCIMEDelegate::detachWithIME() { return myCCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

myCCIMEDispatcher* myCCIMEDispatcher::sharedDispatcher() {
    // Never destroyed: delegates that outlive static destruction still remove themselves.
    static SharedInstance<myCCIMEDispatcher> shared;
    return shared.get();
}

bool myCCIMEDispatcher::contains(const CCIMEDelegate* delegate) const {
    return std::ranges::find(m_delegates, delegate) != m_delegates.end();
}

void myCCIMEDispatcher::addDelegate(CCIMEDelegate* delegate) {
    if (delegate && !contains(delegate)) m_delegates.insert(m_delegates.begin(), delegate);
}

void myCCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate) {
    std::erase(m_delegates, delegate);
    // This also runs from the delegate's destructor, when the derived overrides are already gone,
    // so the pointer is dropped without a didDetachWithIME.
    if (m_attached == delegate) m_attached = nullptr;
}

bool myCCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate || !contains(delegate)) return false;
    if (CCIMEDelegate* old = m_attached) {
        // Both are asked before anything changes, so a refusal by either leaves the old delegate
        // attached and untold.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        // Cleared before the notice, so that the old delegate already sees itself detached in its
        // callback.
        m_attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    // The old delegate's notice may have destroyed the new one.
    if (!contains(delegate)) return false;
    m_attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool myCCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate) {
    // Only the delegate that holds the attachment can give it up; a call for another one returns
    // false and leaves the holder attached.
    if (!delegate || delegate != m_attached || !delegate->canDetachWithIME()) return false;
    m_attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void myCCIMEDispatcher::dispatchInsertText(const char* text, int length) {
    if (text && length > 0 && m_attached) m_attached->insertText(text, length);
}

void myCCIMEDispatcher::dispatchDeleteBackward() {
    if (m_attached) m_attached->deleteBackward();
}

std::string myCCIMEDispatcher::getContentText() {
    const char* text = m_attached ? m_attached->getContentText() : nullptr;
    // A std::string must not be built from null, hence the empty literal.
    return text ? text : "";
}

void myCCIMEDispatcher::dispatchKeyboard(void (CCIMEDelegate::*event)(CCIMEKeyboardNotificationInfo&),
                                         CCIMEKeyboardNotificationInfo& info) {
    // A delegate may remove others while it hears the event; only those still known hear it.
    const std::vector<CCIMEDelegate*> snapshot = m_delegates;
    for (CCIMEDelegate* delegate : snapshot) {
        // The pointer is looked up in the live list before it is used, because an earlier callback
        // may have destroyed that delegate. One added during the event is not in the snapshot and
        // hears the next event.
        if (contains(delegate)) (delegate->*event)(info);
    }
}

void myCCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&CCIMEDelegate::keyboardWillShow, info);
}

void myCCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&CCIMEDelegate::keyboardDidShow, info);
}

void myCCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&CCIMEDelegate::keyboardWillHide, info);
}

void myCCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&CCIMEDelegate::keyboardDidHide, info);
}

}  // namespace quellix
