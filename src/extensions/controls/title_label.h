#pragma once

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

}  // namespace quellix
