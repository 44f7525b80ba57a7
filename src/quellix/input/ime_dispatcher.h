#pragma once

#include <string>
#include <vector>

#include "quellix/input/ime_delegate.h"

namespace quellix {

/// Hands what the keyboard types to the one delegate that is attached. GL thread only.
class myCCIMEDispatcher {
public:
    static myCCIMEDispatcher* sharedDispatcher();

    /// Null and delegates already known are ignored; a new one goes first.
    void addDelegate(CCIMEDelegate* delegate);
    /// Also clears the attachment, without telling the delegate.
    void removeDelegate(CCIMEDelegate* delegate);

    /// The attached delegate, if any, has to agree to leave, and the new one to come; the old one is told it left
    /// before the new one is told it came.
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);
    CCIMEDelegate* getAttachedDelegate() const { return m_attached; }

    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();
    /// "" when nothing is attached or it has no text.
    std::string getContentText();

    // Every delegate hears these, newest first.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

private:
    bool contains(const CCIMEDelegate* delegate) const;
    void dispatchKeyboard(void (CCIMEDelegate::*event)(CCIMEKeyboardNotificationInfo&),
                          CCIMEKeyboardNotificationInfo& info);

    std::vector<CCIMEDelegate*> m_delegates;  // not owned, newest first
    CCIMEDelegate* m_attached = nullptr;
};

}  // namespace quellix
