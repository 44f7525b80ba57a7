#pragma once

#include <memory>
#include <string>

#include "extensions/controls/button.h"
#include "quellix/input/ime_delegate.h"

namespace quellix {

class CCEditBox;
class CCLabelTTF;

// The numbers the scripts see.
enum EditBoxInputMode {
    kEditBoxInputModeAny = 0,
    kEditBoxInputModeEmailAddr = 1,
    kEditBoxInputModeNumeric = 2,
    kEditBoxInputModePhoneNumber = 3,
    kEditBoxInputModeUrl = 4,
    kEditBoxInputModeDecimal = 5,
    kEditBoxInputModeSingleLine = 6,
};
enum EditBoxInputFlag {
    kEditBoxInputFlagPassword = 0,
    kEditBoxInputFlagSensitive = 1,
    kEditBoxInputFlagInitialCapsWord = 2,
    kEditBoxInputFlagInitialCapsSentence = 3,
    kEditBoxInputFlagInitialCapsAllCharacters = 4,
};
enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone = 1,
    kKeyboardReturnTypeSend = 2,
    kKeyboardReturnTypeSearch = 3,
    kKeyboardReturnTypeGo = 4,
};
// The events a script handler receives.
enum EditBoxScriptEvent {
    eKeyboardStateEventType = 0,
    eKeyboardWillShow = 1,
    eKeyboardDidShow = 2,
    eKeyboardWillHide = 3,
    eKeyboardDidHide = 4,
    eEditBoxEditingEventType = 5,
    eEditBoxEditingDidBegin = 6,
    eEditBoxEditingDidEnd = 7,
    eEditBoxTextChanged = 8,
    eEditBoxReturn = 9,
};

/// Told about an edit box's editing.
class CCEditBoxDelegate {
public:
    virtual ~CCEditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(CCEditBox*) {}
    virtual void editBoxEditingDidEnd(CCEditBox*) {}
    virtual void editBoxTextChanged(CCEditBox*, const std::string& /*text*/) {}
    virtual void editBoxReturn(CCEditBox* editBox) = 0;
};

/// Hands the edit box's editing to its script handler as numbered events.
class CCEditBoxScriptDelegate : public CCEditBoxDelegate {
public:
    void editBoxEditingDidBegin(CCEditBox* editBox) override;
    void editBoxEditingDidEnd(CCEditBox* editBox) override;
    void editBoxTextChanged(CCEditBox* editBox, const std::string& text) override;
    void editBoxReturn(CCEditBox* editBox) override;
};

/// The platform's part of an edit box.
class CCEditBoxImpl {
public:
    virtual ~CCEditBoxImpl() = default;
    virtual bool initWithSize(const CCSize& size) = 0;
    virtual void setFont(const char* name, int size) = 0;
    virtual void setFontColor(const ccColor3B& color) = 0;
    virtual void setPlaceholderFont(const char* name, int size) = 0;
    virtual void setPlaceholderFontColor(const ccColor3B& color) = 0;
    virtual void setInputMode(int mode) = 0;
    virtual void setInputFlag(int flag) = 0;
    virtual void setMaxLength(int length) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(int type) = 0;
    virtual int getReturnType() = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const CCPoint& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const CCSize& size) = 0;
    virtual void setAnchorPoint(const CCPoint& point) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;
    virtual void setHorizontalAlignment(int alignment, bool update) = 0;
    virtual void setVerticalAlignment(int alignment, bool update) = 0;
    virtual void updateAlignment(int horizontal, int vertical) = 0;
    virtual void setDelegate(CCEditBoxDelegate* delegate) = 0;
};

/// The editor of this platform: two labels of the edit box show the text or the placeholder, and a tap opens the
/// Java edit dialog, whose answer comes back through the dialog's callback.
class CCEditBoxImplAndroid : public CCEditBoxImpl {
    QX_POOLED(CCEditBoxImplAndroid)
public:
    /// The "●" that a password shows for each character.
    static constexpr const char* kPasswordMark = "\xE2\x97\x8F";

    explicit CCEditBoxImplAndroid(CCEditBox* editBox) : m_pEditBox(editBox) {}
    /// Forgets the dialog's callback when it is this editor's; an answer that comes later is dropped.
    ~CCEditBoxImplAndroid() override;

    bool initWithSize(const CCSize& size) override;
    void setFont(const char* name, int size) override;
    void setFontColor(const ccColor3B& color) override;
    void setPlaceholderFont(const char* name, int size) override;
    void setPlaceholderFontColor(const ccColor3B& color) override;
    void setInputMode(int mode) override { m_eEditBoxInputMode = mode; }
    /// Shows the text again under the new flag.
    void setInputFlag(int flag) override;
    void setMaxLength(int length) override { m_nMaxLength = length; }
    int getMaxLength() override { return m_nMaxLength; }
    void setReturnType(int type) override { m_eKeyboardReturnType = type; }
    int getReturnType() override { return m_eKeyboardReturnType; }
    bool isEditing() override { return false; }
    void setText(const char* text) override;
    const char* getText() override { return m_strText.c_str(); }
    void setPlaceHolder(const char* text) override;
    void doAnimationWhenKeyboardMove(float, float) override {}
    void openKeyboard() override;
    void closeKeyboard() override {}
    void setPosition(const CCPoint&) override {}
    void setVisible(bool) override {}
    void setContentSize(const CCSize& size) override { m_EditSize = size; }
    void setAnchorPoint(const CCPoint&) override {}
    /// Holds the text's clip for the text as drawn, after a lazy rebuild of its label too.
    void visit() override { clipText(); }
    void onEnter() override {}
    void setHorizontalAlignment(int, bool) override {}
    void setVerticalAlignment(int, bool) override {}
    void updateAlignment(int horizontal, int vertical) override;
    void setDelegate(CCEditBoxDelegate* delegate) override { m_pDelegate = delegate; }

    CCLabelTTF* getTextLabel() const { return m_pLabel; }
    CCLabelTTF* getPlaceholderLabel() const { return m_pLabelPlaceHolder; }

private:
    /// The dialog's answer, for the editor given with it.
    static void keyboard_callback(const char* text, void* context);
    void clipText();

    CCEditBoxDelegate* m_pDelegate = nullptr;  // not owned
    CCEditBox* m_pEditBox;                     // the owner
    CCLabelTTF* m_pLabel = nullptr;            // a child of the edit box
    CCLabelTTF* m_pLabelPlaceHolder = nullptr;
    int m_eEditBoxInputMode = kEditBoxInputModeSingleLine;
    int m_eEditBoxInputFlag = kEditBoxInputFlagInitialCapsAllCharacters;
    int m_eKeyboardReturnType = kKeyboardReturnTypeDefault;
    std::string m_strText;
    std::string m_strPlaceHolder;
    ccColor3B m_colText{255, 255, 255};
    ccColor3B m_colPlaceHolder{166, 166, 166};
    int m_nMaxLength = -1;
    CCSize m_obLabelArea;
    CCSize m_EditSize;
};

/// The single-line text input: a button that shows its text, or a placeholder, and opens the platform's text
/// dialog when tapped. Native code listens through a delegate, scripts through one handler.
class CCEditBox : public CCControlButton, public CCIMEDelegate {
    QX_POOLED(CCEditBox)
public:
    /// Null when it cannot be initialised; the pressed and disabled backgrounds may be null.
    static CCEditBox* create(const CCSize& size, CCScale9Sprite* normal, CCScale9Sprite* pressed = nullptr,
                             CCScale9Sprite* disabled = nullptr);

    CCEditBox();
    ~CCEditBox() override;
    bool initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normal);

    void setDelegate(CCEditBoxDelegate* delegate);
    CCEditBoxDelegate* getDelegate() { return m_pDelegate; }
    void setScriptDelegateObject(CCEditBoxDelegate* delegate);
    virtual void registerEditBoxScriptHandler(int handler);
    virtual void unregisterEditBoxScriptHandler();
    int getScriptEditBoxHandler() const { return m_scriptHandler.id(); }
    /// Sends one event to the script handler, with the number when `hasNumber`.
    void sendScriptEvent(int event, const char* name, bool hasNumber = false, unsigned number = 0);

    void setText(const char* text);
    const char* getText();
    void setFont(const char* name, int size);
    void setPlaceholderFont(const char* name, int size);
    void setFontColor(const ccColor3B& color);
    void setPlaceholderFontColor(const ccColor3B& color);
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() { return m_strPlaceHolder.c_str(); }
    void setInputMode(int mode);
    int getInputMode() { return m_eEditBoxInputMode; }
    void setInputFlag(int flag);
    int getInputFlag() { return m_eEditBoxInputFlag; }
    void setReturnType(int type);
    int getReturnType();
    void setMaxLength(int length);
    int getMaxLength() { return m_nMaxLength; }
    void setHorizontalAlignment(int alignment, bool update = true);
    int getHorizontalAlignment() { return m_nHorizontalAlignment; }
    void setVerticalAlignment(int alignment, bool update = true);
    int getVerticalAlignment() { return m_nVerticalAlignment; }
    CCEditBoxImpl* getEditor() const { return m_pEditBoxImpl.get(); }

    void setPosition(const CCPoint& position) override;
    using myCCNode::setPosition;
    void setAnchorPoint(const CCPoint& point) override;
    void setContentSize(const CCSize& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void visit() override;
    void draw() override { myCCLayer::draw(); }
    CCObject* clone(CCObject* target) override;

    void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) override;

private:
    void touchDownAction(CCObject* sender, unsigned event);

    std::unique_ptr<CCEditBoxImpl> m_pEditBoxImpl;
    CCEditBoxDelegate* m_pDelegate = nullptr;  // not owned
    std::unique_ptr<CCEditBoxDelegate> m_pScriptDelegate;
    int m_nHorizontalAlignment = 0;
    int m_nVerticalAlignment = 1;
    int m_eEditBoxInputMode = kEditBoxInputModeSingleLine;
    int m_eEditBoxInputFlag = kEditBoxInputFlagInitialCapsAllCharacters;
    int m_eKeyboardReturnType = kKeyboardReturnTypeDefault;
    std::string m_strText;
    std::string m_strPlaceHolder;
    int m_nMaxLength = 0;
    std::string m_strFontName;
    float m_fFontSize = 12;
    ccColor3B m_colText{255, 255, 255};
    ScriptHandler m_scriptHandler;
};

/// The editor of this platform for an edit box.
CCEditBoxImpl* __createSystemEditBox(CCEditBox* editBox);

}  // namespace quellix
