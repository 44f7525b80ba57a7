#include "quellix/platform/android/services/device.h"

#include <algorithm>
#include <string>
#include <utility>

#include "quellix/platform/android/application_jni.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/script/script_handler.h"

namespace quellix {
namespace {

int g_dpi = -1;
bool g_deviceIdReady = false;
ScriptHandler g_deviceIdHandler;

/// Each text operation keeps its last answer in a slot of its own.
enum class Slot { DeviceId, DeviceModel, MacAddress, SystemInfo, SdkVersion, Manufacturer, PackageName, Count };

const char* keepText(Slot slot, const char* method) {
    static std::string slots[static_cast<size_t>(Slot::Count)];
    std::string& kept = slots[static_cast<size_t>(slot)];
    kept = kQuellixHelper.call<std::string>(method).value_or("");
    if (kept.size() > CCDevice::kTextLimit) kept.resize(CCDevice::kTextLimit);
    return kept.c_str();
}

CCSize landscape(float width, float height) { return height > width ? CCSize(height, width) : CCSize(width, height); }

bool ask(const char* method) { return kQuellixHelper.call<bool>(method).value_or(false); }

void getDeviceIdFinish() {
    g_deviceIdReady = true;
    // Taken out first, so that the function may ask again; it is given back to the engine afterwards.
    const ScriptHandler handler = std::exchange(g_deviceIdHandler, ScriptHandler());
    handler.invoke("CCDevice::getDeviceIdFinish", CCDevice::getDeviceId());
}

}  // namespace

int CCDevice::getDPI() {
    if (g_dpi == -1) g_dpi = getDPIJNI();
    return g_dpi;
}

CCSize CCDevice::getScreenSize() { return landscape(getScreenWidthJNI(), getScreenHeightJNI()); }

CCSize CCDevice::getScreenPhysicsSize() { return landscape(getScreenMetricsWidthJNI(), getScreenMetricsHeightJNI()); }

float CCDevice::getScreenInch() { return getScreenInchesJNI(); }

int64_t CCDevice::getHeapSizeTota() { return getHeapSizeTotalJNI(); }

int64_t CCDevice::getHeapAllocateSize() { return getHeapAllocateSizeJNI(); }

int64_t CCDevice::getHeapFreeSize() { return getHeapFreeSizeJNI(); }

int64_t CCDevice::get_memory_usage() { return getHeapAllocateSizeJNI(); }

int64_t CCDevice::get_memory_vail() { return getVailMemoryJNI(); }

const char* CCDevice::getDeviceId() { return keepText(Slot::DeviceId, "getDeviceId"); }

const char* CCDevice::getDeviceModel() { return keepText(Slot::DeviceModel, "getDeviceModelWithManu"); }

const char* CCDevice::getMacAddress() { return keepText(Slot::MacAddress, "getMacAddress"); }

const char* CCDevice::getDeviceSystemInfo() { return keepText(Slot::SystemInfo, "getAndroidVersion"); }

const char* CCDevice::getSdkVersion() { return keepText(Slot::SdkVersion, "getSdkVersion"); }

const char* CCDevice::GetManufacturer() { return keepText(Slot::Manufacturer, "getManufacturer"); }

const char* CCDevice::GetPackageName() { return keepText(Slot::PackageName, "getQuellixPackageName"); }

int CCDevice::GetBatteryLevel() { return kQuellixHelper.call<int>("getBatteryLevel").value_or(100); }

bool CCDevice::isInternetAccess() { return ask("isInternetConnected"); }

bool CCDevice::isWifiConnected() { return ask("isWifiConnected"); }

bool CCDevice::is2GConnected() { return ask("is2GConnected"); }

bool CCDevice::is3GConnected() { return ask("is3GConnected"); }

bool CCDevice::is4GConnected() { return ask("is4GConnected"); }

void CCDevice::jumpToLink(const char* url) {
    if (url) kQuellixHelper.call("openLink", url);
}

void CCDevice::popUpdateMessage(const char* a, const char* b, const char* c, const char* d, const char* e) {
    kQuellixHelper.call("popUpdateAlertView", a, b, c, d, e);
}

bool CCDevice::isDeviceIdReady() { return g_deviceIdReady; }

bool CCDevice::getDeviceIdAsync(int handler) {
    g_deviceIdHandler.reset(handler);
    getDeviceIdFinish();
    return true;
}

}  // namespace quellix
