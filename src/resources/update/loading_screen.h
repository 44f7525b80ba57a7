#pragma once

#include <cstdint>
#include <string>

namespace quellix {

class myCCLoadingManager;
class myCCNode;

/// The loading screen as the loading manager drives it: the layer that goes into the loading scene, its progress
/// bar, its tip and the Wi-Fi download prompt. The screen itself is made where the levels are wired together;
/// without one the manager shows an empty layer and keeps what it would have shown. GL thread only.
class LoadingScreen {
public:
    virtual ~LoadingScreen() = default;

    /// The layer, which the screen retains for as long as it lives.
    virtual myCCNode* layer() = 0;
    virtual void AddParticle() = 0;
    /// 0 to 1; a value above 1 is ignored.
    virtual void SetSlider(double progress) = 0;
    /// Shows the tip label with the text.
    virtual void setString(const std::string& tip) = 0;
    virtual void seitipsColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void setFontWeight(int weight) = 0;
    /// The speed and size texts of a download at `progress`.
    virtual void updateloadResult(double progress) = 0;
    virtual void VisibleProgressBar(bool visible) = 0;
    /// The button that leads to the application update.
    virtual void showUpdateButton() = 0;
    /// The prompt that asks before `totalMiB` are downloaded without Wi-Fi, whose buttons call the manager's
    /// `confirmDownload` and `cancelDownload`; null when the screen has none.
    virtual myCCNode* CreateWifiAlertWindow(myCCLoadingManager* manager, float totalMiB) = 0;
};

}  // namespace quellix
