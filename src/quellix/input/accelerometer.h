#pragma once

#include "quellix/input/accelerometer_delegate.h"
#include "quellix/script/script_engine.h"

namespace quellix {

/// Hands the sensor's readings to its one delegate; the Java side reads the sensor only while there is one.
class CCAccelerometer {
public:
    CCAccelerometer() = default;
    CCAccelerometer(const CCAccelerometer&) = delete;
    CCAccelerometer& operator=(const CCAccelerometer&) = delete;

    CCAccelerometerDelegate* getDelegate() const { return m_pAccelDelegate; }
    void setDelegate(CCAccelerometerDelegate* delegate);
    /// Seconds between two readings.
    void setAccelerometerInterval(float interval);
    void update(float x, float y, float z, long timestamp);

private:
    CCAccelerometerDelegate* m_pAccelDelegate = nullptr;  // not owned
    CCAcceleration m_obAccelerationValue;
};

}  // namespace quellix
