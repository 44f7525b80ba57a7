/*
 * Draws sprites into a small target and reads the pixels back, and checks the quad, sizes, colours
 * and change counter where pixels would not tell enough. Nodes stay at the origin, so the points
 * read are counted from the sprite's centre, with y upwards. Loading from files is tested with
 * QueuedLoader, which stands in for the real loader and answers when the test says so. The fixture
 * purges the shared caches after each test, so that no frame, animation or shader passes to the
 * next.
 */
#include "quellix/sprites/sprite.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

class Sprite : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, so the tests need not check for GL
        // themselves; TearDown still runs.
        ASSERT_TRUE(draw.gl);
        draw.clear();
    }
    void TearDown() override {
        myCCAnimationCache::purgeSharedAnimationCache();
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCShaderCache::purgeSharedShaderCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    /// Draws the node alone on black.
    void render(myCCNode* node) {
        draw.clear();
        // Drops what the cache remembers of the GL state, so the visit does not skip a setting
        // because of an earlier draw.
        GLStateCache::invalidate();
        node->visit();
        draw.endFrame();
    }

    DrawFixture draw{16, 16};
};

// One sprite and the colours it must show. The name goes into the trace of a failure.
struct PixelCase {
    const char* name;
    // Receives the shared 4 x 4 texture; the cases that need another size ignore it and make their
    // own.
    std::function<Ref<myCCSprite>(CCTexture2D*)> make;
    std::vector<std::pair<CCPoint, uint32_t>> pixels;  // world points and their colours
};

TEST_F(Sprite, TrimmedRotatedFlippedScaledAndGraySpritesByPixels) {
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    // 0.299 x 255 is about 76, which is 0x4C in each of the three colour channels; the alpha stays
    // full.
    const uint32_t kGrayRed = 0x4C4C4CFFu;  // 0.299 of full red
    // A 4 x 4 sprite reaches from -2 to 2 on both axes, so (1, 1) lies in its top-right quarter
    // and (3, 3) is background.
    const PixelCase cases[] = {
        {"plain",
         [](CCTexture2D* t) { return Ref<myCCSprite>(myCCSprite::createWithTexture(t)); },
         {{{-1, 1}, kRed}, {{1, 1}, kGreen}, {{-1, -1}, kBlue}, {{1, -1}, kWhite}, {{3, 3}, kBlack}}},
        {"flipped x",
         [](CCTexture2D* t) {
             Ref<myCCSprite> s = myCCSprite::createWithTexture(t);
             s->setFlipX(true);
             return s;
         },
         {{{-1, 1}, kGreen}, {{1, 1}, kRed}, {{-1, -1}, kWhite}, {{1, -1}, kBlue}}},
        {"flipped y",
         [](CCTexture2D* t) {
             Ref<myCCSprite> s = myCCSprite::createWithTexture(t);
             s->setFlipY(true);
             return s;
         },
         {{{-1, 1}, kBlue}, {{1, 1}, kWhite}, {{-1, -1}, kRed}, {{1, -1}, kGreen}}},
        // Stored turned by a quarter: the texture's left column runs along the bottom of the screen.
        {"rotated",
         [](CCTexture2D* t) {
             Ref<myCCSprite> s = myCCSprite::create();
             s->initWithTexture(t, CCRect(0, 0, 4, 4), true);
             return s;
         },
         {{{-1, -1}, kRed}, {{1, -1}, kBlue}, {{-1, 1}, kGreen}, {{1, 1}, kWhite}}},
        // Halved by the resource scale, doubled by the node's.
        {"scaled",
         [](CCTexture2D*) {
             Ref<myCCSprite> s = myCCSprite::create();
             // 8 pixels over a resource scale of 2 make 4, and the node's scale of 2 makes 8
             // again. The sprite thus reaches from -4 to 4: (3, -3) is inside and (5, 5) outside.
             s->initWithTexture(quartersTexture(8, 8), CCRect(0, 0, 8, 8), false, 2.0);
             s->setScale(2);
             return s;
         },
         {{{-3, 3}, kRed}, {{3, -3}, kWhite}, {{5, 5}, kBlack}}},
        // The red quarter alone, trimmed from a 16 x 16 image whose top-left corner it was.
        {"trimmed",
         [](CCTexture2D*) {
             // The 16 x 16 image reaches from -8 to 8. The offset puts the centre of the 4 x 4
             // rect at (-6, 6), so it covers x from -8 to -4 and y from 4 to 8; (-5, 5) is red and
             // (-3, 3) already black.
             auto frame = myCCSpriteFrame::createWithTexture(quartersTexture(8, 8), CCRect(0, 0, 4, 4), false,
                                                             CCPoint(-6, 6), CCSize(16, 16));
             return Ref<myCCSprite>(myCCSprite::createWithSpriteFrame(frame));
         },
         {{{-6, 6}, kRed}, {{-5, 5}, kRed}, {{-3, 3}, kBlack}, {{0, 0}, kBlack}}},
        {"gray",
         [](CCTexture2D* t) {
             Ref<myCCSprite> s = myCCSprite::createWithTexture(t);
             s->ToGray();
             return s;
         },
         {{{-1, 1}, kGrayRed}, {{1, -1}, kWhite}}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<myCCSprite> sprite = c.make(texture);
        render(sprite);
        for (const auto& [point, colour] : c.pixels) {
            EXPECT_EQ(draw.pixelAt(point.x, point.y), colour) << point.x << ", " << point.y;
        }
    }
}

TEST_F(Sprite, VerticesSnapToWholePixelsAndTinyQuadsAreNotDrawn) {
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    Ref<myCCSprite> sprite = myCCSprite::createWithTexture(texture);
    struct Snap {
        float offset;
        float vertex;
    };
    // Positions round up to the next whole pixel, 10.2 to 11 and -0.5 to 0. A tiny excess such as
    // 10.00005 counts as rounding noise and gives 10, or a sprite would jump by a pixel.
    for (const Snap snap : {Snap{10.00005f, 10}, Snap{10.2f, 11}, Snap{-0.5f, 0}}) {
        sprite->setUnflippedOffsetPositionFromCenter(CCPoint(snap.offset, 0));
        EXPECT_EQ(sprite->getQuad().bl.vertices.x, snap.vertex) << snap.offset;
    }

    const Ref<CCTexture2D> small = quartersTexture(2, 2);
    // The counter runs on across draws, so the checks compare with its value at this point.
    const uint32_t before = GLStateCache::draws();
    render(Ref<myCCSprite>(myCCSprite::createWithTexture(small)));
    render(Ref<myCCSprite>(myCCSprite::create()));
    EXPECT_EQ(GLStateCache::draws(), before);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);
    // A 2 x 2 quad is skipped, and so is a sprite without a texture; a width just above 2 is
    // enough for one draw.
    Ref<myCCSprite> wide = myCCSprite::createWithTexture(texture, CCRect(0, 0, 2.01f, 2));
    render(wide);
    EXPECT_EQ(GLStateCache::draws(), before + 1);
}

TEST_F(Sprite, ContentSizeStaysThroughFlipsOffsetsAndClips) {
    const Ref<CCTexture2D> texture = quartersTexture(128, 64);
    Ref<myCCSprite> sprite = myCCSprite::create();
    // A rect of 100 x 50 at a resource scale of 2 gives a content size of 50 x 25. The flips, the
    // offset and the clip below must not apply that division again or change the size in another
    // way.
    sprite->initWithTexture(texture, CCRect(0, 0, 100, 50), false, 2.0);
    const CCSize half(50, 25);
    EXPECT_TRUE(sprite->getContentSize().equals(half));
    EXPECT_EQ(sprite->getQuad().tr.vertices.x - sprite->getQuad().bl.vertices.x, 50);

    sprite->setFlipX(true);
    sprite->setFlipY(true);
    sprite->setUnflippedOffsetPositionFromCenter(CCPoint(3, 4));
    sprite->setBatchNodeClip(true, CCRect(0, 0, 10, 10));
    sprite->setFlipX(false);
    EXPECT_TRUE(sprite->getContentSize().equals(half));
    EXPECT_EQ(sprite->getQuad().tr.vertices.x - sprite->getQuad().bl.vertices.x, 50);

    const int changes = sprite->getQuadChangeCount();
    // The sprite is already flipped in y, so setting the same value must not count as a change of
    // the quad.
    sprite->setFlipY(true);
    EXPECT_EQ(sprite->getQuadChangeCount(), changes);
}

TEST_F(Sprite, ColourOpacityAndTheirPremultiplying) {
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    Ref<myCCSprite> sprite = myCCSprite::createWithTexture(texture);
    // With this on, setColor multiplies the colour by the opacity before it goes into the quad. At
    // the opacity of 255 that changes nothing yet.
    sprite->setOpacityModifyRGB(true);
    sprite->setColor(ccColor3B{200, 100, 0});
    EXPECT_EQ(sprite->getQuad().tl.colors, (ccColor4B{200, 100, 0, 255}));
    // Unbatched, an opacity change leaves the colour premultiplied as it was.
    sprite->setOpacity(128);
    EXPECT_EQ(sprite->getQuad().tl.colors, (ccColor4B{200, 100, 0, 128}));
    // Setting the colour again brings in the opacity of 128: 200 x 128 / 255 gives 100 and 100 x
    // 128 / 255 gives 50. getColor still returns the colour as it was set.
    sprite->setColor(ccColor3B{200, 100, 0});
    EXPECT_EQ(sprite->getQuad().br.colors, (ccColor4B{100, 50, 0, 128}));
    EXPECT_EQ(sprite->getColor(), (ccColor3B{200, 100, 0}));
}

TEST_F(Sprite, DisplayFramesMirrorsAndAnimations) {
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    Ref<myCCSpriteFrame> frame = myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4));
    // The mirror of a frame becomes the sprite's x flip, which is why green, the top-right
    // quarter, is then found at the top left.
    frame->setMirror(true);
    Ref<myCCSprite> sprite = myCCSprite::create();
    sprite->setDisplayFrame(frame);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    render(sprite);
    EXPECT_EQ(draw.pixelAt(-1, 1), kGreen);

    Ref<myCCSpriteFrame> shown = sprite->displayFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(CCRect(0, 0, 4, 4)));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(CCSize(4, 4)));

    // Frame one of an animation shows the bottom-right quarter; a missing name or frame changes nothing.
    auto frames = makeRef<CCArray>();
    frames->addObject(frame.get());
    const Ref<CCTexture2D> large = quartersTexture(8, 8);
    // The rect from (4, 4) is the white quarter of the 8 x 8 texture. This frame has no mirror, so
    // showing it must also clear the flip left by the first.
    frames->addObject(myCCSpriteFrame::createWithTexture(large, CCRect(4, 4, 4, 4)));
    myCCAnimationCache::sharedAnimationCache()->addAnimation(myCCAnimation::createWithSpriteFrames(frames, 0.1f),
                                                             "walk");
    LogCapture log;
    sprite->setDisplayFrameWithAnimationName("run", 0);
    // The animation has the frames 0 and 1, so 2 is the first index out of range.
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_THAT(log.take(), testing::AllOf(testing::HasSubstr("Frame not found"), testing::HasSubstr("Invalid frame")));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_FALSE(sprite->isFlipX());
    render(sprite);
    EXPECT_EQ(draw.pixelAt(0, 0), kWhite);

    // A null frame is allowed here: the sprite loses its texture and draws nothing.
    sprite->setDisplayFrame(nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    render(sprite);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);
}

// Unlike setDisplayFrame, creating or initialising from a null frame fails. The failed condition
// is logged and the caller gets null or false.
TEST_F(Sprite, FrameNamesAndNullFramesDoNotCrash) {
    LogCapture log;
    EXPECT_EQ(myCCSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(myCCSprite::createWithSpriteFrameName("nothing"), nullptr);
    auto sprite = makeRef<myCCSprite>();
    EXPECT_FALSE(sprite->initWithSpriteFrame(nullptr));
    EXPECT_THAT(log.take(), testing::HasSubstr("pSpriteFrame != NULL"));
}

/// Answers file requests when told to, as the csprite manager does on a later frame, and keeps each requesting
/// sprite alive until then.
class QueuedLoader : public SpriteFileLoader {
public:
    // The loader registers itself for the sprites to call and takes itself out when destroyed, so
    // that no sprite calls a loader that is gone.
    QueuedLoader() { myCCSprite::setFileLoader(this); }
    ~QueuedLoader() { myCCSprite::setFileLoader(nullptr); }

    uint32_t requestSpriteFile(const std::string& path, myCCSprite* sprite, Ref<CCObject>&) override {
        // Ids count up from 1 in the order of the requests, so a test can name a request by its
        // number. The stored reference keeps the sprite alive.
        pending[++lastId] = {path, sprite};
        return lastId;
    }
    void cancelSpriteFile(const std::string& path, uint32_t id) override {
        cancelled.push_back(path);
        // Erasing also drops the reference to the sprite, so it needs another holder if it is to
        // outlive the call.
        pending.erase(id);
    }
    void answer(uint32_t id, CCTexture2D* texture) {
        // The request leaves the map before the sprite is told, so the sprite may start or cancel
        // a load in the callback without meeting this entry. The extracted entry holds the sprite
        // until the call returns. An id that is not pending does nothing.
        auto request = pending.extract(id);
        if (request) request.mapped().second->_OnResLoaded(texture);
    }

    std::map<uint32_t, std::pair<std::string, Ref<myCCSprite>>> pending;
    std::vector<std::string> cancelled;
    uint32_t lastId = 0;
};

TEST_F(Sprite, ASecondFileLoadCancelsTheFirst) {
    QueuedLoader loader;
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    myCCSprite* sprite = myCCSprite::create("first.csprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isLoading());
    // The first request has id 1 and is cancelled by this one, which gets id 2 and is the one
    // answered below.
    sprite->initWithFile("second.csprite");
    EXPECT_THAT(loader.cancelled, testing::ElementsAre("first.csprite"));
    EXPECT_EQ(loader.pending.size(), 1u);

    // Answering drops the loader's reference, and the pop further down drops the pool's; this one
    // keeps the sprite for the checks.
    const Ref<myCCSprite> kept = sprite;
    loader.answer(2, texture);
    EXPECT_FALSE(sprite->isLoading());
    EXPECT_EQ(sprite->getTexture(), texture.get());
    render(sprite);
    EXPECT_EQ(draw.pixelAt(-1, 1), kRed);

    // A copy of a loaded sprite shows the same texture at once; one destroyed while loading cancels.
    Ref<myCCSprite> copy = static_cast<myCCSprite*>(sprite->clone(nullptr));
    EXPECT_EQ(copy->getTexture(), texture.get());
    myCCSprite* third = myCCSprite::create("third.csprite");
    // Takes away the reference that create() left in the pool, so the pending request is the last
    // holder of the third sprite.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(third->retainCount(), 1u);
    // The map is moved out before it is cleared. Destroying the sprite calls cancelSpriteFile,
    // which erases from pending, and that must not be the map being cleared at that moment. The
    // second file is missing from the cancelled ones because it had been answered.
    auto dropped = std::exchange(loader.pending, {});
    dropped.clear();
    EXPECT_THAT(loader.cancelled, testing::ElementsAre("first.csprite", "third.csprite"));
}

}  // namespace
}  // namespace quellix
