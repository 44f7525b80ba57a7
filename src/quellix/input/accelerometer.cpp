/*
 * Switches the device's sensor on and off over JNI as a delegate comes and goes, and passes
 * readings on to that delegate.
 */
#include "quellix/input/accelerometer.h"

#include "quellix/platform/android/application_jni.h"

namespace quellix {

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* delegate) {
    const bool had = m_pAccelDelegate != nullptr;
    m_pAccelDelegate = delegate;
    // Only a change between none and some reaches Java: replacing one delegate by another makes no
    // call.
    if (delegate && !had) {
        enableAccelerometerJNI();
    } else if (!delegate && had) {
        disableAccelerometerJNI();
    }
}

void CCAccelerometer::setAccelerometerInterval(float interval) { setAccelerometerIntervalJNI(interval); }

void CCAccelerometer::update(float x, float y, float z, long timestamp) {
    if (!m_pAccelDelegate) return;
    // One member is refilled for every reading, so a delegate that needs a value later has to copy
    // it.
    m_obAccelerationValue = {x, y, z, static_cast<double>(timestamp)};
    m_pAccelDelegate->didAccelerate(&m_obAccelerationValue);
}

}  // namespace quellix
