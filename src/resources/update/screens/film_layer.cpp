#include "resources/update/screens/film_layer.h"

#include <cmath>
#include <limits>

#include "extensions/controls/button.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "foundation/io/file_system.h"
#include "foundation/math/saturate.h"
#include "foundation/text/utf8.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ttf.h"
#include "quellix/platform/application.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "resources/packs/path_tool.h"
#include "shell/config/lua_config.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

constexpr int kBlackScreenZ = 10;
constexpr int kPictureZ = 20;
constexpr int kTopZ = 30;
constexpr int kSplashZ = 40;
constexpr float kNever = std::numeric_limits<float>::infinity();

/// A subtitle of `AlertCnLanguage`, cut to whole characters; empty when the key is missing.
std::string subtitle(const char* key) {
    std::string text =
        myCCLuaEngine::defaultEngine()->getLuaText(myCCFilmLayer::kSubtitleCapacity, "ss>s", "AlertCnLanguage", key);
    // A cut through a character would leave bytes that the text renderer refuses.
    size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0 && lead - 1 + utf8SequenceLength(text[lead - 1]) > text.size()) text.resize(lead - 1);
    return text;
}

/// A picture file under the application's writable root, as a nine-slice sprite; null when it is not there.
CCScale9Sprite* rootPicture(const char* file, const CCRect& rect, const CCRect& capInsets) {
    const CCApplication* application = CCApplication::sharedApplication();
    const std::string path =
        myPathTool::CombinePath(application ? application->getResourceRootPath() : std::string(), file);
    if (!XFileHelper::IsExist(path)) return nullptr;
    return CCScale9Sprite::create(path.c_str(), rect, capInsets);
}

/// The curve of a fade over a step: rises until `in`, holds, and falls after `out`.
float fade(float f, float in, float out) {
    if (f <= in) return f / in;
    if (f <= out) return 1;
    return (1 - f) / (1 - out);
}

}  // namespace

myCCFilmLayer::myCCFilmLayer() = default;

myCCFilmLayer::~myCCFilmLayer() = default;

bool myCCFilmLayer::init() {
    if (!myCCLayer::init()) return false;
    setEventClipping(false);
    m_stopwatch.reset();
    const CCSize size = myCCDirector::sharedWinSize();
    const float w = size.width;
    const float h = size.height;
    m_scale = h / 640;
    m_panRange = saturate<int32_t>(1280 - 960 * m_scale);

    // The screen-sized control takes every tap that the skip button does not: a tap anywhere skips.
    CCControl* screen = CCControl::create();
    screen->setContentSize(size);
    screen->setPosition(-w / 2, -h / 2);
    screen->addTargetWithActionForControlEvents(
        this, static_cast<SEL_CCControlHandler>(&myCCFilmLayer::touchUpInsideActionJump), CCControlEventTouchUpInside);
    addChild(screen);
    m_root = CCControl::create();
    m_root->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_root->setPosition(w / 2, h / 2);
    m_root->setContentSize(size);
    // A container: taking touches itself, it would keep the screen's control from a quarter of them.
    m_root->setTouchEnabled(false);
    screen->addChild(m_root.get());

    m_blackScreen = myCCSpriteUI::createWithResCSpriteLoader("res/film/heiping.csprite", "default");
    m_blackScreen->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_blackScreen->setContentSize(CCSize(1440, 1200));
    m_blackScreen->setScaleX(w / 20);
    m_blackScreen->setScaleY(h / 20);
    m_root->addChild(m_blackScreen.get(), kBlackScreenZ);

    m_skipButton = CCControlButton::create();
    m_skipButton->setBackgroundSpriteForState(
        CCScale9SpriteUI::createWithResCSpriteLoader("/res/film/jump.csprite", "default"), CCControlStateNormal);
    m_skipButton->setBackgroundSpriteForState(
        CCScale9SpriteUI::createWithResCSpriteLoader("res/film/jump.csprite", "default"), CCControlStateHighlighted);
    m_skipButton->setPreferredSize(CCSize(139, 42));
    m_skipButton->setPosition(w / 2 - 75, h / 2 - 35);
    m_skipButton->addTargetWithActionForControlEvents(
        this, static_cast<SEL_CCControlHandler>(&myCCFilmLayer::touchUpInsideActionJump), CCControlEventTouchUpInside);
    m_root->addChild(m_skipButton.get(), kTopZ);

    m_subtitleLabel = CCLabelTTF::create("", CCLabelTTF::kDefaultFont, 30, 0);
    m_subtitleLabel->setPosition(0, -h / 3);
    m_subtitleLabel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_subtitleLabel->setShadowEnable(false);
    // An empty label takes no stroke: it is stored and enabled, and shows with the first subtitle.
    m_subtitleLabel->setStrokeColor(ccBLACK);
    m_subtitleLabel->setStrokeSize(1);
    m_subtitleLabel->setStrokeEnable(true);
    m_subtitleLabel->setVisible(true);
    m_subtitleLabel->setOpacity(0);
    m_root->addChild(m_subtitleLabel.get(), kTopZ);

    for (std::string& text : m_subtitles) text.clear();
    return true;
}

void myCCFilmLayer::Update() {
    m_now = m_stopwatch.getMilliseconds();
    if (m_nextStep >= kFilmOver) return;
    // The callbacks below may let the layer go.
    const Ref<myCCFilmLayer> self(this);
    if (m_stepPicture && m_nextStep != 1) {
        m_stepPicture->setOpacity(saturate<uint8_t>(GetBgFadeFactor() * 255));
        m_stepPicture->setPosition(GetBGMovePos(), 0);
    }
    if (m_firstPicture) m_firstPicture->setPosition(GetBGMovePos(), 0);
    if (m_subtitleCount > 0) {
        m_subtitleLabel->setOpacity(saturate<uint8_t>(GetPerfaceFactor() * 255));
        const int index = GetPerfaceIndex();
        m_subtitleLabel->setString(index < kSubtitleSlots ? m_subtitles[static_cast<size_t>(index)].c_str() : "");
    }
    if (m_now - m_stepStart < m_stepLength) return;
    FinishCurrentStep();
    if (m_nextStep == 7) {
        m_nextStep = kFilmOver;
        NotifyFilmEnd();
    } else {
        StartNewStep();
    }
}

void myCCFilmLayer::NotifyFilmEnd() {
    if (CCApplication* application = CCApplication::sharedApplication()) application->FilmPlayEnd();
}

void myCCFilmLayer::touchUpInsideActionJump(CCObject*, unsigned) {
    m_nextStep = kFilmOver;
    NotifyFilmEnd();
}

void myCCFilmLayer::StartNewStep() {
    switch (m_nextStep) {
    case 1: StartStep1(); break;
    case 2: StartStep2(); break;
    case 3: StartStep3(); break;
    case 4: StartStep4(); break;
    case 5: StartStep5(); break;
    case 6: StartStep6(); break;
    default: StartOpenLoading(); break;
    }
}

void myCCFilmLayer::FinishCurrentStep() {
    if (m_stepPicture) m_stepPicture->removeFromParent();
    m_stepPicture = nullptr;
    for (Ref<CCScale9Sprite>* picture : {&m_firstPicture, &m_splashPicture}) {
        if (*picture) (*picture)->removeFromParent();
        *picture = nullptr;
    }
    m_subtitleLabel->setString("");
    m_subtitleCount = 0;
    m_stepStart = m_stepLength = 0;
    m_fadeInEnd = m_fadeOutStart = 0;
}

void myCCFilmLayer::beginStep(int32_t next, uint32_t length, float fadeInEnd, float fadeOutStart,
                              std::initializer_list<const char*> subtitles) {
    m_nextStep = next;
    m_stepStart = m_now;
    m_stepLength = length;
    m_fadeInEnd = fadeInEnd;
    m_fadeOutStart = fadeOutStart;
    m_subtitleCount = 0;
    for (std::string& text : m_subtitles) text.clear();
    for (const char* key : subtitles) m_subtitles[static_cast<size_t>(m_subtitleCount++)] = subtitle(key);
}

void myCCFilmLayer::StartOpenLoading() {
    const int splash = myCCLuaConfig::Instance().show_splash_time;
    beginStep(1, static_cast<uint32_t>(std::max(splash, 0)), 0, 0, {});
    if (splash < 1) {
        StartStep1();
        return;
    }
    m_splashPicture = rootPicture(kLogoFile, CCRect(0, 0, 960, 640), CCRect(10, 10, 940, 620));
    if (!m_splashPicture) return;
    m_splashPicture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_splashPicture->setContentSize(getContentSize());
    m_splashPicture->setPosition(0, 0);
    m_root->addChild(m_splashPicture.get(), kSplashZ);
}

void myCCFilmLayer::StartStep1() {
    beginStep(2, 8'000, 0.11428571f, 0.88571429f, {"film_step_1_1", "film_step_1_2", "film_step_1_3"});
    m_firstPicture = rootPicture(kFirstPictureFile, CCRect(0, 0, 1280, 640), CCRect(10, 10, 1280, 640));
    if (!m_firstPicture) return;
    m_firstPicture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The pan range is what a picture of 1280 overhangs the design screen by: squeezed to the window's size it
    // would leave a black band at either end of its pan.
    m_firstPicture->setContentSize(CCSize(1280, 640));
    m_firstPicture->setScale(m_scale);
    m_firstPicture->setPosition(static_cast<float>(m_panRange / 2), 0);
    m_root->addChild(m_firstPicture.get(), kPictureZ);
}

void myCCFilmLayer::StartStep2() {
    beginStep(3, 1'000, kNever, -kNever, {});
    m_panRange = 0;
    if (m_firstPicture) m_firstPicture->removeFromParent();
    m_firstPicture = nullptr;
}

void myCCFilmLayer::showStepPicture(const char* file) {
    m_stepPicture = myCCSpriteUI::createWithResCSpriteLoader(file, "default");
    m_stepPicture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_stepPicture->setContentSize(CCSize(960, 640));
    m_stepPicture->setOpacity(0);
    m_stepPicture->setScale(m_scale);
    m_root->addChild(m_stepPicture.get(), kPictureZ);
}

void myCCFilmLayer::StartStep3() {
    beginStep(4, 6'000, 0.16f, 0.84f, {"film_step_3_1", "film_step_3_2"});
    showStepPicture("res/film/filmstep3.csprite");
}

void myCCFilmLayer::StartStep4() {
    beginStep(5, 6'000, 0.16f, 0.84f, {"film_step_4_1", "film_step_4_2"});
    showStepPicture("res/film/filmstep4.csprite");
}

void myCCFilmLayer::StartStep5() {
    beginStep(6, 3'000, 0.4f, 0.6f, {"film_step_5_1"});
    showStepPicture("res/film/filmstep5.csprite");
}

void myCCFilmLayer::StartStep6() {
    beginStep(7, 8'000, 0.11428571f, 0.88571429f, {"film_step_6_1", "film_step_6_2"});
    showStepPicture("res/film/filmstep6.csprite");
}

float myCCFilmLayer::stepFraction() const {
    return static_cast<float>(m_now - m_stepStart) / static_cast<float>(m_stepLength);
}

float myCCFilmLayer::GetBgFadeFactor() const { return fade(stepFraction(), m_fadeInEnd, m_fadeOutStart); }

float myCCFilmLayer::GetBGMovePos() const {
    const float f = stepFraction();
    const float half = static_cast<float>(m_panRange) / 2;
    if (f <= m_fadeInEnd) return -half;
    if (f <= m_fadeOutStart) return (f - m_fadeInEnd) / (m_fadeOutStart - m_fadeInEnd) * m_panRange - half;
    return half;
}

uint32_t myCCFilmLayer::subtitleShare() const {
    if (m_subtitleCount <= 0 || m_stepLength <= kSilentMilliseconds) return 0;
    return (m_stepLength - kSilentMilliseconds) / static_cast<uint32_t>(m_subtitleCount);
}

int myCCFilmLayer::GetPerfaceIndex() const {
    const uint32_t share = subtitleShare();
    const uint32_t elapsed = m_now - m_stepStart;
    // A step too short for its subtitles shows the first.
    if (share == 0 || elapsed < kSilentMilliseconds) return 0;
    uint32_t c = elapsed - kSilentMilliseconds;
    int index = 0;
    while (share < c) {
        c -= share;
        ++index;
    }
    return index;
}

float myCCFilmLayer::GetPerfaceFactor() const {
    const uint32_t share = subtitleShare();
    const uint32_t elapsed = m_now - m_stepStart;
    if (share == 0 || elapsed < kSilentMilliseconds) return 0;
    uint32_t c = elapsed - kSilentMilliseconds;
    while (share < c) c -= share;
    return fade(static_cast<float>(c) / static_cast<float>(share), m_fadeInEnd, m_fadeOutStart);
}

myCCNode* FilmLayerFilm::layer() { return m_layer.get(); }

}  // namespace quellix
