/*
 * Builds the account and password screen and feeds what was typed into the sign-in of
 * CCLoginScene. The base's init comes first, since it lays the background and sets the effect
 * paths; the logo, panel, boxes, button and greeting follow, each left out when it cannot be made.
 * A press on the button escapes both texts and hands them to OnLoginFinsh, from where the base and
 * the login module carry on.
 */
#include "shell/login/scenes/default_login_scene.h"

#include <vector>

#include "effects/particles/particle_system.h"
#include "extensions/controls/button.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "resources/packs/res_load_info.h"
#include "resources/service/res_service.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

constexpr const char* kPanelFrame = "login_input";
constexpr const char* kLoginFrame = "btn_login";
constexpr size_t kTextCapacity = 512;
/// Where the parts sit in the controls' group, whose origin is the window's centre.
const CCPoint kCentre(0.5f, 0.5f);
const CCPoint kLogoPosition(0, 190);
const CCSize kPanelSize(360, 120);
// The boxes are 48 apart and 30 high, which leaves a gap of 18 between them.
const CCPoint kAccountPosition(30, 24);
const CCPoint kPasswordPosition(30, -24);
const CCSize kLoginSize(180, 56);
const CCPoint kLoginPosition(0, -110);
const CCSize kGreetingSize(720, 30);
/// The label's lower left corner: it ignores its anchor.
const CCPoint kGreetingPosition(-kGreetingSize.width / 2, -285);

CCEditBox* makeBox(const CCPoint& position) {
    // The empty sprite gives the box no picture of its own; the panel behind it serves as the
    // frame.
    CCEditBox* box = CCEditBox::create(CCSize(CCDefaultLoginScene::kBoxWidth, CCDefaultLoginScene::kBoxHeight),
                                       CCScale9Sprite::create());
    if (box) box->setPosition(position);
    return box;
}

std::string loadingText(const char* key) {
    // Zeros from the start, so a text that the lookup does not fill in reads as empty.
    std::vector<char> text(kTextCapacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>s", "ConfigTable", "LoadingModule", key, text.data(),
                                                   static_cast<uint32_t>(text.size()));
    return text.data();
}

/// What was typed, as one value of the ticket request.
std::string asQueryValue(const char* typed) {
    // The limit counts bytes after escaping: "a&b" becomes "a%26b" and uses five. A longer text is
    // cut without notice, and a null counts as empty.
    return escapeQueryDelimiters(typed ? typed : "", HttpRequestInfo::kValueLength - 1);
}

}  // namespace

bool CCDefaultLoginScene::init() {
    if (!CCLoginScene::init()) return false;

    // A channel without a logo file simply has no logo. The script is asked for the image's name
    // only when there is a file to take it from.
    if (myResService::sharedResService()->IsFileExist(kLogo)) {
        const std::string named = loadingText("logo");
        if (myCCSpriteUI* logo =
                myCCSpriteUI::createWithResCSpriteLoader(kLogo, named.empty() ? kLogoFrame : named.c_str())) {
            logo->setPosition(kLogoPosition);
            addControl(logo);
        }
    }
    if (CCScale9SpriteUI* panel = CCScale9SpriteUI::createWithResCSpriteLoader(kPanelSprites, kPanelFrame)) {
        panel->setAnchorPoint(kCentre);
        panel->setContentSize(kPanelSize);
        addControl(panel);
    }

    // Kept in the base's member, so that getAccountBox finds it; the password box belongs to this
    // class.
    m_accountBox = makeBox(kAccountPosition);
    m_passwordBox = makeBox(kPasswordPosition);
    for (CCEditBox* box : {m_accountBox, m_passwordBox}) {
        // A box that could not be made is skipped, and its value is then sent as empty.
        if (!box) continue;
        box->setDelegate(this);
        addControl(box, 1);
    }
    // The last account is offered again.
    if (m_accountBox) m_accountBox->setText(m_account.c_str());
    if (m_passwordBox) m_passwordBox->setInputFlag(kEditBoxInputFlagPassword);

    // Without this picture m_login stays null and the screen has no way to sign in by touch.
    if (CCScale9SpriteUI* background = CCScale9SpriteUI::createWithResCSpriteLoader(kPanelSprites, kLoginFrame)) {
        m_login = CCControlButton::create(background);
    }
    if (m_login) {
        m_login->setAdjustBackgroundImage(false);
        m_login->setPreferredSize(kLoginSize);
        m_login->setPosition(kLoginPosition);
        m_login->addTargetWithActionForControlEvents(
            this, static_cast<SEL_CCControlHandler>(&CCDefaultLoginScene::touchUpInsideActionLogin),
            CCControlEventTouchUpInside);
        // The effect hangs on the button, so it needs the button to exist, but the button works
        // without it.
        if (myCCMyParticleSystem* sparkle = myCCMyParticleSystem::Create(kEnterEffect, this)) {
            sparkle->AddToCustomCCNode(m_login);
        }
        addControl(m_login, 1);
    }

    // The temporary string lives until the whole call ends, so its c_str stays valid for create.
    m_greeting = CCControlRichLabel::create(kGreetingSize, loadingText("enjoy_the_game").c_str());
    if (m_greeting) {
        m_greeting->setPosition(kGreetingPosition);
        addControl(m_greeting);
    }
    return true;
}

void CCDefaultLoginScene::touchUpInsideActionLogin(CCObject*, unsigned) {
    // Code 1 stands for a completed sign-in, the one that asks for a ticket. Escaping must happen
    // here, because further on a typed "&" could not be told from the query's own.
    OnLoginFinsh(1, {{"plat_user_name", asQueryValue(m_accountBox ? m_accountBox->getText() : "")},
                     {"plat_passwd", asQueryValue(m_passwordBox ? m_passwordBox->getText() : "")}});
}

}  // namespace quellix
