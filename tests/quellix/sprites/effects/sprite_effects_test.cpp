// Stroke, shadow, highlight and trail on plain sprites, read back from GL.
#include <cmath>

#include "effect_scene.h"
#include "quellix/sprites/effects/action_highlight.h"
#include "quellix/sprites/effects/action_stroke.h"
#include "quellix/sprites/effects/action_trail.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_atlas.h"
#include "sprite_textures.h"

namespace quellix {
namespace {

// A plain grey 10 by 10 sprite anchored at its lower left corner, so it covers 0 to 10 on both
// axes and the tests can name pixels directly. The scene owns the sprite; the raw pointer is good
// as long as it stays a child.
class SpriteEffects : public EffectScene {
protected:
    SpriteEffects() {
        texture = textureOf(10, 10, std::vector<uint32_t>(100, 0x404040FFu));
        sprite = myCCSprite::createWithTexture(texture);
        sprite->setAnchorPoint(CCPoint(0, 0));
        scene->addChild(sprite);
    }

    Ref<CCTexture2D> texture;
    myCCSprite* sprite = nullptr;
};

TEST_F(SpriteEffects, AStrokeDrawsEightFaintCopiesBehindTheSpriteAndRebuildsOnlyOnChange) {
    // Held by a reference because the test still calls the stroke after stopAction has made the
    // sprite let go of it.
    const Ref<CCActionStroke> stroke = CCActionStroke::create(sprite);
    stroke->setOpacity(128);
    stroke->setStrokeColor({0, 0, 255, 255});
    sprite->runAction(stroke);
    frame();

    myCCSpriteBatchNode* effect = stroke->getEffectNode();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getParent(), sprite);
    // A negative order draws a child before its parent, which puts the copies behind the sprite.
    EXPECT_EQ(effect->getZOrder(), -10);
    CCTextureAtlas* atlas = effect->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 8u);
    const ccV3F_C4B_T2F_Quad& first = atlas->getQuads()[0];
    const ccV3F_C4B_T2F_Quad& last = atlas->getQuads()[7];
    // With the default width of 1 the first copy is moved by (-1, 1) and the last by (-1, 0).
    EXPECT_EQ(first.bl.vertices.x, sprite->getQuad().bl.vertices.x - 1);
    EXPECT_EQ(first.bl.vertices.y, sprite->getQuad().bl.vertices.y + 1);
    EXPECT_EQ(last.bl.vertices.x, sprite->getQuad().bl.vertices.x - 1);
    EXPECT_EQ(last.bl.vertices.y, sprite->getQuad().bl.vertices.y);
    // 178 × (128 ÷ 255)², truncated.
    EXPECT_EQ(first.tr.colors, (ccColor4B{0, 0, 255, 44}));
    // The outline shows left of the sprite; the sprite itself covers its middle.
    EXPECT_GT(blue(draw.pixelAt(-0.5f, 5)), 0);
    // Two and a half units out is beyond the outline of width 1, so the background is still there.
    EXPECT_EQ(draw.pixelAt(-2.5f, 5), 0x000000FFu);
    EXPECT_EQ(blue(draw.pixelAt(5, 5)), 0x40);

    frame();
    EXPECT_EQ(atlas->getQuadsUploaded(), 0u) << "an unchanged effect rebuilds nothing";
    // The result says whether the width was taken. A step of 0.4 from the present width is ignored
    // and uploads nothing; the step of 0.6 below is taken and kept unrounded, as the offset of 1.6
    // on copy 3 shows.
    EXPECT_FALSE(stroke->setStrokeWidth(1.4f));
    frame();
    EXPECT_EQ(atlas->getQuadsUploaded(), 0u);
    EXPECT_TRUE(stroke->setStrokeWidth(1.6f));
    frame();
    EXPECT_EQ(atlas->getQuadsUploaded(), 8u);
    sprite->setTextureRect(CCRect(0, 0, 6, 6));
    frame();
    EXPECT_EQ(atlas->getQuadsUploaded(), 8u) << "a new quad is copied again";
    EXPECT_FLOAT_EQ(atlas->getQuads()[3].tr.vertices.x, sprite->getQuad().tr.vertices.x + 1.6f);

    // A script that takes the copies out does not leave the effect with a dead node: they come back.
    effect->removeFromParentAndCleanup(true);
    stroke->setOpacity(255);
    frame();
    EXPECT_EQ(stroke->getEffectNode()->getParent(), sprite);
    sprite->stopAction(stroke);
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    // Stopping it again after it has left the sprite must do no harm.
    stroke->stop();
}

TEST_F(SpriteEffects, AShadowDrawsThreeCopiesToTheLowerRight) {
    CCActionShadow* shadow = CCActionShadow::create(sprite);
    shadow->setStrokeColor({255, 0, 0, 255});
    shadow->setStrokeWidth(3);
    EXPECT_STREQ(shadow->getActionType(), "CCActionShadow");
    sprite->runAction(shadow);
    frame();
    CCTextureAtlas* atlas = shadow->getEffectNode()->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 3u);
    const float x = sprite->getQuad().bl.vertices.x, y = sprite->getQuad().bl.vertices.y;
    // Straight down, straight right and both at once, each by the width of 3; y grows upwards, so
    // down is negative.
    const float offsets[3][2] = {{0, -3}, {3, 0}, {3, -3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atlas->getQuads()[i].bl.vertices.x, x + offsets[i][0]) << i;
        EXPECT_EQ(atlas->getQuads()[i].bl.vertices.y, y + offsets[i][1]) << i;
        EXPECT_EQ(atlas->getQuads()[i].bl.colors.a, 127);
    }
    // This point is outside the sprite but inside the copy moved by (3, -3), which covers 3 to 13
    // across and -3 to 7 up.
    EXPECT_GT(red(draw.pixelAt(11.5f, -1.5f)), 0) << "lower right";
    EXPECT_EQ(draw.pixelAt(-1.5f, 11.5f), 0x000000FFu) << "nothing to the upper left";
}

TEST_F(SpriteEffects, AHighlightAddsItsColourOrBlendsItNormally) {
    struct Case {
        int mode;
        bool greenKept;
    };
    // Mode 0 adds red and leaves the green at 0x40. The normal blend mixes towards a colour
    // without green, so the green must drop.
    for (const Case c : {Case{0, true}, Case{CCActionHighlight::kNormalBlend, false}}) {
        CCActionHighlight* highlight = CCActionHighlight::create(sprite);
        highlight->setHighlightColor({255, 0, 0, 250});
        highlight->setHighlightBlend(c.mode);
        sprite->runAction(highlight);
        frame();
        const uint32_t pixel = draw.pixelAt(5, 5);
        EXPECT_GT(red(pixel), 0x70) << c.mode;
        EXPECT_EQ(green(pixel) == 0x40, c.greenKept) << c.mode << " " << std::hex << pixel;
        EXPECT_GT(highlight->getEffectNode()->getZOrder(), 0) << "over the sprite";
        // Taken off before the next round, or the two highlights would be drawn over each other
        // and the second reading would mean nothing.
        sprite->stopAction(highlight);
    }
}

TEST_F(SpriteEffects, ATrailLeavesFadingCopiesAndEndsWhenTheyAreGone) {
    CCActionTrail* trail = CCActionTrail::create(sprite);
    trail->SetAlpha(1);
    trail->SetTrailInterval(0.3f);
    trail->SetTrailNumber(5);
    // Five copies have four gaps of 0.3 s between them, so a copy fades over 1.2 s.
    EXPECT_FLOAT_EQ(trail->getFadeSpeed(), 1 / 1.2f);
    sprite->runAction(trail);
    frame(0.1f);
    for (int i = 1; i <= 8; ++i) {
        sprite->setPosition(CCPoint(static_cast<float>(i * 10), 0));
        frame(0.1f);
    }
    // The first copy stays where the sprite started: the sprite's movement is undone for it.
    myCCSprite* first = trail->getTrailSprite(0);
    ASSERT_EQ(first->getParent(), sprite);
    EXPECT_LT(first->getOpacity(), 255);
    const CCPoint before = first->getPosition();
    trail->NotifyEndTrail();
    sprite->setPosition(CCPoint(200, 0));
    frame(0.1f);
    EXPECT_EQ(first->getPosition().x, before.x) << "no longer shifted after the end was asked for";
    int frames = 0;
    // The cap of 100 keeps a trail that never ends from hanging the test. The limit of 20 frames
    // is 2 s, more than the fade of 1.2 s needs.
    while (sprite->numberOfRunningActions() > 0 && frames < 100) {
        frame(0.1f);
        ++frames;
    }
    EXPECT_LT(frames, 20);
    EXPECT_EQ(sprite->getChildrenCount(), 0u) << "the copies leave with the action";
}

TEST_F(SpriteEffects, ATrailWithoutAnIntervalOrWithATinyOneLaysItsCopiesAlongTheMove) {
    // 1e-45f becomes the smallest positive float. It passes a test for zero, yet 0.1 divided by it
    // overflows to infinity, which would end up in the positions.
    for (const float interval : {0.0f, 1e-45f}) {
        CCActionTrail* trail = CCActionTrail::create(sprite);
        trail->SetAlpha(1);
        trail->SetTrailNumber(4);
        trail->SetTrailInterval(interval);
        sprite->setPosition(CCPoint(0, 0));
        sprite->runAction(trail);
        frame(0.1f);
        for (int i = 1; i <= 3; ++i) {
            sprite->setPosition(CCPoint(static_cast<float>(i * 40), 0));
            frame(0.1f);
        }
        ASSERT_EQ(sprite->getChildrenCount(), 4u) << interval;
        for (int i = 0; i < 4; ++i) {
            const CCPoint at = trail->getTrailSprite(i)->getPosition();
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << interval << " copy " << i;
            // Positions are relative to the sprite. Its last step was 40 to the right, so the
            // place it came from is at -40 and the copies must lie between there and 0.
            EXPECT_GE(at.x, -40) << interval << " copy " << i;
            EXPECT_LE(at.x, 0) << interval << " copy " << i;
        }
        // Takes the copies away as well; the next round counts the sprite's children and expects
        // just its own four.
        sprite->stopAction(trail);
    }
}

TEST_F(SpriteEffects, ATrailWithoutCopiesOrWithAGoneNodeDrawsNothing) {
    Ref<myCCNode> followed = myCCNode::create();
    scene->addChild(followed);
    CCActionTrail* trail = CCActionTrail::create(followed);
    // The action runs on the sprite but follows another node, so the two can have different
    // lifetimes. No number of copies is set yet, so moving the node leaves nothing.
    sprite->runAction(trail);
    frame();
    followed->setPosition(CCPoint(30, 0));
    frame();
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    // The followed node leaves the scene and its last holder lets it go.
    followed->removeFromParentAndCleanup(true);
    // The last reference goes while the trail is still running; the frames below must step it
    // without touching the dead node.
    followed = nullptr;
    trail->SetTrailNumber(2);
    frame();
    frame();
    EXPECT_EQ(sprite->getChildrenCount(), 1u);
}

}  // namespace
}  // namespace quellix
