/*
 * Gives the effect tests a scene, a drawing surface and a frame step, and unpacks the pixels they
 * read back, which carry red in the top byte and alpha in the lowest.
 */
#pragma once

#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/scene/node.h"
#include "support/draw_fixture.h"

namespace quellix {

inline int red(uint32_t pixel) { return int(pixel >> 24); }
inline int green(uint32_t pixel) { return int(pixel >> 16 & 0xFF); }
inline int blue(uint32_t pixel) { return int(pixel >> 8 & 0xFF); }

/// A running scene on an off-screen context: each frame steps the actions, visits the scene and renders it.
class EffectScene : public testing::Test {
protected:
    EffectScene() {
        CCPoolManager::sharedPoolManager()->push();
        scene = makeRef<myCCNode>();
        scene->onEnter();
    }
    // The scene goes first, while the GL context in draw still exists; the pool pushed by the
    // constructor goes last and releases what the test autoreleased.
    ~EffectScene() override {
        scene->onExit();
        scene->removeAllChildrenWithCleanup(true);
        scene = nullptr;
        CCShaderCache::purgeSharedShaderCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    void frame(float dt = 1.0f / 60) {
        myCCDirector::sharedDirector()->getActionManager()->update(dt);
        draw.clear();
        glEnable(GL_BLEND);
        // glEnable bypasses the state cache, so its record must be dropped before the scene relies
        // on it.
        GLStateCache::invalidate();
        scene->visit();
        draw.endFrame();
    }

    DrawFixture draw{240, 160};
    Ref<myCCNode> scene;
};

}  // namespace quellix
