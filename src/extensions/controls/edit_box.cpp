#include "extensions/controls/edit_box.h"

#include "foundation/math/saturate.h"
#include "foundation/text/utf8.h"
#include "quellix/label/label_ttf.h"
#include "quellix/platform/android/application_jni.h"

namespace quellix {

namespace {

/// The number of UTF-8 characters of the text.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) at += std::max<size_t>(1, utf8SequenceLength(text[at]));
    return count;
}

}  // namespace

// Script delegate

void CCEditBoxScriptDelegate::editBoxEditingDidBegin(CCEditBox* editBox) {
    editBox->sendScriptEvent(eEditBoxEditingDidBegin, "CCEditBox::editBoxEditingDidBegin");
}

void CCEditBoxScriptDelegate::editBoxEditingDidEnd(CCEditBox* editBox) {
    editBox->sendScriptEvent(eEditBoxEditingDidEnd, "CCEditBox::editBoxEditingDidEnd");
}

void CCEditBoxScriptDelegate::editBoxTextChanged(CCEditBox* editBox, const std::string&) {
    editBox->sendScriptEvent(eEditBoxTextChanged, "CCEditBox::editBoxTextChanged");
}

void CCEditBoxScriptDelegate::editBoxReturn(CCEditBox* editBox) {
    editBox->sendScriptEvent(eEditBoxReturn, "CCEditBox::editBoxReturn");
}

// The editor

CCEditBoxImpl* __createSystemEditBox(CCEditBox* editBox) { return new CCEditBoxImplAndroid(editBox); }

CCEditBoxImplAndroid::~CCEditBoxImplAndroid() { clearEditTextCallbackJNI(this); }

bool CCEditBoxImplAndroid::initWithSize(const CCSize& size) {
    m_EditSize = size;
    const float fontSize = size.height - 12;
    m_pLabel = CCLabelTTF::create("", "", fontSize, 0);
    m_pLabelPlaceHolder = CCLabelTTF::create("", "", fontSize, 0);
    for (CCLabelTTF* label : {m_pLabel, m_pLabelPlaceHolder}) {
        label->setAnchorPoint(CCPoint(0, 0.5f));
        label->setPosition(CCPoint(5, size.height / 2));
        // Above every background, also those that are set later.
        m_pEditBox->addChild(label, 3);
    }
    m_pLabel->setColor(m_colText);
    m_pLabelPlaceHolder->setColor(m_colPlaceHolder);
    m_pLabelPlaceHolder->setVisible(false);
    m_obLabelArea = size;
    return true;
}

void CCEditBoxImplAndroid::setFont(const char* name, int size) {
    for (CCLabelTTF* label : {m_pLabel, m_pLabelPlaceHolder}) {
        label->setFontName(name, true);
        label->setFontSize(static_cast<float>(size), true);
    }
}

void CCEditBoxImplAndroid::setFontColor(const ccColor3B& color) {
    m_colText = color;
    m_pLabel->setColor(color);
}

void CCEditBoxImplAndroid::setPlaceholderFont(const char* name, int size) {
    m_pLabelPlaceHolder->setFontName(name, true);
    m_pLabelPlaceHolder->setFontSize(static_cast<float>(size), true);
}

void CCEditBoxImplAndroid::setPlaceholderFontColor(const ccColor3B& color) {
    m_colPlaceHolder = color;
    m_pLabelPlaceHolder->setColor(color);
}

void CCEditBoxImplAndroid::setInputFlag(int flag) {
    m_eEditBoxInputFlag = flag;
    // Text set before the flag must not stay readable under a password flag.
    setText(m_strText.c_str());
}

void CCEditBoxImplAndroid::setText(const char* text) {
    if (!text) return;
    m_strText = text;
    if (m_strText.empty()) {
        m_pLabelPlaceHolder->setVisible(true);
        m_pLabel->setString("");
    } else {
        m_pLabelPlaceHolder->setVisible(false);
        std::string shown;
        if (m_eEditBoxInputFlag == kEditBoxInputFlagPassword) {
            for (size_t n = characterCount(m_strText); n > 0; --n) shown += kPasswordMark;
        } else {
            shown = m_strText;
        }
        m_pLabel->setString(shown.c_str());
    }
    m_obLabelArea = m_pEditBox->getPreferredSize();
    clipText();
}

void CCEditBoxImplAndroid::clipText() {
    if (!m_pLabel) return;
    // The label rebuilds its texture lazily, which resets its rectangle: clip what it will draw.
    if (m_pLabel->isTextureDirty()) m_pLabel->initTexture();
    const float width = m_obLabelArea.width - 10;
    CCRect rect = m_pLabel->getTextureRect();
    if (rect.size.width > width) {
        rect.size.width = width;
        m_pLabel->setTextureRect(rect);
    }
}

void CCEditBoxImplAndroid::setPlaceHolder(const char* text) {
    if (!text) return;
    m_strPlaceHolder = text;
    if (!m_strPlaceHolder.empty() && m_strText.empty()) m_pLabelPlaceHolder->setVisible(true);
    m_pLabelPlaceHolder->setString(m_strPlaceHolder.c_str());
}

void CCEditBoxImplAndroid::openKeyboard() {
    const Ref<CCEditBox> held = m_pEditBox;
    if (m_pDelegate) m_pDelegate->editBoxEditingDidBegin(m_pEditBox);
    showEditTextDialogJNI(m_strPlaceHolder.c_str(), m_strText.c_str(), m_eEditBoxInputMode, m_eEditBoxInputFlag,
                          m_eKeyboardReturnType, m_nMaxLength, &CCEditBoxImplAndroid::keyboard_callback, this);
}

void CCEditBoxImplAndroid::keyboard_callback(const char* text, void* context) {
    auto* editor = static_cast<CCEditBoxImplAndroid*>(context);
    // The box, and with it this editor, lives until its three events are out.
    const Ref<CCEditBox> held = editor->m_pEditBox;
    editor->setText(text ? text : "");
    if (CCEditBoxDelegate* delegate = editor->m_pDelegate) {
        delegate->editBoxTextChanged(held, editor->getText());
        delegate->editBoxEditingDidEnd(held);
        delegate->editBoxReturn(held);
    }
}

void CCEditBoxImplAndroid::updateAlignment(int horizontal, int vertical) {
    const float w = m_EditSize.width;
    const float h = m_EditSize.height;
    CCPoint position;
    CCPoint anchor;
    switch (horizontal) {
    case 0: position.x = 5, anchor.x = 0; break;
    case 2: position.x = w - 5, anchor.x = 1; break;
    default: position.x = w / 2, anchor.x = 0.5f; break;
    }
    switch (vertical) {
    case 0:
        position.y = h, anchor.y = 1;
        m_pLabel->setVerticalAlignment(0, true);
        break;
    case 1:
        position.y = h / 2, anchor.y = 0.5f;
        m_pLabel->setVerticalAlignment(1, true);
        break;
    case 2:
        position.y = 0, anchor.y = 0;
        m_pLabel->setVerticalAlignment(2, true);
        break;
    default: position.y = h / 2, anchor.y = 0.5f; break;
    }
    m_pLabel->setPosition(position);
    m_pLabel->setDimensions(m_pEditBox->getContentSize(), true);
    m_pLabel->setHorizontalAlignment(0, true);
    m_pLabelPlaceHolder->setPosition(position);
    m_pLabel->setAnchorPoint(anchor);
    m_pLabelPlaceHolder->setAnchorPoint(anchor);
    clipText();
}

// The edit box

CCEditBox::CCEditBox() { m_pTypeName = "CCEditBox"; }

CCEditBox::~CCEditBox() {
    unregisterEditBoxScriptHandler();
    // The editor forgets the dialog's callback first.
    m_pEditBoxImpl.reset();
}

CCEditBox* CCEditBox::create(const CCSize& size, CCScale9Sprite* normal, CCScale9Sprite* pressed,
                             CCScale9Sprite* disabled) {
    Ref<CCEditBox> box = makeRef<CCEditBox>();
    if (!box->initWithSizeAndBackgroundSprite(size, normal)) return nullptr;
    if (pressed) box->setBackgroundSpriteForState(pressed, CCControlStateHighlighted);
    if (disabled) box->setBackgroundSpriteForState(disabled, CCControlStateDisabled);
    box->setContentSize(size);
    return autoreleased(std::move(box));
}

bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normal) {
    if (!initWithBackgroundSprite(normal)) return false;
    m_pEditBoxImpl.reset(__createSystemEditBox(this));
    m_pEditBoxImpl->initWithSize(size);
    m_pEditBoxImpl->updateAlignment(m_nHorizontalAlignment, m_nVerticalAlignment);
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    setPosition(CCPoint(0, 0));
    addTargetWithActionForControlEvent(this, static_cast<SEL_CCControlHandler>(&CCEditBox::touchDownAction),
                                       CCControlEventTouchUpInside);
    return true;
}

void CCEditBox::touchDownAction(CCObject*, unsigned) {
    if (m_pEditBoxImpl) m_pEditBoxImpl->openKeyboard();
}

void CCEditBox::setDelegate(CCEditBoxDelegate* delegate) {
    m_pDelegate = delegate;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setDelegate(delegate);
}

void CCEditBox::setScriptDelegateObject(CCEditBoxDelegate* delegate) {
    m_pScriptDelegate.reset(delegate);
    setDelegate(delegate);
}

void CCEditBox::registerEditBoxScriptHandler(int handler) {
    m_scriptHandler.reset();
    if (!m_pScriptDelegate) setScriptDelegateObject(new CCEditBoxScriptDelegate);
    m_scriptHandler.reset(handler);
}

void CCEditBox::unregisterEditBoxScriptHandler() { m_scriptHandler.reset(); }

void CCEditBox::sendScriptEvent(int event, const char* name, bool hasNumber, unsigned number) {
    if (!m_scriptHandler) return;
    const Ref<CCEditBox> held = this;
    if (hasNumber) {
        m_scriptHandler.invoke(name, static_cast<unsigned>(event), static_cast<myCCNode*>(this), number);
    } else {
        m_scriptHandler.invoke(name, static_cast<unsigned>(event), static_cast<myCCNode*>(this));
    }
}

void CCEditBox::setText(const char* text) {
    if (!text) return;
    m_strText = text;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setText(text);
}

const char* CCEditBox::getText() {
    const char* text = m_pEditBoxImpl ? m_pEditBoxImpl->getText() : nullptr;
    return text ? text : "";
}

void CCEditBox::setFont(const char* name, int size) {
    if (!name || !m_pEditBoxImpl) return;
    m_strFontName = name;
    m_fFontSize = static_cast<float>(size);
    m_pEditBoxImpl->setFont(name, size);
}

void CCEditBox::setPlaceholderFont(const char* name, int size) {
    if (name && m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFont(name, size);
}

void CCEditBox::setFontColor(const ccColor3B& color) {
    if (!m_pEditBoxImpl) return;
    m_colText = color;
    m_pEditBoxImpl->setFontColor(color);
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B& color) {
    if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFontColor(color);
}

void CCEditBox::setPlaceHolder(const char* text) {
    if (!text) return;
    m_strPlaceHolder = text;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceHolder(text);
}

void CCEditBox::setInputMode(int mode) {
    m_eEditBoxInputMode = mode;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setInputMode(mode);
}

void CCEditBox::setInputFlag(int flag) {
    m_eEditBoxInputFlag = flag;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setInputFlag(flag);
}

void CCEditBox::setReturnType(int type) {
    if (m_pEditBoxImpl) m_pEditBoxImpl->setReturnType(type);
}

int CCEditBox::getReturnType() { return m_pEditBoxImpl ? m_pEditBoxImpl->getReturnType() : 0; }

void CCEditBox::setMaxLength(int length) {
    m_nMaxLength = length;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setMaxLength(length);
}

void CCEditBox::setHorizontalAlignment(int alignment, bool) {
    m_nHorizontalAlignment = alignment;
    if (m_pEditBoxImpl) m_pEditBoxImpl->updateAlignment(m_nHorizontalAlignment, m_nVerticalAlignment);
}

void CCEditBox::setVerticalAlignment(int alignment, bool) {
    m_nVerticalAlignment = alignment;
    if (m_pEditBoxImpl) m_pEditBoxImpl->updateAlignment(m_nHorizontalAlignment, m_nVerticalAlignment);
}

void CCEditBox::setPosition(const CCPoint& position) {
    CCControlButton::setPosition(position);
    if (m_pEditBoxImpl) m_pEditBoxImpl->setPosition(position);
}

void CCEditBox::setAnchorPoint(const CCPoint& point) {
    CCControlButton::setAnchorPoint(point);
    if (m_pEditBoxImpl) m_pEditBoxImpl->setAnchorPoint(point);
}

void CCEditBox::setContentSize(const CCSize& size) {
    CCControlButton::setContentSize(size);
    if (!m_pEditBoxImpl) return;
    // The editor keeps the size it lays its labels out in.
    m_pEditBoxImpl->setContentSize(size);
    m_pEditBoxImpl->setPosition(getPosition());
    m_pEditBoxImpl->updateAlignment(m_nHorizontalAlignment, m_nVerticalAlignment);
}

void CCEditBox::setVisible(bool visible) {
    CCControlButton::setVisible(visible);
    if (m_pEditBoxImpl) m_pEditBoxImpl->setVisible(visible);
}

void CCEditBox::onEnter() {
    CCControlButton::onEnter();
    if (m_pEditBoxImpl) m_pEditBoxImpl->onEnter();
}

void CCEditBox::onExit() {
    CCControlButton::onExit();
    if (m_pEditBoxImpl) m_pEditBoxImpl->closeKeyboard();
}

void CCEditBox::visit() {
    // The editor first, so that the text's clip holds for what this frame draws.
    if (m_pEditBoxImpl) m_pEditBoxImpl->visit();
    CCControlButton::visit();
}

void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    const float distance = info.end.getMaxY() - info.begin.getMaxY();
    sendScriptEvent(eKeyboardWillShow, "CCEditBox::keyboardWillShow", true,
                    static_cast<unsigned>(static_cast<int>(distance)));
}

void CCEditBox::keyboardDidShow(CCIMEKeyboardNotificationInfo&) {
    sendScriptEvent(eKeyboardDidShow, "CCEditBox::keyboardDidShow");
}

void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo&) {
    sendScriptEvent(eKeyboardWillHide, "CCEditBox::keyboardWillHide");
}

void CCEditBox::keyboardDidHide(CCIMEKeyboardNotificationInfo&) {
    sendScriptEvent(eKeyboardDidHide, "CCEditBox::keyboardDidHide");
}

CCObject* CCEditBox::clone(CCObject* target) {
    Ref<CCEditBox> copy = dynamic_cast<CCEditBox*>(target);
    if (!copy) {
        CCScale9Sprite* background = getBackgroundSprite();
        copy =
            create(m_preferredSize, background ? dynamic_cast<CCScale9Sprite*>(background->clone(nullptr)) : nullptr);
    }
    if (!copy) return nullptr;
    CCControlButton::clone(copy);
    copy->setText(getText());
    copy->setFont(m_strFontName.c_str(), saturate<int>(m_fFontSize));
    copy->setFontColor(m_colText);
    copy->setPlaceHolder(m_strPlaceHolder.c_str());
    copy->setInputMode(m_eEditBoxInputMode);
    copy->setMaxLength(m_nMaxLength);
    copy->setInputFlag(m_eEditBoxInputFlag);
    copy->setInputMode(m_eEditBoxInputMode);
    copy->setReturnType(getReturnType());
    return copy.get();
}

}  // namespace quellix
