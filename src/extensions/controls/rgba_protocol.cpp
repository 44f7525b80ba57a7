/*
 * Passes opacity, colour and the flag for opacity modifying the colour on to a node whose kind is
 * found at run time. The CCRGBAProtocol side is tried first, then myCCSprite; a node that is
 * neither, or a null pointer, is left alone, so callers need not test takesColour first.
 */
#include "extensions/controls/rgba_protocol.h"

#include "quellix/sprites/sprite.h"

namespace quellix {

bool takesColour(myCCNode* node) { return dynamic_cast<CCRGBAProtocol*>(node) || dynamic_cast<myCCSprite*>(node); }

void setNodeOpacity(myCCNode* node, uint8_t opacity) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) {
        rgba->setOpacity(opacity);
    } else if (auto* sprite = dynamic_cast<myCCSprite*>(node)) {
        sprite->setOpacity(opacity);
    }
}

void setNodeColor(myCCNode* node, const ccColor3B& color) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) {
        rgba->setColor(color);
    } else if (auto* sprite = dynamic_cast<myCCSprite*>(node)) {
        sprite->setColor(color);
    }
}

void setNodeOpacityModifyRGB(myCCNode* node, bool modify) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) {
        rgba->setOpacityModifyRGB(modify);
    } else if (auto* sprite = dynamic_cast<myCCSprite*>(node)) {
        sprite->setOpacityModifyRGB(modify);
    }
}

}  // namespace quellix
