/*
 * Gives drawing a texture as its target, which a sprite then shows. Initialising makes the
 * texture, attaches it to a frame buffer and wraps it in the sprite. Drawing goes between begin
 * and end: begin saves the frame buffer, viewport and projection and puts its own in place, and
 * end restores them, so the two must be paired. Sizes come in points, while the texture and
 * viewport use pixels. saveToFile reads the pixels back and may be called inside or outside such a
 * pair.
 */
#include "quellix/sprites/render_texture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/io/path_guard.h"
#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/base/configuration.h"
#include "quellix/base/director.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/image_formats.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

myCCRenderTexture* myCCRenderTexture::create(int width, int height) {
    return createObjectWith<myCCRenderTexture>(&myCCRenderTexture::initWithWidthAndHeight, width, height);
}

myCCRenderTexture::~myCCRenderTexture() {
    // An open begin is closed first, or the saved viewport and the pushed projection would stay
    // unrestored after the object is gone.
    if (m_bBegun) end();
    if (m_uFBO) glDeleteFramebuffers(1, &m_uFBO);
}

bool myCCRenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        CCLog(kLogError, "myCCRenderTexture: unusable size %d x %d", width, height);
        return false;
    }
    const float scale = myCCDirector::sharedContentScaleFactor();
    // A size of 100 x 50 at a scale of 2 gives 200 x 100 pixels. With a scale below 1 a small side
    // could come to 0, hence the lower bound.
    m_nPixelsWide = std::max(saturate<int>(static_cast<float>(width) * scale), 1);
    m_nPixelsHigh = std::max(saturate<int>(static_cast<float>(height) * scale), 1);
    // A side the device cannot hold would give no frame buffer, after a blank of its size was made.
    const int largest = myCCConfiguration::sharedConfiguration()->getMaxTextureSize();
    if (m_nPixelsWide > largest || m_nPixelsHigh > largest) {
        CCLog(kLogError, "myCCRenderTexture: %d x %d pixels exceed the device's %d", m_nPixelsWide, m_nPixelsHigh,
              largest);
        return false;
    }

    // Zeroed RGBA is transparent black, so the texture has defined contents before the first
    // drawing.
    const std::vector<uint8_t> blank(size_t(m_nPixelsWide) * size_t(m_nPixelsHigh) * 4, 0);
    const Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    const CCSize size(static_cast<float>(width), static_cast<float>(height));
    if (!texture->initWithData(blank.data(), kPixelFormatRGBA8888, unsigned(m_nPixelsWide), unsigned(m_nPixelsHigh),
                               size)) {
        return false;
    }

    // The binding in use is put back below, on success and failure alike, as the window's frame
    // buffer need not be number 0 on every platform.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    if (!complete) {
        CCLog(kLogError, "myCCRenderTexture: the frame buffer of %d x %d is incomplete", width, height);
        return false;
    }

    m_pSprite = myCCSprite::createWithTexture(texture.get());
    if (!m_pSprite) return false;
    // GL stores the bottom row first, so the sprite flips the texture to show it upright.
    m_pSprite->setFlipY(true);
    setContentSize(size);
    return true;
}

void myCCRenderTexture::begin() {
    // A second begin must not save again: it would record this texture's own frame buffer as the
    // one to return to.
    if (m_bBegun) return;
    m_bBegun = true;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glGetIntegerv(GL_VIEWPORT, m_oldViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glViewport(0, 0, m_nPixelsWide, m_nPixelsHigh);

    // The window's projection, narrowed to the rectangle this texture covers: that rectangle's corners in the
    // window's clip space are stretched to the texture's.
    const CCSize window = myCCDirector::sharedWinSize();
    const CCSize& size = getContentSize();
    const CCPoint& centre = getPosition();
    // Halves are whole numbers, so a width of 101 places the left edge 50 points from the centre.
    const float left = centre.x - static_cast<float>(saturate<int>(size.width) / 2);
    const float bottom = centre.y - static_cast<float>(saturate<int>(size.height) / 2);
    const float l = 2 * left / window.width - 1;
    const float r = 2 * (left + size.width) / window.width - 1;
    const float b = 2 * bottom / window.height - 1;
    const float t = 2 * (bottom + size.height) / window.height - 1;
    // The scaling acts first, then the shift. In a window 800 wide, a texture 200 wide centred at
    // 100 covers 0 to 200, so l = -1 and r = -0.5. The scale is 4 and the shift 3, which sends -1
    // to -1 and -0.5 to 1.
    const kmMat4 narrow =
        kmMat4Translation({-(r + l) / (r - l), -(t + b) / (t - b), 0}) * kmMat4Scaling({2 / (r - l), 2 / (t - b), 1});
    kmGLMatrixMode(KM_GL_PROJECTION);
    const kmMat4 projection = kmGLGetMatrix(KM_GL_PROJECTION);
    // Keeps the window's projection on the stack for end to pop.
    kmGLPushMatrix();
    kmGLLoadMatrix(narrow * projection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

// begin comes first so that the clear lands in the texture and not in the window. The clear colour
// is global GL state, so the former one is put back for whoever clears next.
void myCCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    GLfloat old[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(old[0], old[1], old[2], old[3]);
}

void myCCRenderTexture::end() {
    if (!m_bBegun) return;
    m_bBegun = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    glViewport(m_oldViewport[0], m_oldViewport[1], m_oldViewport[2], m_oldViewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

bool myCCRenderTexture::saveToFile(const char* path, int /*format*/) {
    const std::string& root = CCFileUtils::sharedFileUtils()->getWritablePath();
    // The null test must come before the joining, since adding a null pointer to a string is
    // undefined. The path is taken relative to the writable root.
    if (!path || !*path || !staysInsideRoot(root, root + path)) {
        CCLog(kLogError, "myCCRenderTexture: refusing to save outside the writable path: %s", path ? path : "(null)");
        return false;
    }
    const size_t rowBytes = size_t(m_nPixelsWide) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(m_nPixelsHigh));
    // A local holds the binding because m_nOldFBO may be in use by an open begin; overwriting it
    // would make end return to the wrong frame buffer.
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &old);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_nPixelsWide, m_nPixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(old));

    // GL keeps the bottom row first; images start at the top.
    std::vector<uint8_t> upright(pixels.size());
    for (int row = 0; row < m_nPixelsHigh; ++row) {
        // With three rows, row 0 takes the last one read, row 1 stays in place and row 2 takes the
        // first.
        std::memcpy(&upright[size_t(row) * rowBytes], &pixels[size_t(m_nPixelsHigh - 1 - row) * rowBytes], rowBytes);
    }
    const Ref<CCImage> image = makeRef<CCImage>();
    if (!image->myinitWithImageData(upright.data(), static_cast<int>(upright.size()), kImageFormatRawData,
                                    m_nPixelsWide, m_nPixelsHigh, 8)) {
        return false;
    }
    return image->saveToFile((root + path).c_str(), false);
}

}  // namespace quellix
