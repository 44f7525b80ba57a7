/*
 * Maps between the surface's pixels and the game's design points, and turns the Java side's finger
 * events into touch objects for one delegate. The frame size comes first, then a design
 * resolution; together they give the two scales and the viewport rectangle, which the viewport,
 * scissor and touch conversions all share. Each finger that is down holds a slot from its begin
 * event to its end or cancel event, and the delegate receives the touches of one event as one set.
 */
#include "quellix/platform/egl_view.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "foundation/log/log_module.h"
#include "foundation/math/saturate.h"
#include "foundation/math/scale_factor.h"
#include "foundation/object/containers.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/director.h"
#include "quellix/input/touch.h"
#include "quellix/input/touch_delegate.h"
#include "quellix/platform/android/application_jni.h"

namespace quellix {

CCEGLView* CCEGLView::sharedOpenGLView() {
    // Lives as long as the process, as the device's surface does.
    static SharedInstance<CCEGLView> shared;
    return shared.get();
}

CCEGLView::CCEGLView() = default;

CCEGLView::~CCEGLView() = default;

void CCEGLView::setFrameSize(float width, float height) {
    // Stored before the design resolution is set, because the scales are computed from it. With
    // both sizes equal the scales are 1 and the viewport covers the frame. This replaces an
    // earlier design resolution, so a different one has to be set after this call.
    m_obScreenSize = CCSize(width, height);
    setDesignResolutionSize(width, height);
}

void CCEGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!checkThat(width > 0 && height > 0, "width > 0 && height > 0", "a design resolution needs an area")) return;
    // Touches and the viewport are divided and multiplied by the scales, so they must stay finite both ways.
    const float scaleX = m_obScreenSize.width > 0 ? m_obScreenSize.width / width : 1.0f;
    const float scaleY = m_obScreenSize.height > 0 ? m_obScreenSize.height / height : 1.0f;
    // Everything up to here works on locals, and the members are written only below, so a refused
    // size leaves the design, scales and viewport agreeing with each other.
    if (!std::isfinite(width) || !std::isfinite(height) || !isUsableScaleFactor(scaleX) ||
        !isUsableScaleFactor(scaleY)) {
        CCLog(kLogWarning, "view: a design resolution of %g x %g is refused on a frame of %g x %g; it stays %g x %g",
              width, height, m_obScreenSize.width, m_obScreenSize.height, m_obDesignResolutionSize.width,
              m_obDesignResolutionSize.height);
        return;
    }
    m_obDesignResolutionSize = CCSize(width, height);
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    // The larger scale covers the frame on both axes. A 960 x 640 design on a 1920 x 1080 frame
    // has scales 2 and 1.6875 and uses 2 for both, giving 1920 x 1280 pixels. The viewport then
    // starts at left 0 and top (1080 - 1280) / 2 = -100, so 100 pixels are cut off at either end.
    if (policy == ResolutionPolicy::kNoBorder) m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
    // In pixels: centred on the frame, and larger than it on the axis that is cut off.
    const float pixelsWide = width * m_fScaleX;
    const float pixelsHigh = height * m_fScaleY;
    const float left = m_obScreenSize.width > 0 ? (m_obScreenSize.width - pixelsWide) / 2 : 0.0f;
    const float top = m_obScreenSize.height > 0 ? (m_obScreenSize.height - pixelsHigh) / 2 : 0.0f;
    m_obViewPortRect = CCRect(left, top, pixelsWide, pixelsHigh);
}

CCSize CCEGLView::getVisibleSize() const {
    // Without a frame nothing is cut off, so the whole design counts as visible. The negated
    // comparison also catches NaN.
    if (!(m_obScreenSize.width > 0) || !(m_obScreenSize.height > 0)) return m_obDesignResolutionSize;
    // Converts the frame back to points, capped at the design size. For the 960 x 640 design on a
    // 1920 x 1080 frame with scale 2, this is 960 x 540, and getVisibleOrigin gives (0, 50).
    return CCSize(std::min(m_obDesignResolutionSize.width, m_obScreenSize.width / m_fScaleX),
                  std::min(m_obDesignResolutionSize.height, m_obScreenSize.height / m_fScaleY));
}

CCPoint CCEGLView::getVisibleOrigin() const {
    const CCSize visible = getVisibleSize();
    return CCPoint((m_obDesignResolutionSize.width - visible.width) / 2,
                   (m_obDesignResolutionSize.height - visible.height) / 2);
}

void CCEGLView::setViewPortInPoints(float x, float y, float width, float height) {
    // GL counts y from the bottom and touches count it from the top, but the viewport is centred,
    // so both margins are equal and one origin serves for both. Casting a float beyond the integer
    // range is undefined in C++, hence the saturation.
    glViewport(saturate<GLint>(std::round(x * m_fScaleX + m_obViewPortRect.origin.x)),
               saturate<GLint>(std::round(y * m_fScaleY + m_obViewPortRect.origin.y)),
               saturate<GLsizei>(std::round(width * m_fScaleX)), saturate<GLsizei>(std::round(height * m_fScaleY)));
}

void CCEGLView::setScissorInPoints(float x, float y, float width, float height) {
    glScissor(saturate<GLint>(std::round(x * m_fScaleX + m_obViewPortRect.origin.x)),
              saturate<GLint>(std::round(y * m_fScaleY + m_obViewPortRect.origin.y)),
              saturate<GLsizei>(std::round(width * m_fScaleX)), saturate<GLsizei>(std::round(height * m_fScaleY)));
}

bool CCEGLView::isScissorEnabled() const { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

CCRect CCEGLView::getScissorRect() const {
    GLint box[4] = {};
    // Asks GL for the box, which is in pixels; the lines below undo the offset and scale of
    // setScissorInPoints, so its values come back except for the rounding to whole pixels.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const float x = (box[0] - m_obViewPortRect.origin.x) / m_fScaleX;
    const float y = (box[1] - m_obViewPortRect.origin.y) / m_fScaleY;
    return CCRect(x, y, box[2] / m_fScaleX, box[3] / m_fScaleY);
}

void CCEGLView::end() {
    m_bEnded = true;
    // The flush has to come before the process ends, and the director is asked for its log only if
    // one exists.
    if (myCCDirector::hasSharedDirector()) {
        if (LogModule* log = myCCDirector::sharedDirector()->getLogModule()) log->Flush();
    }
    terminateProcessJNI();
}

void CCEGLView::setIMEKeyboardState(bool open) { setKeyboardStateJNI(open); }

int CCEGLView::slotOf(int finger) const {
    // Free slots carry finger -1, so searching for -1 finds the lowest free slot.
    for (int slot = 0; slot < kMaxTouches; ++slot) {
        if (m_slots[slot].finger == finger) return slot;
    }
    return -1;
}

void CCEGLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    const Ref<CCSet> set = makeRef<CCSet>();
    for (int i = 0; i < count; ++i) {
        if (slotOf(ids[i]) >= 0) continue;  // already down
        // No slot is freed inside this loop, so once none is left the rest of the list cannot get
        // one either, and the loop can stop.
        const int slot = slotOf(-1);
        if (slot < 0) break;  // a sixth finger
        m_slots[slot].finger = ids[i];
        m_slots[slot].touch = makeRef<CCTouch>();
        placeTouch(slot, xs[i], ys[i]);
        set->addObject(m_slots[slot].touch);
    }
    // The set holds only the fingers that are new in this event. Their slots stay taken even with
    // no delegate, so a delegate set later still receives their moves.
    if (set->count() > 0 && m_pDelegate) m_pDelegate->touchesBegan(set, nullptr);
}

void CCEGLView::placeTouch(int slot, float x, float y) {
    // The touch is identified by its slot, 0 to 4, and not by the pointer id. The conversion
    // reverses the viewport: with origin y -100 and scale 2, a touch at pixel 0 lands at point 50,
    // the top of the visible part.
    m_slots[slot].touch->setTouchInfo(slot, (x - m_obViewPortRect.origin.x) / m_fScaleX,
                                      (y - m_obViewPortRect.origin.y) / m_fScaleY);
}

Ref<CCSet> CCEGLView::moveTouches(int count, const int ids[], const float xs[], const float ys[], bool release) {
    const Ref<CCSet> set = makeRef<CCSet>();
    for (int i = 0; i < count; ++i) {
        const int slot = slotOf(ids[i]);
        // Skips fingers that were never given a slot. A negative id is refused as well, because -1
        // would match a free slot, whose touch is null.
        if (slot < 0 || ids[i] < 0) continue;
        placeTouch(slot, xs[i], ys[i]);
        // Has to come before the release below, since clearing the slot drops its reference to the
        // touch.
        set->addObject(m_slots[slot].touch);
        // The set keeps the touch for its delegates; the slot is free for the next finger.
        if (release) m_slots[slot] = Slot{};
    }
    return set;
}

void CCEGLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    const Ref<CCSet> set = moveTouches(count, ids, xs, ys, false);
    if (set->count() > 0 && m_pDelegate) m_pDelegate->touchesMoved(set, nullptr);
}

void CCEGLView::handleTouchesOfEndOrCancel(bool cancel, int count, const int ids[], const float xs[],
                                           const float ys[]) {
    // Runs before the delegate is checked, so the slots are freed even when nobody listens;
    // otherwise lifted fingers would use up the five slots.
    const Ref<CCSet> set = moveTouches(count, ids, xs, ys, true);
    if (set->count() == 0 || !m_pDelegate) return;
    if (cancel) {
        m_pDelegate->touchesCancelled(set, nullptr);
    } else {
        m_pDelegate->touchesEnded(set, nullptr);
    }
}

void CCEGLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(false, count, ids, xs, ys);
}

void CCEGLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(true, count, ids, xs, ys);
}

}  // namespace quellix
