#include "quellix/platform/android/services/location_service.h"

#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"

namespace quellix {
namespace {

constexpr JavaClass kLocationHelper("org/quellix/lib/LocationHelper");

SharedInstance<LocationService> g_instance;

}  // namespace

LocationService* LocationService::Instance() { return g_instance.get(); }

void LocationService::Free() { g_instance.purge(); }

void LocationService::update() {
    if (LocationService* service = g_instance.existing()) service->_update();
}

void LocationService::startUpdatingLocation() {
    if (kLocationHelper.call("startUpdatingLocation")) m_updating = true;
}

void LocationService::stopUpdatingLocation() {
    if (kLocationHelper.call("stopUpdatingLocation")) m_updating = false;
}

float LocationService::getGPSLatitude() {
    return static_cast<float>(kLocationHelper.call<double>("getLatitude").value_or(0));
}

float LocationService::getGPSLongitude() {
    return static_cast<float>(kLocationHelper.call<double>("getLongitude").value_or(0));
}

CCPoint LocationService::getGPSLocation() { return CCPoint(getGPSLatitude(), getGPSLongitude()); }

float LocationService::calcGPSDistance(const CCPoint& from, const CCPoint& to) {
    const double distance =
        kLocationHelper
            .call<double>("calcGPSDistance", static_cast<double>(from.x), static_cast<double>(from.y),
                          static_cast<double>(to.x), static_cast<double>(to.y))
            .value_or(0);
    return static_cast<float>(distance);
}

void LocationService::_update() {
    const bool pending = kLocationHelper.call<bool>("isPendingUpdate").value_or(false);
    const float latitude = getGPSLatitude();
    const float longitude = getGPSLongitude();
    if (pending) {
        m_handler.invoke("LocationService::_update", static_cast<double>(latitude), static_cast<double>(longitude));
    }
    kLocationHelper.call("setPendingUpdate", false);
}

}  // namespace quellix
