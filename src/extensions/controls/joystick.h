#pragma once

#include "quellix/scene/layer.h"

namespace quellix {

class myCCSprite;

/// The on-screen stick that moves the player: a disc and a thumb, a circular travel limit, a thumb that eases
/// toward the finger every frame, and a follow-touch mode in which the stick shows up where the finger lands and
/// fades out after release. Scripts poll its direction and deflection; it sends no events.
///
/// While active the touch dispatcher holds it: deactivate it before dropping it.
class CCJoystick : public myCCLayer {
    QX_POOLED(CCJoystick)
public:
    /// The touch priority; it swallows the touches it takes.
    static constexpr int kTouchPriority = -10;

    /// The disc and the thumb are named images of the csprite file, which may arrive later. Null without a file or
    /// either name.
    static CCJoystick* Create(const CCPoint& centre, float radius, const char* cspriteFile,
                              const char* backgroundAnimation, const char* thumbAnimation);

    CCJoystick();
    bool init(const CCPoint& centre, float radius, const char* cspriteFile, const char* backgroundAnimation,
              const char* thumbAnimation);

    bool isActive() const { return m_active; }
    /// Off, a touch that is held ends as if released; the same state again does nothing.
    void setActive(bool active);
    bool isFollowTouch() const { return m_followTouch; }
    void setFollowTouch(bool follow) { m_followTouch = follow; }
    void setTrackBoundbox(const CCRect& box) { m_trackBoundBox = box; }
    /// The unit vector from the centre to the target; (0, 0) at rest.
    CCPoint getDirection();
    /// How far the target is from the centre, in points: 0 up to the radius.
    float getVelocity();

    void update(float dt) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    /// A cancelled touch is released: the player must not keep walking.
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override { ccTouchEnded(touch, event); }

private:
    CCPoint m_centre;
    CCPoint m_target;
    float m_radius = 0;
    float m_radiusSquared = 0;
    bool m_active = false;
    bool m_followTouch = true;
    CCRect m_trackBoundBox{-16383, -16383, 32766, 32766};
    bool m_fading = false;
    bool m_touching = false;
    Ref<myCCSprite> m_background;
    Ref<myCCSprite> m_thumb;
};

}  // namespace quellix
