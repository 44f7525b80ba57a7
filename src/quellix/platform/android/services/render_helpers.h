#pragma once

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"

namespace quellix {

class CCGameScene;
class CCTexture2D;
class myCCRenderTexture;

/// Draws the running scene's window rectangle (x, y, width, height), counted in points from the bottom left, into
/// `path` under the writable path. A width or height below 1 takes the whole window that way; the rectangle is
/// kept inside the window, and what lies outside it stays blank. True when the file was saved.
bool screenShot(const char* path, int x, int y, int width, int height);

/// Keeps drawing a game scene into a texture, on a timer of its own, for as long as it renders. The scheduler holds
/// the helper while it renders.
class myCCRenderToTextureHelper : public CCObject {
public:
    static myCCRenderToTextureHelper* create(int width, int height);

    ~myCCRenderToTextureHelper() override;
    bool init(int width, int height);

    CCTexture2D* getTexture2D() const;
    void setGameScene(CCGameScene* scene);
    CCGameScene* getGameScene() const { return m_pGameScene.get(); }
    /// Seconds between two renders while rendering. One that is infinite or not a number is refused with a warning.
    void setUpdateInterval(float seconds);
    bool isRendering() const { return m_bRendering; }
    void startRender();
    void stopRender();
    /// Draws the scene into the texture; the drawing is done when it returns, so nothing it queued outlives it.
    void update(float dt) override;

private:
    bool m_bRendering = false;
    Ref<CCGameScene> m_pGameScene;
    Ref<myCCRenderTexture> m_pRenderTexture;
    float m_fUpdateInterval = 0;
    CustomCommand m_beforeCommand;
    CustomCommand m_afterCommand;
};

}  // namespace quellix
