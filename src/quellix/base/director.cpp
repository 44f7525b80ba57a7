/*
 * Runs the game's frames and owns what they need: the scheduler, the action manager, the input
 * dispatchers, the renderer and the stack of scenes. `mainLoop` either purges the director or
 * draws a frame, in which time is measured, the scheduler steps, a waiting scene takes over, the
 * nodes are visited and the renderer draws. The scene calls only change the stack and note the
 * next scene; `setNextScene` makes the switch inside a frame. Services from outside come through a
 * table of functions, whose start rows must be installed before the director is initialised.
 */
#include "quellix/base/director.h"

#include <GLES2/gl2.h>

#include <climits>
#include <cmath>
#include <utility>

#include "foundation/log/log.h"
#include "foundation/log/log_module.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/math/scale_factor.h"
#include "foundation/object/autorelease_pool.h"
#include "foundation/object/containers.h"
#include "foundation/object/shared_instance.h"
#include "foundation/text/format.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/configuration.h"
#include "quellix/base/performance_module.h"
#include "quellix/base/scheduler.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/input/accelerometer.h"
#include "quellix/input/keypad_dispatcher.h"
#include "quellix/input/touch_dispatcher.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/notification_center.h"
#include "quellix/platform/user_default.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/scene.h"
#include "quellix/script/script_engine.h"

namespace quellix {
namespace {

constexpr const char* kEngineVersion = "quellix 1.0";
/// The frame period while paused: four frames a second.
constexpr double kPausedAnimationInterval = 0.25;

/// Stored before `init`, since what `init` creates already asks for the director.
SharedInstance<myCCDirector> g_sharedDirector([]() -> myCCDirector* { return new CCDisplayLinkDirector; },
                                              [](myCCDirector& director) { director.init(); });
/// Whether a call after the end was logged: the first says it, the rest would only repeat it.
bool g_toldEnded = false;

// A static inside the function is built at its first use, so the table can be installed whatever
// the order in which other statics are built.
DirectorServices& services() {
    static DirectorServices installed;
    return installed;
}

}  // namespace

// Gives null once the game has ended, so callers that may run late have to check the result.
myCCDirector* myCCDirector::sharedDirector() {
    myCCDirector* director = g_sharedDirector.get();
    // The flag is exchanged only when the first two conditions hold, so an ordinary call leaves it
    // alone.
    if (!director && g_sharedDirector.hasEnded() && !std::exchange(g_toldEnded, true)) {
        CCLog(kLogWarning, "director: the game has ended; no director is made again");
    }
    return director;
}

CCSize myCCDirector::sharedWinSize() {
    const myCCDirector* director = sharedDirector();
    return director ? director->getWinSize() : CCSize();
}

float myCCDirector::sharedContentScaleFactor() {
    const myCCDirector* director = sharedDirector();
    return director ? director->getContentScaleFactor() : 1.0f;
}

bool myCCDirector::hasSharedDirector() { return g_sharedDirector.existing() != nullptr; }

bool myCCDirector::hasEnded() { return g_sharedDirector.hasEnded(); }

void myCCDirector::restartForTests() {
    g_sharedDirector.replaceForTests(nullptr);
    g_toldEnded = false;
}

// Replaces the whole table. `init` copies the purge rows and walks the start rows once, so a later
// table does not change those for a director already set up. The other functions are looked up at
// each use.
void myCCDirector::setServices(DirectorServices installed) { services() = std::move(installed); }

myCCDirector::myCCDirector() = default;

bool myCCDirector::init() {
    CCLog(kLogInfo, "vandrel: %s", kEngineVersion);
    m_engineClock = myTimerHolder();
    m_dAnimationInterval = m_dOldAnimationInterval = 1.0 / 60;
    m_statsText.reserve(24);

    m_pScheduler = Ref<myCCScheduler>::adopt(new myCCScheduler);
    m_pActionManager = Ref<myCCActionManager>::adopt(new myCCActionManager);
    // Scheduled ahead of the services below at the same priority, so actions step before the
    // services do.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, myCCScheduler::kPrioritySystem, false);

    m_pTouchDispatcher = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher);
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = Ref<CCKeypadDispatcher>::adopt(new CCKeypadDispatcher);
    m_pAccelerometer = std::make_unique<CCAccelerometer>();

    // The resource service, the texture decoder and the managers, each scheduled as it starts, so that they run in
    // the order of their rows.
    m_purges = services().purges;
    for (const DirectorServiceRow& row : services().rows) {
        CCObject* service = row.start ? row.start(*this) : nullptr;
        if (service) m_pScheduler->scheduleUpdateForTarget(service, myCCScheduler::kPrioritySystem, false);
        // The row is recorded even when it started nothing, so its `stop` runs in the destructor
        // all the same.
        m_startedServices.push_back(row);
    }

    m_pLogModule = std::make_unique<LogModule>();
    m_pLogModule->Init();
    m_pLogModule->SetLogLevel(5);

    m_bRunAsRobot = false;
    m_bBatchNodeEnabled = true;
    m_nPixelPickMode = 1;
    // Opens the autorelease pool that the destructor pops.
    CCPoolManager::sharedPoolManager()->push();
    m_pRenderer = std::make_unique<myRenderer>();
    return true;
}

// Takes things down in dependency order: first the autoreleased objects, then the services, the
// scenes and the dispatchers, then the purge rows. The log module goes last, because the steps
// before it may still write to the log.
myCCDirector::~myCCDirector() {
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->purge();
    // The scheduler lets its targets go first, as the purge does: a service it held would outlive the director, with
    // the roots and packs of this run, in a scheduler that someone else still holds.
    if (m_pScheduler) m_pScheduler->unscheduleAll();
    // In reverse order of starting, so each service stops before the ones that were started ahead
    // of it.
    for (auto row = m_startedServices.rbegin(); row != m_startedServices.rend(); ++row) {
        if (row->stop) row->stop();
    }
    m_startedServices.clear();
    releaseStatsLabels();
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_sceneStack.clear();
    m_pScheduler = nullptr;
    m_pActionManager = nullptr;
    m_pTouchDispatcher = nullptr;
    m_pKeypadDispatcher = nullptr;
    m_pAccelerometer.reset();
    // The rows are moved out of the member first, so a purge function that gets back to this
    // object finds none left to run.
    for (const DirectorPurgeRow& row : std::exchange(m_purges, {})) {
        if (row.purge) row.purge();
    }
    myPerformanceModule::sharePerformance()->Stop();
    g_sharedDirector.forget(this);
    if (CCApplication* application = CCApplication::sharedApplication()) application->Release();
    m_pRenderer.reset();
    if (m_pLogModule) m_pLogModule->Release();
    // The members that die after this body may still log, when a script held one of them.
    if (m_pLogModule) CCOpenLog(nullptr, {});
    m_pLogModule.reset();
}

// Swaps the reference only. The action manager and the services that `init` scheduled are not
// carried over to the new scheduler.
void myCCDirector::setScheduler(myCCScheduler* scheduler) {
    if (scheduler != m_pScheduler) m_pScheduler = scheduler;
}

void myCCDirector::setActionManager(myCCActionManager* manager) {
    if (manager != m_pActionManager) m_pActionManager = manager;
}

void myCCDirector::setTouchDispatcher(CCTouchDispatcher* dispatcher) {
    if (dispatcher != m_pTouchDispatcher) m_pTouchDispatcher = dispatcher;
}

void myCCDirector::setKeypadDispatcher(CCKeypadDispatcher* dispatcher) {
    if (dispatcher != m_pKeypadDispatcher) m_pKeypadDispatcher = dispatcher;
}

void myCCDirector::setAccelerometer(CCAccelerometer* accelerometer) {
    // The director owns the accelerometer. Without the comparison, passing the current one again
    // would delete it and leave the pointer dangling.
    if (accelerometer != m_pAccelerometer.get()) m_pAccelerometer.reset(accelerometer);
}

void myCCDirector::addCommand(RenderCommand* command) { m_pRenderer->addCommand(command); }

void myCCDirector::setNotificationNode(myCCNode* node) {
    // Retains the new node before it releases the old one, which may be the same.
    m_pNotificationNode = node;
}

// Scenes

void myCCDirector::runWithScene(myCCScene* scene) {
    if (!checkThat(scene, "pScene != NULL",
                   "This command can only be used to start the CCDirector. There is already a scene present.")) {
        return;
    }
    // With a scene already running this is a plain replacement, and the animation is not started
    // again.
    if (m_pRunningScene) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
    startAnimation();
}

void myCCDirector::pushScene(myCCScene* scene) {
    if (!checkThat(scene, "pScene", "the scene should not null")) return;
    // The outgoing scene stays on the stack below the new one and may come back, so it must not be
    // cleaned up.
    m_bSendCleanupToScene = false;
    m_sceneStack.emplace_back(scene);
    m_pNextScene = scene;
}

void myCCDirector::replaceScene(myCCScene* scene) {
    if (!checkThat(scene, "pScene != NULL", "the scene should not be null")) return;
    // The result is not used: without a running scene the call goes on, and only an empty stack
    // stops it.
    checkThat(m_pRunningScene, "m_pRunningScene", "Use runWithScene: instead to start the director");
    // A scene pushed before the first drawn frame is replaced all the same.
    if (m_sceneStack.empty()) return;
    // The replaced scene leaves the stack for good, so `setNextScene` cleans it up after its exit.
    m_bSendCleanupToScene = true;
    m_sceneStack.back() = scene;
    m_pNextScene = scene;
}

// Drops the top scene and makes the one below it next. Popping the last scene ends the director,
// as there is nothing left to show.
void myCCDirector::popScene() {
    checkThat(m_pRunningScene, "m_pRunningScene != NULL", "running scene should not null");
    if (m_sceneStack.empty()) return;
    m_sceneStack.pop_back();
    if (m_sceneStack.empty()) {
        // A scene pushed in this frame must not become the running one of a director that is ending.
        m_pNextScene = nullptr;
        end();
        return;
    }
    m_bSendCleanupToScene = true;
    m_pNextScene = m_sceneStack.back();
}

// Unwinds the stack from the top down to its first scene. With A, B, C it exits C if it is running
// and cleans it up, does the same for B and makes A the next scene. If only the root is there, it
// is popped and the director ends.
void myCCDirector::popToRootScene() {
    checkThat(m_pRunningScene, "m_pRunningScene != NULL", "A running Scene is needed");
    if (m_sceneStack.empty()) return;
    if (m_sceneStack.size() == 1) {
        m_sceneStack.pop_back();
        m_pNextScene = nullptr;
        end();
        return;
    }
    while (m_sceneStack.size() > 1) {
        // Keeps the scene alive through its handlers and the pop, even if the stack held the last
        // reference.
        const Ref<myCCScene> scene = m_sceneStack.back();
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
        // A handler may have changed the stack meanwhile.
        if (!m_sceneStack.empty() && m_sceneStack.back() == scene) m_sceneStack.pop_back();
    }
    if (m_sceneStack.empty()) return;
    m_pNextScene = m_sceneStack.back();
    // The loop has already cleaned up the scenes it took off.
    m_bSendCleanupToScene = false;
}

void myCCDirector::setNextScene() {
    // Both scenes are held for the whole switch, since their handlers may change the stack or the
    // members. `m_pNextScene` must be set on entry, which `drawScene` checks.
    const Ref<myCCScene> outgoing = m_pRunningScene;
    const Ref<myCCScene> incoming = m_pNextScene;
    const bool runningIsTransition = outgoing && outgoing->isTransitionScene();
    // When the incoming scene is a transition, the outgoing one is neither exited nor cleaned up
    // here.
    if (!incoming->isTransitionScene() && outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        if (m_bSendCleanupToScene) outgoing->cleanup();
    }
    m_pRunningScene = incoming;
    // An exit handler may have asked for yet another scene. That request is kept and served in the
    // next frame.
    if (m_pNextScene == incoming) m_pNextScene = nullptr;
    // After a transition the incoming scene gets no enter calls from here.
    if (!runningIsTransition) {
        incoming->onEnter();
        incoming->onEnterTransitionDidFinish();
        incoming->resetSap();
    }
}

// Frames and time

void myCCDirector::pause() {
    // A second pause would save the slow paused interval as the old one, and `resume` could not
    // bring back the real rate.
    if (m_bPaused) return;
    m_dOldAnimationInterval = m_dAnimationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    m_bPaused = true;
}

void myCCDirector::resume() {
    if (!m_bPaused) return;
    setAnimationInterval(m_dOldAnimationInterval);
    readTimeOfDay(m_lastUpdate);
    m_bPaused = false;
    m_fDeltaTime = 0;
    // The next frame computes its delta afresh, which has to be 0 all the same.
    m_bNextDeltaTimeZero = true;
}

bool myCCDirector::readTimeOfDay(cc_timeval& now) { return CCTime::gettimeofdayVandrel(&now) == 0; }

// Sets the seconds since the last reading. If the clock can't be read, the delta is 0 and
// `m_lastUpdate` stays, so the next good reading covers the gap.
void myCCDirector::calculateDeltaTime() {
    cc_timeval now;
    if (!readTimeOfDay(now)) {
        m_fDeltaTime = 0;
        return;
    }
    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0;
        m_bNextDeltaTimeZero = false;
    } else {
        // The microsecond part may be negative: from 10.9 s to 11.1 s it is 1 - 0.8 = 0.2.
        m_fDeltaTime = static_cast<float>(now.tv_sec - m_lastUpdate.tv_sec) +
                       static_cast<float>(now.tv_usec - m_lastUpdate.tv_usec) / 1'000'000.0f;
        // A clock that was set back must not run the game backwards.
        if (!(m_fDeltaTime > 0)) m_fDeltaTime = 0;
    }
    m_lastUpdate = now;
}

// Measures from the reading that `calculateDeltaTime` took early in the frame. It leaves
// `m_lastUpdate` alone, so the next delta still spans the whole frame.
void myCCDirector::calculateMPF() {
    cc_timeval now;
    if (!readTimeOfDay(now)) return;
    m_fSecondsPerFrame = static_cast<float>(now.tv_sec - m_lastUpdate.tv_sec) +
                         static_cast<float>(now.tv_usec - m_lastUpdate.tv_usec) / 1'000'000.0f;
}

void myCCDirector::drawScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_engineClock.Update();
    // Comes before the statistics and the scheduler, which both use the new delta.
    calculateDeltaTime();
    if (m_bDisplayStats) showStats();
    if (!m_bPaused) {
        myPerformanceModule::sharePerformance()->ClearParticleSystemCounter();
        m_pScheduler->update(m_fDeltaTime);
    }
    // After the scheduler step, so a scene asked for during an update is already drawn in this
    // frame.
    if (m_pNextScene) setNextScene();
    if (m_pRunningScene && !m_bRunAsRobot) m_pRunningScene->visit();
    if (m_bDisplayStats) visitStatsLabels();
    if (m_pNotificationNode) m_pNotificationNode->visit();
    // The renderer runs once the scene, the statistics and the notification node have all been
    // visited.
    m_pRenderer->render();
    ++m_uTotalFrames;
    if (m_pobOpenGLView) m_pobOpenGLView->swapBuffers();
    // After the buffer swap, so the time shown includes the drawing and the swap.
    if (m_bDisplayStats) calculateMPF();
}

// Statistics

void myCCDirector::releaseStatsLabels() {
    for (Ref<myCCNode>& label : m_statsLabels) label = nullptr;
}

// Builds the labels afresh, since their font size and places depend on the window size. It runs
// again whenever that size is refreshed or the content scale changes. Without a `createLabel`
// service there are no labels, and the other statistics code skips the null entries.
void myCCDirector::createStatsLabel() {
    // The same list stands in `showStats` and `visitStatsLabels`. All three, and the texts below,
    // must keep one order, as the values index `m_statsLabels`.
    enum { kFps, kSpf, kDraws, kCpu, kMemory, kPerformance };
    if (m_statsLabels[kFps] && m_statsLabels[kSpf]) {
        releaseStatsLabels();
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    if (!services().createLabel) return;

    // Twelve for every 320 points of the shorter side: a window of 960 by 640 gives 640 / 320 * 12
    // = 24.
    const float fontSize =
        static_cast<float>(saturate<int>(std::min(m_obWinSizeInPoints.width, m_obWinSizeInPoints.height) / 320 * 12));
    static constexpr const char* kTexts[] = {"00.0", "0.000", "000", "000", "000", "000"};
    for (size_t i = 0; i < m_statsLabels.size(); ++i) {
        m_statsLabels[i] = Ref<myCCNode>::adopt(services().createLabel(kTexts[i], fontSize));
    }

    // The two-dimensional projection puts the origin at the centre of the window.
    const float offsetX = static_cast<float>(-saturate<int>(m_obWinSizeInPoints.width) / 2);
    const float offsetY = static_cast<float>(-saturate<int>(m_obWinSizeInPoints.height) / 2);
    for (size_t i = 0; i < m_statsLabels.size(); ++i) {
        myCCNode* label = m_statsLabels[i];
        if (!label) continue;
        const CCSize size = label->getContentSize();
        // Stacks the labels upwards from the bottom edge by their centres. With a height of 20 in
        // a window 640 high, label 0 is at 10 - 320 = -310 and label 1 at 30 - 320 = -290.
        const float k = static_cast<float>(2 * i + 1);
        float x = size.width * 0.5f + offsetX;
        // The place is worked out from the width of the starting text, while `showStats` later
        // puts three numbers in this label.
        if (i == kPerformance) x += 100;
        label->setPosition(CCPoint(x, size.height * k * 0.5f + offsetY));
    }
}

void myCCDirector::setStatsLabelText(myCCNode* label, const char* text) {
    if (label && services().setLabelText) services().setLabelText(label, text);
}

// Counts every frame but renews the texts only after more than half a second of game time, which
// also keeps the division below away from zero.
void myCCDirector::showStats() {
    enum { kFps, kSpf, kDraws, kCpu, kMemory, kPerformance };
    ++m_uFrames;
    m_fAccumDt += m_fDeltaTime;
    if (m_statsLabels[kFps] && m_statsLabels[kSpf] && m_statsLabels[kDraws] && m_fAccumDt > 0.5f) {
        m_statsText = formatText("%.3f", m_fSecondsPerFrame);
        setStatsLabelText(m_statsLabels[kSpf], m_statsText.c_str());
        // An average over the period: 31 frames in 0.52 s give 59.6.
        m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
        m_uFrames = 0;
        m_fAccumDt = 0;
        m_statsText = formatText("%.1f", m_fFrameRate);
        setStatsLabelText(m_statsLabels[kFps], m_statsText.c_str());
        // This runs before the frame's nodes are visited, so the count is that of the frame
        // before.
        m_statsText = formatText("%4lu", static_cast<unsigned long>(GLStateCache::draws()));
        setStatsLabelText(m_statsLabels[kDraws], m_statsText.c_str());
        // The device reports no processor use.
        setStatsLabelText(m_statsLabels[kCpu], "   0");
        const long long memory = services().memoryUsage ? services().memoryUsage() : 0;
        // The shift divides by 1048576: 52428800 is shown as 50.
        m_statsText = formatText("%4lld", memory >> 20);
        setStatsLabelText(m_statsLabels[kMemory], m_statsText.c_str());
        const myPerformanceModule* performance = myPerformanceModule::sharePerformance();
        m_statsText =
            formatText("%4d, %4d, %4d", performance->GetParticleSystemCount(), performance->GetParticleTechniqueCount(),
                       static_cast<int>(performance->GetThirdStatCounter() / 1024));
        setStatsLabelText(m_statsLabels[kPerformance], m_statsText.c_str());
    }
    // Reset in each frame, whether or not the texts were renewed, so the count never adds up over
    // several frames.
    GLStateCache::resetDraws();
}

void myCCDirector::visitStatsLabels() {
    enum { kFps, kSpf, kDraws, kCpu, kMemory, kPerformance };
    for (const int i : {kDraws, kFps, kSpf, kCpu, kMemory, kPerformance}) {
        if (m_statsLabels[i]) m_statsLabels[i]->visit();
    }
}

// The end

void myCCDirector::purgeDirector() {
    // Holds the director until the end of this method, because `end` below gives up the shared
    // reference and may leave this as the last one.
    const Ref<myCCDirector> self(this);
    // Updates and touches are cut off first, so that neither reaches a scene that is being torn
    // down.
    m_pScheduler->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    // Only the running scene gets its exit and cleanup calls; the others on the stack are just
    // released.
    if (const Ref<myCCScene> running = m_pRunningScene) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_sceneStack.clear();

    stopAnimation();
    releaseStatsLabels();

    // The caches are purged after the scenes and labels have been let go, when these no longer
    // hold on to cached resources.
    if (services().purgeCaches) services().purgeCaches();
    CCFileUtils::sharedFileUtils()->purgeFileUtils();
    myCCConfiguration::purgeConfiguration();
    myCCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    GLStateCache::invalidate();

    if (CCEGLView* view = m_pobOpenGLView) {
        m_pobOpenGLView = nullptr;
        // The dispatcher goes with the director; the view lives on.
        view->setTouchDelegate(nullptr);
        view->end();
    }
    // The reference that `sharedDirector` made; `self` ends the director when it goes, and none is made again.
    g_sharedDirector.end();
}

// View, projection and coordinates

void myCCDirector::setOpenGLView(CCEGLView* view) {
    if (!checkThat(view, "pobOpenGLView", "opengl view should not be null") || view == m_pobOpenGLView) return;
    // The shared view lives as long as the process; any other belongs to the director.
    if (m_pobOpenGLView && m_pobOpenGLView != CCEGLView::sharedOpenGLView()) delete m_pobOpenGLView;
    m_pobOpenGLView = view;
    // The size has to be read first, because both the labels and the projection are computed from
    // it.
    m_obWinSizeInPoints = view->getDesignResolutionSize();
    createStatsLabel();
    setGLDefaultValues();
    m_pRenderer->initGLView();
    // The view now passes touches to this director's dispatcher; `purgeDirector` takes it back
    // before the dispatcher goes.
    view->setTouchDelegate(m_pTouchDispatcher);
    m_pTouchDispatcher->setDispatchEvents(true);
}

// Without a view the old size stays.
void myCCDirector::refreshWinSize() {
    if (!m_pobOpenGLView) return;
    m_obWinSizeInPoints = m_pobOpenGLView->getDesignResolutionSize();
    createStatsLabel();
    setProjection(m_eProjection);
}

void myCCDirector::setGLDefaultValues() {
    if (!checkThat(m_pobOpenGLView, "m_pobOpenGLView", "opengl view should not be null")) return;
    setAlphaBlending(true);
    setDepthTest(true);
    setProjection(m_eProjection);
    glClearColor(m_backColour[0], m_backColour[1], m_backColour[2], m_backColour[3]);
}

void myCCDirector::setAlphaBlending(bool on) {
    if (on) {
        // The source is added as it is, which suits colours already multiplied by their alpha. At
        // alpha 0.25, three quarters of what lies below still shows.
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // One and zero overwrite what is below, whatever the alpha.
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    }
}

void myCCDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so of two things at the same depth the one drawn later covers the
        // earlier.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void myCCDirector::setBackColor(const std::array<float, 4>& colour) {
    m_backColour = colour;
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
}

void myCCDirector::setContentScaleFactor(float factor) {
    // Pixels are points times the factor and points are pixels divided by it, so both must stay finite.
    if (!isUsableScaleFactor(factor)) {
        CCLog(kLogWarning, "director: a content scale factor of %g is refused; it stays %g", factor,
              m_fContentScaleFactor);
        return;
    }
    // An unchanged factor returns early and saves rebuilding the labels.
    if (factor == m_fContentScaleFactor) return;
    m_fContentScaleFactor = factor;
    createStatsLabel();
}

void myCCDirector::setCameraScaleFactor(float factor) {
    // The projection's bounds are the window's times the factor, and the zoomed groups' cameras divide by it: zero
    // divides by nothing and a negative factor turns the visible rectangle inside out, so nothing would be drawn.
    // A factor far from 1 either way puts infinities in the projection.
    if (!isUsableScaleFactor(factor)) {
        CCLog(kLogWarning, "director: a camera scale factor of %g is refused; it stays %g", factor,
              m_fCameraScaleFactor);
        return;
    }
    // Only stored here: `setProjection` reads it when it next builds the two-dimensional
    // projection.
    m_fCameraScaleFactor = factor;
}

CCSize myCCDirector::getVisibleSize() const { return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : CCSize(); }

CCPoint myCCDirector::getVisibleOrigin() const {
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : CCPoint();
}

// Sets the viewport to the whole window and loads the matrices for the kind, leaving the
// model-view stack current for the two built-in ones. An unknown kind changes no matrix but is
// still stored.
void myCCDirector::setProjection(int kind) {
    const float width = m_obWinSizeInPoints.width;
    const float height = m_obWinSizeInPoints.height;
    if (m_pobOpenGLView) m_pobOpenGLView->setViewPortInPoints(0, 0, width, height);
    switch (kind) {
    case kCCDirectorProjection2D: {
        const float c = m_fCameraScaleFactor;
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        // The origin is at the centre. A window of 960 by 640 spans -480 to 480 and -320 to 320; a
        // factor of 2 doubles these bounds, so everything appears half as large.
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
        // The eye is above the middle of the window and looks straight down at the plane z = 0.
        // The far plane is twice as far away as that plane.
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

// Fits the viewport and the projection to the view's current size while keeping the sideways shift
// of the model-view matrix. Any rotation or scale in that matrix is dropped.
void myCCDirector::updateViewport() {
    if (!m_pobOpenGLView) return;
    m_obWinSizeInPoints = m_pobOpenGLView->getDesignResolutionSize();
    createStatsLabel();
    const float width = m_obWinSizeInPoints.width;
    const float height = m_obWinSizeInPoints.height;
    m_pobOpenGLView->setViewPortInPoints(0, 0, width, height);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    if (m_eProjection == kCCDirectorProjection3D) {
        kmGLMultMatrix(kmMat4PerspectiveProjection(60, width / height, 0.1f, 2 * getZEye()));
    } else {
        kmGLMultMatrix(kmMat4OrthographicProjection(-width / 2, width / 2, -height / 2, height / 2, -1024, 1024));
    }
    kmGLMatrixMode(KM_GL_MODELVIEW);
    const kmMat4 modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    // Elements 12 and 13 are the x and y translation of a column-major matrix.
    const float tx = modelView.mat[12];
    const float ty = modelView.mat[13];
    kmGLLoadIdentity();
    // An eye at the negated shift gives the same shift back: with tx = -100 the eye is at x = 100,
    // which moves the world by -100.
    kmGLMultMatrix(kmMat4LookAt({-tx, -ty, getZEye()}, {-tx, -ty, 0}, {0, 1, 0}));
}

namespace {

// The model-view matrix applies to a point first and the projection second, hence this order of
// factors.
kmMat4 projectionTimesModelView() { return kmGLGetMatrix(KM_GL_PROJECTION) * kmGLGetMatrix(KM_GL_MODELVIEW); }

}  // namespace

// Turns a window point, with y running down from the top, into world coordinates by undoing the
// current matrices. A transform that has no inverse gives a default point.
CCPoint myCCDirector::convertToGL(const CCPoint& point) const {
    const kmMat4 transform = projectionTimesModelView();
    const std::optional<kmMat4> inverse = kmMat4Inverse(transform);
    if (!inverse) return CCPoint();
    // The clip depth of the plane z = 0.
    const float z = transform.mat[14] / transform.mat[15];
    const float width = m_obWinSizeInPoints.width;
    const float height = m_obWinSizeInPoints.height;
    // Maps the window to -1 to 1 and flips y. In a window of 960 by 640 the point (240, 160)
    // becomes (-0.5, 0.5), which the plain two-dimensional projection at factor 1 puts at (-240,
    // 160).
    const kmVec3 clip{2 * point.x / width - 1, 1 - 2 * point.y / height, z};
    const kmVec3 world = kmVec3TransformCoord(clip, *inverse);
    return CCPoint(world.x, world.y);
}

// The way back from `convertToGL` for points on the plane z = 0: a clip x of -0.5 in a window 960
// wide gives 960 * 0.25 = 240.
CCPoint myCCDirector::convertToUI(const CCPoint& point) const {
    const kmVec3 clip = kmVec3TransformCoord({point.x, point.y, 0}, projectionTimesModelView());
    return CCPoint(m_obWinSizeInPoints.width * (clip.x * 0.5f + 0.5f),
                   m_obWinSizeInPoints.height * (-clip.y * 0.5f + 0.5f));
}

// Scripts, paths and caches

void myCCDirector::ReloadAllScripts(bool report) {
    if (m_pScriptEngine) m_pScriptEngine->HotUpdateAllScripts(report);
}

void myCCDirector::ReloadReloadDotLua(bool report) {
    if (m_pScriptEngine) m_pScriptEngine->HotReloadReloadDotLua(report);
}

std::string myCCDirector::getResourceRootPath() const {
    const CCApplication* application = CCApplication::sharedApplication();
    return application ? application->getResourceRootPath() : std::string();
}

// A null path or a service that is not installed counts as no file.
bool myCCDirector::IsFileExist(const CCString* path) const {
    return path && services().isFileExist && services().isFileExist(path->text());
}

bool myCCDirector::IsFileInDB(const CCString* path) const {
    return path && services().isFileInDB && services().isFileInDB(path->text());
}

std::string myCCDirector::getCachePath() const {
    const CCApplication* application = CCApplication::sharedApplication();
    return application ? application->getCachePath() : std::string();
}

void myCCDirector::purgeCachedData() {
    // The service is told whether there is a view at the moment.
    if (services().purgeCachedData) services().purgeCachedData(m_pobOpenGLView != nullptr);
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// The display-link director

void CCDisplayLinkDirector::setAnimationInterval(double interval) {
    // The renderer steps its frame clock by the interval: a negative or unbounded step means nothing there.
    if (!std::isfinite(interval) || interval < 0) {
        CCLog(kLogWarning, "director: an animation interval of %g is refused; it stays %g", interval,
              m_dAnimationInterval);
        return;
    }
    m_dAnimationInterval = interval;
    // A running loop is restarted so that the application gets the new interval. While stopped,
    // the value just waits for `startAnimation`.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void CCDisplayLinkDirector::startAnimation() {
    // Taken afresh, so the time spent stopped is not counted in the first delta.
    readTimeOfDay(m_lastUpdate);
    m_bInvalid = false;
    CCLog(kLogInfo, "CCDisplayLinkDirector::startAnimation %f", m_dAnimationInterval);
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->setAnimationInterval(m_dAnimationInterval);
    }
}

// One turn of the loop. A requested purge takes the place of the frame, and nothing is drawn while
// the director is paused or its animation is stopped.
void CCDisplayLinkDirector::mainLoop() {
    if (isPurgeRequested()) {
        clearPurgeRequest();
        // Ends this director: nothing of it is touched afterwards.
        purgeDirector();
    } else if (!m_bInvalid && !isPaused()) {
        drawScene();
    }
    // From here on only shared objects are used and no member, since the director may be gone.
    myPerformanceModule* performance = myPerformanceModule::sharePerformance();
    performance->UpdatePerFrame();
    performance->ManualUpdate();
    // Comes last, so objects autoreleased during the turn live until its end.
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace quellix
