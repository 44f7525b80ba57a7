#pragma once

#include <map>

#include "foundation/geometry/color.h"
#include "foundation/object/ref.h"

namespace quellix {

class CCString;
class myCCNode;

// What the titled controls do with a title label of either kind: a system-font or a bitmap-font label.

/// The text of a system-font or bitmap-font label; null for any other node.
const char* labelTextOf(myCCNode* node);
/// Sets it; false for a node that is not such a label.
bool setLabelText(myCCNode* node, const char* text);

/// A new label showing the title, "" for none.
myCCNode* systemFontTitle(CCString* title, const char* fontName, float fontSize);
myCCNode* bitmapFontTitle(CCString* title, const char* fontFile);

/// The font of a label of that kind; "" or 0 for any other node.
const char* systemFontNameOf(myCCNode* label);
float systemFontSizeOf(myCCNode* label);
const char* bitmapFontFileOf(myCCNode* label);

/// Enters the label's text, "" for none, as the normal state's title and, when the label is a sprite, its colour as
/// the normal state's title colour.
void takeNormalTitleOf(myCCNode* label, std::map<int, Ref<CCString>>& titles, std::map<int, ccColor3B>& colors);

}  // namespace quellix
