#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/ref.h"
#include "foundation/system/clock.h"
#include "resources/update/loading_screen.h"
#include "resources/update/update_steps.h"

namespace quellix {

class myCCNode;
class myCCScheduler;

/// Carries the start-up update from the configuration request to the moment the scripts may start: it registers
/// the packs of the work mode, copies the first-run files out of the package, runs the update's state machine
/// over the steps it derives from, shows the progress and tells the application the outcome. GL thread only.
class myCCLoadingManager : public UpdateSteps {
public:
    enum WorkMode : int { kDevelopFiles = 1, kRawPacks = 2, kSqlitePacks = 3 };

    static constexpr int kRevision = 84268;
    static constexpr int kMaxDownloading = 5;
    static constexpr int kOptionalDownloading = 2;
    /// Frames of the delayed finish, and of the version list's wait before it is asked for again.
    static constexpr uint32_t kDelayFrames = 80;
    static constexpr uint32_t kVersionListResendFrames = 40;
    static constexpr size_t kTipCapacity = 511;

    /// Made once, at the first use; it lives until the process ends.
    static myCCLoadingManager* mysharedLoadingManager();
    /// Makes the loading screen; composition.cpp gives it. Without one the screen is an empty layer.
    using ScreenFactory = std::function<std::unique_ptr<LoadingScreen>()>;
    static void setScreenFactory(ScreenFactory factory);

    myCCLoadingManager();
    ~myCCLoadingManager() override;

    void Start();
    /// Ends any flow: no answer to one of its requests reaches the manager afterwards.
    void Stop();
    bool IsLoadingFinish() const { return m_loading_finish; }

    void SetWorkMode(WorkMode mode);
    WorkMode GetWorkMode() const { return m_work_mode; }
    void setWorkConfig() override;
    void setLoadingWorkConfig();

    int CreateChooseFlag();
    bool IsChooseFlagExist() override;
    int DeleteChooseFlag();

    /// The loading screen's layer, made at the first call; the manager holds it until `Stop`.
    myCCNode* GetLoadingLayer();
    LoadingScreen* GetLoadingScreen();
    void setScheduler(myCCScheduler* scheduler);
    void StartScheduler();
    void unscheduleAllSelectors();
    void mustLoadingSuccessEnterGame();
    void setLoadingBackground(int value);

    void myBeginWithFileRelease(ILoadFinishListner* listener, std::string path) override;

    /// The tick: the release, the version list's re-send, the downloads, the progress and the delayed finish.
    void update(float dt) override;
    void OnDiffFileFinish(int priority, const ResLoadInfo& info);
    void confirmDownload(CCObject* sender, unsigned event);
    void cancelDownload(CCObject* sender, unsigned event);

    void GetLoadinReslutHelp(unsigned state, double downloaded, double total);
    void LoadingFinsh() override;

    // Kept for the scripts and tools that call them; nothing in the start-up does.
    static int TestFrameFileProprityMake(const std::string& path);
    void SendGetPreConfigFileRequest() { m_pre_config_sent = 1; }
    void OnPreConfigFinish(unsigned long long id, const ResLoadInfo& info);
    int GetDefauleInMaintain();
    void FakeGetConfigFileRequest(ILoadFinishListner* listener, std::string path);

    // What the screen shows, kept whether or not there is one.
    int GetLoadingState() const { return m_loading_state; }
    double GetProgress() const { return m_progress; }
    const std::string& GetTipText() const { return m_tip_text; }
    const std::array<uint8_t, 3>& GetTipColour() const { return m_tip_colour; }
    bool IsLoadingSuccess() const { return m_loading_success; }
    int GetLoadingMode() const { return m_loading_mode; }
    /// The size of the files that must be downloaded, in KiB.
    uint32_t GetMustSize() const { return m_must_size; }

protected:
    void prepareLoadingLayer() override { GetLoadingLayer(); }
    std::string resourceRoot() const override;
    std::string cacheDirectory() const override;
    int revision() const override { return kRevision; }

private:
    void releaseStep();
    void downloadStep();
    void dispatchDownloads();
    /// Whether the choose flag is absent; asked once per process.
    bool noChooseFlag();
    void finishDelayed();
    void showTip(const std::string& text);
    void colourTip(uint8_t red, uint8_t green, uint8_t blue);
    void setSlider(double progress);
    void removeWifiAlert();
    /// Tells the listener once, frees it and forgets it.
    void tellListener(bool ok);

protected:
    std::vector<ExportItem> m_export_items;
    int m_downloading = 0;
    int m_max_downloading = kMaxDownloading;
    int m_must_success = 0;
    int m_must_finish = 0;
    int m_choose_success = 0;
    int m_choose_finish = 0;
    uint32_t m_download_index = 0;
    Ref<myCCScheduler> m_scheduler;
    Ref<myCCNode> m_wifi_alert;
    std::unique_ptr<LoadingScreen> m_loading_layer;
    WorkMode m_work_mode = kSqlitePacks;
    myTimer m_timer;
    uint32_t m_delay_ticks = 0;
    bool m_download_confirmed = false;
    bool m_wifi_alert_shown = false;
    int m_loading_mode = 0;
    int m_wifi_tips_open = 1;
    int m_close_vesion_force_mode = 0;
    int m_loading_background = 0;
    bool m_no_choose_flag = false;
    bool m_choose_flag_checked = false;
    /// Items of this flow's release, and the export count when they were handed out: each release waits for
    /// exactly its own items.
    int m_release_total = 0;
    int m_release_base = 0;
    bool m_release_counted = false;
    int m_pre_config_sent = 0;

    unsigned m_ramp_state = 0;
    uint32_t m_ramp = 0;
    double m_progress = 0;
    std::string m_tip_text;
    std::array<uint8_t, 3> m_tip_colour{255, 255, 255};
};

}  // namespace quellix
