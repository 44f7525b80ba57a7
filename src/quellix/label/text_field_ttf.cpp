/*
 * Holds typed UTF-8 text beside a placeholder and keeps the label showing one of the two. Keyboard
 * input comes in through insertText and deleteBackward, which ask the delegate first and then
 * change the input text; setString brings the label and the character count in line with it. The
 * on-screen keyboard is switched only after an attach or detach has succeeded. Drawing tints the
 * placeholder without lasting effect on the label's own colour.
 */
#include "quellix/label/text_field_ttf.h"

#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/input/ime_dispatcher.h"
#include "quellix/platform/egl_view.h"

namespace quellix {
namespace {

// Continuation bytes have the form 10xxxxxx. In "é", C3 A9, the first byte masks to C0 and the
// second to 80, so just the second is one.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void setKeyboardShown(bool shown) {
    myCCDirector* director = myCCDirector::sharedDirector();
    // Without a director or a view there is no keyboard to switch, and the call does nothing.
    if (CCEGLView* view = director ? director->getOpenGLView() : nullptr) view->setIMEKeyboardState(shown);
}

}  // namespace

int utf8CharCount(std::string_view text) {
    int count = 0;
    // The six bytes of "aé€" (1 + 2 + 3) count as 3.
    for (const char c : text) count += isContinuationByte(c) ? 0 : 1;
    return count;
}

myCCTextFieldTTF* myCCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                             float fontSize) {
    // The label starts out empty and gets the placeholder afterwards, through setPlaceHolder,
    // which writes to the label alone. The placeholder thus never lands in the input text.
    myCCTextFieldTTF* field = createObjectWith<myCCTextFieldTTF>(
        [&](myCCTextFieldTTF& made) { return made.initWithPlaceHolder("", fontName, fontSize); });
    if (field && placeholder) field->setPlaceHolder(placeholder);
    return field;
}

myCCTextFieldTTF* myCCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                             int alignment, const char* fontName, float fontSize) {
    myCCTextFieldTTF* field = createObjectWith<myCCTextFieldTTF>([&](myCCTextFieldTTF& made) {
        return made.initWithPlaceHolder("", dimensions, alignment, fontName, fontSize);
    });
    if (field && placeholder) field->setPlaceHolder(placeholder);
    return field;
}

myCCTextFieldTTF::myCCTextFieldTTF() { m_pTypeName = "CCTextFieldTTF"; }

bool myCCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    if (placeholder) m_placeHolder = placeholder;
    return initWithString(m_placeHolder.c_str(), fontName, fontSize, 0);
}

bool myCCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, int alignment,
                                           const char* fontName, float fontSize) {
    if (placeholder) m_placeHolder = placeholder;
    return initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignment, 0, 0);
}

void myCCTextFieldTTF::setString(const char* text) {
    m_inputText = text ? text : "";
    CCLabelTTF::setString(m_inputText.empty() ? m_placeHolder.c_str() : m_inputText.c_str());
    m_nCharCount = utf8CharCount(m_inputText);
}

void myCCTextFieldTTF::setPlaceHolder(const char* text) {
    m_placeHolder = text ? text : "";
    // Typed text stays on the label; the new placeholder then shows once the input is empty again.
    if (m_inputText.empty()) CCLabelTTF::setString(m_placeHolder.c_str());
}

bool myCCTextFieldTTF::attachWithIME() {
    const bool attached = CCIMEDelegate::attachWithIME();
    if (attached) setKeyboardShown(true);
    return attached;
}

bool myCCTextFieldTTF::detachWithIME() {
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) setKeyboardShown(false);
    return detached;
}

// The delegate answers true to refuse, hence the negation; without a delegate, attaching is
// allowed.
bool myCCTextFieldTTF::canAttachWithIME() { return !(m_pDelegate && m_pDelegate->onTextFieldAttachWithIME(this)); }

bool myCCTextFieldTTF::canDetachWithIME() { return !(m_pDelegate && m_pDelegate->onTextFieldDetachWithIME(this)); }

void myCCTextFieldTTF::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    // The copy takes exactly length bytes and ends them with a null, which the delegate's C string
    // needs.
    const std::string inserted(text, static_cast<size_t>(length));
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, inserted.c_str(), length)) return;
    m_nCharCount += utf8CharCount(inserted);
    setString((m_inputText + inserted).c_str());
}

void myCCTextFieldTTF::deleteBackward() {
    if (m_inputText.empty()) return;
    // Steps back from the end to the lead byte, so that a whole character goes. For "aé", 61 C3
    // A9, bytes grows to 2 and start is 1, leaving "a". The size check stops the walk at the first
    // byte if no lead byte turns up.
    size_t bytes = 1;
    while (bytes < m_inputText.size() && isContinuationByte(m_inputText[m_inputText.size() - bytes])) ++bytes;
    const size_t start = m_inputText.size() - bytes;
    if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + start, int(bytes))) return;
    if (start == 0) {
        m_inputText.clear();
        m_nCharCount = 0;
        CCLabelTTF::setString(m_placeHolder.c_str());
        return;
    }
    setString(m_inputText.substr(0, start).c_str());
}

void myCCTextFieldTTF::draw() {
    if (m_pDelegate && m_pDelegate->onDraw(this)) return;
    if (!m_inputText.empty()) {
        // First draw since the placeholder was shown: the quad still has its tint and must take
        // the label's own colour again.
        if (m_bPlaceHolderColored) updateColor();
        m_bPlaceHolderColored = false;
        CCLabelTTF::draw();
        return;
    }
    // The quad is rendered after this returns, so it keeps the placeholder's colour until the next draw; the
    // label's own colour stays what its getter answers.
    const ccColor3B own = m_sColor;
    const ccColor3B ownUnmodified = m_sColorUnmodified;
    setColor(m_placeHolderColor);
    CCLabelTTF::draw();
    m_sColor = own;
    m_sColorUnmodified = ownUnmodified;
    m_bPlaceHolderColored = true;
}

}  // namespace quellix
