#pragma once

// The director on an off-screen context, which the frame and the world benchmarks share.

#include <vector>

#include "quellix/base/director.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "shell/composition.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"

namespace quellix {

inline constexpr int kWidth = 960;
inline constexpr int kHeight = 640;

/// Where sprite i stands in frame `frame`: spread over the window and moving a little every frame.
inline CCPoint place(int i, int frame) {
    const float x = static_cast<float>(i % 97) * 10 - 480 + static_cast<float>(frame % 7);
    const float y = static_cast<float>(i / 97 % 64) * 10 - 320 + static_cast<float>(frame % 5);
    return {x, y};
}

/// The director on an off-screen context, with a scene and one small texture; a frame is its main loop. One for the
/// whole program, since the director's GL objects belong to the context it started on.
class Engine {
public:
    static Engine& shared() {
        static Engine engine;
        return engine;
    }

    Engine() : gl(kWidth, kHeight) {
        composeSubsystems();
        director = myCCDirector::sharedDirector();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(kWidth, kHeight);
        director->setOpenGLView(view);
        scene = myCCScene::create();
        director->runWithScene(scene);
        const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
        texture->initWithData(pixels.data(), kPixelFormatRGBA8888, 16, 16, CCSize(16, 16));
        frame();
    }
    /// Leaves an empty scene for the next benchmark.
    void clear() {
        scene->removeAllChildren();
        sprites.clear();
        frame();
    }

    void addSprites(int count) {
        for (int i = 0; i < count; ++i) {
            myCCSprite* sprite = myCCSprite::createWithTexture(texture);
            sprite->setPosition(place(i, 0));
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
    }
    void frame() {
        clock.advanceMilliseconds(16);
        director->mainLoop();
    }

    GlContext gl;
    ManualClock clock;
    myCCDirector* director = nullptr;
    Ref<myCCScene> scene;
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    std::vector<myCCSprite*> sprites;
};

}  // namespace quellix
