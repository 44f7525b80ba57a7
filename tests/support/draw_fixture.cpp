/*
 * Prepares the shared director and an off-screen context for drawing tests, and plays the frame
 * loop for them. The constructor saves the director's window size before replacing it, and the
 * destructor puts it back, so fixtures can follow one another in a program. In between, a test
 * queues commands, calls `endFrame` and reads pixels back from the context.
 */
#include "support/draw_fixture.h"

#include <algorithm>
#include <vector>

#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/renderer/renderer.h"
#include "support/frame_file.h"

namespace quellix {
namespace {

/// Reaches the director's window size and frame counter, which its GL view and frame loop set.
class DirectorAccess : public myCCDirector {
public:
    // A protected member can be named only through the derived class, but the resulting pointer
    // belongs to the base class, so it works on a plain director without a cast.
    static void setWinSize(myCCDirector* director, const CCSize& size) {
        director->*(&DirectorAccess::m_obWinSizeInPoints) = size;
    }
    static CCSize winSize(myCCDirector* director) { return director->*(&DirectorAccess::m_obWinSizeInPoints); }
    static void countFrame(myCCDirector* director) { ++(director->*(&DirectorAccess::m_uTotalFrames)); }
};

}  // namespace

DrawFixture::DrawFixture(int width, int height) : gl(width, height) {
    myCCDirector* director = myCCDirector::sharedDirector();
    m_previousWinSize = DirectorAccess::winSize(director);
    DirectorAccess::setWinSize(director, CCSize(static_cast<float>(width), static_cast<float>(height)));
    director->setProjection(myCCDirector::kCCDirectorProjection2D);
    renderer = director->getRenderer();
    // Without a context no GL call may be made; `program` stays null and `whiteTexture` 0, and the
    // destructor copes with both.
    if (!gl) return;
    GLStateCache::invalidate();
    renderer->initGLView();
    program = CCGLProgram::createWithSource(*findShaderSource(kCCShader_PositionTextureColor));
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The texture was bound behind the cache's back, so the cache must forget what it believes is
    // bound.
    GLStateCache::invalidate();
}

DrawFixture::~DrawFixture() {
    // What the test queued and never drew goes with it, and the director has its window back: the director and its
    // renderer outlive the fixture.
    renderer->clean();
    DirectorAccess::setWinSize(myCCDirector::sharedDirector(), m_previousWinSize);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    program = nullptr;
}

// World y grows upwards while the texture's v is 0 at the top edge, so the top corners take v 0.
ccV3F_C4B_T2F_Quad DrawFixture::quad(float x, float y, float width, float height, ccColor4B color) {
    ccV3F_C4B_T2F_Quad quad;
    quad.tl = {{x, y + height, 0}, color, {0, 0}};
    quad.bl = {{x, y, 0}, color, {0, 1}};
    quad.tr = {{x + width, y + height, 0}, color, {1, 0}};
    quad.br = {{x + width, y, 0}, color, {1, 1}};
    return quad;
}

// Moves the world's centre origin to the corner: in a frame 200 wide, x = -100 reads column 0 and
// x = 10 column 110.
uint32_t DrawFixture::pixelAt(float x, float y) const {
    return gl.pixel(static_cast<int>(x + gl.width() / 2), static_cast<int>(y + gl.height() / 2));
}

void DrawFixture::clear(ccColor4B color) {
    glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool DrawFixture::saveFrame(const char* path) const {
    return saveFrameFile(gl.readPixels(), gl.width(), gl.height(), path);
}

// The pool is drained last, so objects autoreleased during the frame live until the queue has been
// drawn.
void DrawFixture::endFrame() {
    renderer->render();
    DirectorAccess::countFrame(myCCDirector::sharedDirector());
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace quellix
