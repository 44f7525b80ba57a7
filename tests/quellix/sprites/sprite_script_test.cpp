#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "lua_fixture.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"

namespace quellix {
namespace {

TEST_F(LuaTest, ScriptsBuildSpritesFromFramesAnimationsAndBatchNodes) {
    DrawFixture draw{16, 16};
    ASSERT_TRUE(draw.gl);
    const Ref<CCTexture2D> texture = quartersTexture(8, 8);
    myCCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4)), "red");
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

        local batch = CCSpriteBatchNode:createWithTexture(frame:getTexture())
        batch:addChild(sprite)
        assert(sprite:getBatchNode() ~= nil and sprite:getAtlasIndex() == 0, "batched")
        assert(batch:getTextureAtlas():getTotalQuads() == 1)
        batch:removeChild(sprite, true)
        assert(sprite:getBatchNode() == nil, "left")
    )");
    EXPECT_NE(errorOf("CCSprite:create():setFlipX('x', 1)"), "");
    myCCAnimationCache::purgeSharedAnimationCache();
    myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
