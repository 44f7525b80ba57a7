/*
 * Runs one Lua script against the bound label, text field, timer, blade, art-font and atlas
 * classes, with a small GL surface alive so that textures can be built. The script's own asserts
 * check the values that come back. The C++ side then checks that arguments of the wrong type end
 * in an error, and empties the shared font caches, the autorelease pool and the shader cache.
 */
#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/font_cache.h"
#include "support/draw_fixture.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

TEST_F(LuaTest, ScriptsReachTheLabelsTheTextFieldAndTheDrawingNodes) {
    DrawFixture draw{16, 16};
    ASSERT_TRUE(draw.gl);
    // Out-of-range values must come back clamped: 150 percent reads as 100, and the midpoint (2,
    // -1) as (1, 0). "Việt" is six bytes of UTF-8 but counts as four characters. SetHorzSpace is
    // true for a new value and false for a repeated one.
    run(R"(
        local label = CCLabelTTF:create("score", "黑体", 20)
        assert(label:description() == "<CCLabelTTF | FontName = 黑体, FontSize = 20.0>" and label:updateTexture())
        assert(tolua.type(label) == "CCLabelTTF", tolua.type(label))
        label:setString("12")
        assert(label:getString() == "12" and label:getFontWeight() == 0)
        label:setFontSize(30, false)
        assert(label:getFontSize() == 30)
        label:setColor(ccc3(10, 20, 30))
        assert(label:getColor().g == 20, "colour")
        label:enableStroke(ccc3(1, 2, 3), 2)
        assert(label:getStrokeEnable() and label:getStrokeColor().b == 3, "stroke")

        local field = CCTextFieldTTF:textFieldWithPlaceHolder("name", "黑体", 20)
        assert(field:getPlaceHolder() == "name" and field:getString() == "")
        field:setString("Việt")
        assert(field:getCharCount() == 4, "characters")
        field:setColorSpaceHolder(ccc3(1, 2, 3))
        assert(field:getColorSpaceHolder().r == 1)

        local cached = CCLabelFTC:create("ab", "黑体", 18)
        assert(cached:getString() == "ab" and cached:getFontWeight() == 400)
        cached:setShadowColor(ccc3(4, 5, 6))
        cached:setStrokeSize(3)
        cached:setStrokeEnable(true)
        assert(cached:getShadowColor().g == 5 and cached:getStrokeSize() == 3 and cached:getStrokeEnable(), "looks")

        local timer = CCProgressTimer:create(CCSprite:create())
        timer:setType(kCCProgressTimerTypeBar)
        timer:setPercentage(150)
        assert(timer:getType() == 1 and timer:getPercentage() == 100, "timer")
        timer:setMidpoint(ccp(2, -1))
        assert(timer:getMidpoint().x == 1 and timer:getMidpoint().y == 0, "midpoint")

        local blade = CCBlade:create()
        blade:updateVertices(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1))

        local art = CCLabelArtFont:create()
        art:AddContent("n", "12")
        art:SetAlignType(1)
        assert(art:SetHorzSpace(2) and not art:SetHorzSpace(2), "space")
        assert(CCLabelBMFont:create("A", "none.fnt") == nil)
        assert(CCAtlasNode:create("none.png", 16, 16, 1) == nil)
    )");
    // A table is no string and 'x' is no number, so both calls have to fail; an empty result from
    // errorOf would mean that the argument was accepted.
    EXPECT_NE(errorOf("CCLabelTTF:create():setString({})"), "");
    EXPECT_NE(errorOf("CCProgressTimer:create(CCSprite:create()):setPercentage('x')"), "");
    CCFontCacheManager::PurgeFontCacheManager();
    CCPoolManager::sharedPoolManager()->pop();
    CCShaderCache::purgeSharedShaderCache();
}

}  // namespace
}  // namespace quellix
