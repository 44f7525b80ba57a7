/*
 * Runs Lua scripts against the bindings of the sprite classes. C++ puts a frame named "red" into
 * the shared frame cache, and the script fetches it by name and checks its results with its own
 * asserts, while errorOf covers calls that must raise an error. The caches are shared by the whole
 * process, so each test purges those it filled and then pops the autorelease pool.
 */
#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

// Follows one sprite through its uses: shown from a frame, then from an animation, then as a child
// of a batch node and out of it again.
TEST_F(LuaTest, ScriptsBuildSpritesFromFramesAnimationsAndBatchNodes) {
    // Declared first, so it is destroyed last and the textures below are released before it.
    DrawFixture draw{16, 16};
    ASSERT_TRUE(draw.gl);
    const Ref<CCTexture2D> texture = quartersTexture(8, 8);
    // The frame covers the top-left 4 x 4 quarter of the 8 x 8 texture, which is where the widths
    // of 4 in the script come from.
    myCCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4)), "red");
    // Two frames at 0.25 seconds give the duration 0.5. The second frame starts at x 4 of 8, so
    // its texture coordinates run from 0.5 to 1; their sum is 1.5 whichever way round the sprite
    // is flipped. The blend function is read, changed and set back as a whole, and updateBlendFunc
    // then restores the source value that the texture had given before.
    run(R"(
        local frame = CCSpriteFrameCache:sharedSpriteFrameCache():spriteFrameByName("red")
        assert(frame:getRect():getMaxX() == 4, "frame rect")
        local sprite = CCSprite:createWithSpriteFrameName("red")
        assert(sprite:isFrameDisplayed(frame))
        sprite:setFlipX(true)
        assert(sprite:isFlipX() and sprite:getContentSize().width == 4, "flip keeps the size")

        local animation = CCAnimation:create()
        animation:addSpriteFrame(frame)
        animation:addSpriteFrameWithTexture(frame:getTexture(), CCRectMake(4, 4, 4, 4))
        animation:setDelayPerUnit(0.25)
        assert(animation:getDuration() == 0.5, "duration")
        CCAnimationCache:sharedAnimationCache():addAnimation(animation, "walk")
        sprite:setDisplayFrameWithAnimationName("walk", 1)
        assert(sprite:getTextureRect():getMinX() == 4, "second frame")
        local frames = animation:getFrames()
        assert(frames:count() == 2 and animation:getTotalDelayUnits() == 2, "frames")
        local first = tolua.cast(frames:objectAtIndex(0), "CCAnimationFrame")
        assert(first:getUserInfo() == nil and first:getSpriteFrame() == frame, "first frame")
        assert(first:initWithSpriteFrame(frame, 3, nil) and first:getDelayUnits() == 3, "frame re-initialised")
        local pair = CCArray:create()
        pair:addObject(frame)
        pair:addObject(frame)
        local copy = CCAnimation:createWithSpriteFrames(pair, 0.5)
        assert(copy:getFrames():count() == 2 and copy:getDuration() == 1, "from sprite frames")
        copy:setFrames(CCArray:create())
        assert(copy:getFrames():count() == 0, "frames replaced")
        local blend = sprite:getBlendFunc()
        local source = blend.src
        assert(blend.dst == 0x303, "blend by the texture's alpha")
        blend.src = 0x306
        sprite:setBlendFunc(blend)
        assert(sprite:getBlendFunc().src == 0x306, "blend set")
        sprite:updateBlendFunc()
        assert(sprite:getBlendFunc().src == source, "blend from the texture again")
        local quad = sprite:getQuad()
        assert(quad.tl.texCoords.u + quad.tr.texCoords.u == 1.5, "quad of the second frame")
        assert(quad.tr.vertices.x - quad.tl.vertices.x == 4 and quad.tl.colors.a == 255, "quad corners")

        local batch = CCSpriteBatchNode:createWithTexture(frame:getTexture())
        batch:addChild(sprite)
        assert(sprite:getBatchNode() ~= nil and sprite:getAtlasIndex() == 0, "batched")
        assert(batch:getTextureAtlas():getTotalQuads() == 1)
        local drawn = batch:getDescendants()
        assert(drawn:count() == 1 and drawn:objectAtIndex(0) == sprite, "descendants")
        batch:removeChild(sprite, true)
        assert(sprite:getBatchNode() == nil, "left")
    )");
    // A text in place of a boolean, with one argument too many, must reach the script as an error
    // and not be ignored.
    EXPECT_NE(errorOf("CCSprite:create():setFlipX('x', 1)"), "");
    // The animation added as "walk" holds on to frames of this texture, so it has to go before the
    // test ends.
    myCCAnimationCache::purgeSharedAnimationCache();
    myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCPoolManager::sharedPoolManager()->pop();
}

// Covers the classes derived from the plain sprite and batch node; tolua.type shows that a script
// receives the derived type and not its base.
TEST_F(LuaTest, ScriptsComposeUISpritesBlendersAndSpecialFonts) {
    DrawFixture draw{16, 16};
    ASSERT_TRUE(draw.gl);
    const Ref<CCTexture2D> texture = quartersTexture(8, 8);
    myCCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4)), "red");
    // The second sprite given to the blender is empty, so the width of 4 comes from the first. For
    // the font, an alignment of 7 is ignored and the earlier 2 stays, the spacing starts at 10,
    // and the content width remains 0 while the font is not ready.
    run(R"(
        local frame = CCSpriteFrameCache:sharedSpriteFrameCache():spriteFrameByName("red")
        local ui = CCSpriteUI:createWithSpriteFrame(frame)
        assert(tolua.type(ui) == "CCSpriteUI" and ui:getContentSize().width == 4)
        assert(ui:initWithResCspriteLoader("/", "run") and ui:getResName() == "/" and ui:getImageName() == "run")
        assert(CCSpriteUI:createWithResCSpriteLoader("/", "run"):getImageName() == "run")

        local batch = CCSpriteBatchNodeUI:create()
        assert(tolua.type(batch) == "CCSpriteBatchNodeUI" and batch:initWithResCspriteLoader("/", 4))
        assert(CCSpriteBatchNodeUI:createWithResCSpriteLoader("/", 4):getResName() == "/")

        local blender = CCSpritesBlender:create(CCSprite:createWithSpriteFrame(frame), CCSprite:create())
        assert(tolua.type(blender) == "CCSpritesBlender" and blender:getContentSize().width == 4)

        local font = CCSpriteSpecialFont:create()
        font:AddContent("12", "num_")
        font:AddContent("dot")
        font:SetVerticalAlign(2)
        font:SetVerticalAlign(7)
        assert(font:GetVerticalAlign() == 2 and font:getSpacing() == 10 and not font:isReady())
        font:setSpacing(3)
        assert(font:getSpacing() == 3 and font:getContentWidth() == 0)
    )");
    // A value that is no number raises an error, unlike the number 7 above, which is dropped
    // silently.
    EXPECT_NE(errorOf("CCSpriteSpecialFont:create():SetVerticalAlign('x')"), "");
    // This script adds no animation, so the frame cache is the one to purge.
    myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
