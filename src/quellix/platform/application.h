#pragma once

#include <functional>
#include <string>

namespace quellix {

/// The game's hooks, which the application delegate fills. Those with a body here do nothing by default.
class CCApplicationProtocol {
public:
    virtual ~CCApplicationProtocol() = default;

    /// Runs once, inside the first surface creation; it gives the director its GL view.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// Tells the Java renderer its frame period.
    virtual void setAnimationInterval(double interval) = 0;
    /// 0 English, 1 Chinese, 2 French, 3 Italian, 4 German, 5 Spanish, 6 Russian, 7 Korean.
    virtual int getCurrentLanguage() = 0;
    virtual int getTargetPlatform() = 0;

    /// Before each main-loop pass.
    virtual void myframeUpdate() {}
    virtual void Stop() {}
    /// From the director's destruction.
    virtual void Release() {}
    virtual std::string GetLuaPath() { return {}; }
    virtual int GetDeviceType() { return 0; }
    virtual void ParseCommandLine(const char* /*text*/) {}
    virtual void DispatchALLConfig() {}
    virtual void ReconnectPlatfrom(bool /*relogin*/) {}
    virtual void ExitGame() {}
    virtual void CallSdkLogout() {}
    virtual void SendLuaCmd(const char* /*text*/) {}
    virtual void FilmPlayEnd() {}
    virtual void BackLogin() {}
    virtual void ShareCallBack() {}
    virtual void CallScriptFunc(const char* /*text*/) {}
    virtual void ReceiveMemoryWarning() {}
};

/// The application object: the resource root and cache paths, the language, the frame period and the copies of
/// APK assets into the writable directory. One exists from the first surface creation on.
class CCApplication : public CCApplicationProtocol {
public:
    /// Android.
    static constexpr int kTargetAndroid = 3;

    CCApplication();
    ~CCApplication() override;
    static CCApplication* sharedApplication();

    /// Makes the application object at the first surface creation; set where the levels are wired together.
    using Factory = std::function<CCApplication*()>;
    static void setFactory(Factory factory);
    static CCApplication* createFromFactory();

    /// The launch hook; its answer is not used.
    int run();

    void setAnimationInterval(double interval) override;
    int getCurrentLanguage() override;
    int getTargetPlatform() override { return kTargetAndroid; }
    void setOrientation(int /*orientation*/) {}

    const std::string& getResourceRootPath() const { return m_resourceRootPath; }
    void setResourceRootPath(std::string path) { m_resourceRootPath = std::move(path); }
    const std::string& getCachePath() const { return m_cachePath; }
    void setCachePath(std::string path) { m_cachePath = std::move(path); }

    /// Copies the APK asset file or directory into the writable directory; the Java helper's answer.
    virtual bool exportResourceFile(const char* path, bool flag);
    virtual bool exportResourceDirectory(const char* path, bool flag);
    /// The forms for the export threads: `InitThreadExportEnv` on the GL thread before they start,
    /// `UnInitThreadExportEnv` after they stop.
    virtual bool InitThreadExportEnv();
    virtual void UnInitThreadExportEnv();
    virtual bool exportResourceFileAync(const char* path, bool flag);
    virtual bool exportResourceDirectoryAync(const char* path, bool flag);

private:
    std::string m_resourceRootPath;
    std::string m_cachePath;
};

}  // namespace quellix
