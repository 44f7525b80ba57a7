#pragma once

#include "foundation/geometry/geometry.h"
#include "quellix/script/script_handler.h"

namespace quellix {

/// The device's position, polled once a frame; a script function hears each new one. GL thread only.
class LocationService {
public:
    static LocationService* Instance();
    static void Free();
    /// The application's frame hook calls it.
    static void update();

    bool isLocatingPermitted() const { return true; }
    bool isLocatingDenied() const { return false; }
    bool isReady() const { return m_updating; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    // Degrees; 0 when missing.
    float getGPSLatitude();
    float getGPSLongitude();
    /// (latitude, longitude).
    CCPoint getGPSLocation();
    /// Between (latitude, longitude) pairs, in the helper's unit; 0 when missing.
    float calcGPSDistance(const CCPoint& from, const CCPoint& to);

    /// The function hears (latitude, longitude) at most once a frame, and only for a new position.
    void registerScriptHandler(int handler) { m_handler.reset(handler); }
    void unregisterScriptHandler() { registerScriptHandler(0); }

private:
    void _update();

    bool m_updating = false;
    ScriptHandler m_handler;
};

}  // namespace quellix
