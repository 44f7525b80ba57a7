#pragma once

#include "foundation/geometry/geometry.h"

namespace quellix {

/// What the keyboard tells when it shows or hides: where it was and where it will be, in points.
struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration = 0;
};

/// Anything that can take typed text. It is known to the dispatcher from construction to destruction, and takes
/// text only while attached.
class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    /// Whether the dispatcher attached or detached it.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    /// `text` holds `length` bytes of UTF-8.
    virtual void insertText(const char* /*text*/, int /*length*/) {}
    virtual void deleteBackward() {}
    /// Null for none.
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& /*info*/) {}

protected:
    CCIMEDelegate();
};

}  // namespace quellix
