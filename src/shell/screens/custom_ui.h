#pragma once

#include <cstddef>

namespace quellix {

class CCControl;
class myCCLoadingManager;

/// The client shell's small native windows.
class myCCCustomUI {
public:
    static constexpr const char* kLoadingFile = "/res/loading/loading.csprite";
    static constexpr size_t kTextCapacity = 511;
    static constexpr size_t kMessageCapacity = 255;

    /// The prompt before `sizeMiB` are downloaded without Wi-Fi: a window-sized control, not yet added anywhere,
    /// whose confirm and cancel buttons call the manager's `confirmDownload` and `cancelDownload`. It is made for
    /// a parent whose origin is the screen's centre, as the loading layer's is, and centres its panel there.
    static CCControl* CreateWifiAlertWindow(myCCLoadingManager* manager, float sizeMiB);
};

}  // namespace quellix
