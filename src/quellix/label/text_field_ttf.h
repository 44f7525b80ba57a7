#pragma once

#include <string>

#include "foundation/geometry/color.h"
#include "quellix/input/ime_delegate.h"
#include "quellix/label/label_ttf.h"

namespace quellix {

class myCCTextFieldTTF;

/// Watches a text field and may refuse its steps: each answers true to refuse (or, for drawing, to draw instead).
class CCTextFieldDelegate {
public:
    virtual ~CCTextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(myCCTextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(myCCTextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldInsertText(myCCTextFieldTTF* /*sender*/, const char* /*text*/, int /*length*/) {
        return false;
    }
    virtual bool onTextFieldDeleteBackward(myCCTextFieldTTF* /*sender*/, const char* /*text*/, int /*length*/) {
        return false;
    }
    virtual bool onDraw(myCCTextFieldTTF* /*sender*/) { return false; }
};

/// A one-line text entry: a label that shows what the keyboard typed, or a placeholder in its own colour while
/// nothing has been typed. Typed text is taken whole; a line feed is a character like any other.
class myCCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
    QX_POOLED_AS(myCCTextFieldTTF, CCTextFieldTTF)
public:
    static constexpr ccColor3B kDefaultPlaceHolderColor{127, 127, 127};

    static myCCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    static myCCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions, int alignment,
                                                      const char* fontName, float fontSize);

    myCCTextFieldTTF();
    ~myCCTextFieldTTF() override = default;

    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, int alignment, const char* fontName,
                             float fontSize);

    /// The input text; the label shows it, or the placeholder when it is empty.
    void setString(const char* text) override;
    const char* getString() override { return m_inputText.c_str(); }
    using CCLabelTTF::setString;

    /// Shows the keyboard when attached.
    bool attachWithIME() override;
    /// Hides the keyboard when detached.
    bool detachWithIME() override;
    CCTextFieldDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }
    /// UTF-8 characters of the input text.
    int getCharCount() const { return m_nCharCount; }
    const ccColor3B& getColorSpaceHolder() const { return m_placeHolderColor; }
    void setColorSpaceHolder(const ccColor3B& color) { m_placeHolderColor = color; }
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return m_placeHolder.c_str(); }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_inputText.c_str(); }

    void draw() override;

private:
    CCTextFieldDelegate* m_pDelegate = nullptr;  // not retained
    int m_nCharCount = 0;
    std::string m_inputText;
    std::string m_placeHolder;
    ccColor3B m_placeHolderColor = kDefaultPlaceHolderColor;
    bool m_bPlaceHolderColored = false;  // the quad still shows the placeholder's colour
};

/// UTF-8 characters in the bytes: those that are no continuation byte.
int utf8CharCount(std::string_view text);

}  // namespace quellix
