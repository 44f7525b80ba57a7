/*
 * Turns touches into a target point and lets a thumb sprite chase it. The touch handlers set the
 * target at once, while the per-frame update moves and fades the sprites, so polled direction and
 * deflection run ahead of the picture. Activation registers the stick with both the scheduler and
 * the touch dispatcher, and init does that last, when both sprites exist. The squared radius is
 * kept beside the radius so that limit tests need no square root.
 */
#include "extensions/controls/joystick.h"

#include <cmath>

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/input/touch.h"
#include "quellix/input/touch_dispatcher.h"
#include "quellix/sprites/csprite/sprite_ui.h"

namespace quellix {

namespace {

float lengthSquared(const CCPoint& p) { return p.x * p.x + p.y * p.y; }

}  // namespace

CCJoystick::CCJoystick() {
    m_pTypeName = "CCJoystick";
    // Every touch on the screen is its to take: no hit test first.
    setEventClipping(false);
}

CCJoystick* CCJoystick::Create(const CCPoint& centre, float radius, const char* cspriteFile,
                               const char* backgroundAnimation, const char* thumbAnimation) {
    return createObject<CCJoystick>(centre, radius, cspriteFile, backgroundAnimation, thumbAnimation);
}

bool CCJoystick::init(const CCPoint& centre, float radius, const char* cspriteFile, const char* backgroundAnimation,
                      const char* thumbAnimation) {
    if (!myCCLayer::init()) return false;
    m_radius = radius;
    m_radiusSquared = radius * radius;
    if (!cspriteFile || !backgroundAnimation || !thumbAnimation) {
        CCLog(kLogError, "CCJoystick: no sprites for %s", cspriteFile ? cspriteFile : "(null)");
        return false;
    }
    m_background = myCCSpriteUI::createWithResCSpriteLoader(cspriteFile, backgroundAnimation);
    m_thumb = myCCSpriteUI::createWithResCSpriteLoader(cspriteFile, thumbAnimation);
    m_centre = m_target = centre;
    if (!m_thumb || !m_background) return false;
    m_background->setPosition(centre);
    m_thumb->setPosition(centre);
    addChild(m_background);
    addChild(m_thumb);
    // Follow mode is the default, so a fresh stick takes this path: the given centre only places
    // the sprites, and the stick stays hidden until a touch supplies a new centre.
    if (m_followTouch) {
        // The target goes with the centre: an untouched stick reads no deflection.
        m_centre = m_target = CCPoint(0, 0);
        setVisible(false);
    }
    setActive(true);
    return true;
}

void CCJoystick::setActive(bool active) {
    // Registered once: the dispatcher would hand every touch to it twice.
    if (active == m_active) return;
    myCCDirector* director = myCCDirector::sharedDirector();
    if (active) {
        director->getScheduler()->scheduleUpdateForTarget(this, 0, false);
        director->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    } else {
        // Leaving the scheduler and the dispatcher may drop the last references to the stick, and
        // m_active is still written after that.
        const Ref<CCJoystick> held = this;
        // A touch held now ends here: the dispatcher will not tell.
        if (m_touching) ccTouchEnded(nullptr, nullptr);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getTouchDispatcher()->removeDelegate(this);
    }
    m_active = active;
}

CCPoint CCJoystick::getDirection() {
    const CCPoint d(m_target.x - m_centre.x, m_target.y - m_centre.y);
    const float length = std::sqrt(lengthSquared(d));
    // An offset of (3, 4) has length 5 and gives (0.6, 0.8). The test avoids a division by zero at
    // rest.
    return length > 0 ? CCPoint(d.x / length, d.y / length) : CCPoint(0, 0);
}

float CCJoystick::getVelocity() {
    return std::sqrt(lengthSquared(CCPoint(m_target.x - m_centre.x, m_target.y - m_centre.y)));
}

bool CCJoystick::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!m_active) return false;
    const CCPoint p = touch->getLocationUI();
    if (!m_trackBoundBox.containsPoint(p)) return false;
    // Shown by any touch inside the bound box, also one that the fixed stick then refuses.
    setVisible(true);
    // Returning false leaves the touch unclaimed, so m_touching and the target stay as they were.
    if (!m_followTouch && lengthSquared(CCPoint(p.x - m_centre.x, p.y - m_centre.y)) > m_radiusSquared) return false;
    // A new touch ends the fade-out of the last one.
    m_fading = false;
    m_touching = true;
    if (m_followTouch) {
        // Centre and target start together under the finger, so the deflection is zero until the
        // finger moves. Opacity is restored because an earlier fade may have lowered it.
        m_target = m_centre = p;
        for (myCCSprite* sprite : {m_background.get(), m_thumb.get()}) {
            sprite->setPosition(p);
            sprite->setOpacity(255);
        }
    } else {
        // A fixed stick keeps its centre, so a touch away from it deflects at once.
        m_target = p;
    }
    return true;
}

void CCJoystick::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint p = touch->getLocationUI();
    const CCPoint d(p.x - m_centre.x, p.y - m_centre.y);
    if (lengthSquared(d) > m_radiusSquared) {
        const float length = std::sqrt(lengthSquared(d));
        // Pulls the target back onto the circle along the same direction: with radius 50, an
        // offset of (60, 80) has length 100 and becomes (30, 40). The length is above zero here,
        // since its square exceeds the squared radius.
        m_target = CCPoint(m_centre.x + d.x / length * m_radius, m_centre.y + d.y / length * m_radius);
    } else {
        m_target = p;
    }
}

void CCJoystick::ccTouchEnded(CCTouch*, CCEvent*) {
    m_touching = false;
    // The deflection drops to zero now, even though the thumb still glides back over the next
    // frames.
    m_target = m_centre;
    if (m_followTouch) m_fading = true;
}

void CCJoystick::update(float) {
    // A hidden stick neither eases nor fades; the next accepted touch shows it again first.
    if (!isVisible() || !m_thumb) return;
    const CCPoint& position = m_thumb->getPosition();
    const CCPoint d(m_target.x - position.x, m_target.y - position.y);
    const float squared = lengthSquared(d);
    // Covers half the remaining distance each frame, whatever the frame time: 40 points become 20,
    // 10, 5, 2.5, 1.25, 0.625, and then the thumb snaps to the target. Within a hundredth of a
    // point it is left alone.
    if (squared >= 1.0f) {
        m_thumb->setPosition(CCPoint(position.x + d.x * 0.5f, position.y + d.y * 0.5f));
    } else if (squared > 0.0001f) {
        m_thumb->setPosition(m_target);
    }
    if (m_fading) {
        const uint8_t opacity = m_thumb->getOpacity();
        // Integer halving takes 255 through 127, 63, 31, 15, 7, 3 and 1 to 0 in eight frames; the
        // ninth hides the stick. The disc copies the thumb's value, so both fade in step.
        if (opacity != 0) {
            m_background->setOpacity(opacity / 2);
            m_thumb->setOpacity(opacity / 2);
        } else {
            setVisible(false);
            m_fading = false;
        }
    }
}

}  // namespace quellix
