#pragma once

namespace quellix {

class CCAcceleration;

/// Receives the device's acceleration; by default it ignores it.
class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;

    virtual void didAccelerate(CCAcceleration* /*acceleration*/) {}
};

}  // namespace quellix
