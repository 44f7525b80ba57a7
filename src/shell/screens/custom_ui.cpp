/*
 * Assembles the download prompt from parts that can also be made singly: a cover the size of the
 * window, sprite panels, buttons and a rich label. Panel and frame are children of the cover, the
 * buttons of the panel and the label of the frame, so each position counts from its own parent.
 * Titles, message and font name are fetched from Lua while the window is built, so the script
 * engine must be running by then.
 */
#include "shell/screens/custom_ui.h"

#include <cstdio>
#include <string>

#include "extensions/controls/button.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "quellix/base/director.h"
#include "resources/update/loading_manager.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

// Filled with the message, the size and its unit: 12.34 shows as "12.3MB)". The closing bracket
// stands here, while the message text comes before the size.
constexpr const char* kMessageMarkup = "<font color='#FFFFFF'>%s<font color='#FFFFFF'>%.1f%s</font>)</font>";

// The signature means two strings in, the fixed first one and `key`, and one string out.
std::string alertText(const char* key) {
    return myCCLuaEngine::defaultEngine()->getLuaText(myCCCustomUI::kTextCapacity, "ss>s", "AlertCnLanguage", key);
}

CCControlButton* alertButton(const char* title, myCCLoadingManager* manager, SEL_CCControlHandler action, float x) {
    CCControlButton* button = CCControlButton::create();
    for (const int state : {CCControlStateNormal, CCControlStateHighlighted}) {
        // Normal and highlighted get the same picture, each in a sprite of its own, so a press
        // does not change the background.
        button->setBackgroundSpriteForState(
            CCScale9SpriteUI::createWithResCSpriteLoader(myCCCustomUI::kLoadingFile, "btn_blue"), state);
    }
    button->setPreferredSize(CCSize(141, 56));
    button->setAnchorPoint(CCPoint(0.5f, 0.5f));
    button->setIsTitleShadow(false);
    button->setIsTitleStroke(false);
    button->setTitleForState(alertText(title).c_str(), CCControlStateNormal);
    button->setTitleTTFSizeForState(24, CCControlStateNormal, true);
    button->setTitleFontWeightForState(100, CCControlStateNormal, true);
    // With a centred anchor and a size of 141 by 56, a button at x 100 covers 29.5 to 170.5 across
    // and 12 to 68 upwards in its panel.
    button->setPosition(x, 40);
    // Without a manager the button still shows, but touching it calls nothing.
    if (manager) button->addTargetWithActionForControlEvents(manager, action, CCControlEventTouchUpInside);
    return button;
}

}  // namespace

CCControl* myCCCustomUI::CreateWindowCover() {
    const CCSize size = myCCDirector::sharedWinSize();
    CCControl* window = CCControl::create();
    window->setContentSize(size);
    window->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Controls are placed by their lower-left corner: covering the window puts its centre at the screen's.
    window->setPosition(-size.width / 2, -size.height / 2);
    window->setEventClipping(false);
    window->setSwallowTouchEvents(false);
    return window;
}

CCScale9SpriteUI* myCCCustomUI::CreatePanel(const char* frame, const CCSize& size, const CCPoint& anchor, float x,
                                            float y) {
    CCScale9SpriteUI* sprite = CCScale9SpriteUI::createWithResCSpriteLoader(kLoadingFile, frame);
    sprite->setPreferredSize(size);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(x, y);
    return sprite;
}

CCControlRichLabel* myCCCustomUI::CreateMessage(const CCSize& size, float x, float y, const char* fontName,
                                                float fontSize, const char* text) {
    CCControlRichLabel* message = CCControlRichLabel::create(size, "");
    message->setAnchorPoint(CCPoint(0.5f, 0));
    // Makes the position refer to the anchor set above; with the anchor ignored, (x, y) would be
    // the lower-left corner.
    message->ignoreAnchorPointForPosition(false);
    message->setPosition(x, y);
    message->setDefaultFontName(fontName);
    message->setDefaultFontSize(fontSize);
    message->setString(text);
    return message;
}

CCControl* myCCCustomUI::CreateWifiAlertWindow(myCCLoadingManager* manager, float sizeMiB) {
    const CCSize size = myCCDirector::sharedWinSize();
    const float w = size.width;
    const float h = size.height;
    CCControl* window = CreateWindowCover();

    CCScale9SpriteUI* panel = CreatePanel("alert_bg", CCSize(400, 220), CCPoint(0.5f, 0.5f), w / 2, h / 2);
    window->addChild(panel);
    // Raised by 25, the frame reaches from 30 below the centre to 80 above it. The buttons end 42
    // below the centre, which leaves a gap of 12. It is added after the panel so that it draws
    // over it.
    CCScale9SpriteUI* frame = CreatePanel("kuang_g", CCSize(375, 110), CCPoint(0.5f, 0.5f), w / 2, h / 2 + 25);
    window->addChild(frame);

    panel->addChild(
        alertButton("confirm", manager, static_cast<SEL_CCControlHandler>(&myCCLoadingManager::confirmDownload), 100));
    panel->addChild(
        alertButton("cancel", manager, static_cast<SEL_CCControlHandler>(&myCCLoadingManager::cancelDownload), 300));

    char markup[kMessageCapacity + 1];
    // Writes at most `kMessageCapacity` characters and the terminator; a longer result loses its
    // end.
    std::snprintf(markup, sizeof markup, kMessageMarkup, alertText("no_wifi_message").c_str(),
                  static_cast<double>(sizeMiB), "MB");
    frame->addChild(CreateMessage(CCSize(350, 80), 200, 10, alertText("heiti").c_str(), 22, markup));
    return window;
}

}  // namespace quellix
