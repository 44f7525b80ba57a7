/*
 * Builds the start-up loading screen and turns the loading manager's calls into changes on it.
 * `init` builds the whole tree once: the background sits directly on the layer, and the bar,
 * labels, buttons and greeting sit in a container whose coordinates start at the lower-left
 * corner. After that the manager pushes progress, tips and download figures in through
 * `LoadingLayerScreen`, while button taps and the loaded background go back to the shared manager.
 * Effects are optional: when one can't be created, the screen carries on without it. The
 * `Change...` methods restyle the finished screen with picks seeded from the channel name.
 */
#include "resources/update/screens/loading_layer.h"

#include <cstdio>
#include <cstdlib>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "extensions/controls/button.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "foundation/io/file_system.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ttf.h"
#include "quellix/nodes/progress_timer.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/application.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "shell/config/lua_config.h"
#include "shell/lua/lua_engine.h"
#include "shell/screens/custom_ui.h"

namespace quellix {
namespace {

constexpr float kLabelFontSize = 19;
constexpr float kButtonWidth = 141;
constexpr float kButtonHeight = 56;
constexpr float kButtonTitleSize = 30;
constexpr int kButtonTitleWeight = 700;
constexpr int kBarEffectGroup = 120;
constexpr int kSceneEffectGroup = 110;
// The upper bound for both numbered effect families in `ChangeParticle`, so files 01 to 20 must
// exist for each of them.
constexpr int kEffectCount = 20;

/// The label texts and the configuration table keys they come from.
constexpr std::pair<const char*, const char*> kLabelTexts[] = {
    {"DOWM_SPEED", "loading_DOWM_SPEED"},
    {"CURRENT_LOAING_PROCCESS", "loading_CURRENT_LOAING_PROCCESS"},
    {"TOTAL_PROCCESS", "loading_TOTAL_PROCCESS"},
    {"enjoy_the_game", "enjoy_the_game"},
};

// Without an application object the root is empty and the path is joined to nothing, so this can
// be called before one exists.
std::string resourcePath(const char* path) {
    const CCApplication* application = CCApplication::sharedApplication();
    return myPathTool::CombinePath(application ? application->getResourceRootPath() : std::string(), path);
}

/// Whether the file is there under the application's writable root.
bool existsUnderRoot(const char* path) { return XFileHelper::IsExist(resourcePath(path)); }

// The signature has one `s` for each string passed and, after the `>`, one for the text that comes
// back. `capacity` is the limit for that text.
std::string alertText(const char* key, size_t capacity) {
    return myCCLuaEngine::defaultEngine()->getLuaText(capacity, "ss>s", "AlertCnLanguage", key);
}

/// The platform's random generator, seeded from the channel: each channel always gets the same picks.
void seedFromChannel() { srand48(abchash(myCCLuaConfig::Instance().ditch_name)); }

/// A pick from 1 to `count`.
long randomPick(long count) { return lrand48() % count + 1; }

/// An effect drawn by its own system, outside any game scene.
myCCMyParticleSystem* makeEffect(const std::string& name) {
    // The result is null when the effect can't be created, so callers test it before placing it.
    myCCMyParticleSystem* effect = myCCMyParticleSystem::Create(name, nullptr);
    if (effect) effect->SetForceDrawFromPs(true);
    return effect;
}

// The folders belong to the shared data manager and not to one effect. Set them before calling
// `makeEffect`; they stay in force for later effects until somebody sets others.
void setParticleFolders(const char* texture, const char* mesh, const char* script) {
    myCCParticleDataManager* particles = myCCParticleDataManager::SharedParticleDataMgr();
    particles->SetTextureRootPath(texture);
    particles->SetMeshRootPath(mesh);
    particles->SetScriptRootPath(script);
}

}  // namespace

uint32_t abchash(std::string_view text) {
    uint32_t hash = 0;
    // The cast makes bytes above 127 count as positive whether or not `char` is signed, so a
    // channel name hashes alike on each platform. Overflow wraps modulo 2^32. "ab" gives 31 * 97 +
    // 98 = 3105, and an empty text gives 0.
    for (const char c : text) hash = 31 * hash + static_cast<unsigned char>(c);
    return hash;
}

myCCLoadingLayer::myCCLoadingLayer() = default;

myCCLoadingLayer::~myCCLoadingLayer() { CCLog(kLogInfo, "Key-Path  [CCLoadingLayer delete]"); }

bool myCCLoadingLayer::init() {
    if (!myCCLayer::init()) return false;
    CCLog(kLogInfo, "Key-Path  [CCLoadingLayer new]");
    setEventClipping(false);
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    for (const auto& [key, source] : kLabelTexts) {
        // Filled once here and later read by the same keys in `updateloadResult` and for the
        // greeting. A key missing from `kLabelTexts` would silently read as an empty text there,
        // because `operator[]` inserts one.
        m_labelTexts[key] = engine->getLuaText(kLabelTextCapacity, "sss>s", "ConfigTable", "LoadingModule", source);
    }
    const CCSize size = myCCDirector::sharedWinSize();
    const float w = size.width;
    const float h = size.height;

    // A channel may ship a picture of its own.
    const char* backgroundFile = existsUnderRoot(kPlatformBackgroundFile) ? kPlatformBackgroundFile : kBackgroundFile;
    // The callback finds the layer through the sprite's parent. If the picture loads during this
    // call there is no parent yet, the cast yields null and nothing is reported; the check after
    // `addChild` covers that case.
    m_background = myCCSpriteUI::createWithResCSpriteLoader(backgroundFile, "default", [](myCCSpriteUI* sprite) {
        if (auto* layer = dynamic_cast<myCCLoadingLayer*>(sprite->getParent())) layer->LoadingBackgroundCallback();
    });
    m_background->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_scaleY = h / 640;
    m_scaleX = w / 960;
    // Both axes take the height's factor, which keeps the picture's proportions. A 1280 x 720
    // window gives 720 / 640 = 1.125, although its width factor would be 1.33.
    m_background->setScale(m_scaleY);

    m_container = CCControl::create();
    m_container->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_container->setContentSize(CCSize(w, h));
    // The layer's origin is the screen's centre, so moving the container back by half the window
    // puts its own origin in the lower-left corner. The `w / 2` positions of its children rely on
    // this.
    m_container->setPosition(-w / 2, -h / 2);

    m_barBackground = myCCSpriteUI::createWithResCSpriteLoader(kLoadingFile, "bar_bg");
    m_barBackground->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_barBackground->setPosition(w / 2, 45);

    m_progressTimer = CCProgressTimer::create(myCCSpriteUI::createWithResCSpriteLoader(kLoadingFile, "progress"));
    m_progressTimer->setType(kCCProgressTimerTypeBar);
    // Midpoint x = 0 with a change rate of (1, 0) makes the bar grow from its left edge to the
    // right, at full height.
    m_progressTimer->setMidpoint(CCPoint(0, 0));
    m_progressTimer->setBarChangeRate(CCPoint(1, 0));
    m_progressTimer->setPosition(50, 72);
    m_barBackground->addChild(m_progressTimer.get());

    m_speedLabel = makeLabel(CCLabelTTF::kDefaultFont, w / 2 - 330, 32, false);
    m_sizeLabel = makeLabel(CCLabelTTF::kDefaultFont, w / 2, 32, false);
    m_percentageLabel = makeLabel("Arial", w / 2 + 320, 32, false);
    m_tipLabel = makeLabel("Arial", w / 2, 95, true);

    // Both buttons take the same spot, so at most one of them should be visible at a time.
    m_updateButton =
        makeButton("update", kButtonTitleCapacity,
                   static_cast<SEL_CCControlHandler>(&myCCLoadingLayer::touchUpInsideAction), w / 2 + 300, 105);
    m_enterButton = makeButton("enter", kButtonTitleCapacity,
                               static_cast<SEL_CCControlHandler>(&myCCLoadingLayer::touchUpInsideActionEnterGame),
                               w / 2 + 300, 105);
    m_updateButton->setVisible(false);
    m_enterButton->setVisible(false);

    addChild(m_background.get());
    // A picture that was there already came in before the layer held it.
    if (m_background->isUISourceLoaded()) LoadingBackgroundCallback();
    // Added after the background, so that the bar, labels and buttons are drawn over the picture.
    addChild(m_container.get());
    // The element type is spelled out because the pointers have different classes, from which a
    // plain braced list can't deduce a common one.
    for (myCCNode* child : std::initializer_list<myCCNode*>{m_barBackground.get(), m_percentageLabel.get(),
                                                            m_speedLabel.get(), m_sizeLabel.get(), m_tipLabel.get(),
                                                            m_updateButton.get(), m_enterButton.get()})
        m_container->addChild(child);

    CCControlRichLabel* greeting = CCControlRichLabel::create(CCSize(900, 30), "");
    greeting->setDefaultFontSize(16);
    greeting->setAnchorPoint(CCPoint(0.5f, 0.5f));
    greeting->ignoreAnchorPointForPosition(false);
    greeting->setVisible(true);
    greeting->setPosition(w / 2, -42);
    greeting->setString(m_labelTexts["enjoy_the_game"].c_str());
    // No member holds the greeting. `VisibleProgressBar` finds it by this tag, so the tag must
    // stay unique among the container's children.
    m_container->addChild(greeting, 1, kGreetingTag);

    // These pictures are held by members and not added to the tree here. The logo and the login
    // background stay null when the channel ships no such file.
    m_loginInput = myCCSpriteUI::createWithResCSpriteLoader(kLoginFile, "login_input");
    if (existsUnderRoot(kLogoFile)) m_platformLogo = myCCSpriteUI::createWithResCSpriteLoader(kLogoFile, "default");
    if (existsUnderRoot(kLoginBackgroundFile))
        m_platformLoginBackground = myCCSpriteUI::createWithResCSpriteLoader(kLoginBackgroundFile, "default");
    return true;
}

CCLabelTTF* myCCLoadingLayer::makeLabel(const char* fontName, float x, float y, bool visible) {
    CCLabelTTF* label = CCLabelTTF::create("", fontName, kLabelFontSize, ccFontDefinition::kRegularWeight);
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // An empty label takes no stroke: it is stored and enabled, and shows with the first text.
    label->setStrokeColor(ccBLACK);
    label->setStrokeSize(1);
    label->setStrokeEnable(true);
    label->setPosition(x, y);
    label->setVisible(visible);
    return label;
}

CCControlButton* myCCLoadingLayer::makeButton(const char* title, size_t titleCapacity, SEL_CCControlHandler action,
                                              float x, float y) {
    CCControlButton* button = CCControlButton::create();
    // Each state gets a sprite of its own, even though the picture is the same, because a node can
    // have only one parent.
    button->setBackgroundSpriteForState(CCScale9SpriteUI::createWithResCSpriteLoader(kLoadingFile, "btn_blue"),
                                        CCControlStateNormal);
    button->setBackgroundSpriteForState(CCScale9SpriteUI::createWithResCSpriteLoader(kLoadingFile, "btn_blue"),
                                        CCControlStateHighlighted);
    button->setPreferredSize(CCSize(kButtonWidth, kButtonHeight));
    button->setTitleForState(alertText(title, titleCapacity).c_str(), CCControlStateNormal);
    button->setTitleTTFSizeForState(kButtonTitleSize, CCControlStateNormal, true);
    button->setTitleFontWeightForState(kButtonTitleWeight, CCControlStateNormal, true);
    button->setPosition(x, y);
    // The layer itself is the target, so `action` must be a method of this class.
    button->addTargetWithActionForControlEvents(this, action, CCControlEventTouchUpInside);
    return button;
}

void myCCLoadingLayer::AddParticle() {
    setParticleFolders("res\\effect\\texture", "res\\effect\\mesh", "res\\effect\\script");
    // The old effect leaves the tree before the member is overwritten; otherwise it would go on
    // playing on the bar with nothing left to move it.
    if (m_barParticle) m_barParticle->removeFromParent();
    m_barParticle = makeEffect("50_03_jindutiao02");
    if (m_barParticle) {
        m_barParticle->setPosition(0, 9, 0);
        m_barParticle->SetRenderGroupID(kBarEffectGroup);
        // As a child of the progress timer, the effect is placed in the bar's own coordinates.
        // `SetSlider` depends on that when it moves the effect along the bar.
        m_progressTimer->addChild(m_barParticle.get());
    }
    if (myCCMyParticleSystem* glow = makeEffect("50_05_anniuliuguangY")) {
        // The offsets are relative to the button, so the glow sits 4 units above its middle. The
        // button alone keeps it, and it shows only while the button does.
        const CCSize& size = m_enterButton->getContentSize();
        glow->setPosition(size.width / 2, size.height / 2 + 4, 0);
        m_enterButton->addChild(glow);
    }
}

void myCCLoadingLayer::SetSlider(double fraction) {
    if (!m_progressTimer || fraction > 1) return;
    m_progressTimer->setPercentage(static_cast<float>(fraction * 100));
    // The effect follows the filled end of the bar: 0.5 sets the timer to 50 percent and the
    // effect to x = 0.5 * 750 = 375.
    if (m_barParticle) m_barParticle->setPosition(static_cast<float>(fraction * kBarLength), 9, -5);
}

void myCCLoadingLayer::setString(const std::string& text) {
    // Only the first call makes the label visible. Later calls change the text and leave
    // visibility alone, so a tip hidden by `VisibleProgressBar` stays hidden when new text
    // arrives.
    if (!m_tipShown) {
        m_tipLabel->setVisible(true);
        m_tipShown = true;
    }
    m_tipLabel->setString(text.c_str());
}

void myCCLoadingLayer::seitipsColor(const ccColor3B& colour) { m_tipLabel->setColor(colour); }

void myCCLoadingLayer::setFontWeight(unsigned weight) { m_tipLabel->setFontWeight(static_cast<int>(weight), true); }

// The argument is ignored; the figures are read afresh from the resource service and the loading
// manager at each call. This also brings back the percentage label after `VisibleProgressBar` has
// hidden it.
void myCCLoadingLayer::updateloadResult(double) {
    m_percentageLabel->setVisible(true);
    m_speedLabel->setVisible(true);
    m_sizeLabel->setVisible(true);
    const myResService* service = myResService::sharedResService();
    const double current = service->GetCurDownSpeed();
    const double average = service->GetAvgDownSpeed();
    char text[kTextCapacity + 1];
    // The average weighs four times as much as the current speed, which steadies the figure: 500
    // now against an average of 400 shows 0.2 * 500 + 0.8 * 400 = 420.0.
    std::snprintf(text, sizeof text, "%s:%.1f%s  ", m_labelTexts["DOWM_SPEED"].c_str(), 0.2 * current + 0.8 * average,
                  LoadingUnits::speed);
    m_speedLabel->setString(text);
    const uint32_t mustKiB = myCCLoadingManager::mysharedLoadingManager()->GetMustSize();
    // The two counts come in different units, hence the different divisors: 5,242,880 downloaded
    // and a total of 20,480 read as 5.0 and 20.0.
    std::snprintf(text, sizeof text, "%s:%.1f %s/ %.1f%s", m_labelTexts["TOTAL_PROCCESS"].c_str(),
                  static_cast<double>(service->GetDownSize()) / (1 << 20), LoadingUnits::size,
                  static_cast<double>(mustKiB) / (1 << 10), LoadingUnits::size);
    m_sizeLabel->setString(text);
    // An average of 0.1 or less prints 0, which avoids dividing by a value at or near zero while a
    // download is starting.
    const int share = average > 0.1 ? saturate<int>(0.2 * current / average * 100) : 0;
    std::snprintf(text, sizeof text, "%s:%d%%", m_labelTexts["CURRENT_LOAING_PROCCESS"].c_str(), share);
    m_percentageLabel->setString(text);
}

// `m_tipShown` is left as it is, and the speed and size labels aren't touched.
void myCCLoadingLayer::VisibleProgressBar(bool visible) {
    m_barBackground->setVisible(visible);
    m_percentageLabel->setVisible(false);
    m_tipLabel->setVisible(false);
    if (myCCNode* greeting = m_container->getChildByTag(kGreetingTag)) greeting->setVisible(false);
}

void myCCLoadingLayer::ShowUpdateButton() { m_updateButton->setVisible(true); }

// Makes no button visible: it asks the manager to enter the game at once.
void myCCLoadingLayer::ShowEnterGameButtion() {
    myCCLoadingManager::mysharedLoadingManager()->mustLoadingSuccessEnterGame();
}

void myCCLoadingLayer::touchUpInsideAction(CCObject*, unsigned) {
    myCCLoadingManager::mysharedLoadingManager()->popUpdateMessage();
}

void myCCLoadingLayer::touchUpInsideActionEnterGame(CCObject*, unsigned) {
    if (CCDevice::isWifiConnected()) {
        myCCLoadingManager::mysharedLoadingManager()->mustLoadingSuccessEnterGame();
        return;
    }
    // Tapping again replaces the prompt. Without this removal the earlier one would stay on the
    // layer with no member pointing to it, and its buttons could no longer close it.
    if (m_alert) m_alert->removeFromParent();
    m_alert = createAlertBackGroupWindow();
    addChild(m_alert.get());
}

// Only builds the prompt. The caller has to store it in `m_alert`, which the two button handlers
// use to close it, and add it to the layer.
CCControl* myCCLoadingLayer::createAlertBackGroupWindow() {
    const CCSize size = myCCDirector::sharedWinSize();
    // The layer's origin is the screen's centre, as the cover wants.
    CCControl* alert = myCCCustomUI::CreateWindowCover();
    CCScale9SpriteUI* panel =
        myCCCustomUI::CreatePanel("alert_bg", CCSize(600, 273), CCPoint(0.5f, 0.5f), size.width / 2, size.height / 2);
    alert->addChild(panel);

    // Positions are inside the 600-wide panel: 175 and 425 lie 125 to either side of its middle at
    // 300, where the message is placed too.
    panel->addChild(
        makeButton("confirm", kAlertTextCapacity,
                   static_cast<SEL_CCControlHandler>(&myCCLoadingLayer::touchUpInsideActionConfirmBackGroup), 175, 80));
    panel->addChild(makeButton("cancel", kAlertTextCapacity,
                               static_cast<SEL_CCControlHandler>(&myCCLoadingLayer::touchUpInsideActionCancleBackGroup),
                               425, 80));

    // The font's name is itself a text from the language table, so it can differ with the language
    // data.
    const std::string font = alertText("heiti", kAlertTextCapacity);
    const std::string text = alertText("backgroup_message", kAlertTextCapacity);
    panel->addChild(myCCCustomUI::CreateMessage(CCSize(470, 71), 300, 140, font.c_str(), 24, text.c_str()));
    return alert;
}

// The prompt is taken down before the manager is told to enter the game. The local reference lasts
// until the return, so the button isn't destroyed in the middle of its own event.
void myCCLoadingLayer::touchUpInsideActionConfirmBackGroup(CCObject*, unsigned) {
    // The alert holds the button that is calling.
    const Ref<myCCNode> alert = std::move(m_alert);
    if (alert) alert->removeFromParent();
    myCCLoadingManager::mysharedLoadingManager()->mustLoadingSuccessEnterGame();
}

void myCCLoadingLayer::touchUpInsideActionCancleBackGroup(CCObject*, unsigned) {
    const Ref<myCCNode> alert = std::move(m_alert);
    if (alert) alert->removeFromParent();
}

// Reached by the loader's callback when the picture arrives late, or straight from `init` when it
// was already loaded.
void myCCLoadingLayer::LoadingBackgroundCallback() {
    myCCLoadingManager::mysharedLoadingManager()->setLoadingBackground(1);
}

void myCCLoadingLayer::reset() {
    m_barBackground->setVisible(false);
    m_tipLabel->setVisible(false);
    m_background->setVisible(false);
    // Keep this last: the parent may hold the final reference to the layer, and then no member may
    // be touched afterwards.
    removeFromParent();
}

void myCCLoadingLayer::closeCallback(CCObject*) { myCCDirector::sharedDirector()->end(); }

void myCCLoadingLayer::ChangeLoadingBar() {
    // Only the timer's sprite is changed; the timer and the effect attached to it keep their own
    // visibility.
    if (myCCSprite* bar = m_progressTimer->getSprite()) bar->setVisible(false);
}

void myCCLoadingLayer::ChangeLoadingBg() {
    // Seeding again here makes the picks independent of random numbers drawn earlier, for instance
    // by `ChangeParticle`.
    seedFromChannel();
    // Replaces the window-based scale from `init`. The position then falls in -1300 to 1299 across
    // and -900 to 899 up, measured from the screen's centre.
    m_background->setScale(3.5f);
    m_background->setPosition(static_cast<float>(lrand48() % 2600 - 1300), static_cast<float>(lrand48() % 1800 - 900));
}

void myCCLoadingLayer::ChangeParticle() {
    setParticleFolders("/assets/media/effect/texture", "/assets/media/effect/mesh", "/assets/media/effect/script");
    // Both picks below come from this one seed, the bar's first and the scene's second. Swapping
    // them, or drawing another number in between, would change the effects a channel gets.
    seedFromChannel();
    const CCSize size = myCCDirector::sharedWinSize();
    char name[32];
    if (m_barParticle) m_barParticle->removeFromParent();
    // The number is padded to two digits, so a pick of 7 gives `50_loading_07`.
    std::snprintf(name, sizeof name, "50_loading_%02ld", randomPick(kEffectCount));
    m_barParticle = makeEffect(name);
    if (m_barParticle) {
        m_barParticle->setPosition(0, 9, 0);
        m_barParticle->SetRenderGroupID(kBarEffectGroup);
        m_progressTimer->addChild(m_barParticle.get());
    }
    std::snprintf(name, sizeof name, "scene_login_%02ld", randomPick(kEffectCount));
    if (myCCMyParticleSystem* scene = makeEffect(name)) {
        scene->setPosition(size.width * 0.5f - 50, size.height * 0.5f - 200, 0);
        scene->SetRenderGroupID(kSceneEffectGroup);
        addChild(scene);
    }
}

// The screen owns the layer for its whole life, and its forwarding methods use the layer without a
// null check, so creation has to succeed.
LoadingLayerScreen::LoadingLayerScreen() : m_layer(myCCLoadingLayer::create()) {}

myCCNode* LoadingLayerScreen::layer() { return m_layer.get(); }

// The window is passed straight to the caller; neither the screen nor the layer keeps track of it,
// unlike the prompt in `m_alert`.
myCCNode* LoadingLayerScreen::CreateWifiAlertWindow(myCCLoadingManager* manager, float totalMiB) {
    return myCCCustomUI::CreateWifiAlertWindow(manager, totalMiB);
}

}  // namespace quellix
