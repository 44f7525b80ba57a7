#pragma once

#include "extensions/controls/invocation.h"
#include "shell/login/scenes/login_scene.h"

namespace quellix {

class CCControlButton;
class CCLabelTTF;
class myCCNode;

/// The sign-in screen of a channel that signs in through the publisher's SDK: a login button and the SDK's two
/// sign-in buttons, and a tip when a Vietnamese channel's device is offline. GL thread only.
class myCCBackgroupLoginScene : public CCLoginScene {
public:
    static constexpr const char* kButtonSprites = "/res/loading/login_x1_2.csprite";
    static constexpr const char* kTipSprites = "/assets/ui/csprite/rsl_x1.csprite";
    static constexpr const char* kOfflineTip = "Kết nối thất bại, hãy kiểm tra mạng";
    static constexpr float kTipFontSize = 20;
    /// The tip's font, which the alert windows name in `AlertCnLanguage`; the platform's own without it.
    static constexpr const char* kTipFontKey = "heiti";

    static myCCBackgroupLoginScene* create() { return createObject<myCCBackgroupLoginScene>(); }

    ~myCCBackgroupLoginScene() override;
    bool init();

    void onEnter() override;
    /// The first one opens the SDK's sign-in when the channel signs in through it.
    void update(float dt) override;

    /// `MobileTable.login_type` 0 or less opens the SDK's sign-in, more opens it with that type.
    void touchUpInsideActionLogin(CCObject* sender, unsigned event);
    void touchUpInsideActionFirstSdk(CCObject* sender, unsigned event);
    void touchUpInsideActionSecondSdk(CCObject* sender, unsigned event);
    /// Shows the login button again and hides the two sign-in buttons.
    void touchUpInsideActionBackLogin(CCObject* sender, unsigned event);
    /// Completes at once with the account box's text as "plat_user_name", without a ticket.
    void touchUpInsideActionTest(CCObject* sender, unsigned event);
    void SetLoginVirtual(bool visible);

    CCControlButton* getLoginButton() const { return m_login; }
    CCControlButton* getFirstSdkButton() const { return m_firstSdk; }
    CCControlButton* getSecondSdkButton() const { return m_secondSdk; }
    /// Null unless the tip is shown.
    myCCNode* getOfflineTip() const { return m_offlineTip; }
    CCLabelTTF* getOfflineText() const { return m_offlineText; }

private:
    CCControlButton* addButton(const char* frame, const CCPoint& position, SEL_CCControlHandler action);

    // Children of the controls' group.
    CCControlButton* m_login = nullptr;
    CCControlButton* m_firstSdk = nullptr;
    CCControlButton* m_secondSdk = nullptr;
    myCCNode* m_offlineTip = nullptr;
    CCLabelTTF* m_offlineText = nullptr;  // the tip or its child
    bool m_updated = false;
};

}  // namespace quellix
