#pragma once

#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

/// A look-at camera with a zoom and a pan offset; its translation lands on whole pixels. GL thread only.
class myCCCamera : public CCObject {
public:
    /// The eye's default distance: the smallest float step above 1, taken as a distance.
    static float getZEye() { return 1.1920929e-07f; }

    myCCCamera() { init(); }
    void init() { restore(); }
    /// Back to the eye on the z axis looking at the origin, with no tilt.
    void restore();
    std::string description() const;

    void setDirty(bool dirty) { m_bDirty = dirty; }
    bool isDirty() const { return m_bDirty; }

    void setEyeXYZ(float x, float y, float z);
    void setCenterXYZ(float x, float y, float z);
    void setUpXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void getCenterXYZ(float* x, float* y, float* z) const;
    void getUpXYZ(float* x, float* y, float* z) const;

    float getScale() const { return m_fZoom; }
    /// The projection is divided by the zoom: one outside 0.0001 to 10000, or not a number, is refused with a
    /// warning, and the zoom stays as it was.
    void setScale(float zoom);
    const CCPoint& getOffset() const { return m_obOffset; }
    /// Changes below 0.001 are ignored.
    void setOffset(const CCPoint& offset);

    const kmMat4& getLookupMat();
    /// Sets the model-view to the camera; with a zoom it also pushes and scales the projection, so queued
    /// commands come out at 1/zoom and direct draws at 1/zoom². Pair with `end`, which pops what its `begin` pushed,
    /// even when the zoom changed between them.
    void begin();
    void end();
    /// Replaces the whole model-view with the camera's look-at.
    void locate();
    void updateMat();

private:
    bool hasZoom() const;

    float m_fEyeX = 0, m_fEyeY = 0, m_fEyeZ = getZEye();
    float m_fCenterX = 0, m_fCenterY = 0, m_fCenterZ = 0;
    float m_fUpX = 0, m_fUpY = 1, m_fUpZ = 0;
    bool m_bDirty = false;
    kmMat4 m_lookupMatrix;
    float m_fZoom = 1;
    CCPoint m_obOffset;
    /// For each `begin` not yet ended, innermost last: whether it pushed the projection.
    std::vector<bool> m_zoomPushed;
};

/// A camera on the z axis at the director's eye distance, looking at the origin with y up: the screen as the
/// two-dimensional projection shows it.
Ref<myCCCamera> createScreenCamera();

}  // namespace quellix
