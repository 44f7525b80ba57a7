#pragma once

#include <memory>
#include <string>

#include "foundation/memory/pooled.h"
#include "quellix/label/bmfont_format.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

/// A text drawn from a bitmap font: a description file and its page image, one batched sprite per character.
/// The controls take it as a title label. Characters the font lacks are left out; a line feed starts a new line.
///
/// GL thread only.
class CCLabelBMFont : public myCCSpriteBatchNode {
    QX_POOLED(CCLabelBMFont)
public:
    static CCLabelBMFont* create(const char* text, const char* fntFile);
    /// Forgets the descriptions read so far.
    static void purgeCachedData();

    CCLabelBMFont();
    ~CCLabelBMFont() override = default;
    bool initWithString(const char* text, const char* fntFile);

    virtual void setString(const char* text);
    virtual const char* getString() const { return m_string.c_str(); }
    const char* getFntFile() const { return m_fntFile.c_str(); }

private:
    void createFontChars();

    std::string m_string;
    std::string m_fntFile;
    std::shared_ptr<const BMFontFile> m_font;
};

}  // namespace quellix
