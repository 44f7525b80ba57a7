#pragma once

#include <string_view>

#include "shell/login/login_ticket.h"
#include "shell/login/scenes/login_scene_base.h"

namespace quellix {

class CCEditBox;
class myCCNode;
struct ResLoadInfo;

/// A sign-in screen over the login background and its falling-leaves effect. Its sign-in goes through the login
/// module's own request and answer, so that the scene differs from the scripts' sign-in only in what it shows and
/// in keeping the granted login. GL thread only.
class CCLoginScene : public CCCLoginSceneBase {
public:
    static constexpr int kBackgroundGroup = 10;
    static constexpr int kEffectGroup = 35;
    /// The controls' group, whose camera the touches are tested against.
    static constexpr int kControlGroup = 100;
    static constexpr float kBackgroundWidth = 1850;
    static constexpr float kBackgroundHeight = 640;
    /// The background that a channel may ship under the writable root, and the game's own.
    static constexpr const char* kChannelBackground = "/platform/login_bg.csprite";
    static constexpr const char* kBuiltInBackground = "/res/loading/login_bg.csprite";
    static constexpr const char* kBackgroundFrame = "default";
    static constexpr const char* kLeavesEffect = "50_00_loginluoye";

    static CCLoginScene* create() { return createObject<CCLoginScene>(); }

    bool init();

    /// The SDK's answer, or the scene's own sign-in: code 1 asks for the ticket, anything else is logged and
    /// recorded, as the login module does.
    void OnLoginFinsh(int code, const LoginData& parameters);
    /// The login module's ticket request, answered to this scene.
    void sendGetLoginGameTokenRequest(const LoginData& parameters);
    /// The login module's handling of the answer; a granted ticket also becomes this scene's last login.
    void onGetLoginGameTokenFinish(unsigned long long id, ResLoadInfo& info);
    /// Reads the ticket answer as the login module does.
    static LoginTicketAnswer ParseJSON_Help(std::string_view body) { return parseLoginTicketAnswer(body); }

    myCCNode* getBackground() const { return m_background; }
    /// Null on a screen without one.
    CCEditBox* getAccountBox() const { return m_accountBox; }

protected:
    /// Into the controls' group.
    void addControl(myCCNode* control, int z = 0);

    CCEditBox* m_accountBox = nullptr;  // a child of the controls' group

private:
    myCCNode* m_background = nullptr;  // a child of the background group
};

}  // namespace quellix
