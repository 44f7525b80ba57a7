/*
 * Shows a text either as glyph sprites cut from a shared font cache texture or, when a glyph
 * cannot be placed there, through a single CCLabelTTF child, the fallback. rebuild chooses between
 * the two for the whole text. While the fallback exists, text, font and effect calls are passed on
 * to it, and children are handled as plain node children instead of batched sprites. A new font
 * name or size only marks the label dirty, which visit or updateGlyphQuads settles, while a new
 * alignment moves the glyphs at once.
 */
#include "quellix/label/label_ftc.h"

#include <algorithm>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "foundation/text/utf8.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/font_cache.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/effects/action_stroke.h"

namespace quellix {

CCLabelFTC* CCLabelFTC::create() { return createObject<CCLabelFTC>(); }

// Passes horizontal alignment 1, whereas the short initWithString passes 0.
CCLabelFTC* CCLabelFTC::create(const char* text, const char* fontName, float fontSize, int weight) {
    return create(text, fontName, fontSize, CCSizeZero, 1, 0, weight);
}

CCLabelFTC* CCLabelFTC::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               int hAlignment, int weight) {
    return create(text, fontName, fontSize, dimensions, hAlignment, 0, weight);
}

CCLabelFTC* CCLabelFTC::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               int hAlignment, int vAlignment, int weight) {
    return createObjectWith<CCLabelFTC>([&](CCLabelFTC& label) {
        return label.initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment, weight);
    });
}

CCLabelFTC::CCLabelFTC() { m_pTypeName = "CCLabelFTC"; }

// The node's own destruction lets the fallback go with the other children.
CCLabelFTC::~CCLabelFTC() = default;

// On a fresh label the empty text equals m_string, so setString returns at once and no glyphs are
// made.
bool CCLabelFTC::init() {
    return initWithString("", CCLabelTTF::kDefaultFont, CCLabelTTF::kDefaultFontSize, CCSizeZero, 0, 0, 0);
}

bool CCLabelFTC::initWithString(const char* text, const char* fontName, float fontSize, int weight) {
    return initWithString(text, fontName, fontSize, CCSizeZero, 0, 0, weight);
}

bool CCLabelFTC::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                int hAlignment, int weight) {
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, 0, weight);
}

bool CCLabelFTC::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& /*dimensions*/,
                                int hAlignment, int vAlignment, int /*weight*/) {
    if (!myCCSpriteBatchNode::init()) return false;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // Font name and size must be in place before setString, because rebuild picks the cache by
    // them.
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    setString(text);
    return true;
}

// Looked up on every call, so a changed name or size leads to another cache without further steps.
// Sizes that convert to the same int share one cache. The callers allow for null.
CCFontCache* CCLabelFTC::fontCache() const {
    return CCFontCacheManager::SharedFontCacheManager()->GetFontCache(m_fontName, saturate<int>(m_fFontSize));
}

// Text

void CCLabelFTC::setString(const char* text) {
    // Null is ignored and does not clear the label; the same text again costs nothing.
    if (!text || m_string == text) return;
    m_string = text;
    setCurrentString(utf8ToUtf16(m_string));
    rebuild();
}

void CCLabelFTC::rebuild() {
    // Once all glyphs are in the cache, a fallback left from an earlier text is no longer needed
    // and goes before the sprites are made.
    if (checkAndDealFontCache()) {
        removeFallback();
        makeFontCacheNode();
        return;
    }
    // An existing fallback already has the looks and font passed on by the setters, so it only
    // needs the text.
    if (m_pFallback) {
        m_pFallback->setString(m_string.c_str());
        return;
    }
    m_pFallback = CCLabelTTF::create(m_string.c_str(), m_fontName.c_str(), m_fFontSize, 0);
    if (!m_pFallback) return;
    // It stands where the glyph row would, in the label's colour and effects.
    m_pFallback->setAnchorPoint(CCPoint(0, 0));
    m_pFallback->setPosition(CCPoint(0, 0));
    m_pFallback->setColor(getColor());
    // Asks the base class directly: m_pFallback is already set, so the label's own getOpacity
    // would return the new fallback's value.
    m_pFallback->setOpacity(myCCSpriteBatchNode::getOpacity());
    m_pFallback->setShadowColor(m_shadowColor);
    m_pFallback->setShadowOpacity(m_shadowOpacity);
    m_pFallback->setShadowSize(m_shadowSize);
    m_pFallback->setStrokeColor(m_strokeColor);
    m_pFallback->setStrokeSize(m_strokeSize);
    // Switched on last, so that the effects start with the colours and sizes set above.
    if (m_shadowEnabled) m_pFallback->setShadowEnable(true);
    if (m_strokeEnabled) m_pFallback->setStrokeEnable(true);
    // Added as a plain node child, because a sprite batch takes only sprites that share its
    // texture.
    myCCNode::addChild(m_pFallback);
    setContentSize(m_pFallback->getContentSize());
}

const char* CCLabelFTC::getString() { return m_pFallback ? m_pFallback->getString() : m_string.c_str(); }

bool CCLabelFTC::isStringEmpty() { return m_pFallback ? m_pFallback->isStringEmpty() : m_string.empty(); }

void CCLabelFTC::setCurrentString(std::u16string units) {
    m_units = std::move(units);
    ++m_nQuadChangeCount;
}

// Makes sure every unit of the text is in the cache and tells whether that worked. One glyph that
// cannot be placed is enough to send the whole text to the fallback.
bool CCLabelFTC::checkAndDealFontCache() {
    CCFontCache* cache = fontCache();
    // An empty text needs no glyph, so it succeeds even without a cache.
    if (m_units.empty()) return true;
    if (!cache) return false;
    bool added = false;
    bool placed = true;
    for (const char16_t unit : m_units) {
        if (cache->IsCache(unit)) continue;
        // A missing glyph is drawn by a temporary one-character label, and its texture is then
        // filled into the cache.
        CCLabelTTF* glyph = CCLabelTTF::create(utf16UnitToUtf8(unit).c_str(), m_fontName.c_str(), m_fFontSize,
                                               ccFontDefinition::kBoldWeight);
        CCRect rect;
        if (!glyph || !cache->FillToTexture(unit, glyph->getTexture(), rect)) {
            placed = false;
            break;
        }
        added = true;
    }
    // The glyphs placed before a failure are drawn as well: later labels will use them.
    if (added) {
        // Once after all fills, not once for each glyph.
        cache->RefreshTexture();
        // Sprites made before the refresh go here as well, since after a failure makeFontCacheNode
        // does not run to replace them.
        removeGlyphSprites();
    }
    return placed;
}

// Builds the row anew from the cache. Without a cache or a texture the old sprites are gone and
// nothing replaces them.
void CCLabelFTC::makeFontCacheNode() {
    removeGlyphSprites();
    CCFontCache* cache = fontCache();
    CCTexture2D* texture = cache ? cache->getTexture() : nullptr;
    if (!texture) return;
    const float width = texture->getContentSizeInPixels().width;
    const float height = texture->getContentSizeInPixels().height;
    initWithTexture(texture, kGlyphCapacity);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderChannelRenderAlpha"));
    // Must precede the loop, which adds the offsets computed here to each position.
    alignText();
    float pen = 0;
    for (size_t i = 0; i < m_units.size(); ++i) {
        const CCFontCache::FontInfo info = cache->GetSingleFontInfo(m_units[i]);
        // Pixels counted from the top of the texture. At a texture height of 512, a glyph at y 128
        // with height 32 gets v 0.75 for its upper edge and 0.6875 for its lower one.
        const float x = float(info.x), y = float(info.y), w = float(info.width), h = float(info.height);
        myCCSprite* glyph = myCCSprite::createWithTexture(texture, CCRect(x, y, w, h));
        if (!glyph) continue;
        // This colour stands for the texture channel that holds the glyph, not for the colour of
        // the text, so it must not be replaced by the label's colour.
        glyph->setColor(CCFontCache::channelColour(info.channel));
        glyph->setAnchorPoint(CCPoint(0, 0));
        glyph->setContentSize(CCSize(w, h));
        // The cache texture holds its rows bottom up, the packer counts them top down.
        glyph->setTextureUV(x / width, 1 - y / height, (x + w) / width, 1 - (y + h) / height);
        glyph->setPosition(CCPoint(pen + m_fOffsetX, m_fOffsetY));
        pen += w;
        // The tag is the unit's index, by which moveGlyphs finds the sprite again. Children added
        // from outside need tags beyond the length of the text.
        myCCSpriteBatchNode::addChild(glyph, 0, static_cast<int>(i));
    }
}

// The width is the sum of the cached glyph widths and the height that of the tallest; without a
// cache both are zero. Callers run this before they place glyphs, as it resets the offsets.
void CCLabelFTC::alignText() {
    CCFontCache* cache = fontCache();
    float textWidth = 0, textHeight = 0;
    if (cache) {
        for (const char16_t unit : m_units) {
            const CCFontCache::FontInfo info = cache->GetSingleFontInfo(unit);
            textWidth += float(info.width);
            textHeight = std::max(textHeight, float(info.height));
        }
    }
    setContentSize(CCSize(textWidth, textHeight));
    const CCSize size = getContentSize();
    m_fOffsetX = 0;
    m_fOffsetY = 0;
    if (textWidth < size.width) {
        if (m_hAlignment == 1) m_fOffsetX = (size.width - textWidth) / 2;
        if (m_hAlignment == 2) m_fOffsetX = size.width - textWidth;
    }
    if (textHeight < size.height) {
        if (m_vAlignment == 0) m_fOffsetY = size.height - textHeight;
        if (m_vAlignment == 1) m_fOffsetY = (size.height - textHeight) / 2;
    }
}

// Places the existing sprites again without rebuilding them.
void CCLabelFTC::moveGlyphs() {
    alignText();
    CCFontCache* cache = fontCache();
    if (!cache) return;
    float pen = 0;
    for (size_t i = 0; i < m_units.size(); ++i) {
        if (myCCNode* glyph = getChildByTag(static_cast<int>(i))) {
            glyph->setPosition(CCPoint(pen + m_fOffsetX, m_fOffsetY));
        }
        // Advances even when a sprite is absent, so the glyphs after it keep their places.
        pen += float(cache->GetSingleFontInfo(m_units[i]).width);
    }
}

void CCLabelFTC::removeGlyphSprites() {
    // A copy that also retains the children, because removeChild changes m_children during the
    // walk. Every child except the fallback goes, including those added from outside.
    const std::vector<Ref<myCCNode>> children(m_children.begin(), m_children.end());
    for (const Ref<myCCNode>& child : children) {
        if (child.get() != m_pFallback) myCCSpriteBatchNode::removeChild(child.get(), true);
    }
}

void CCLabelFTC::removeFallback() {
    if (!m_pFallback) return;
    CCLabelTTF* fallback = m_pFallback;
    // Cleared before the removal, so that nothing called meanwhile is passed on to a label that is
    // leaving.
    m_pFallback = nullptr;
    myCCNode::removeChild(fallback, true);
}

// Font and layout

const char* CCLabelFTC::getFontName() { return m_pFallback ? m_pFallback->getFontName() : m_fontName.c_str(); }

void CCLabelFTC::setFontName(const char* name, bool update) {
    if (m_pFallback) {
        m_pFallback->setFontName(name, update);
        return;
    }
    if (!name || m_fontName == name) return;
    m_fontName = name;
    // The rebuild waits for the next visit or updateGlyphQuads, so several changes cost only one.
    // Without update, the new font shows when something else causes a rebuild.
    if (!m_string.empty() && update) m_bDirty = true;
}

float CCLabelFTC::getFontSize() { return m_pFallback ? m_pFallback->getFontSize() : m_fFontSize; }

void CCLabelFTC::setFontSize(float size, bool update) {
    if (m_pFallback) {
        m_pFallback->setFontSize(size, update);
        return;
    }
    if (m_fFontSize == size) return;
    m_fFontSize = size;
    if (!m_string.empty() && update) m_bDirty = true;
}

int CCLabelFTC::getHorizontalAlignment() { return m_pFallback ? m_pFallback->getHorizontalAlignment() : m_hAlignment; }

void CCLabelFTC::setHorizontalAlignment(int alignment, bool update) {
    // Kept here even while a fallback shows, so the alignment still holds when the label returns
    // to glyphs.
    m_hAlignment = alignment;
    if (m_pFallback) {
        m_pFallback->setHorizontalAlignment(alignment, update);
        return;
    }
    moveGlyphs();
}

int CCLabelFTC::getVerticalAlignment() { return m_pFallback ? m_pFallback->getVerticalAlignment() : m_vAlignment; }

void CCLabelFTC::setVerticalAlignment(int alignment, bool update) {
    m_vAlignment = alignment;
    if (m_pFallback) {
        m_pFallback->setVerticalAlignment(alignment, update);
        return;
    }
    moveGlyphs();
}

// Looks

void CCLabelFTC::setFontFillColor(const ccColor3B& color, bool /*update*/) {
    if (m_pFallback) m_pFallback->setColor(color);
    // The label takes the colour too, as rebuild copies it into any later fallback.
    setColor(color);
}

void CCLabelFTC::enableShadow(const ccColor3B& color, float size, float opacity, bool force) {
    // The old values are saved before they are overwritten, to tell below whether anything
    // changed.
    const ccColor3B oldColor = m_shadowColor;
    const float oldSize = m_shadowSize, oldOpacity = m_shadowOpacity;
    const bool wasEnabled = m_shadowEnabled;
    m_shadowColor = color;
    m_shadowSize = size;
    m_shadowOpacity = opacity;
    m_shadowEnabled = true;
    if (m_pFallback) {
        m_pFallback->enableShadow(color, size, opacity, force);
        return;
    }
    // The settings are kept, but an empty text starts no effect.
    if (m_string.empty()) return;
    const bool changed = oldColor != color || !wasEnabled;
    // An effect already running with the same values is left alone unless force is set.
    if (size == oldSize && opacity == oldOpacity && !changed && !force) return;
    runEffect(CCActionShadow::create(this), CCLabelTTF::kShadowTag, size, color);
}

void CCLabelFTC::runEffect(CCActionStroke* effect, int tag, float size, const ccColor3B& color) {
    // At most one effect runs per tag. The old one is stopped even if the new one could not be
    // created.
    stopActionByTag(tag);
    if (!effect) return;
    effect->setTag(tag);
    effect->setStrokeWidth(size);
    effect->setStrokeColor({color.r, color.g, color.b, 255});
    runAction(effect);
}

// True only when the rebuild ended in a fallback. False means either that nothing was dirty or
// that the glyph sprites are fresh, and in both cases the caller goes on with glyphs.
bool CCLabelFTC::rebuildIfDirty() {
    if (!m_bDirty) return false;
    m_bDirty = false;
    setCurrentString(utf8ToUtf16(m_string));
    rebuild();
    return m_pFallback != nullptr;
}

void CCLabelFTC::updateGlyphQuads() {
    if (m_pFallback || rebuildIfDirty()) return;
    // Walked by position: an update may move others in the list.
    const std::vector<myCCSprite*>& glyphs = getDescendants();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // The list also holds deeper descendants; only direct children are updated from here.
        if (glyphs[i]->getParent() == this) glyphs[i]->updateTransform();
    }
}

void CCLabelFTC::disableShadow(bool stop) {
    m_shadowEnabled = false;
    if (m_pFallback) {
        m_pFallback->disableShadow(stop);
        return;
    }
    // The label's own effect is stopped whatever the argument says; stop only reaches the
    // fallback.
    stopActionByTag(CCLabelTTF::kShadowTag);
}

bool CCLabelFTC::getShadowEnable() { return m_pFallback ? m_pFallback->getShadowEnable() : m_shadowEnabled; }

void CCLabelFTC::setShadowEnable(bool enabled) {
    m_shadowEnabled = enabled;
    if (m_pFallback) {
        m_pFallback->setShadowEnable(enabled);
    } else if (enabled) {
        // Forced, because m_shadowEnabled is already true by now and enableShadow would see no
        // change in the unchanged values.
        enableShadow(m_shadowColor, m_shadowSize, m_shadowOpacity, true);
    } else {
        disableShadow(true);
    }
}

ccColor3B CCLabelFTC::getShadowColor() { return m_pFallback ? m_pFallback->getShadowColor() : m_shadowColor; }

void CCLabelFTC::setShadowColor(const ccColor3B& color) {
    // Stored here as well as in the fallback, so that one created later starts with it.
    m_shadowColor = color;
    if (m_pFallback) m_pFallback->setShadowColor(color);
    ++m_nQuadChangeCount;
}

float CCLabelFTC::getShadowOpacity() { return m_pFallback ? m_pFallback->getShadowOpacity() : m_shadowOpacity; }

void CCLabelFTC::setShadowOpacity(float opacity) {
    m_shadowOpacity = opacity;
    if (m_pFallback) m_pFallback->setShadowOpacity(opacity);
    ++m_nQuadChangeCount;
}

float CCLabelFTC::getShadowSize() { return m_pFallback ? m_pFallback->getShadowSize() : m_shadowSize; }

void CCLabelFTC::setShadowSize(float size) {
    m_shadowSize = size;
    if (m_pFallback) m_pFallback->setShadowSize(size);
    ++m_nQuadChangeCount;
}

void CCLabelFTC::enableStroke(const ccColor3B& color, float size, bool force) {
    const ccColor3B oldColor = m_strokeColor;
    const float oldSize = m_strokeSize;
    const bool wasEnabled = m_strokeEnabled;
    m_strokeColor = color;
    m_strokeSize = size;
    m_strokeEnabled = true;
    if (m_pFallback) {
        m_pFallback->enableStroke(color, size, force);
        return;
    }
    if (m_string.empty()) return;
    const bool changed = oldColor != color || !wasEnabled;
    if (size == oldSize && !changed && !force) return;
    CCActionStroke* stroke = CCActionStroke::create(this);
    // Unlike the shadow, the stroke is given the label's opacity as it is at this moment.
    if (stroke) stroke->setOpacity(getOpacity());
    runEffect(stroke, CCLabelTTF::kStrokeTag, size, color);
}

void CCLabelFTC::disableStroke(bool stop) {
    m_strokeEnabled = false;
    if (m_pFallback) {
        m_pFallback->disableStroke(stop);
        return;
    }
    stopActionByTag(CCLabelTTF::kStrokeTag);
}

bool CCLabelFTC::getStrokeEnable() { return m_pFallback ? m_pFallback->getStrokeEnable() : m_strokeEnabled; }

void CCLabelFTC::setStrokeEnable(bool enabled) {
    m_strokeEnabled = enabled;
    if (m_pFallback) {
        m_pFallback->setStrokeEnable(enabled);
    } else if (enabled) {
        // Forced for the same reason as the shadow: the flag and the values already match.
        enableStroke(m_strokeColor, m_strokeSize, true);
    } else {
        disableStroke(true);
    }
}

ccColor3B CCLabelFTC::getStrokeColor() { return m_pFallback ? m_pFallback->getStrokeColor() : m_strokeColor; }

void CCLabelFTC::setStrokeColor(const ccColor3B& color) {
    m_strokeColor = color;
    if (m_pFallback) m_pFallback->setStrokeColor(color);
}

float CCLabelFTC::getStrokeSize() { return m_pFallback ? m_pFallback->getStrokeSize() : m_strokeSize; }

void CCLabelFTC::setStrokeSize(float size) {
    m_strokeSize = size;
    if (m_pFallback) m_pFallback->setStrokeSize(size);
}

uint8_t CCLabelFTC::getOpacity() { return m_pFallback ? m_pFallback->getOpacity() : myCCSpriteBatchNode::getOpacity(); }

void CCLabelFTC::setOpacity(uint8_t opacity) {
    if (m_pFallback) m_pFallback->setOpacity(opacity);
    // The base keeps the value even with a fallback, since rebuild reads it from there.
    myCCSpriteBatchNode::setOpacity(opacity);
}

// Children

CCObject* CCLabelFTC::clone(CCObject* /*target*/) { return nullptr; }

// A null child is passed on with z 0 and the invalid tag, without being dereferenced here.
void CCLabelFTC::addChild(myCCNode* child) { addChild(child, child ? child->getZOrder() : 0); }

void CCLabelFTC::addChild(myCCNode* child, int z) { addChild(child, z, child ? child->getTag() : kCCNodeTagInvalid); }

void CCLabelFTC::addChild(myCCNode* child, int z, int tag) {
    if (m_pFallback) {
        // Such a child is held but not drawn while the fallback shows, because visit then goes to
        // the fallback alone.
        myCCNode::addChild(child, z, tag);
    } else {
        myCCSpriteBatchNode::addChild(child, z, tag);
    }
}

void CCLabelFTC::insertChild(myCCNode* child, int z) {
    if (m_pFallback) {
        myCCNode::addChild(child, z);
    } else if (auto* sprite = dynamic_cast<myCCSprite*>(child)) {
        myCCSpriteBatchNode::insertChild(sprite, static_cast<unsigned>(std::max(z, 0)));
    }
}

void CCLabelFTC::removeChild(myCCNode* child, bool cleanup) {
    if (!child) return;
    if (child == m_pFallback) {
        // Takes this way so that m_pFallback is cleared too; the fallback is removed with cleanup
        // whatever was asked.
        removeFallback();
    } else if (m_pFallback) {
        myCCNode::removeChild(child, cleanup);
    } else {
        myCCSpriteBatchNode::removeChild(child, cleanup);
    }
}

// Spares the fallback, so a label in that mode keeps its text. Glyph sprites stay away until the
// next rebuild.
void CCLabelFTC::removeAllChildrenWithCleanup(bool /*cleanup*/) { removeGlyphSprites(); }

void CCLabelFTC::reorderChild(myCCNode* child, int z) {
    if (m_pFallback) {
        myCCNode::reorderChild(child, z);
    } else {
        myCCSpriteBatchNode::reorderChild(child, z);
    }
}

void CCLabelFTC::visit() {
    if (!m_bVisible) return;
    if (m_pFallback) {
        // Only the fallback, in the label's own space.
        m_pFallback->initTexture();
        // Read after initTexture and set before transform, since the anchor's offset depends on
        // the content size.
        setContentSize(m_pFallback->getContentSize());
        const MatrixScope matrix;
        transform();
        m_pFallback->visit();
        return;
    }
    if (rebuildIfDirty()) {
        // Now there is a fallback, so the second call takes the branch above and goes no deeper.
        visit();
        return;
    }
    myCCSpriteBatchNode::visit();
}

}  // namespace quellix
