/*
 * A node whose children follow its movement at their own ratios. Adding a child records its ratio
 * and offset beside the ordinary child list, and removal has to clear both. On each visit the
 * summed position of the node and its ancestors is compared with the last one used, and a change
 * moves the recorded children before the base class visits them.
 */
#include "world/parallax_node.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "foundation/object/create.h"

namespace quellix {

myCCParallaxNode* myCCParallaxNode::create() { return createObject<myCCParallaxNode>(); }

void myCCParallaxNode::addChild(myCCNode* child, int z, const CCPoint& ratio, const CCPoint& offset) {
    if (!checkThat(child != nullptr, "child != NULL", "Argument must be non-nil")) return;
    m_parallax.push_back({child, ratio, offset});
    const CCPoint& position = getPosition();
    child->setPosition(position.x * ratio.x + offset.x, position.y * ratio.y + offset.y);
    myCCNode::addChild(child, z, child->getTag());
}

void myCCParallaxNode::addChild(myCCNode*, int, int) {
    checkThat(false, "0", "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void myCCParallaxNode::removeChild(myCCNode* child, bool cleanup) {
    // The record goes first, or visit would keep positioning a child that has left the node.
    std::erase_if(m_parallax, [child](const CCPointObject& point) { return point.child == child; });
    myCCNode::removeChild(child, cleanup);
}

void myCCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    m_parallax.clear();
    myCCNode::removeAllChildrenWithCleanup(cleanup);
}

// Adds up positions alone; scale and rotation of the ancestors do not count.
CCPoint myCCParallaxNode::absolutePosition() {
    CCPoint position = getPosition();
    for (myCCNode* node = getParent(); node; node = node->getParent()) {
        position = CCPoint(position.x + node->getPosition().x, position.y + node->getPosition().y);
    }
    return position;
}

void myCCParallaxNode::visit() {
    const CCPoint position = absolutePosition();
    if (std::fabs(position.x - m_lastPosition.x) > 1e-6f || std::fabs(position.y - m_lastPosition.y) > 1e-6f) {
        for (const CCPointObject& point : m_parallax) {
            // Subtracting the position cancels the movement inherited from the parents, leaving
            // the scaled part. At x 100 with ratio 0.5 and offset 10, the child is set to -40 and
            // so appears at 60.
            point.child->setPosition(-position.x + position.x * point.ratio.x + point.offset.x,
                                     -position.y + position.y * point.ratio.y + point.offset.y);
        }
        m_lastPosition = position;
    }
    myCCNode::visit();
}

}  // namespace quellix
