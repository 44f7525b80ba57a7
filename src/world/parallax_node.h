#pragma once

#include <vector>

#include "foundation/geometry/geometry.h"
#include "quellix/scene/node.h"

namespace quellix {

/// One child of a parallax node: the child (not retained: the node holds it as a child), the share of the node's
/// movement it follows, and where it sits when the node is at the origin.
struct CCPointObject {
    myCCNode* child = nullptr;
    CCPoint ratio;
    CCPoint offset;
};

/// Moves each child by its own share of the node's movement, so that far layers pan more slowly than near ones.
class myCCParallaxNode : public myCCNode {
public:
    static myCCParallaxNode* create();
    bool init() { return true; }

    void addChild(myCCNode* child, int z, const CCPoint& ratio, const CCPoint& offset);
    /// Not for a parallax node: only logs a failed assertion.
    void addChild(myCCNode* child, int z, int tag) override;
    void removeChild(myCCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;
    const std::vector<CCPointObject>& getParallaxArray() const { return m_parallax; }

private:
    CCPoint absolutePosition();

    std::vector<CCPointObject> m_parallax;
    CCPoint m_lastPosition{-100, -100};
};

}  // namespace quellix
