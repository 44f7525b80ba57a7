#pragma once

#include <cstdint>
#include <memory>

#include "foundation/geometry/geometry.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "foundation/system/clock.h"

namespace quellix {

class myCCActionManager;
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

/// The single director: it owns the frame clock, the scheduler and the action manager, the running scene and
/// the projection. GL thread only.
class myCCDirector : public CCObject {
public:
    enum Projection { kCCDirectorProjection2D = 0, kCCDirectorProjection3D = 1, kCCDirectorProjectionCustom = 2 };

    /// Created and initialised by the first call.
    static myCCDirector* sharedDirector();

    myCCDirector() = default;
    ~myCCDirector() override;
    virtual bool init();

    virtual myCCScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(myCCScheduler* scheduler);
    virtual myCCActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(myCCActionManager* manager);

    /// Executes the commands that the visit queues; the director's own.
    myRenderer* getRenderer() const { return m_pRenderer.get(); }
    /// Queues a render command for this frame.
    void addCommand(RenderCommand* command);

    myCCScene* getRunningScene() const { return m_pRunningScene.get(); }
    myCCNode* getNotificationNode() const { return m_pNotificationNode.get(); }
    void setNotificationNode(myCCNode* node);

    /// Raised after each drawn frame; a registered node is drawn only while its visible stamp equals it.
    uint32_t getTotalFrames() const { return m_uTotalFrames; }

    /// The engine clock: it moves once per drawn frame, so every reader in one frame sees the same time.
    double getEngTime() const { return m_engineClock.GetNowTime(); }
    uint32_t getEngTimeI() const { return m_engineClock.GetNowTimeI(); }

    const CCSize& getWinSize() const { return m_obWinSizeInPoints; }
    CCSize getWinSizeInPixels() const {
        return {m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor};
    }
    /// The distance of the eye that shows the window's height at 60 degrees.
    float getZEye() const { return m_obWinSizeInPoints.height * 0.8660254f; }

    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    float getCameraScaleFactor() const { return m_fCameraScaleFactor; }
    /// Takes effect at the next two-dimensional `setProjection`.
    void setCameraScaleFactor(float factor) { m_fCameraScaleFactor = factor; }

    int getProjection() const { return m_eProjection; }
    /// Loads the projection and model-view matrices of the kind.
    void setProjection(int kind);
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setDelegate(CCDirectorDelegate* delegate) { m_pProjectionDelegate = delegate; }

    /// A screen point, from the top left in design points, in world coordinates; and back.
    CCPoint convertToGL(const CCPoint& point) const;
    CCPoint convertToUI(const CCPoint& point) const;

    bool IsRunAsRobot() const { return m_bRunAsRobot; }
    void SetRunAsRobot(bool robot) { m_bRunAsRobot = robot; }
    bool IsBatchNodeEnabled() const { return m_bBatchNodeEnabled; }
    void SetBatchNodeEnabled(bool enabled) { m_bBatchNodeEnabled = enabled; }
    int getEngineRevision() const { return m_nEngineRevision; }
    void setEngineRevision(int revision) { m_nEngineRevision = revision; }
    int GetPixelPickMode() const { return m_nPixelPickMode; }
    void SetPixelPickMode(int mode) { m_nPixelPickMode = mode; }

    /// Whether a shader's uniform location names a uniform; -1 means it has none.
    static bool CheckUniformValid(int location) { return location >= 0; }

protected:
    Ref<myCCScheduler> m_pScheduler;
    Ref<myCCActionManager> m_pActionManager;
    Ref<myCCScene> m_pRunningScene;
    Ref<myCCNode> m_pNotificationNode;
    std::unique_ptr<myRenderer> m_pRenderer;
    uint32_t m_uTotalFrames = 0;
    int m_eProjection = kCCDirectorProjection2D;
    CCDirectorDelegate* m_pProjectionDelegate = nullptr;  // not owned
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor = 1.0f;
    float m_fCameraScaleFactor = 1.0f;
    myTimerHolder m_engineClock;
    bool m_bRunAsRobot = false;
    bool m_bBatchNodeEnabled = true;
    int m_nEngineRevision = 0;
    int m_nPixelPickMode = 1;
};

}  // namespace quellix
