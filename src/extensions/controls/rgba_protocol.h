#pragma once

#include <cstdint>

#include "foundation/geometry/color.h"

namespace quellix {

class myCCNode;

/// What a node that takes a colour and an opacity offers; sprites, controls and nine-slice sprites do.
class CCRGBAProtocol {
public:
    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() = 0;
    virtual uint8_t getOpacity() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool modify) = 0;
    virtual bool isOpacityModifyRGB() = 0;

protected:
    ~CCRGBAProtocol() = default;
};

/// Whether the node takes a colour and an opacity.
bool takesColour(myCCNode* node);
void setNodeOpacity(myCCNode* node, uint8_t opacity);
void setNodeColor(myCCNode* node, const ccColor3B& color);
void setNodeOpacityModifyRGB(myCCNode* node, bool modify);

}  // namespace quellix
