/*
 * Drives the loading manager's own layer inside a hosted scene and checks it by the pixels it
 * draws as well as by its getters. The fixture starts the screen with a set of Lua texts, takes
 * the layer from the shared manager and keeps a plain pointer to it. Pictures that a test needs
 * must be written before the layer starts, and colours are read only after frames have run or the
 * sprites have loaded. The alert tests go through the manager as well, since entering the game is
 * reported to the listener handed to it. The last test covers a plain hash function and needs no
 * screen.
 */
#include "resources/update/screens/loading_layer.h"

#include "effects/particles/particle_system.h"
#include "extensions/controls/control.h"
#include "extensions/controls/richtext/rich_label.h"
#include "quellix/label/label_ttf.h"
#include "quellix/nodes/progress_timer.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "resources/update/loading_manager.h"
#include "resources/update/loading_state.h"
#include "support/screen_host.h"

namespace quellix {
namespace {

// The bar's frame is 850 × 90, centred 45 above the screen's bottom edge; the bar (750 × 16) has its lower-left
// corner at (50, 72) in it, so that its middle line lies at y = 80 - 320 in the world.
constexpr const char* kLoading = R"({
    "images": [{"width": 850, "height": 90, "colour": [0, 0, 255]},
               {"width": 750, "height": 16, "colour": [0, 255, 0]},
               {"width": 40, "height": 40, "colour": [255, 0, 0]}],
    "animations": [
        {"name": "bar_bg", "frames": [{"size": [850, 90], "image": 0}]},
        {"name": "progress", "frames": [{"size": [750, 16], "image": 1}]},
        {"name": "btn_blue", "frames": [{"size": [40, 40], "image": 2}]},
        {"name": "alert_bg", "frames": [{"size": [40, 40], "image": 2}]}]})";

std::string background(int red, int green, int blue) {
    return R"({"images": [{"width": 960, "height": 640, "colour": [)" + std::to_string(red) + ", " +
           std::to_string(green) + ", " + std::to_string(blue) +
           R"(]}], "animations": [{"name": "default", "frames": [{"size": [960, 640]}]}]})";
}

constexpr const char* kTables = R"(
    ConfigTable = {LoadingModule = {loading_DOWM_SPEED = 'Speed', loading_TOTAL_PROCCESS = 'Size',
                                    loading_CURRENT_LOAING_PROCCESS = 'Share', enjoy_the_game = 'Have fun'}}
    AlertCnLanguage = {update = 'Update', enter = 'Enter', confirm = 'Yes', cancel = 'No',
                       backgroup_message = 'Later?'}
)";

// The 850 wide frame puts the bar from x = 50 - 425 = -375 to 375. A half fill therefore ends at x
// = 0, and samples at -200 and 200 fall on either side of it.
constexpr float kBarY = 80 - 320;

/// Notes what the loading manager tells the game at the end.
struct Told final : ILoadFinishListner {
    // Keeps a reference only: the vector has to outlive the listener, which is why the tests
    // declare it before they start the layer.
    explicit Told(std::vector<bool>& told) : told(told) {}
    void batchLoadFinish(bool ok) override { told.push_back(ok); }
    // Deletes itself, so an instance must come from new and must not be touched after this call.
    void Free() override { delete this; }
    std::vector<bool>& told;
};

class LoadingLayer : public ScreenHost {
protected:
    /// The manager's loading layer, alone in the first scene as the application puts it there.
    void startLayer() {
        start(kTables, [](myCCScene* scene) {
            myCCLoadingManager* manager = myCCLoadingManager::mysharedLoadingManager();
            manager->GetLoadingScreen()->AddParticle();
            scene->addChild(manager->GetLoadingLayer(), 10);
        });
        // The cast relies on the manager's screen being a LoadingLayerScreen; the pointer is
        // borrowed and the fixture does not delete it.
        layer = static_cast<LoadingLayerScreen*>(myCCLoadingManager::mysharedLoadingManager()->GetLoadingScreen())
                    ->loadingLayer();
    }
    // Waits for the background, the bar's frame and the fill alike. A colour read before all three
    // are loaded could come from a frame that still lacks one of them.
    bool picturesIn() {
        return framesUntil([&] {
            return layer->GetBackground()->isUISourceLoaded() && layer->GetBarBackground()->isUISourceLoaded() &&
                   static_cast<myCCSpriteUI*>(layer->GetProgressTimer()->getSprite())->isUISourceLoaded();
        });
    }
    /// Whether the tip's text is drawn: bright pixels in its line, over the dark background.
    bool tipDrawn() {
        // Samples 200 × 16 pixels around y = 95 - 320 = -225. A pixel counts when its top byte
        // exceeds 200, so the grey background of 128 adds nothing, and more than 20 hits are asked
        // for before it passes as text.
        int bright = 0;
        for (int x = -100; x < 100; ++x) {
            for (int y = 95 - 320 - 8; y < 95 - 320 + 8; ++y) bright += (pixelAt(x, y) >> 24) > 200 ? 1 : 0;
        }
        return bright > 20;
    }

    // Null until startLayer() has run, which the test of the download texts uses to start the
    // layer just once.
    myCCLoadingLayer* layer = nullptr;
};

TEST_F(LoadingLayer, ShowsTheBarAndTheTipAndFollowsTheProgress) {
    writeCsprite("res/loading/loading.csprite", kLoading);
    writeCsprite("res/loading/loading_bg.csprite", background(128, 128, 128));
    startLayer();
    ASSERT_TRUE(picturesIn());
    ASSERT_NE(layer->GetBarParticle(), nullptr);
    EXPECT_EQ(colourAt(0, 0), "other") << "the grey background";
    EXPECT_FALSE(tipDrawn());

    struct Step {
        double fraction;
        float percentage;
        const char* leftOfCentre;
        const char* rightOfCentre;
    };
    const Step steps[] = {
        {0.5, 50, "green", "blue"},
        {1.0, 100, "green", "green"},
        // Beyond the end: nothing changes.
        {1.5, 100, "green", "green"},
        {0.0, 0, "blue", "blue"},
    };
    // The order of the rows matters: 1.5 is expected to leave the 100 set by the row before it,
    // and the closing 0.0 shows that the bar also goes back. At 0.5 the effect sits at 50 * 7.5 =
    // 375, the middle of the 750 wide bar.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fraction);
        layer->SetSlider(step.fraction);
        frames(1);
        EXPECT_FLOAT_EQ(layer->GetProgressTimer()->getPercentage(), step.percentage);
        // The bar's effect rides on the end of the fill.
        EXPECT_FLOAT_EQ(layer->GetBarParticle()->getPositionX(), step.percentage * 7.5f);
        EXPECT_EQ(colourAt(-200, kBarY), step.leftOfCentre);
        EXPECT_EQ(colourAt(200, kBarY), step.rightOfCentre);
    }

    // Setting a text is enough to show the tip, which was not drawn until now.
    layer->setString("Checking the version...");
    frames(1);
    EXPECT_TRUE(layer->IsTipShown());
    EXPECT_TRUE(tipDrawn());
    // The stroke that was asked for while the label was empty shows with its first text.
    EXPECT_NE(layer->GetTipLabel()->getActionByTag(CCLabelTTF::kStrokeTag), nullptr);
    layer->seitipsColor({200, 0, 0});
    frames(1);
    EXPECT_EQ(layer->GetTipLabel()->getColor(), (ccColor3B{200, 0, 0}));

    // Hiding the bar takes the tip and the greeting with it, so the grey background shows where
    // the bar was.
    layer->VisibleProgressBar(false);
    frames(1);
    EXPECT_EQ(colourAt(-200, kBarY), "other");
    EXPECT_FALSE(tipDrawn());
    EXPECT_FALSE(layer->GetContainer()->getChildByTag(myCCLoadingLayer::kGreetingTag)->isVisible());
    layer->VisibleProgressBar(true);
    frames(1);
    // Blue, because the last slider value was 0.0: the frame is back and the fill is still empty.
    EXPECT_EQ(colourAt(-200, kBarY), "blue");
    saveFrame("loading_layer.png");
}

// Showing the bar alone leaves the tip hidden. It is the call to setString() that reveals it,
// whatever the text's length.
TEST_F(LoadingLayer, ShowsTheTipForAnEmptyTextToo) {
    startLayer();
    layer->VisibleProgressBar(true);
    EXPECT_FALSE(layer->GetTipLabel()->isVisible());
    layer->setString("");
    EXPECT_TRUE(layer->GetTipLabel()->isVisible());
}

TEST_F(LoadingLayer, FillsTheDownloadTextsWithTheUnitsOfTheMaintenanceMode) {
    struct Case {
        bool blankUnits;
        const char* speed;
        const char* size;
    };
    for (const Case& c :
         {Case{false, "Speed:0.0KB  ", "Size:0.0 MB/ 0.0MB"}, Case{true, "Speed:0.0   ", "Size:0.0  / 0.0 "}}) {
        SCOPED_TRACE(c.blankUnits);
        // Changed while the layer of the first pass is still in use, so the units have to be read
        // when the texts are filled, not when the labels are made. The default units must come
        // first, as the blanks stay set.
        if (c.blankUnits) LoadingUnits::size = LoadingUnits::speed = " ";
        if (!layer) startLayer();
        EXPECT_FALSE(layer->GetSpeedLabel()->isVisible());
        layer->updateloadResult(0.5);
        EXPECT_TRUE(layer->GetSpeedLabel()->isVisible());
        EXPECT_TRUE(layer->GetSizeLabel()->isVisible());
        EXPECT_STREQ(layer->GetSpeedLabel()->getString(), c.speed);
        EXPECT_STREQ(layer->GetSizeLabel()->getString(), c.size);
        // The 0.5 passed in does not appear as 50%: the share is expected to read 0%.
        EXPECT_STREQ(layer->GetPercentageLabel()->getString(), "Share:0%");
        // Hidden again so that the next pass can see updateloadResult() bring it back.
        layer->GetSpeedLabel()->setVisible(false);
    }
}

// Both backgrounds exist here, red for the ordinary one and blue for the platform's, so the colour
// tells which of them was chosen.
TEST_F(LoadingLayer, TakesThePlatformsBackgroundWhenTheChannelShipsOne) {
    writeCsprite("res/loading/loading_bg.csprite", background(255, 0, 0));
    writeCsprite("platform/loading_bg.csprite", background(0, 0, 255));
    startLayer();
    ASSERT_TRUE(framesUntil([&] { return layer->GetBackground()->isUISourceLoaded(); }));
    EXPECT_EQ(layer->GetBackground()->getResName(), myCCLoadingLayer::kPlatformBackgroundFile);
    EXPECT_EQ(colourAt(0, 0), "blue");
    EXPECT_EQ(colourAt(-470, 310), "blue") << "it fills the window";
}

// No picture file is written, so each call has to cope with sprites and effects that have nothing
// to show. The tip is still drawn, as its text depends on none of them.
TEST_F(LoadingLayer, RunsWithoutAnyOfItsPicturesOrEffects) {
    startLayer();
    frames(30);
    layer->SetSlider(0.5);
    layer->setString("Downloading");
    layer->updateloadResult(0.5);
    layer->AddParticle();
    frames(30);
    EXPECT_TRUE(tipDrawn());
    EXPECT_EQ(colourAt(-300, 200), "black");
}

TEST_F(LoadingLayer, TheEnterButtonsAlertIsCentredAndItsConfirmEntersTheGame) {
    std::vector<bool> told;
    writeCsprite("res/loading/loading.csprite", kLoading);
    startLayer();
    // The listener has to be with the manager before the button is pressed, or there would be
    // nobody to tell that the game is entered.
    myCCLoadingManager::mysharedLoadingManager()->myBeginWithFileRelease(new Told(told), "/version/remote/version.wvf");
    layer->touchUpInsideActionEnterGame(nullptr, CCControlEventTouchUpInside);
    // On Wi-Fi the press itself enters the game and the alert's checks are skipped. Both ways meet
    // at the last expectation, which wants exactly one report, and a true one.
    if (told.empty()) {
        // Not on Wi-Fi: the alert asks first. Its 600 × 273 panel lies at the centre, its confirm button 125 to the
        // left of the centre and 56 below it.
        ASSERT_NE(layer->GetAlert(), nullptr);
        // The 40 × 40 red picture is stretched over the panel, which reaches from -300 to 300 and
        // from -136.5 to 136.5. The two corner samples lie just inside that, and x = 310 just
        // outside.
        ASSERT_TRUE(framesUntil([&] { return colourAt(0, 0) == "red"; }));
        EXPECT_EQ(colourAt(-290, 130), "red");
        EXPECT_EQ(colourAt(290, -130), "red");
        EXPECT_NE(colourAt(310, 0), "red");
        tap(-125, -56);
        EXPECT_EQ(layer->GetAlert(), nullptr);
        EXPECT_EQ(layer->getChildrenCount(), 2u) << "the alert is gone";
    }
    EXPECT_EQ(told, std::vector<bool>{true});
}

TEST_F(LoadingLayer, TheEnterButtonsAlertShowsItsMessageAndItsCancelClosesIt) {
    if (CCDevice::isWifiConnected()) GTEST_SKIP() << "on Wi-Fi the game is entered without an alert";
    std::vector<bool> told;
    writeCsprite("res/loading/loading.csprite", kLoading);
    startLayer();
    myCCLoadingManager::mysharedLoadingManager()->myBeginWithFileRelease(new Told(told), "/version/remote/version.wvf");
    // The message's 470 x 71 box stands on a line 140 above the panel's lower edge (at -136.5), across its middle.
    const auto messageLit = [&] {
        // The box spans y = 3.5 to 74.5, so rows 4 to 73 stay within it. Every second column is
        // enough to find the letters and halves the reads.
        int white = 0;
        for (int x = -235; x < 235; x += 2) {
            for (int y = 4; y < 74; ++y) white += colourAt(static_cast<float>(x), static_cast<float>(y)) == "white";
        }
        return white;
    };
    layer->touchUpInsideActionEnterGame(nullptr, CCControlEventTouchUpInside);
    ASSERT_NE(layer->GetAlert(), nullptr);
    auto* message = findDescendant<CCControlRichLabel>(layer->GetAlert());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "Later?");
    // Waits for panel and text together, since the panel turning red does not prove that the
    // message is drawn already.
    ASSERT_TRUE(framesUntil([&] { return colourAt(0, 0) == "red" && messageLit() > 20; }));

    // Cancel, 125 right of the centre and 56 below it, closes the alert and enters nothing.
    tap(125, -56);
    EXPECT_EQ(layer->GetAlert(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 2u) << "the alert is gone";
    EXPECT_EQ(messageLit(), 0);
    EXPECT_NE(colourAt(0, 0), "red");
    EXPECT_TRUE(told.empty()) << "the game is not entered";
}

// For "ab" the hash is 97 * 31 + 98 = 3105. The byte E9 must count as 233, where a signed char
// would add -23, and the hash of "sample" lies above 2,147,483,647, so it needs an unsigned 32-bit
// result.
TEST(ChannelHash, IsThirtyOneTimesTheHashPlusEachUnsignedByte) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    for (const Case& c :
         {Case{"", 0}, Case{"a", 97}, Case{"ab", 97 * 31 + 98}, Case{"\xE9", 233}, Case{"sample", 3'385'292'202u}}) {
        EXPECT_EQ(abchash(c.text), c.hash) << c.text;
    }
}

}  // namespace
}  // namespace quellix
