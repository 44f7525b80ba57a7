/*
 * Tracks a finger's current and previous positions, in the view and in the running scene's
 * interface world.
 */
#include "quellix/input/touch.h"

#include "quellix/base/director.h"
#include "quellix/scene/scene.h"

namespace quellix {

void CCTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point = CCPoint(x, y);
    m_prevUiPoint = m_uiPoint;
    myCCScene* scene = myCCDirector::sharedDirector()->getRunningScene();
    // Without a running scene the world location stands in; it is computed from m_point, which
    // must therefore be updated first.
    m_uiPoint = scene ? scene->screenToUIWorld(x, y) : getLocation();
}

CCPoint CCTouch::getLocation() const { return myCCDirector::sharedDirector()->convertToGL(m_point); }

CCPoint CCTouch::getPreviousLocation() const { return myCCDirector::sharedDirector()->convertToGL(m_prevPoint); }

}  // namespace quellix
