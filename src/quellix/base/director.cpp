#include "quellix/base/director.h"

#include <climits>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/scheduler.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/scene.h"

namespace quellix {
namespace {

constexpr const char* kEngineVersion = "quellix 1.0";

myCCDirector* g_sharedDirector = nullptr;

}  // namespace

myCCDirector* myCCDirector::sharedDirector() {
    if (!g_sharedDirector) {
        // Stored before `init`, since what `init` creates already asks for the director.
        g_sharedDirector = new myCCDirector;
        g_sharedDirector->init();
    }
    return g_sharedDirector;
}

bool myCCDirector::init() {
    CCLog(4, "vandrel: %s", kEngineVersion);
    m_engineClock = myTimerHolder();
    m_pScheduler = Ref<myCCScheduler>::adopt(new myCCScheduler);
    m_pActionManager = Ref<myCCActionManager>::adopt(new myCCActionManager);
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, myCCScheduler::kPrioritySystem, false);
    m_bRunAsRobot = false;
    m_bBatchNodeEnabled = true;
    m_nPixelPickMode = 1;
    m_pRenderer = std::make_unique<myRenderer>();
    CCPoolManager::sharedPoolManager()->push();
    return true;
}

myCCDirector::~myCCDirector() {
    CCPoolManager::sharedPoolManager()->pop();
    m_pRunningScene = nullptr;
    m_pNotificationNode = nullptr;
    m_pScheduler = nullptr;
    m_pActionManager = nullptr;
    if (g_sharedDirector == this) g_sharedDirector = nullptr;
    m_pRenderer.reset();
}

void myCCDirector::setScheduler(myCCScheduler* scheduler) {
    if (scheduler != m_pScheduler) m_pScheduler = scheduler;
}

void myCCDirector::setActionManager(myCCActionManager* manager) {
    if (manager != m_pActionManager) m_pActionManager = manager;
}

void myCCDirector::addCommand(RenderCommand* command) { m_pRenderer->addCommand(command); }

void myCCDirector::setNotificationNode(myCCNode* node) {
    // Retains the new node before it releases the old one, which may be the same.
    m_pNotificationNode = node;
}

void myCCDirector::setProjection(int kind) {
    const float width = m_obWinSizeInPoints.width;
    const float height = m_obWinSizeInPoints.height;
    switch (kind) {
    case kCCDirectorProjection2D: {
        const float c = m_fCameraScaleFactor;
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMultMatrix(
            kmMat4OrthographicProjection(-width / 2 * c, width / 2 * c, -height / 2 * c, height / 2 * c, -1024, 1024));
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kCCDirectorProjection3D: {
        const float zEye = getZEye();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMultMatrix(kmMat4PerspectiveProjection(60, width / height, 0.1f, zEye * 2));
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmGLMultMatrix(kmMat4LookAt({width / 2, height / 2, zEye}, {width / 2, height / 2, 0}, {0, 1, 0}));
        break;
    }
    case kCCDirectorProjectionCustom:
        if (m_pProjectionDelegate) m_pProjectionDelegate->updateProjection();
        break;
    default: break;
    }
    m_eProjection = kind;
}

namespace {

kmMat4 projectionTimesModelView() { return kmGLGetMatrix(KM_GL_PROJECTION) * kmGLGetMatrix(KM_GL_MODELVIEW); }

}  // namespace

CCPoint myCCDirector::convertToGL(const CCPoint& point) const {
    const kmMat4 transform = projectionTimesModelView();
    const std::optional<kmMat4> inverse = kmMat4Inverse(transform);
    if (!inverse) return CCPoint();
    // The clip depth of the plane z = 0.
    const float z = transform.mat[14] / transform.mat[15];
    const float width = m_obWinSizeInPoints.width;
    const float height = m_obWinSizeInPoints.height;
    const kmVec3 clip{2 * point.x / width - 1, 1 - 2 * point.y / height, z};
    const kmVec3 world = kmVec3TransformCoord(clip, *inverse);
    return CCPoint(world.x, world.y);
}

CCPoint myCCDirector::convertToUI(const CCPoint& point) const {
    const kmVec3 clip = kmVec3TransformCoord({point.x, point.y, 0}, projectionTimesModelView());
    return CCPoint(m_obWinSizeInPoints.width * (clip.x * 0.5f + 0.5f),
                   m_obWinSizeInPoints.height * (-clip.y * 0.5f + 0.5f));
}

}  // namespace quellix
