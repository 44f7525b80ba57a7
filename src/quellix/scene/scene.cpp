/*
 * Fits the scene to the window size and restarts priority numbering after each visit.
 */
#include "quellix/scene/scene.h"

#include "quellix/base/director.h"

namespace quellix {

myCCScene::myCCScene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

bool myCCScene::init() {
    setContentSize(myCCDirector::sharedWinSize());
    return true;
}

void myCCScene::visit() {
    myCCNode::visit();
    // Resetting earlier would clear the dirty flag before the children's visit could see it.
    resetPriorityNumbering();
}

CCPoint myCCScene::screenToUIWorld(float x, float y) {
    return myCCDirector::sharedDirector()->convertToGL(CCPoint(x, y));
}

}  // namespace quellix
