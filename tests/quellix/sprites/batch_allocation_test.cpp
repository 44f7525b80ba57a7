#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_batch_node.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"

// Every allocation of this program is counted, so that a test can see that a frame makes none.
namespace {
std::atomic<long> g_allocations = 0;
}

void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

#if defined(__SANITIZE_ADDRESS__)
// The GL driver's shader compiler frees some of its blocks through these replacements and others through the
// sanitizer's own; the two cannot be told apart here.
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}
#endif

namespace quellix {
namespace {

TEST(BatchAllocation, AFrameOfMovedBatchedSpritesAllocatesNothingAndDrawsOnce) {
    DrawFixture draw{64, 64};
    ASSERT_TRUE(draw.gl);
    const Ref<CCTexture2D> texture = quartersTexture(8, 8);
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    std::vector<myCCSprite*> sprites;
    for (int i = 0; i < 2000; ++i) {
        myCCSprite* sprite = myCCSprite::createWithTexture(texture);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    auto frame = [&](int n) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setPosition(CCPoint(static_cast<float>((i + n) % 64 - 32), static_cast<float>(i % 64 - 32)));
        }
        batch->visit();
        draw.endFrame();
    };
    frame(0);
    frame(1);

    const long before = g_allocations.load();
    const uint32_t draws = GLStateCache::draws();
    frame(2);
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_EQ(GLStateCache::draws(), draws + 1);
    EXPECT_EQ(batch->getTextureAtlas()->getQuadsUploaded(), sprites.size());
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
