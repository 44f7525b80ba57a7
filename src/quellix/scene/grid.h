#pragma once

#include "foundation/object/object.h"

namespace quellix {

class myCCNode;

/// A grid effect that draws a node through a texture of its own, around the node's visit.
class CCGridBase : public CCObject {
public:
    virtual bool isActive() const = 0;
    virtual void beforeDraw() = 0;
    virtual void afterDraw(myCCNode* target) = 0;
};

}  // namespace quellix
