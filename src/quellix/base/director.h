#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "foundation/system/clock.h"

namespace quellix {

class CCAccelerometer;
class CCString;
class CCEGLView;
class CCKeypadDispatcher;
class CCScriptEngineProtocol;
class CCTouchDispatcher;
class LogModule;
class myCCActionManager;
class myCCDirector;
class myCCNode;
class myCCScene;
class myCCScheduler;
class myRenderer;
class RenderCommand;

/// Asked to set up the projection when the director's projection is the custom one.
class CCDirectorDelegate {
public:
    virtual void updateProjection() = 0;

protected:
    ~CCDirectorDelegate() = default;
};

/// A long-lived service of the director. `start`, from `init`, creates and starts it and gives what the director
/// schedules at the system priority (or null); `stop`, from the destruction, stops and releases it. Either may be
/// empty.
struct DirectorServiceRow {
    std::string name;
    std::function<CCObject*(myCCDirector&)> start;
    std::function<void()> stop;
};

/// What the destruction purges once the scenes, the notification node and the scheduler are gone: the managers that
/// the effects in them use.
struct DirectorPurgeRow {
    std::string name;
    std::function<void()> purge;
};

/// What the director needs of the levels above it. Each is filled where the levels are wired together; one that
/// is empty does nothing, and a director without statistics labels skips them.
struct DirectorServices {
    /// Started by `init` in this order, which is their order in every frame, before every game target; stopped by
    /// the destruction in the reverse order, first thing after the scheduler lets its targets go.
    std::vector<DirectorServiceRow> rows;
    /// Purged by the destruction, in this order.
    std::vector<DirectorPurgeRow> purges;
    /// A retained statistics label showing the text, or null.
    std::function<myCCNode*(const char* text, float fontSize)> createLabel;
    std::function<void(myCCNode* label, const char* text)> setLabelText;
    /// The device's memory in use, in bytes, for the statistics.
    std::function<int64_t()> memoryUsage;
    /// From `purgeCachedData`: the label cache, and the unused textures when there is a GL view.
    std::function<void(bool hasView)> purgeCachedData;
    /// From the purge: the label, animation, sprite frame, texture and shader caches, in this order.
    std::function<void()> purgeCaches;
    /// The resource service's answers: whether a resource path names a file, and whether the pack database has it.
    std::function<bool(const std::string& path)> isFileExist;
    std::function<bool(const std::string& path)> isFileInDB;
};

/// The single director: it owns the frame clock, the scheduler, the action manager, the dispatchers and the log
/// module, keeps the scene stack and the projection, and runs a frame each time the Java renderer asks for one.
/// GL thread only.
class myCCDirector : public CCObject {
public:
    enum Projection { kCCDirectorProjection2D = 0, kCCDirectorProjection3D = 1, kCCDirectorProjectionCustom = 2 };

    /// The first call creates the director and starts its services. Null once the game has ended: a director
    /// that has been purged is never made again in the process (the first such call logs it).
    static myCCDirector* sharedDirector();
    /// Whether a director exists, without creating one.
    static bool hasSharedDirector();
    /// Whether a director was purged: the game has ended, and no director is made again.
    static bool hasEnded();
    /// Tests only: forgets the end and any director, so that the next `sharedDirector` makes one again.
    static void restartForTests();
    /// The shared director's window size and content scale factor; after the end of the game, what a node made
    /// then gets: no size and a factor of 1.
    static CCSize sharedWinSize();
    static float sharedContentScaleFactor();
    /// Replaces what the levels above give every director from now on.
    static void setServices(DirectorServices services);

    myCCDirector();
    ~myCCDirector() override;
    virtual bool init();

    /// The frame period in seconds. One that is negative, infinite or not a number is refused with a warning.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    /// One pass of the frame loop, once per render call.
    virtual void mainLoop() = 0;

    virtual myCCScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(myCCScheduler* scheduler);
    virtual myCCActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(myCCActionManager* manager);
    virtual CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
    virtual void setTouchDispatcher(CCTouchDispatcher* dispatcher);
    virtual CCKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
    virtual void setKeypadDispatcher(CCKeypadDispatcher* dispatcher);
    virtual CCAccelerometer* getAccelerometer() { return m_pAccelerometer.get(); }
    virtual void setAccelerometer(CCAccelerometer* accelerometer);
    LogModule* getLogModule() const { return m_pLogModule.get(); }
    /// Executes the commands that the visit queues; the director's own.
    myRenderer* getRenderer() const { return m_pRenderer.get(); }
    /// Queues a render command for this frame.
    void addCommand(RenderCommand* command);

    // Scenes
    myCCScene* getRunningScene() const { return m_pRunningScene.get(); }
    void runWithScene(myCCScene* scene);
    void pushScene(myCCScene* scene);
    void replaceScene(myCCScene* scene);
    void popScene();
    void popToRootScene();
    /// The director is purged at the next main-loop pass.
    void end() { m_bPurgeDirecotorInNextLoop = true; }
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }
    size_t getSceneCount() const { return m_sceneStack.size(); }

    myCCNode* getNotificationNode() const { return m_pNotificationNode.get(); }
    void setNotificationNode(myCCNode* node);

    // Frames and time
    double getAnimationInterval() const { return m_dAnimationInterval; }
    void pause();
    void resume();
    bool isPaused() const { return m_bPaused; }
    void setNextDeltaTimeZero(bool zero) { m_bNextDeltaTimeZero = zero; }
    float getDeltaTime() const { return m_fDeltaTime; }
    /// Raised after each drawn frame; a registered node is drawn only while its visible stamp equals it.
    uint32_t getTotalFrames() const { return m_uTotalFrames; }
    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool display) { m_bDisplayStats = display; }
    bool isDisplayStatsFixed() const { return m_bDisplayStatsFixed; }
    void setDisplayStatsFixed(bool fixed) { m_bDisplayStatsFixed = fixed; }
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
    float getFrameRate() const { return m_fFrameRate; }
    /// The engine clock: it moves once per drawn frame, so every reader in one frame sees the same time.
    double getEngTime() const { return m_engineClock.GetNowTime(); }
    uint32_t getEngTimeI() const { return m_engineClock.GetNowTimeI(); }

    // View, projection and coordinates
    CCEGLView* getOpenGLView() const { return m_pobOpenGLView; }
    void setOpenGLView(CCEGLView* view);
    /// Takes the view's design resolution again, after the launch set it: the window size, the statistics labels
    /// and the projection follow it.
    void refreshWinSize();
    void updateViewport();
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setBackColor(const std::array<float, 4>& colour);
    const CCSize& getWinSize() const { return m_obWinSizeInPoints; }
    CCSize getWinSizeInPixels() const {
        return {m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor};
    }
    CCSize getVisibleSize() const;
    CCPoint getVisibleOrigin() const;
    /// The distance of the eye that shows the window's height at 60 degrees.
    float getZEye() const { return m_obWinSizeInPoints.height * 0.8660254f; }
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    /// Points to pixels; a new factor rebuilds the statistics labels. A factor outside 0.0001 to 10000, or not a
    /// number, is refused with a warning, and the factor stays as it was.
    void setContentScaleFactor(float factor);
    float getCameraScaleFactor() const { return m_fCameraScaleFactor; }
    /// How many times the window's size of the world the two-dimensional projection shows; takes effect at the next
    /// two-dimensional `setProjection`. A factor outside 0.0001 to 10000, or not a number, is refused with a warning,
    /// and the factor stays as it was.
    void setCameraScaleFactor(float factor);
    int getProjection() const { return m_eProjection; }
    /// Sets the viewport and loads the projection and model-view matrices of the kind.
    void setProjection(int kind);
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setDelegate(CCDirectorDelegate* delegate) { m_pProjectionDelegate = delegate; }
    /// A screen point, from the top left in design points, in world coordinates; and back.
    CCPoint convertToGL(const CCPoint& point) const;
    CCPoint convertToUI(const CCPoint& point) const;

    // Scripts, paths and caches
    /// The engine that reloads the scripts; it takes itself back when it goes.
    void RegistScriptsLoader(CCScriptEngineProtocol* engine) { m_pScriptEngine = engine; }
    CCScriptEngineProtocol* getScriptsLoader() const { return m_pScriptEngine; }
    void ReloadAllScripts(bool report);
    void ReloadReloadDotLua(bool report);
    std::string getResourceRootPath() const;
    std::string getCachePath() const;
    /// False while no resource service is wired in.
    bool IsFileExist(const CCString* path) const;
    bool IsFileInDB(const CCString* path) const;
    /// Drops what can be loaded again: on a memory warning, or when the scripts ask.
    void purgeCachedData();

    bool IsRunAsRobot() const { return m_bRunAsRobot; }
    void SetRunAsRobot(bool robot) { m_bRunAsRobot = robot; }
    bool IsBatchNodeEnabled() const { return m_bBatchNodeEnabled; }
    void SetBatchNodeEnabled(bool enabled) { m_bBatchNodeEnabled = enabled; }
    int getEngineRevision() const { return m_nEngineRevision; }
    void setEngineRevision(int revision) { m_nEngineRevision = revision; }
    int GetPixelPickMode() const { return m_nPixelPickMode; }
    void SetPixelPickMode(int mode) { m_nPixelPickMode = mode; }
    std::vector<std::string>& GetPixelPickMatchKeys() { return m_pixelPickMatchKeys; }

    /// Whether a shader's uniform location names a uniform; -1 means it has none.
    static bool CheckUniformValid(int location) { return location >= 0; }

protected:
    /// Draws one frame: the scheduler, the scene switch, the visit, the queued commands.
    void drawScene();
    void purgeDirector();
    bool isPurgeRequested() const { return m_bPurgeDirecotorInNextLoop; }
    void clearPurgeRequest() { m_bPurgeDirecotorInNextLoop = false; }
    /// The time of day now, as the delta time reads it; false when it cannot be read.
    static bool readTimeOfDay(cc_timeval& now);

    double m_dAnimationInterval = 1.0 / 60;
    double m_dOldAnimationInterval = 1.0 / 60;
    cc_timeval m_lastUpdate;
    CCSize m_obWinSizeInPoints;
    uint32_t m_uTotalFrames = 0;

private:
    void setNextScene();
    void calculateDeltaTime();
    void calculateMPF();
    void showStats();
    void createStatsLabel();
    void releaseStatsLabels();
    void visitStatsLabels();
    void setStatsLabelText(myCCNode* label, const char* text);

    Ref<myCCScheduler> m_pScheduler;
    Ref<myCCActionManager> m_pActionManager;
    Ref<CCTouchDispatcher> m_pTouchDispatcher;
    Ref<CCKeypadDispatcher> m_pKeypadDispatcher;
    std::unique_ptr<CCAccelerometer> m_pAccelerometer;
    bool m_bPurgeDirecotorInNextLoop = false;
    CCEGLView* m_pobOpenGLView = nullptr;
    bool m_bDisplayStats = false;
    bool m_bDisplayStatsFixed = false;
    float m_fAccumDt = 0;
    float m_fFrameRate = 0;
    // FPS, SPF, draws, CPU, memory and performance, as the labels stack upwards from the bottom left.
    std::array<Ref<myCCNode>, 6> m_statsLabels;
    bool m_bPaused = false;
    uint32_t m_uFrames = 0;
    float m_fSecondsPerFrame = 0;
    Ref<myCCScene> m_pRunningScene;
    Ref<myCCScene> m_pNextScene;  // held, so that emptying the stack cannot free it before the switch
    bool m_bSendCleanupToScene = false;
    std::vector<Ref<myCCScene>> m_sceneStack;
    float m_fDeltaTime = 0;
    bool m_bNextDeltaTimeZero = false;
    int m_eProjection = kCCDirectorProjection2D;
    float m_fContentScaleFactor = 1.0f;
    float m_fCameraScaleFactor = 1.0f;
    std::string m_statsText;
    Ref<myCCNode> m_pNotificationNode;
    CCDirectorDelegate* m_pProjectionDelegate = nullptr;  // not owned
    myTimerHolder m_engineClock;
    std::array<float, 4> m_backColour = {0, 0, 0, 1};
    CCScriptEngineProtocol* m_pScriptEngine = nullptr;  // not owned
    std::unique_ptr<LogModule> m_pLogModule;
    bool m_bRunAsRobot = false;
    bool m_bBatchNodeEnabled = true;
    int m_nEngineRevision = 0;
    int m_nPixelPickMode = 1;
    std::vector<std::string> m_pixelPickMatchKeys;
    std::unique_ptr<myRenderer> m_pRenderer;
    // What `init` started, stopped and purged by the destruction whatever is installed by then.
    std::vector<DirectorServiceRow> m_startedServices;
    std::vector<DirectorPurgeRow> m_purges;
};

/// The director that the Java renderer drives: it keeps the frame period and runs the main loop.
class CCDisplayLinkDirector : public myCCDirector {
public:
    void setAnimationInterval(double interval) override;
    void stopAnimation() override { m_bInvalid = true; }
    void startAnimation() override;
    void mainLoop() override;
    bool isInvalid() const { return m_bInvalid; }

private:
    bool m_bInvalid = false;
};

}  // namespace quellix
