#pragma once

#include <cstdint>

#include "foundation/geometry/geometry.h"

namespace quellix {

/// The device's facts and a few of its services, each a thin front for a static method of the Java helper.
/// When the method is missing the answer is the default named beside it. GL thread only.
class CCDevice {
public:
    /// Asked once and kept; -1 while the method is missing.
    static int getDPI();
    /// The larger side is always the width. 0 × 0 when missing.
    static CCSize getScreenSize();
    static CCSize getScreenPhysicsSize();
    /// The diagonal in inches; 0 when missing.
    static float getScreenInch();

    // Bytes; 0 when missing.
    static int64_t getHeapSizeTota();
    static int64_t getHeapAllocateSize();
    static int64_t getHeapFreeSize();
    static int64_t get_memory_usage();
    static int64_t get_memory_vail();
    static float get_cpu_usage() { return 0; }
    static int get_io_bytes(int64_t* /*read*/, int64_t* /*written*/) { return 0; }

    // Each text stays valid until the same operation is called again, and holds at most kTextLimit bytes.
    static constexpr size_t kTextLimit = 99;
    static const char* getDeviceId();
    static const char* getOpenUuid() { return getDeviceId(); }
    static const char* getDeviceModel();
    static const char* getMacAddress();
    static const char* getDeviceSystemInfo();
    static const char* getSdkVersion();
    static const char* GetManufacturer();
    static const char* GetPackageName();
    static const char* GetPlatForm() { return "android"; }
    static const char* getIdfa() { return "ANDROID"; }
    static bool isIPhoneX() { return false; }
    static bool shouldSendConfirm() { return false; }

    /// 100 when missing.
    static int GetBatteryLevel();
    static bool isInternetAccess();
    static bool isWifiConnected();
    static bool is2GConnected();
    static bool is3GConnected();
    static bool is4GConnected();

    /// Nothing for a null url.
    static void jumpToLink(const char* url);
    static void jumpToAppDownloadLink(const char* url) { jumpToLink(url); }
    /// The loading manager's update prompt.
    static void popUpdateMessage(const char* a, const char* b, const char* c, const char* d, const char* e);

    static bool isDeviceIdReady();
    /// Calls the script function with the device id before it returns, then lets the function go.
    static bool getDeviceIdAsync(int handler);
};

}  // namespace quellix
