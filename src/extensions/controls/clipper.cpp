/*
 * Confines a control's drawing and touches to its own rectangle: visit draws between the begin and
 * end of a scissor clip, and touchHitInside tests the world rectangle that worldRectOf works out.
 */
#include "extensions/controls/clipper.h"

#include "quellix/input/touch.h"

namespace quellix {

CCRect worldRectOf(myCCNode* node, const CCSize& size) {
    CCPoint origin = node->convertToWorldSpace(CCPoint(0, 0));
    float sx = node->getScaleX();
    float sy = node->getScaleY();
    for (myCCNode* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        sx *= ancestor->getScaleX();
        sy *= ancestor->getScaleY();
    }
    // With a negative scale the node extends to the left of its origin: at x 300, scale -2 and
    // width 100, the rectangle starts at 100 and is 200 wide.
    if (sx < 0) {
        origin.x += sx * size.width;
        sx = -sx;
    }
    if (sy < 0) {
        origin.y += sy * size.height;
        sy = -sy;
    }
    return CCRect(origin.x, origin.y, sx * size.width, sy * size.height);
}

CCControlClipper::CCControlClipper() : m_clip("CCControlClipper-before", "CCControlClipper-after") {
    m_pTypeName = "CCControlClipper";
}

CCObject* CCControlClipper::clone(CCObject* target) {
    Ref<CCControlClipper> copy = dynamic_cast<CCControlClipper*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    CCControl::clone(copy);
    return copy.get();
}

CCRect CCControlClipper::getViewRect() { return worldRectOf(this, getContentSize()); }

bool CCControlClipper::touchHitInside(CCObject* object) {
    // The parent is asked first, so a touch cut off by an outer clipper is refused here too.
    if (m_pParent && !m_pParent->touchHitInside(object)) return false;
    auto* touch = dynamic_cast<CCTouch*>(object);
    if (!touch) return false;
    const CCPoint world = convertToWorldSpace(convertToNodeSpace(touch->getLocationUI()));
    return getViewRect().containsPoint(world);
}

void CCControlClipper::visit() {
    if (!isVisible()) return;
    // Keeps m_clip alive until its end has run, should drawing release the control.
    const Ref<CCControlClipper> held = this;
    m_clip.begin(this, getContentSize());
    CCControl::visit();
    m_clip.end();
}

}  // namespace quellix
