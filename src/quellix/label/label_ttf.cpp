/*
 * Renders a text and its font settings into a texture and shows that as the sprite's image.
 * Setters store a value and may raise m_bTextureDirty; initTexture is the one place that lowers
 * the flag, renders and gives the sprite its new texture and rectangle. It then restarts or stops
 * the shadow and the stroke, which run as tagged actions on the label. Values must be stored
 * before a call that can reach initTexture, such as setString, setHorizontalAlignment, visit or
 * draw.
 */
#include "quellix/label/label_ttf.h"

#include <cstdio>

#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/effects/action_stroke.h"

namespace quellix {

// The search finds nothing both in an empty text and in one of spaces alone; a tab or a line break
// counts as text.
bool isBlankText(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

CCLabelTTF* CCLabelTTF::create() { return createObject<CCLabelTTF>(); }

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, int weight) {
    return create(text, fontName, fontSize, CCSizeZero, 1, 0, weight);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               int hAlignment, int weight) {
    return create(text, fontName, fontSize, dimensions, hAlignment, 0, weight);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               int hAlignment, int vAlignment, int weight) {
    return createObjectWith<CCLabelTTF>([&](CCLabelTTF& label) {
        return label.initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment, weight);
    });
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* text, const ccFontDefinition& definition) {
    return createObjectWith<CCLabelTTF>(&CCLabelTTF::initWithStringAndTextDefinition, text, definition);
}

CCLabelTTF::CCLabelTTF() { m_pTypeName = "CCLabelTTF"; }

bool CCLabelTTF::init() { return initWithString("", kDefaultFont, kDefaultFontSize, CCSizeZero, 0, 0, 0); }

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, int weight) {
    return initWithString(text, fontName, fontSize, CCSizeZero, 0, 0, weight);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                int hAlignment, int weight) {
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, 0, weight);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                int hAlignment, int vAlignment, int weight) {
    if (!myCCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorNoMVP"));
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_nFontWeight = weight;
    // Through the virtual setter, so that a text field takes the text as its input too.
    setString("");
    // On a sprite without a texture a changed text is rendered inside this call, which is why the
    // font fields are stored first.
    setString(text);
    return true;
}

bool CCLabelTTF::initWithStringAndTextDefinition(const char* text, const ccFontDefinition& definition) {
    if (!myCCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorNoMVP"));
    _updateWithTextDefinition(definition, false);
    setString(text);
    // Shadow and stroke are refused while the text is empty: they take effect on the given text.
    if (definition.m_shadowEnabled) enableShadow(m_shadowColor, m_shadowSize, definition.m_shadowOpacity, false);
    if (definition.m_strokeEnabled) enableStroke(definition.m_strokeColor, definition.m_strokeSize, false);
    return true;
}

// Null counts as the empty text. An unchanged text starts no build, even with force.
void CCLabelTTF::setString(const char* text, bool force) {
    const char* value = text ? text : "";
    if (m_string != value) {
        m_string = value;
        m_bTextureDirty = true;
        if (force || !m_pobTexture) initTexture();
    }
    // Set after a possible build, during which it still describes the previous text; the enable
    // methods, reached from that build, therefore have to test m_string and not this flag.
    m_bEmpty = isBlankText(m_string);
}

std::string CCLabelTTF::description() const {
    char text[256];
    std::snprintf(text, sizeof text, "<CCLabelTTF | FontName = %s, FontSize = %.1f>", m_fontName.c_str(),
                  static_cast<double>(m_fFontSize));
    return text;
}

void CCLabelTTF::setFontName(const char* name, bool update) {
    if (!name || m_fontName == name) return;
    m_fontName = name;
    // A blank text has nothing to redraw: the next different text raises the flag in setString and
    // picks up the stored name. Without update the name likewise waits for the next rebuild.
    if (!m_bEmpty && update) m_bTextureDirty = true;
}

void CCLabelTTF::setFontSize(float size, bool update) {
    if (m_fFontSize == size) return;
    m_fFontSize = size;
    if (!m_bEmpty && update) m_bTextureDirty = true;
}

void CCLabelTTF::setFontWeight(int weight, bool update) {
    if (m_nFontWeight == weight) return;
    m_nFontWeight = weight;
    if (update) m_bTextureDirty = true;
}

void CCLabelTTF::setDimensions(const CCSize& dimensions, bool update) {
    if (m_tDimensions.equals(dimensions)) return;
    m_tDimensions = dimensions;
    if (!m_bEmpty && update) m_bTextureDirty = true;
}

void CCLabelTTF::setHorizontalAlignment(int alignment, bool update) {
    if (m_hAlignment != alignment) {
        m_hAlignment = alignment;
        if (!m_bEmpty && update) m_bTextureDirty = true;
    }
    // Outside the comparison, so that a call with the current alignment still builds a bitmap that
    // earlier setters left out of date.
    initTexture();
}

void CCLabelTTF::setVerticalAlignment(int alignment, bool update) {
    if (m_vAlignment == alignment) return;
    m_vAlignment = alignment;
    if (!m_bEmpty && update) m_bTextureDirty = true;
}

void CCLabelTTF::setFontFillColor(const ccColor3B& color, bool update) {
    if (m_textFillColor == color) return;
    m_textFillColor = color;
    if (update) m_bTextureDirty = true;
}

ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool scaled) const {
    const float scale = scaled ? myCCDirector::sharedContentScaleFactor() : 1.0f;
    ccFontDefinition definition;
    // At a content scale of 2, a font size of 12 and a width of 100 become 24 and 200; a dimension
    // of zero stays zero at either scale.
    definition.m_fontSize = saturate<int>(m_fFontSize * scale);
    definition.m_fontName = m_fontName;
    definition.m_alignment = m_hAlignment;
    definition.m_vertAlignment = m_vAlignment;
    definition.m_dimensions = CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale);
    definition.m_fontFillColor = m_textFillColor;
    definition.m_fontWeight = m_nFontWeight;
    // The bitmap is always plain text: shadow and stroke are effects.
    definition.m_shadowEnabled = false;
    definition.m_strokeEnabled = false;
    return definition;
}

void CCLabelTTF::_updateWithTextDefinition(const ccFontDefinition& definition, bool update) {
    // Stored directly and not through the setters: setHorizontalAlignment can build at once and
    // would render a half-applied definition.
    m_tDimensions = definition.m_dimensions;
    m_hAlignment = definition.m_alignment;
    m_vAlignment = definition.m_vertAlignment;
    m_fontName = definition.m_fontName;
    m_fFontSize = static_cast<float>(definition.m_fontSize);
    if (definition.m_shadowEnabled) enableShadow(m_shadowColor, m_shadowSize, definition.m_shadowOpacity, false);
    if (definition.m_strokeEnabled) enableStroke(definition.m_strokeColor, definition.m_strokeSize, false);
    setFontFillColor(definition.m_fontFillColor, false);
    if (update) m_bTextureDirty = true;
}

ccFontDefinition* CCLabelTTF::getTextDefinition() const { return new ccFontDefinition(_prepareTextDefinition(false)); }

void CCLabelTTF::setTextDefinition(const ccFontDefinition* definition) {
    if (definition) _updateWithTextDefinition(*definition, true);
}

void CCLabelTTF::initTexture() {
    if (!m_bTextureDirty) return;
    // Lowered before the work, so that a nested call returns at once and a change made during the
    // build is kept for the next one.
    m_bTextureDirty = false;
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    // A text the renderer cannot draw leaves an empty texture: the label shows nothing.
    texture->initWithString(m_string.c_str(), _prepareTextDefinition(true));
    setTexture(texture);
    setTextureRect(CCRect(CCPoint(), texture->getContentSize()));
    if (m_shadowEnabled) {
        // Force is needed here: the settings equal the stored ones, so without it the call would
        // return early and the effect would not be renewed for the new bitmap.
        enableShadow(m_shadowColor, m_shadowSize, m_shadowOpacity, true);
    } else {
        disableShadow(true);
    }
    if (m_strokeEnabled) {
        enableStroke(m_strokeColor, m_strokeSize, true);
    } else {
        disableStroke(true);
    }
}

void CCLabelTTF::restartEffect(int tag) {
    // The old action goes first, so that a lookup by this tag later finds the new one. If creation
    // fails, the label runs no such effect until a later call or rebuild tries again.
    stopActionByTag(tag);
    const bool shadow = tag == kShadowTag;
    CCActionStroke* effect = shadow ? CCActionShadow::create(this) : CCActionStroke::create(this);
    if (!effect) return;
    effect->setTag(tag);
    effect->setOpacity(getOpacity());
    effect->setStrokeWidth(shadow ? m_shadowSize : m_strokeSize);
    const ccColor3B& colour = shadow ? m_shadowColor : m_strokeColor;
    // The colour is passed with full alpha; the label's opacity goes in separately, where
    // setOpacity can change it on the running effect.
    effect->setStrokeColor({colour.r, colour.g, colour.b, 255});
    runAction(effect);
}

// Restarts the effect only when a setting differs or force is set. The size comes last because its
// else branch holds the early return: going from size 1 to 2 restarts, repeating the same values
// without force does not. A blank text returns before anything is stored, so the values of that
// call are dropped.
void CCLabelTTF::enableShadow(const ccColor3B& color, float size, float opacity, bool force) {
    if (isBlankText(m_string)) return;
    bool changed = false;
    if (!m_shadowEnabled) {
        m_shadowEnabled = true;
        changed = true;
    }
    if (m_shadowColor != color) {
        m_shadowColor = color;
        changed = true;
    }
    if (m_shadowOpacity != opacity) {
        m_shadowOpacity = opacity;
        changed = true;
    }
    if (m_shadowSize != size) {
        m_shadowSize = size;
    } else if (!changed && !force) {
        return;
    }
    restartEffect(kShadowTag);
}

void CCLabelTTF::enableStroke(const ccColor3B& color, float size, bool force) {
    if (isBlankText(m_string)) return;
    bool changed = false;
    if (!m_strokeEnabled) {
        m_strokeEnabled = true;
        changed = true;
    }
    if (m_strokeColor != color) {
        m_strokeColor = color;
        changed = true;
    }
    if (m_strokeSize != size) {
        m_strokeSize = size;
    } else if (!changed && !force) {
        return;
    }
    restartEffect(kStrokeTag);
}

// Without stop only the flag changes: a running shadow goes on until the next rebuild, where
// initTexture finds the flag down and stops it.
void CCLabelTTF::disableShadow(bool stop) {
    m_shadowEnabled = false;
    if (stop) stopActionByTag(kShadowTag);
}

void CCLabelTTF::disableStroke(bool stop) {
    m_strokeEnabled = false;
    if (stop) stopActionByTag(kStrokeTag);
}

void CCLabelTTF::setShadowEnable(bool enabled) {
    // Raised here as well because enableShadow refuses a blank text: the flag then stays up, and
    // initTexture starts the shadow once there is a text to draw.
    m_shadowEnabled = enabled;
    if (enabled) {
        enableShadow(m_shadowColor, m_shadowSize, m_shadowOpacity, true);
    } else {
        disableShadow(true);
    }
}

void CCLabelTTF::setStrokeEnable(bool enabled) {
    m_strokeEnabled = enabled;
    if (enabled) {
        enableStroke(m_strokeColor, m_strokeSize, true);
    } else {
        disableStroke(true);
    }
}

void CCLabelTTF::setOpacity(uint8_t opacity) {
    myCCSprite::setOpacity(opacity);
    for (const int tag : {kStrokeTag, kShadowTag}) {
        // The cast gives null for a missing action or one of another type; a shadow passes it too,
        // being a kind of CCActionStroke.
        if (auto* effect = dynamic_cast<CCActionStroke*>(getActionByTag(tag))) effect->setOpacity(opacity);
    }
}

CCObject* CCLabelTTF::clone(CCObject* target) {
    auto* copy = target ? dynamic_cast<CCLabelTTF*>(target) : create();
    if (!copy) return nullptr;
    myCCSprite::clone(copy);
    copy->setHorizontalAlignment(m_hAlignment, true);
    copy->setVerticalAlignment(m_vAlignment, true);
    copy->setFontName(m_fontName.c_str(), true);
    copy->setFontSize(m_fFontSize, true);
    copy->setColor(getColor());
    copy->setFontWeight(m_nFontWeight, true);
    // The text goes last: the copy may render it inside this call, and by then the font settings
    // above are in place.
    copy->setString(m_string.c_str());
    return copy;
}

void CCLabelTTF::visit() {
    initTexture();
    myCCSprite::visit();
}

void CCLabelTTF::draw() {
    // Catches a change made since visit built the bitmap; with nothing pending it costs one test
    // of the flag.
    initTexture();
    if (!m_bEmpty) myCCSprite::draw();
}

}  // namespace quellix
