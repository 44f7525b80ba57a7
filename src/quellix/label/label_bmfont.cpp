/*
 * Lays a text out as child sprites cut from a font's page image. Font descriptions are parsed once
 * and shared by file name, and each label holds its own share, so purging the cache does not
 * disturb living labels. initWithString must find both the description and the page before any
 * text is set; after that setString rebuilds all characters whenever the text changes.
 */
#include "quellix/label/label_bmfont.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/object/create.h"
#include "foundation/text/utf8.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

std::map<std::string, std::shared_ptr<const BMFontFile>, std::less<>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BMFontFile>, std::less<>> cache;
    return cache;
}

// Failures are not remembered, so the next label with the same file tries to read it again.
std::shared_ptr<const BMFontFile> fontOf(const std::string& fntFile) {
    if (const auto found = fontCache().find(fntFile); found != fontCache().end()) return found->second;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::optional<Bytes> bytes = files->getFileData(files->fullPathForFilename(fntFile));
    if (!bytes) {
        CCLog(kLogError, "CCLabelBMFont: cannot read the font %s", fntFile.c_str());
        return nullptr;
    }
    std::optional<BMFontFile> font =
        parseBMFont(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!font) {
        CCLog(kLogError, "CCLabelBMFont: %s describes no font", fntFile.c_str());
        return nullptr;
    }
    auto shared = std::make_shared<const BMFontFile>(std::move(*font));
    fontCache().emplace(fntFile, shared);
    return shared;
}

/// The page image beside the description file.
std::string pagePath(const std::string& fntFile, const std::string& page) {
    // "fonts/a.fnt" with page "a.png" gives "fonts/a.png"; without a slash the page name is used
    // as it is.
    const size_t slash = fntFile.find_last_of('/');
    return slash == std::string::npos ? page : fntFile.substr(0, slash + 1) + page;
}

}  // namespace

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile) {
    return createObjectWith<CCLabelBMFont>(&CCLabelBMFont::initWithString, text, fntFile);
}

void CCLabelBMFont::purgeCachedData() { fontCache().clear(); }

CCLabelBMFont::CCLabelBMFont() { m_pTypeName = "CCLabelBMFont"; }

bool CCLabelBMFont::initWithString(const char* text, const char* fntFile) {
    if (!checkThat(fntFile, "fntFile != NULL", "CCLabelBMFont: no font file")) return false;
    m_fntFile = fntFile;
    m_font = fontOf(m_fntFile);
    if (!m_font) return false;
    CCTexture2D* page = CCTextureCache::sharedTextureCache()->addImage(pagePath(m_fntFile, m_font->pageFile));
    if (!page) return false;
    // Room by bytes, at least one. Valid UTF-8 never has fewer bytes than UTF-16 units, so this
    // covers every character.
    initWithTexture(page, static_cast<uint32_t>(text ? std::max<size_t>(1, std::string_view(text).size()) : 1));
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Otherwise setString could take a repeated initialisation with the same text for no change.
    m_string.clear();
    setString(text);
    return true;
}

void CCLabelBMFont::setString(const char* text) {
    const std::string value = text ? text : "";
    // The child count lets an empty text through on a fresh label, which then gets the height of
    // one line.
    if (value == m_string && getChildrenCount() > 0) return;
    m_string = value;
    createFontChars();
}

void CCLabelBMFont::createFontChars() {
    removeAllChildrenWithCleanup(true);
    if (!m_font) return;
    const std::u16string units = utf8ToUtf16(m_string);
    // The file's numbers are ints; their sums over a text may pass int's range.
    const int64_t lineHeight = m_font->lineHeight;
    const auto lines = 1 + static_cast<int64_t>(std::count(units.begin(), units.end(), u'\n'));
    const float totalHeight = float(lineHeight * lines);
    int64_t penX = 0, penY = 0, widest = 0;
    uint32_t previous = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t c = units[i];
        if (c == u'\n') {
            penX = 0;
            penY -= lineHeight;
            previous = 0;
            continue;
        }
        const auto found = m_font->chars.find(c);
        // A missing character moves nothing and leaves previous alone, so kerning applies across
        // the gap.
        if (found == m_font->chars.end()) continue;
        const BMFontChar& glyph = found->second;
        if (const auto kerning = m_font->kernings.find({previous, c}); kerning != m_font->kernings.end()) {
            penX += kerning->second;
        }
        const CCRect rect(float(glyph.x), float(glyph.y), float(glyph.width), float(glyph.height));
        if (myCCSprite* sprite = myCCSprite::createWithTexture(getTexture(), rect)) {
            // The lower left corner is what gets placed, hence the glyph's height is subtracted
            // too. On the second of two lines of 30, a glyph with yOffset 4 and height 20 stands
            // at 60 - 30 - 4 - 20 = 6.
            sprite->setAnchorPoint(CCPoint(0, 0));
            // Rows count down from the top of the text; the node's y goes up.
            sprite->setPosition(
                CCPoint(float(penX + glyph.xOffset), totalHeight + float(penY - glyph.yOffset - glyph.height)));
            // The tag is the index in the UTF-16 text, so line feeds and missing characters leave
            // gaps.
            addChild(sprite, 0, static_cast<int>(i));
        }
        penX += glyph.xAdvance;
        // Measured by advances, not by the pictures' widths, and taken over all lines.
        widest = std::max(widest, penX);
        previous = c;
    }
    setContentSize(CCSize(float(widest), totalHeight));
}

}  // namespace quellix
