#pragma once

#include <GLES2/gl2.h>

#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/object/ref.h"
#include "quellix/gl/gl_program.h"
#include "support/gl_context.h"

namespace quellix {

class myRenderer;

/// An off-screen ES 2.0 context whose size is the director's window, under the two-dimensional projection (the
/// world's origin at the centre), with the director's renderer ready, the engine's position-texture-colour program
/// and a white texture. Stands in for the frame loop: `endFrame` draws the queue and moves the frame counter on.
class DrawFixture {
public:
    DrawFixture(int width, int height);
    ~DrawFixture();

    /// A quad of the colour over the world rectangle, with the whole texture.
    static ccV3F_C4B_T2F_Quad quad(float x, float y, float width, float height, ccColor4B color);
    /// The pixel under a world point, as 0xRRGGBBAA.
    uint32_t pixelAt(float x, float y) const;

    /// How many pixels of the world rectangle pass the test, which takes each as 0xRRGGBBAA.
    template <class Test>
    int countPixels(float x, float y, float width, float height, Test test) const {
        int count = 0;
        for (float py = y; py < y + height; ++py) {
            for (float px = x; px < x + width; ++px) count += test(pixelAt(px, py)) ? 1 : 0;
        }
        return count;
    }

    void clear(ccColor4B color = {0, 0, 0, 255});
    /// The frame as a PNG for a reader (tests save theirs beside the test program); false when it cannot be written.
    bool saveFrame(const char* path) const;
    /// Renders what was queued, counts the frame and drains the autorelease pool.
    void endFrame();

    GlContext gl;
    myRenderer* renderer = nullptr;
    Ref<CCGLProgram> program;
    GLuint whiteTexture = 0;

private:
    CCSize m_previousWinSize;
};

}  // namespace quellix
