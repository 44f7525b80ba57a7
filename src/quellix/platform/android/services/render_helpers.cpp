#include "quellix/platform/android/services/render_helpers.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/game_scene.h"
#include "quellix/sprites/render_texture.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

namespace {

/// Draws what has been queued so far into whatever is bound now; false when the renderer is mid-frame.
bool drawQueued(myRenderer* renderer) {
    if (renderer->isRendering()) {
        CCLog(kLogError, "assertion failed:(%s) %s", "!renderer->isRendering()",
              "cannot draw into a texture while drawing");
        return false;
    }
    renderer->render();
    return true;
}

}  // namespace

bool screenShot(const char* path, int x, int y, int width, int height) {
    myCCDirector* director = myCCDirector::sharedDirector();
    const CCSize& window = director->getWinSize();
    const int W = saturate<int>(window.width);
    const int H = saturate<int>(window.height);
    x = std::min(std::max(x, 0), W);
    y = std::min(std::max(y, 0), H);
    if (width < 1) {
        width = W;
        x = 0;
    }
    if (height < 1) {
        height = H;
        y = 0;
    }
    width = std::min(width, W);
    height = std::min(height, H);

    myCCRenderTexture* texture = myCCRenderTexture::create(width, height);
    if (!texture) return false;
    texture->setPosition(CCPoint(static_cast<float>(x + width / 2), static_cast<float>(y + height / 2)));
    texture->begin();
    myCCScene* scene = director->getRunningScene();
    if (scene) scene->visit();
    // The visit only queued the scene's commands; they are drawn while the texture is still bound.
    drawQueued(director->getRenderer());
    texture->end();
    return texture->saveToFile(path, 0);
}

myCCRenderToTextureHelper* myCCRenderToTextureHelper::create(int width, int height) {
    return createObject<myCCRenderToTextureHelper>(width, height);
}

myCCRenderToTextureHelper::~myCCRenderToTextureHelper() {
    m_pRenderTexture = nullptr;
    if (m_pGameScene) {
        m_pGameScene->onExit();
        m_pGameScene = nullptr;
    }
}

bool myCCRenderToTextureHelper::init(int width, int height) {
    m_pRenderTexture = myCCRenderTexture::create(width, height);
    if (!m_pRenderTexture) return false;
    // The texture shows the window's rectangle from the bottom left corner.
    m_pRenderTexture->setPosition(CCPoint(static_cast<float>(width / 2), static_cast<float>(height / 2)));

    m_beforeCommand.setName("CCRenderToTextureHelper-before");
    m_beforeCommand.setGlobalOrder(0);
    m_beforeCommand.func = [this] {
        kmGLPushMatrix();
        kmGLLoadIdentity();
        m_pRenderTexture->beginWithClear(0, 0, 0, 1);
    };
    m_afterCommand.setName("CCRenderToTextureHelper-after");
    m_afterCommand.setGlobalOrder(0);
    m_afterCommand.func = [this] {
        m_pRenderTexture->end();
        kmGLPopMatrix();
    };
    return true;
}

CCTexture2D* myCCRenderToTextureHelper::getTexture2D() const { return m_pRenderTexture->getSprite()->getTexture(); }

void myCCRenderToTextureHelper::setGameScene(CCGameScene* scene) {
    if (scene == m_pGameScene.get()) return;
    const bool wasRendering = m_bRendering;
    if (wasRendering) stopRender();
    m_pGameScene = scene;
    if (wasRendering) startRender();
}

void myCCRenderToTextureHelper::setUpdateInterval(float seconds) {
    // Kept for every later start, so one that the scheduler would refuse is not kept either.
    if (!std::isfinite(seconds)) {
        CCLog(kLogWarning, "render to texture: an update interval of %g is refused; it stays %g", seconds,
              m_fUpdateInterval);
        return;
    }
    if (std::fabs(seconds - m_fUpdateInterval) > 0.000001f && m_bRendering) {
        myCCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(myCCRenderToTextureHelper::update), this, seconds, false);
    }
    m_fUpdateInterval = seconds;
}

void myCCRenderToTextureHelper::startRender() {
    if (m_bRendering) return;
    m_bRendering = true;
    myCCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(myCCRenderToTextureHelper::update), this, m_fUpdateInterval, false);
    if (m_pGameScene) m_pGameScene->onEnter();
    update(0);
}

void myCCRenderToTextureHelper::stopRender() {
    if (!m_bRendering) return;
    m_bRendering = false;
    myCCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        schedule_selector(myCCRenderToTextureHelper::update), this);
    if (m_pGameScene) m_pGameScene->onExit();
}

void myCCRenderToTextureHelper::update(float) {
    if (!m_bRendering || !m_pGameScene) return;
    myCCDirector* director = myCCDirector::sharedDirector();
    director->addCommand(&m_beforeCommand);
    m_pGameScene->visit();
    director->addCommand(&m_afterCommand);
    // Drawn now: the timers and scripts that run after this one may free what the queued commands point at.
    drawQueued(director->getRenderer());
}

}  // namespace quellix
