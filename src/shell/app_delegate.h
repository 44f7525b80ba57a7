#pragma once

#include <memory>
#include <string>

#include "foundation/object/ref.h"
#include "foundation/system/clock.h"
#include "quellix/platform/application.h"
#include "resources/update/intro_film.h"
#include "shell/config/command_line_parser.h"

namespace quellix {

class myCCScene;
class myCCStaticPanel;

/// The game's application object: it owns the start-up order up to the scripts' `Start`, the hand-over from the
/// start-up update and the intro film to the scripts, the scripts' clock and their per-frame `Update`, the exit,
/// re-login and reconnect requests, and three small HTTP reports. GL thread only.
class myAppDelegate : public CCApplication {
public:
    /// The build revision, which names the version directory of a first run.
    static constexpr int kRevision = 84268;
    static constexpr const char* kVersionList = "/version/remote/version.wvf";
    /// The error log goes out on the first counted frame and on every this-many-th after it.
    static constexpr unsigned kErrorLogFrames = 300;
    static constexpr size_t kMemoryTextCapacity = 1'024;
    static constexpr size_t kPixelPickKeyCapacity = 511;
    static constexpr int kStartupReportReadSeconds = 2;
    static constexpr int kStartupReportConnectSeconds = 1;

    myAppDelegate();
    ~myAppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    void myframeUpdate() override;
    void Stop() override;
    void Release() override;
    std::string GetLuaPath() override;
    int GetDeviceType() override;
    void ParseCommandLine(const char* text) override;
    void DispatchALLConfig() override;
    void ReconnectPlatfrom(bool keep) override;
    void ExitGame() override;
    void CallSdkLogout() override;
    void SendLuaCmd(const char* cmd) override;
    void FilmPlayEnd() override;
    void BackLogin() override;
    void ShareCallBack() override;
    void CallScriptFunc(const char* text) override;
    void ReceiveMemoryWarning() override;

    std::string GetAccount();
    void DispatchLoadinConfig();

    /// The start-up hand-over: a version result, and the login module's completion.
    void VersionUpdateFinsh(bool ok);
    void LoginFinsh();
    void FirstLoadScript();
    void ReLoadScript();
    void StartScript();

    bool IsScriptsStarted() const { return m_scriptsStarted; }
    /// The statistics panel of the "p" command; null without one.
    myCCStaticPanel* GetStaticPanel() const { return m_staticPanel.get(); }
    bool IsReconnecting() const { return m_reconnecting; }
    bool GetLoadingResult() const { return m_loadingResult; }

    /// Set when the SDK's sign-in opens: its window takes the screen for a moment.
    static inline bool IsTemporaryDisableStopAnimationOnBackground = false;
    /// Set when the SDK asks for a new sign-in; the frame hook acts on it.
    static inline bool IsForceReLogin = false;

private:
    /// Frees the UI managers at the director's destruction.
    void ClearTesmoExt();
    /// The scripts' `scripts` root: the "luapath" option, or "scripts" under the writable root.
    std::string scriptsRoot();
    /// A new scene with the loading layer, and a new version check behind it.
    myCCScene* loadingScene();
    void requestVersionList();
    void exportFirstRunFiles();
    void setDesignResolution();
    void sendStartupReport();
    void uploadErrorLog();
    /// False once the scripts' state is closed: no Lua call may be made then.
    bool scriptsOpen() const { return !m_scriptsStopped; }

    bool m_scriptsStarted = false;
    bool m_scriptsStopped = false;
    bool m_exitRequested = false;
    bool m_keepPlatformLogin = false;
    bool m_reconnectRequested = false;
    bool m_reconnecting = false;
    bool m_loadingResult = true;
    bool m_versionResultPending = false;
    bool m_filmEnded = false;
    bool m_memoryWarningReported = false;
    myTimerHolder m_scriptClock;
    myCommandLineParser m_commandLine;
    int m_luaCmd = 0;
    std::unique_ptr<IntroFilm> m_film;
    Ref<myCCStaticPanel> m_staticPanel;
    int m_noFilm = 0;
    unsigned m_countedFrames = 0;
};

}  // namespace quellix
