/*
 * Tests the question that the loading manager asks before it downloads required files without
 * Wi-Fi. showPrompt puts the manager straight into that state, with no real download, and waits
 * until the dialog is on the screen. The tests then read pixels at points counted from the centre
 * or tap a button, and check the manager's state and what its listener was told.
 */
#include "extensions/controls/richtext/rich_label.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/scene/scene.h"
#include "resources/update/loading_manager.h"
#include "shell/screens/custom_ui.h"
#include "support/screen_host.h"

namespace quellix {
namespace {

// The panel red, the message's frame green, the buttons blue.
constexpr const char* kLoading = R"({
    "images": [{"width": 40, "height": 40, "colour": [255, 0, 0]},
               {"width": 40, "height": 40, "colour": [0, 255, 0]},
               {"width": 40, "height": 40, "colour": [0, 0, 255]}],
    "animations": [
        {"name": "alert_bg", "frames": [{"size": [40, 40], "image": 0}]},
        {"name": "kuang_g", "frames": [{"size": [40, 40], "image": 1}]},
        {"name": "btn_blue", "frames": [{"size": [40, 40], "image": 2}]}]})";

constexpr const char* kTables = R"(
    AlertCnLanguage = {confirm = 'OK', cancel = 'Cancel', no_wifi_message = 'Download without Wi-Fi? (',
                       heiti = 'Arial'}
)";

// Opens members of the manager to the tests through using declarations, so that the download state
// can be set directly; it adds no behaviour of its own.
class Manager final : public myCCLoadingManager {
public:
    using myCCLoadingManager::m_download_confirmed;
    using myCCLoadingManager::m_load_finish_listner;
    using myCCLoadingManager::m_loading_state;
    using myCCLoadingManager::m_must_size;
    using myCCLoadingManager::m_must_update;
    using myCCLoadingManager::m_wifi_alert;
    using myCCLoadingManager::m_wifi_alert_shown;
};

struct Told final : ILoadFinishListner {
    explicit Told(std::vector<bool>& told) : told(told) {}
    void batchLoadFinish(bool ok) override { told.push_back(ok); }
    // Deletes the object itself, so it must come from new and must not be touched after this call.
    void Free() override { delete this; }
    // Refers to the fixture's vector, so the answers can still be read once the listener is gone.
    std::vector<bool>& told;
};

/// The loading manager downloading 12.34 MiB of files that must be there, off Wi-Fi, with its screen in the scene.
class WifiAlert : public ScreenHost {
protected:
    void SetUp() override {
        ScreenHost::SetUp();
        writeCsprite("res/loading/loading.csprite", kLoading);
    }
    void TearDown() override {
        // The manager is null if a test failed before showPrompt made it. It is stopped before the
        // base class takes the engine down.
        if (manager) manager->Stop();
        ScreenHost::TearDown();
    }

    // Callers wrap this in ASSERT_NO_FATAL_FAILURE: a failed ASSERT leaves only this function, and
    // the test would go on without a prompt.
    void showPrompt() {
        start(kTables, [&](myCCScene* scene) {
            manager = makeRef<Manager>();
            scene->addChild(manager->GetLoadingLayer(), 10);
        });
        manager->m_load_finish_listner.reset(new Told(told));
        manager->m_loading_state = LS_DOWNLOAD_MUST;
        // Counted in KiB: 12,636 / 1024 is 12.34, which the message shows as 12.3MB.
        manager->m_must_size = 12'636;
        manager->m_must_update = 1;
        if (CCDevice::isWifiConnected()) {
            // A machine on Wi-Fi is not asked: the prompt goes up as the manager puts it up off Wi-Fi.
            manager->m_wifi_alert = myCCCustomUI::CreateWifiAlertWindow(manager.get(), 12'636 / 1024.0f);
            manager->GetLoadingLayer()->addChild(manager->m_wifi_alert.get());
            // Set by hand together with the window, so that the tests find the same state
            // whichever branch ran.
            manager->m_wifi_alert_shown = true;
        } else {
            manager->update(0);
        }
        ASSERT_NE(manager->m_wifi_alert, nullptr);
        // The point lies on the confirm button, which spans -170.5 to -29.5 across and -98 to -42
        // in height.
        ASSERT_TRUE(framesUntil([&] { return colourAt(-160, -85) == "blue"; }));
    }

    Ref<Manager> manager;
    std::vector<bool> told;
};

TEST_F(WifiAlert, IsCentredAndStatesTheSize) {
    ASSERT_NO_FATAL_FAILURE(showPrompt());
    // The 400 × 220 panel at the centre, the message's frame 25 above it, the 141 × 56 buttons 70 below the centre
    // and 100 to either side.
    for (const auto& [x, y, colour] : {std::tuple{-195.0f, -105.0f, "red"},
                                       {195, 105, "red"},
                                       {0, 25, "green"},
                                       {-185, 75, "green"},
                                       {160, -85, "blue"},
                                       {-160, -85, "blue"},
                                       {-185, -70, "red"}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(colourAt(x, y), colour);
    }
    // These two points lie just outside the panel, 10 past its right edge and 5 above its top.
    EXPECT_NE(colourAt(210, 0), "red");
    EXPECT_NE(colourAt(0, 115), "red");
    saveFrame("wifi_alert.png");
    CCControlRichLabel* message = findDescendant<CCControlRichLabel>(manager->m_wifi_alert.get());
    ASSERT_NE(message, nullptr);
    // The table's text ends with the opening bracket; the dialog adds the size in a font tag of
    // its own and the closing bracket.
    EXPECT_EQ(message->getString(),
              "<font color='#FFFFFF'>Download without Wi-Fi? (<font color='#FFFFFF'>12.3MB</font>)</font>");
    // Asked once: the next ticks wait for an answer.
    manager->update(0);
    // The prompt is one of the three; the layer has two children without it.
    EXPECT_EQ(manager->GetLoadingLayer()->getChildrenCount(), 3u);
}

// The answer is kept in m_download_confirmed, so the next update neither asks again nor ends the
// update, and the listener hears nothing yet.
TEST_F(WifiAlert, ConfirmLetsTheDownloadGoOn) {
    ASSERT_NO_FATAL_FAILURE(showPrompt());
    tap(-100, -70);
    EXPECT_TRUE(manager->m_download_confirmed);
    EXPECT_EQ(manager->m_wifi_alert, nullptr);
    EXPECT_NE(colourAt(0, 0), "red");
    manager->update(0);
    EXPECT_EQ(manager->GetLoadingLayer()->getChildrenCount(), 2u) << "not asked again";
    EXPECT_TRUE(told.empty());
}

// Cancelling tells the listener false exactly once and puts the loading state back to LS_NONE.
TEST_F(WifiAlert, CancelEndsTheUpdate) {
    ASSERT_NO_FATAL_FAILURE(showPrompt());
    tap(100, -70);
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_EQ(manager->GetLoadingState(), LS_NONE);
    EXPECT_NE(colourAt(0, 0), "red");
}

}  // namespace
}  // namespace quellix
