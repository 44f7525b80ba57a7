/*
 * Builds the SDK sign-in screen on top of CCLoginScene and passes its button presses to
 * myPlatFormAdapter. init registers the scene with the adapter before it makes the buttons, and
 * the destructor takes it off again. The first update after the scene enters may open the sign-in
 * without a touch; after that the buttons do it. A control that cannot be made stays null, so the
 * methods test the members before they use them.
 */
#include "shell/login/scenes/backgroup_login_scene.h"

#include <vector>

#include "extensions/controls/button.h"
#include "extensions/controls/edit_box.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "foundation/log/log.h"
#include "quellix/label/label_ttf.h"
#include "quellix/platform/android/services/device.h"
#include "shell/config/lua_config.h"
#include "shell/login/login_module.h"
#include "shell/lua/lua_engine.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {
namespace {

constexpr const char* kLoginFrame = "btn_login";
constexpr const char* kFirstSdkFrame = "login_qq_btn";
constexpr const char* kSecondSdkFrame = "login_wx_btn";
constexpr const char* kTipFrame = "gray_bg";
constexpr const char* kFallbackFont = "Arial";
constexpr size_t kFontCapacity = 64;
constexpr int kFirstSdk = 1;
constexpr int kSecondSdk = 2;
/// The channel's choice of sign-in at `OpenLogin`.
constexpr int kSdkSignInMode = 1;
const CCSize kButtonSize(180, 56);
const CCPoint kLoginPosition(0, -60);
const CCPoint kFirstSdkPosition(-110, -140);
const CCPoint kSecondSdkPosition(110, -140);
const CCSize kTipSize(400, 50);
const CCPoint kTipPosition(0, -230);

std::string tipFont() {
    // Starts as zeros, so a lookup that writes nothing leaves an empty name and the fallback font
    // is used.
    std::vector<char> name(kFontCapacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("ss>s", "AlertCnLanguage", myCCBackgroupLoginScene::kTipFontKey,
                                                   name.data(), static_cast<uint32_t>(name.size()));
    return name[0] ? name.data() : kFallbackFont;
}

}  // namespace

myCCBackgroupLoginScene::~myCCBackgroupLoginScene() {
    // The counterpart of InitParentScene. It also runs for a scene whose init returned false
    // before it was registered, so the adapter may be given a scene it was never told of.
    if (myPlatFormAdapter::exists()) myPlatFormAdapter::sharedInstance()->ReleaseParentScene(this);
}

bool myCCBackgroupLoginScene::init() {
    if (!CCLoginScene::init()) return false;
    myPlatFormAdapter::sharedInstance()->InitParentScene(this);

    m_login = addButton(kLoginFrame, kLoginPosition,
                        static_cast<SEL_CCControlHandler>(&myCCBackgroupLoginScene::touchUpInsideActionLogin));
    m_firstSdk = addButton(kFirstSdkFrame, kFirstSdkPosition,
                           static_cast<SEL_CCControlHandler>(&myCCBackgroupLoginScene::touchUpInsideActionFirstSdk));
    m_secondSdk = addButton(kSecondSdkFrame, kSecondSdkPosition,
                            static_cast<SEL_CCControlHandler>(&myCCBackgroupLoginScene::touchUpInsideActionSecondSdk));

    // Both must hold: an offline device on another platform gets no tip, and the buttons are there
    // either way.
    if (!CCDevice::isInternetAccess() && myCCLuaConfig::Instance().isVietnamPlatform()) {
        CCScale9SpriteUI* bar = CCScale9SpriteUI::createWithResCSpriteLoader(kTipSprites, kTipFrame);
        CCLabelTTF* text = CCLabelTTF::create(kOfflineTip, tipFont().c_str(), kTipFontSize, 0);
        // The bar carries the text as its child. Without the bar the bare label becomes the tip,
        // and without either there is none.
        myCCNode* tip = bar ? static_cast<myCCNode*>(bar) : text;
        if (bar) {
            bar->setAnchorPoint(CCPoint(0.5f, 0.5f));
            bar->setContentSize(kTipSize);
            if (text) {
                // Measured inside the bar, not the group: the middle of 400 by 50 is (200, 25).
                text->setPosition(CCPoint(kTipSize.width / 2, kTipSize.height / 2));
                bar->addChild(text, 1);
            }
        }
        if (tip) {
            tip->setPosition(kTipPosition);
            addControl(tip, 2);
            m_offlineTip = tip;
            m_offlineText = text;
        }
    }
    return true;
}

CCControlButton* myCCBackgroupLoginScene::addButton(const char* frame, const CCPoint& position,
                                                    SEL_CCControlHandler action) {
    // Either step may fail; the null then goes into the caller's member, and init carries on
    // without that button.
    CCScale9SpriteUI* background = CCScale9SpriteUI::createWithResCSpriteLoader(kButtonSprites, frame);
    CCControlButton* button = background ? CCControlButton::create(background) : nullptr;
    if (!button) return nullptr;
    button->setAdjustBackgroundImage(false);
    button->setPreferredSize(kButtonSize);
    button->setPosition(position);
    button->addTargetWithActionForControlEvents(this, action, CCControlEventTouchUpInside);
    addControl(button, 1);
    return button;
}

void myCCBackgroupLoginScene::onEnter() {
    CCLoginScene::onEnter();
    // The sign-in waits for the first update instead of opening while the scene is still entering.
    // A scene that leaves before that update is scheduled again at its next entry; one that had it
    // is not.
    if (!m_updated) scheduleUpdate();
}

void myCCBackgroupLoginScene::update(float) {
    // Set whatever the login mode is, so that a later onEnter does not open the sign-in a second
    // time.
    m_updated = true;
    unscheduleUpdate();
    CCLog(kLogInfo, "PlatFormAdapter::OpenLogin begin");
    if (myCCLuaConfig::Instance().login_mode == kSdkSignInMode) myPlatFormAdapter::sharedInstance()->OpenLogin();
    CCLog(kLogInfo, "PlatFormAdapter::OpenLogin end");
}

void myCCBackgroupLoginScene::touchUpInsideActionLogin(CCObject*, unsigned) {
    // Stays 0 when the lookup writes nothing, which leads to the plain OpenLogin.
    int type = 0;
    myCCLuaEngine::defaultEngine()->getLuaVariable("ss>i", "MobileTable", "login_type", &type);
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    if (type <= 0) {
        bridge->OpenLogin();
    } else {
        bridge->OpenLoginEx(type);
    }
}

void myCCBackgroupLoginScene::touchUpInsideActionFirstSdk(CCObject*, unsigned) {
    myPlatFormAdapter::sharedInstance()->OpenLoginEx(kFirstSdk);
}

void myCCBackgroupLoginScene::touchUpInsideActionSecondSdk(CCObject*, unsigned) {
    myPlatFormAdapter::sharedInstance()->OpenLoginEx(kSecondSdk);
}

void myCCBackgroupLoginScene::touchUpInsideActionBackLogin(CCObject*, unsigned) {
    SetLoginVirtual(true);
    // Only hidden, not removed: the members stay valid, and nothing in this class shows the two
    // buttons again.
    for (CCControlButton* button : {m_firstSdk, m_secondSdk}) {
        if (button) button->setVisible(false);
    }
}

void myCCBackgroupLoginScene::touchUpInsideActionTest(CCObject*, unsigned) {
    const char* typed = m_accountBox ? m_accountBox->getText() : "";
    // Goes straight to the module rather than through OnLoginFinsh, so AcceptSignIn is not asked
    // here. A missing box or a null text counts as an empty name.
    myCCLoginMudule::sharedCCLoginMudule()->LoginFinsh({{"plat_user_name", typed ? typed : ""}});
}

void myCCBackgroupLoginScene::SetLoginVirtual(bool visible) {
    // Touches the login button alone; the SDK's buttons keep their state.
    if (m_login) m_login->setVisible(visible);
}

}  // namespace quellix
