#pragma once

#include <cstddef>

namespace quellix {

class CCControl;
class CCControlRichLabel;
class CCPoint;
class CCScale9SpriteUI;
class CCSize;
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

    // The parts of such a window.

    /// A window-sized control, not yet added anywhere, for a parent whose origin is the screen's centre: it covers
    /// the window, so that what is placed at the window's centre shows at the screen's. It clips no events and lets
    /// touches through.
    static CCControl* CreateWindowCover();
    /// A nine-slice frame of the loading sprites at `size`, anchored at `anchor` and placed at (x, y).
    static CCScale9SpriteUI* CreatePanel(const char* frame, const CCSize& size, const CCPoint& anchor, float x,
                                         float y);
    /// A rich label of `size` whose bottom centre is at (x, y), showing `text` in the font.
    static CCControlRichLabel* CreateMessage(const CCSize& size, float x, float y, const char* fontName, float fontSize,
                                             const char* text);
};

}  // namespace quellix
