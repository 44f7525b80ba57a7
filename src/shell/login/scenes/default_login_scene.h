#pragma once

#include "extensions/controls/edit_box.h"
#include "shell/login/scenes/login_scene.h"

namespace quellix {

class CCControlButton;
class CCControlRichLabel;

/// The plain sign-in screen: the channel's logo, an account and a password box on the input panel, a login button
/// and the game's greeting. The button signs in with what was typed. GL thread only.
class CCDefaultLoginScene : public CCLoginScene, public CCEditBoxDelegate {
public:
    static constexpr const char* kPanelSprites = "/res/loading/login_x1_2.csprite";
    static constexpr const char* kLogo = "/platform/logo.csprite";
    /// The logo's image, unless `ConfigTable.LoadingModule.logo` names another.
    static constexpr const char* kLogoFrame = "default";
    static constexpr const char* kEnterEffect = "50_00_enter";
    static constexpr float kBoxWidth = 150;
    static constexpr float kBoxHeight = 30;

    static CCDefaultLoginScene* create() { return createObject<CCDefaultLoginScene>(); }

    bool init();

    /// Signs in with the typed account and password. The query's own delimiters in them are escaped, so that each
    /// stays one value of the ticket request.
    void touchUpInsideActionLogin(CCObject* sender, unsigned event);

    void editBoxReturn(CCEditBox*) override {}

    CCEditBox* getPasswordBox() const { return m_passwordBox; }
    CCControlButton* getLoginButton() const { return m_login; }
    CCControlRichLabel* getGreeting() const { return m_greeting; }

private:
    // Children of the controls' group.
    CCEditBox* m_passwordBox = nullptr;
    CCControlButton* m_login = nullptr;
    CCControlRichLabel* m_greeting = nullptr;
};

}  // namespace quellix
