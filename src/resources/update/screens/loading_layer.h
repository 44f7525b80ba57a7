#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "extensions/controls/invocation.h"
#include "foundation/geometry/color.h"
#include "foundation/object/ref.h"
#include "quellix/scene/layer.h"
#include "resources/update/loading_screen.h"

namespace quellix {

class CCControl;
class CCControlButton;
class CCLabelTTF;
class CCProgressTimer;
class myCCMyParticleSystem;
class myCCSpriteUI;

/// The loading screen of the start-up update: a background picture, a progress bar with an effect riding on it, a
/// tip line, the download's speed, size and share, a greeting, and two buttons that stay hidden until the outcome
/// asks for one. The loading manager drives it. GL thread only.
///
/// Everything but the background sits in a window-sized container placed by its lower-left corner, so positions
/// below are from the screen's lower-left corner while the layer itself stays at the screen's centre.
class myCCLoadingLayer : public myCCLayer {
public:
    static constexpr int kGreetingTag = 131;
    static constexpr const char* kBackgroundFile = "/res/loading/loading_bg.csprite";
    static constexpr const char* kPlatformBackgroundFile = "/platform/loading_bg.csprite";
    static constexpr const char* kLoadingFile = "/res/loading/loading.csprite";
    static constexpr const char* kLoginFile = "/res/loading/login.csprite";
    static constexpr const char* kLogoFile = "/platform/logo.csprite";
    static constexpr const char* kLoginBackgroundFile = "/platform/login_bg.csprite";
    static constexpr float kBarLength = 750;
    static constexpr size_t kTextCapacity = 511;
    static constexpr size_t kLabelTextCapacity = 1'023;
    static constexpr size_t kButtonTitleCapacity = 31;
    static constexpr size_t kAlertTextCapacity = 255;

    static myCCLoadingLayer* create() { return createObject<myCCLoadingLayer>(); }

    myCCLoadingLayer();
    ~myCCLoadingLayer() override;
    bool init() override;

    void AddParticle();
    /// 0 to 1; a larger value changes nothing.
    void SetSlider(double fraction);
    /// Shows the tip label, the first time also for an empty text.
    void setString(const std::string& text);
    void seitipsColor(const ccColor3B& colour);
    void setFontWeight(unsigned weight);
    /// The speed, size and share texts of the running download.
    void updateloadResult(double progress);
    /// Shows or hides the bar; the tip, the share and the greeting are hidden either way.
    void VisibleProgressBar(bool visible);
    void Update() {}
    void ShowUpdateButton();
    void ShowEnterGameButtion();
    /// The prompt before the game is entered while the optional files still download without Wi-Fi.
    CCControl* createAlertBackGroupWindow();

    void touchUpInsideAction(CCObject* sender, unsigned event);
    void touchUpInsideActionEnterGame(CCObject* sender, unsigned event);
    void touchUpInsideActionConfirmBackGroup(CCObject* sender, unsigned event);
    void touchUpInsideActionCancleBackGroup(CCObject* sender, unsigned event);
    void LoadingBackgroundCallback();

    // Kept for the tools that call them; nothing in the start-up does.
    void reset();
    void closeCallback(CCObject* sender);
    void ChangeLoadingBar();
    void ChangeLoadingBg();
    void ChangeParticle();

    CCControl* GetContainer() const { return m_container.get(); }
    CCLabelTTF* GetTipLabel() const { return m_tipLabel.get(); }
    CCLabelTTF* GetSpeedLabel() const { return m_speedLabel.get(); }
    CCLabelTTF* GetSizeLabel() const { return m_sizeLabel.get(); }
    CCLabelTTF* GetPercentageLabel() const { return m_percentageLabel.get(); }
    CCProgressTimer* GetProgressTimer() const { return m_progressTimer.get(); }
    myCCSpriteUI* GetBarBackground() const { return m_barBackground.get(); }
    myCCSpriteUI* GetBackground() const { return m_background.get(); }
    CCControlButton* GetUpdateButton() const { return m_updateButton.get(); }
    CCControlButton* GetEnterButton() const { return m_enterButton.get(); }
    myCCMyParticleSystem* GetBarParticle() const { return m_barParticle.get(); }
    myCCNode* GetAlert() const { return m_alert.get(); }
    bool IsTipShown() const { return m_tipShown; }

private:
    CCLabelTTF* makeLabel(const char* fontName, float x, float y, bool visible);
    /// A blue button titled with the text of `AlertCnLanguage` `title`, which calls `action` of this layer.
    CCControlButton* makeButton(const char* title, size_t titleCapacity, SEL_CCControlHandler action, float x, float y);

    Ref<CCControlButton> m_updateButton;
    Ref<CCControlButton> m_enterButton;
    Ref<myCCNode> m_alert;
    Ref<CCLabelTTF> m_tipLabel;
    Ref<CCLabelTTF> m_percentageLabel;
    Ref<CCLabelTTF> m_speedLabel;
    Ref<CCLabelTTF> m_sizeLabel;
    Ref<myCCSpriteUI> m_background;
    Ref<CCControl> m_container;
    float m_scaleY = 1;
    float m_scaleX = 1;
    std::map<std::string, std::string> m_labelTexts;
    Ref<myCCMyParticleSystem> m_barParticle;
    Ref<CCProgressTimer> m_progressTimer;
    Ref<myCCSpriteUI> m_barBackground;
    Ref<myCCSpriteUI> m_loginInput;
    Ref<myCCSpriteUI> m_platformLogo;
    Ref<myCCSpriteUI> m_platformLoginBackground;
    bool m_tipShown = false;
};

/// The string hash that seeds the channel's picks: h = 31 h + c over the bytes, from 0.
uint32_t abchash(std::string_view text);

/// The loading layer as the loading manager drives it, with the Wi-Fi prompt of the client shell.
class LoadingLayerScreen final : public LoadingScreen {
public:
    LoadingLayerScreen();

    myCCNode* layer() override;
    void AddParticle() override { m_layer->AddParticle(); }
    void SetSlider(double progress) override { m_layer->SetSlider(progress); }
    void setString(const std::string& tip) override { m_layer->setString(tip); }
    void seitipsColor(uint8_t red, uint8_t green, uint8_t blue) override { m_layer->seitipsColor({red, green, blue}); }
    void setFontWeight(int weight) override { m_layer->setFontWeight(static_cast<unsigned>(weight)); }
    void updateloadResult(double progress) override { m_layer->updateloadResult(progress); }
    void VisibleProgressBar(bool visible) override { m_layer->VisibleProgressBar(visible); }
    void showUpdateButton() override { m_layer->ShowUpdateButton(); }
    myCCNode* CreateWifiAlertWindow(myCCLoadingManager* manager, float totalMiB) override;

    myCCLoadingLayer* loadingLayer() const { return m_layer.get(); }

private:
    Ref<myCCLoadingLayer> m_layer;
};

}  // namespace quellix
