// The progress timer, the blade and the atlas node, drawn and read back from GL.
#include <gmock/gmock.h>

#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/nodes/atlas_node.h"
#include "quellix/nodes/blade.h"
#include "quellix/nodes/progress_timer.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_textures.h"
#include "quellix/sprites/texture_cache.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// Holds the GL target and the texture under test for each case, and releases the shared caches
// between cases so that no test sees what another one loaded.
class SpriteNodes : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test draws without a GL context;
        // TearDown still runs.
        ASSERT_TRUE(draw.gl);
        draw.clear();
    }
    void TearDown() override {
        // The caches are emptied while draw, a member, is still alive, so GL objects are released
        // with their context present. Popping the pool drops the autoreleased nodes and sprites a
        // test made.
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }
    // visit only queues the drawing and endFrame renders it, so pixels may be read only after this
    // returns. The clear at the start keeps one frame's colours out of the next.
    void frame(myCCNode* node) {
        draw.clear();
        node->visit();
        draw.endFrame();
    }
    /// A timer over a 32 x 32 sprite of the four quarters, centred on the origin.
    Ref<CCProgressTimer> timer() {
        texture = quartersTexture(32, 32);
        Ref<CCProgressTimer> made(CCProgressTimer::create(myCCSprite::createWithTexture(texture)));
        return made;
    }
    /// The colours at the centres of the quarters: top left, top right, bottom left, bottom right.
    std::vector<uint32_t> quarters() const {
        // The sprite spans -16 to 16 on both axes, so the middle of a quarter lies 8 units from
        // the origin. The y axis points up, so the top quarters have y = 8.
        return {draw.pixelAt(-8, 8), draw.pixelAt(8, 8), draw.pixelAt(-8, -8), draw.pixelAt(8, -8)};
    }

    // Members are destroyed in reverse order, so the texture reference declared below goes before
    // the fixture it was made in.
    DrawFixture draw{64, 64};
    Ref<CCTexture2D> texture;
};

using testing::ElementsAre;

TEST_F(SpriteNodes, RadialProgressSweepsClockwiseFromTheTop) {
    const Ref<CCProgressTimer> progress = timer();
    EXPECT_EQ(progress->getType(), kCCProgressTimerTypeRadial);
    EXPECT_TRUE(progress->getContentSize().equals(CCSize(32, 32)));
    // A quarter turn from twelve o'clock covers the top right only. The vertex count is three plus
    // one for each corner passed: 25 % passes one corner and gives 4, 0 % gives 3, and 100 %
    // passes all four and gives 7.
    progress->setPercentage(25);
    EXPECT_EQ(progress->getVertices().size(), 4u);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kBlack, kGreen, kBlack, kBlack));

    progress->setPercentage(0);
    EXPECT_EQ(progress->getVertices().size(), 3u);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kBlack, kBlack, kBlack, kBlack));

    // Values above 100 are cut to 100, so the getter does not return the 150 that was passed in.
    progress->setPercentage(150);
    EXPECT_EQ(progress->getPercentage(), 100);
    EXPECT_EQ(progress->getVertices().size(), 7u);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kRed, kGreen, kBlue, kWhite));

    // Reversed, a quarter uncovers the top left.
    progress->setReverseDirection(true);
    // Turning the direction round throws the old geometry away, and nothing is built until the
    // next change of percentage, here from 100 to 25.
    EXPECT_TRUE(progress->getVertices().empty());
    progress->setPercentage(25);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kRed, kBlack, kBlack, kBlack));
}

TEST_F(SpriteNodes, BarsGrowFromTheMidpointAlongTheChangeRate) {
    const Ref<CCProgressTimer> progress = timer();
    progress->setType(kCCProgressTimerTypeBar);
    // Midpoint x = 0 ties the bar to the left edge, and the rate (1, 0) lets only its width vary.
    // Half of 32 is 16, so the bar covers x from -16 to 0: the samples at -8 are inside, those at
    // 8 outside.
    progress->setMidpoint(CCPoint(0, 0.5f));
    progress->setBarChangeRate(CCPoint(1, 0));
    progress->setPercentage(50);
    EXPECT_EQ(progress->getVertices().size(), 4u);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kRed, kBlack, kBlue, kBlack));

    // Pushed back inside the square at 100 % from a corner.
    progress->setMidpoint(CCPoint(-1, -1));
    // The midpoint is held within the unit square, so -1 is stored as 0.
    EXPECT_EQ(progress->getMidpoint().x, 0);
    progress->setBarChangeRate(CCPoint(1, 1));
    progress->setPercentage(100);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kRed, kGreen, kBlue, kWhite));

    // Reversed: two strips outside a bar of half the width in the middle.
    progress->setReverseProgress(true);
    progress->setMidpoint(CCPoint(0.5f, 0.5f));
    progress->setBarChangeRate(CCPoint(1, 0));
    progress->setPercentage(50);
    EXPECT_EQ(progress->getVertices().size(), 8u);
    frame(progress);
    // At 50 % the hidden bar is 16 wide and runs from -8 to 8, leaving strips from -16 to -8 and
    // from 8 to 16. The samples of quarters() would fall right on those edges, so points at 14 and
    // 2 are read instead. Two strips of four vertices make the 8.
    EXPECT_EQ(draw.pixelAt(-14, 8), kRed);
    EXPECT_EQ(draw.pixelAt(14, -8), kWhite);
    EXPECT_EQ(draw.pixelAt(-2, 8), kBlack);
    // This clears what setReverseProgress(true) set: the next rebuild gives a single bar of 4
    // vertices again. The percentage moves to 40 so that a rebuild takes place.
    progress->setReverseDirection(false);
    progress->setPercentage(40);
    EXPECT_EQ(progress->getVertices().size(), 4u);
}

TEST_F(SpriteNodes, AChangeOfTypeShowsNothingUntilThePercentageMoves) {
    const Ref<CCProgressTimer> progress = timer();
    progress->setPercentage(100);
    // The percentage stays at 100 but the radial vertices are dropped, so the frame is black until
    // a different value, 99, is set.
    progress->setType(kCCProgressTimerTypeBar);
    frame(progress);
    EXPECT_THAT(quarters(), ElementsAre(kBlack, kBlack, kBlack, kBlack));
    progress->setPercentage(99);
    frame(progress);
    EXPECT_EQ(draw.pixelAt(8, 8), kGreen);

    // Colour and opacity go to the sprite and its vertices.
    progress->setColor(ccColor3B{255, 0, 0});
    EXPECT_EQ(progress->getColor(), (ccColor3B{255, 0, 0}));
    frame(progress);
    // The bottom right quarter is white, so multiplying it by the red tint gives pure red. No
    // percentage was set in between, so the colour reached the vertices that already existed.
    EXPECT_EQ(draw.pixelAt(8, -8), kRed);
    progress->SetRecuOpacity(0);
    EXPECT_EQ(progress->getOpacity(), 0);
}

TEST_F(SpriteNodes, ATimerWithoutSpriteDoesNothing) {
    // A null sprite still gives a timer, and each setter below has to cope with the missing
    // sprite. One set later is taken up at once, with its size.
    const Ref<CCProgressTimer> progress(CCProgressTimer::create(nullptr));
    ASSERT_NE(progress, nullptr);
    progress->setPercentage(50);
    progress->setColor(ccColor3B{1, 2, 3});
    progress->setOpacity(7);
    progress->SetRecuOpacity(9);
    progress->setType(kCCProgressTimerTypeBar);
    progress->updateProgress();
    frame(progress);
    EXPECT_TRUE(progress->getVertices().empty());
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);
    progress->setSprite(myCCSprite::createWithTexture(quartersTexture(16, 16)));
    EXPECT_TRUE(progress->getContentSize().equals(CCSize(16, 16)));
}

TEST_F(SpriteNodes, ABladeStretchesItsTextureOverFourWorldPoints) {
    const Ref<CCBlade> blade(CCBlade::create());
    // Without a texture nothing is queued.
    frame(blade);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);

    texture = quartersTexture(8, 8);
    blade->initWithTexture(texture);
    blade->initShader();
    // The node's own transform does not apply: the points are where the texture goes.
    blade->setPosition(CCPoint(100, 100));
    // The corners go in as bottom left, bottom right, top left, top right. They span 60 units, so
    // the quarters have their centres at 15. Had the position of (100, 100) applied, the blade
    // would lie outside the 64 x 64 target.
    blade->updateVertices(CCPoint(-30, -30), CCPoint(30, -30), CCPoint(-30, 30), CCPoint(30, 30));
    frame(blade);
    EXPECT_EQ(draw.pixelAt(-15, 15), kRed);
    EXPECT_EQ(draw.pixelAt(15, 15), kGreen);
    EXPECT_EQ(draw.pixelAt(-15, -15), kBlue);
    EXPECT_EQ(draw.pixelAt(15, -15), kWhite);
}

TEST_F(SpriteNodes, AnAtlasNodeCutsItsTileFileAndTintsItsQuads) {
    TempDirectory files;
    // Every byte is 255, which makes each pixel opaque white, so a tinted quad shows exactly the
    // tint.
    std::vector<uint8_t> pixels(size_t{256} * 128 * 4, 255);
    const Ref<CCImage> image = makeRef<CCImage>();
    ASSERT_TRUE(image->myinitWithImageData(pixels.data(), int(pixels.size()), kImageFormatRawData, 256, 128));
    const std::string path = files / "tiles.png";
    ASSERT_TRUE(image->saveToFile(path.c_str(), false));

    const Ref<CCAtlasNode> node(CCAtlasNode::create(path.c_str(), 16, 16, 2));
    ASSERT_NE(node, nullptr);
    // The 256 x 128 image holds 256 / 16 = 16 tiles across and 128 / 16 = 8 down. The last
    // argument of create is the number of quads to draw.
    EXPECT_EQ(node->getItemsPerRow(), 16u);
    EXPECT_EQ(node->getItemsPerColumn(), 8u);
    EXPECT_EQ(node->getQuadsToDraw(), 2u);
    if (node->getTexture()->hasPremultipliedAlpha()) {
        EXPECT_TRUE(node->isOpacityModifyRGB());
        node->setOpacity(128);
        node->setColor(ccColor3B{255, 128, 0});
        // With premultiplied alpha the colour is scaled by opacity / 255: 255 becomes 128, and 128
        // * 128 / 255 is cut to 64. getColor still returns the colour as it was set.
        EXPECT_EQ(node->getShaderColor(), (ccColor3B{128, 64, 0}));
        EXPECT_EQ(node->getColor(), (ccColor3B{255, 128, 0}));
    } else {
        EXPECT_FALSE(node->isOpacityModifyRGB());
        EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    }

    // Two of three quads are drawn, under the matrix of the visit even when the node moves before the render.
    node->setOpacity(255);
    node->setColor(ccColor3B{0, 255, 0});
    // This blend overwrites the target, so the pixels below do not depend on which of the two
    // alpha cases applied above.
    node->setBlendFunc({GL_ONE, GL_ZERO});
    for (int i = 0; i < 3; ++i) {
        // The quads start at x = -30, -10 and 10 and are 10 wide, so their centres are -25, -5 and
        // 15. The third lies beyond the two to be drawn and must stay black.
        ccV3F_C4B_T2F_Quad quad = DrawFixture::quad(-30 + 20 * i, -5, 10, 10, {255, 255, 255, 255});
        node->getTextureAtlas()->insertQuad(quad, i);
    }
    draw.clear();
    // The steps of frame() are written out here because the move has to fall between visit and
    // endFrame. If the render used the new position, the pixel at (-25, 20) would be green.
    node->visit();
    node->setPosition(CCPoint(0, 20));
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(-25, 0), kGreen);
    EXPECT_EQ(draw.pixelAt(-5, 0), kGreen);
    EXPECT_EQ(draw.pixelAt(15, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(-25, 20), kBlack);

    LogCapture log;
    // The base class has no values to update and only logs that a subclass should have done it.
    node->updateAtlasValues();
    EXPECT_THAT(log.take(), testing::HasSubstr("CCAtlasNode:Abstract updateAtlasValue not overridden"));
    EXPECT_EQ(CCAtlasNode::create(nullptr, 16, 16, 1), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("title should not be null"));
}

}  // namespace
}  // namespace quellix
