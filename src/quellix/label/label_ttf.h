#pragma once

#include <string>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "quellix/label/font_definition.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

/// A text drawn by the platform's text renderer, shown as a sprite of the bitmap. The bitmap is made lazily, at the
/// next visit or draw after a change, so that any number of setters cost one rendering. Shadow and stroke are never
/// in the bitmap: they are effects the label runs on itself, found again by their action tags.
///
/// GL thread only.
class CCLabelTTF : public myCCSprite {
    QX_POOLED(CCLabelTTF)
public:
    static constexpr int kShadowTag = 16448001;
    static constexpr int kStrokeTag = 16448002;
    static constexpr const char* kDefaultFont = "黑体";
    static constexpr float kDefaultFontSize = 12;
    static constexpr ccColor3B kDefaultEffectColor{0, 26, 93};

    /// Empty text in the default font, left and top aligned.
    static CCLabelTTF* create();
    /// Centred.
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, int weight);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              int hAlignment, int weight);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              int hAlignment, int vAlignment, int weight);
    static CCLabelTTF* createWithFontDefinition(const char* text, const ccFontDefinition& definition);

    CCLabelTTF();
    ~CCLabelTTF() override = default;

    bool init() override;
    /// Left-aligned.
    bool initWithString(const char* text, const char* fontName, float fontSize, int weight);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        int hAlignment, int weight);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        int hAlignment, int vAlignment, int weight);
    bool initWithStringAndTextDefinition(const char* text, const ccFontDefinition& definition);

    // Text
    virtual void setString(const char* text) { setString(text, false); }
    virtual const char* getString() { return m_string.c_str(); }
    /// Builds the bitmap at once when `force`, or when the label has none yet.
    void setString(const char* text, bool force);
    /// Empty, or blanks only: nothing is drawn.
    bool isStringEmpty() const { return m_bEmpty; }
    std::string description() const;

    // Font and layout; `update` marks the bitmap for rebuilding
    const char* getFontName() const { return m_fontName.c_str(); }
    void setFontName(const char* name, bool update);
    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float size, bool update);
    int getFontWeight() const { return m_nFontWeight; }
    void setFontWeight(int weight, bool update);
    const CCSize& getDimensions() const { return m_tDimensions; }
    void setDimensions(const CCSize& dimensions, bool update);
    int getHorizontalAlignment() const { return m_hAlignment; }
    /// Rebuilds the bitmap at once when it is out of date.
    void setHorizontalAlignment(int alignment, bool update);
    int getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(int alignment, bool update);
    const ccColor3B& getFontFillColor() const { return m_textFillColor; }
    void setFontFillColor(const ccColor3B& color, bool update);
    bool updateTexture(bool /*flag*/) {
        m_bTextureDirty = true;
        return true;
    }
    bool isTextureDirty() const { return m_bTextureDirty; }

    /// A new definition of the label's font, owned by the caller; shadow and stroke are left off.
    ccFontDefinition* getTextDefinition() const;
    void setTextDefinition(const ccFontDefinition* definition);

    // Shadow and stroke
    void enableShadow(const ccColor3B& color, float size, float opacity, bool force);
    void disableShadow(bool stop);
    void setShadowEnable(bool enabled);
    bool getShadowEnable() const { return m_shadowEnabled; }
    const ccColor3B& getShadowColor() const { return m_shadowColor; }
    void setShadowColor(const ccColor3B& color) { m_shadowColor = color; }
    float getShadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity) { m_shadowOpacity = opacity; }
    float getShadowSize() const { return m_shadowSize; }
    void setShadowSize(float size) { m_shadowSize = size; }
    void enableStroke(const ccColor3B& color, float size, bool force);
    void disableStroke(bool stop);
    void setStrokeEnable(bool enabled);
    bool getStrokeEnable() const { return m_strokeEnabled; }
    const ccColor3B& getStrokeColor() const { return m_strokeColor; }
    void setStrokeColor(const ccColor3B& color) { m_strokeColor = color; }
    float getStrokeSize() const { return m_strokeSize; }
    void setStrokeSize(float size) { m_strokeSize = size; }

    /// Builds the bitmap when it is out of date.
    void initTexture();

    // Node
    void setOpacity(uint8_t opacity) override;
    CCObject* clone(CCObject* target) override;
    void visit() override;
    void draw() override;

protected:
    /// The label's font as the text renderer takes it, in pixels when `scaled`.
    ccFontDefinition _prepareTextDefinition(bool scaled) const;
    void _updateWithTextDefinition(const ccFontDefinition& definition, bool update);
    /// Replaces the running effect of the tag by one of the label's current settings.
    void restartEffect(int tag);

    CCSize m_tDimensions;
    int m_hAlignment = 1;
    int m_vAlignment = 0;
    std::string m_fontName;
    float m_fFontSize = 0;
    std::string m_string;
    bool m_shadowEnabled = false;
    ccColor3B m_shadowColor = kDefaultEffectColor;
    float m_shadowOpacity = 0.5f;
    float m_shadowSize = 1.0f;
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor = kDefaultEffectColor;
    float m_strokeSize = 1.0f;
    ccColor3B m_textFillColor = ccWHITE;
    int m_nFontWeight = ccFontDefinition::kRegularWeight;
    bool m_bEmpty = false;
    bool m_bTextureDirty = false;
};

/// Whether the text is empty or only blanks (U+0020).
bool isBlankText(const std::string& text);

}  // namespace quellix
