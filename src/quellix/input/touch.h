#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/object/object.h"

namespace quellix {

/// One finger on the screen: where it is in the view (from the top left), and where in the game scene's
/// interface world, so that controls hit-test in the space in which they are drawn.
class CCTouch : public CCObject {
public:
    int getID() const { return m_nId; }
    /// Moves the touch to (x, y) in view coordinates; what was current becomes the previous position.
    void setTouchInfo(int id, float x, float y);

    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    /// In world coordinates, through the director's `convertToGL`.
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getDelta() const { return getLocation() - getPreviousLocation(); }
    CCPoint getLocationUI() const { return m_uiPoint; }
    CCPoint getPreviousLocationUI() const { return m_prevUiPoint; }

private:
    int m_nId = 0;
    CCPoint m_point;
    CCPoint m_prevPoint;
    CCPoint m_uiPoint;
    CCPoint m_prevUiPoint;
};

/// What the GL view hands each touch event to; never anything but null.
class CCEvent;

}  // namespace quellix
