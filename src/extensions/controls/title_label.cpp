/*
 * Recognises the two kinds of title label by trying a dynamic_cast to each concrete class, so the
 * titled controls can hold a title as a plain node. A null node or one of another kind matches
 * neither cast and gets the fallback result.
 */
#include "extensions/controls/title_label.h"

#include "extensions/controls/control.h"
#include "foundation/object/containers.h"
#include "quellix/label/label_bmfont.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

namespace {

const char* textOf(CCString* title) { return title ? title->getCString() : ""; }

}  // namespace

const char* labelTextOf(myCCNode* node) {
    if (auto* ttf = dynamic_cast<CCLabelTTF*>(node)) return ttf->getString();
    if (auto* bm = dynamic_cast<CCLabelBMFont*>(node)) return bm->getString();
    return nullptr;
}

bool setLabelText(myCCNode* node, const char* text) {
    if (auto* ttf = dynamic_cast<CCLabelTTF*>(node)) {
        ttf->setString(text);
    } else if (auto* bm = dynamic_cast<CCLabelBMFont*>(node)) {
        bm->setString(text);
    } else {
        return false;
    }
    return true;
}

// A missing title still makes a label, with empty text, so setLabelText can fill it in later.
myCCNode* systemFontTitle(CCString* title, const char* fontName, float fontSize) {
    return CCLabelTTF::create(textOf(title), fontName, fontSize, 0);
}

myCCNode* bitmapFontTitle(CCString* title, const char* fontFile) {
    return CCLabelBMFont::create(textOf(title), fontFile);
}

const char* systemFontNameOf(myCCNode* label) {
    auto* ttf = dynamic_cast<CCLabelTTF*>(label);
    return ttf ? ttf->getFontName() : "";
}

float systemFontSizeOf(myCCNode* label) {
    auto* ttf = dynamic_cast<CCLabelTTF*>(label);
    return ttf ? ttf->getFontSize() : 0;
}

const char* bitmapFontFileOf(myCCNode* label) {
    auto* bm = dynamic_cast<CCLabelBMFont*>(label);
    return bm ? bm->getFntFile() : "";
}

void takeNormalTitleOf(myCCNode* label, std::map<int, Ref<CCString>>& titles, std::map<int, ccColor3B>& colors) {
    const char* text = labelTextOf(label);
    // Assigning through the index replaces an entry that is already there, so a later call takes
    // over the normal title. The colour entry stays as it was when the label is no sprite.
    titles[CCControlStateNormal] = CCString::create(text ? text : "");
    if (auto* sprite = dynamic_cast<myCCSprite*>(label)) colors[CCControlStateNormal] = sprite->getColor();
}

}  // namespace quellix
