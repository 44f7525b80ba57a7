/*
 * Keeps a view as eye, centre and up vector with a pan offset and a zoom, and loads it into the
 * matrix stacks. The setters only mark the camera dirty; `updateMat` rebuilds the cached matrix
 * when it is next needed. Drawing goes between `begin` and `end`, which may be nested, while
 * `locate` loads the view alone, without the zoom.
 */
#include "quellix/scene/camera.h"

#include <cmath>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/scale_factor.h"
#include "foundation/text/format.h"
#include "quellix/base/director.h"
#include "quellix/scene/node.h"

namespace quellix {

// The offset and the zoom are kept. The matrix is reset directly, so it counts as up to date until
// a setter changes something.
void myCCCamera::restore() {
    m_fEyeX = m_fEyeY = 0;
    m_fEyeZ = getZEye();
    m_fCenterX = m_fCenterY = m_fCenterZ = 0;
    m_fUpX = 0;
    m_fUpY = 1;
    m_fUpZ = 0;
    m_lookupMatrix = kmMat4();
    m_bDirty = false;
}

std::string myCCCamera::description() const {
    return formatText("<CCCamera | center = (%.2f,%.2f,%.2f)>", m_fCenterX, m_fCenterY, m_fCenterZ);
}

void myCCCamera::setEyeXYZ(float x, float y, float z) {
    m_fEyeX = x;
    m_fEyeY = y;
    m_fEyeZ = z;
    m_bDirty = true;
}

void myCCCamera::setCenterXYZ(float x, float y, float z) {
    m_fCenterX = x;
    m_fCenterY = y;
    m_fCenterZ = z;
    m_bDirty = true;
}

void myCCCamera::setUpXYZ(float x, float y, float z) {
    m_fUpX = x;
    m_fUpY = y;
    m_fUpZ = z;
    m_bDirty = true;
}

void myCCCamera::getEyeXYZ(float* x, float* y, float* z) const {
    *x = m_fEyeX;
    *y = m_fEyeY;
    *z = m_fEyeZ;
}

void myCCCamera::getCenterXYZ(float* x, float* y, float* z) const {
    *x = m_fCenterX;
    *y = m_fCenterY;
    *z = m_fCenterZ;
}

void myCCCamera::getUpXYZ(float* x, float* y, float* z) const {
    *x = m_fUpX;
    *y = m_fUpY;
    *z = m_fUpZ;
}

void myCCCamera::setOffset(const CCPoint& offset) {
    // Compared with the offset last accepted, so small steps are not lost: of two steps of 0.0006
    // the first is skipped, and the second, now 0.0012 away, is taken.
    if (std::abs(offset.x - m_obOffset.x) <= 0.001f && std::abs(offset.y - m_obOffset.y) <= 0.001f) return;
    m_obOffset.setPoint(offset.x, offset.y);
    m_bDirty = true;
}

void myCCCamera::updateMat() {
    if (!m_bDirty) return;
    // The offset pans eye and centre together, in whole pixels.
    const kmVec3 eye{snapToPixel(double{m_fEyeX} + m_obOffset.x), snapToPixel(double{m_fEyeY} + m_obOffset.y), m_fEyeZ};
    const kmVec3 center{snapToPixel(double{m_fCenterX} + m_obOffset.x), snapToPixel(double{m_fCenterY} + m_obOffset.y),
                        m_fCenterZ};
    const kmVec3 up{snapToPixel(m_fUpX), snapToPixel(m_fUpY), m_fUpZ};
    m_lookupMatrix = kmMat4LookAt(eye, center, up);
    m_bDirty = false;
}

const kmMat4& myCCCamera::getLookupMat() {
    updateMat();
    return m_lookupMatrix;
}

void myCCCamera::setScale(float zoom) {
    // Zero divides by nothing, and a negative zoom turns the visible rectangle inside out, so nothing is drawn; a
    // zoom far from 1 either way puts infinities in the projection.
    if (!isUsableScaleFactor(zoom)) {
        CCLog(kLogWarning, "camera: a zoom of %g is refused; it stays %g", zoom, m_fZoom);
        return;
    }
    m_fZoom = zoom;
}

// The tolerance lets a zoom such as 1.0005 count as none, which spares `begin` the projection
// push.
bool myCCCamera::hasZoom() const { return std::abs(m_fZoom - 1) > 0.001f; }

void myCCCamera::begin() {
    kmMat4 zoom;
    // Recorded for each `begin`, with or without a zoom, so that nested cameras find their own
    // entry in `end`.
    m_zoomPushed.push_back(hasZoom());
    if (m_zoomPushed.back()) {
        // A zoom of 2 gives a factor of 0.5, applied to the projection here and to the model-view
        // matrix below.
        const float factor = 1 / m_fZoom;
        const kmMat4 scaling = kmMat4Scaling({factor, factor, factor});
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPushMatrix();
        kmGLMultMatrix(scaling);
        zoom = zoom * scaling;
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
    updateMat();
    // Replaces the current matrix without saving it, so a caller that needs the old one must push
    // it first. Without a zoom the matrix mode is not set here, so model-view must already be
    // selected. Points pass through the view matrix first and the zoom second.
    kmGLLoadIdentity();
    kmGLMultMatrix(zoom);
    kmGLMultMatrix(m_lookupMatrix);
}

void myCCCamera::end() {
    // A script may change the zoom while the camera draws: what its begin pushed is popped all the same, and a
    // projection that it did not push is left to whoever did.
    if (m_zoomPushed.empty()) return;
    const bool pushed = m_zoomPushed.back();
    m_zoomPushed.pop_back();
    if (!pushed) return;
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    // The pop needed the projection mode; model-view is selected again, as `begin` left it.
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

void myCCCamera::locate() {
    updateMat();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    kmGLMultMatrix(m_lookupMatrix);
}

Ref<myCCCamera> createScreenCamera() {
    Ref<myCCCamera> camera = makeRef<myCCCamera>();
    // The setters leave the camera dirty, so its matrix is built at first use.
    camera->setUpXYZ(0, 1, 0);
    const myCCDirector* director = myCCDirector::sharedDirector();
    camera->setEyeXYZ(0, 0, director ? director->getZEye() : 0);
    camera->setCenterXYZ(0, 0, 0);
    return camera;
}

}  // namespace quellix
