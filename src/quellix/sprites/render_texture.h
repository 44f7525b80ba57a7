#pragma once

#include <GLES2/gl2.h>

#include "quellix/scene/node.h"

namespace quellix {

class CCTexture2D;
class myCCSprite;

/// A texture that the scene can be drawn into. While begun, drawing lands in the texture instead of the window;
/// the texture shows the window rectangle that the render texture covers: its position is the rectangle's centre
/// and its size the rectangle's, in window points counted from the bottom left.
class myCCRenderTexture : public myCCNode {
public:
    /// A transparent texture of `width` × `height` points; null when the size or the frame buffer is unusable.
    static myCCRenderTexture* create(int width, int height);

    ~myCCRenderTexture() override;
    bool initWithWidthAndHeight(int width, int height);

    /// Draws into the texture from now on, keeping what it holds.
    void begin();
    /// Draws into the texture from now on, cleared to the colour first.
    void beginWithClear(float r, float g, float b, float a);
    /// Draws into the window again.
    void end();

    /// The sprite that shows the texture (upright: its rows are flipped as GL stores them bottom up).
    myCCSprite* getSprite() const { return m_pSprite.get(); }

    /// Writes the texture to `path` under the writable path; PNG or JPEG by the path's extension. `format` is
    /// kept for the scripts' calls: the extension decides.
    bool saveToFile(const char* path, int format = 0);

private:
    Ref<myCCSprite> m_pSprite;
    GLuint m_uFBO = 0;
    GLint m_nOldFBO = 0;
    GLint m_oldViewport[4] = {0, 0, 0, 0};
    int m_nPixelsWide = 0;
    int m_nPixelsHigh = 0;
    bool m_bBegun = false;
};

}  // namespace quellix
