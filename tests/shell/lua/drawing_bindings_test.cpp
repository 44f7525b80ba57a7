/*
 * Runs Lua scripts that draw, then reads pixels back from a 64 by 64 surface to see what reached
 * it. Node trees go through visit() and endFrame() before they are read; the ccDraw functions are
 * read straight after the script. Coordinates here have their origin at the middle of the surface.
 * Bad arguments are checked through the text of the Lua error.
 */
#include <gmock/gmock.h>

#include "quellix/scene/node.h"
#include "shell/lua/binding.h"
#include "support/draw_fixture.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

constexpr uint32_t kBlack = 0x000000FF;

class DrawingBindings : public LuaTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        draw.clear();
    }
    /// The node that the script left in the global.
    myCCNode* global(const char* name) {
        lua_getglobal(L, name);
        // The dynamic_cast gives null for an object of another type, which the caller's
        // ASSERT_TRUE catches.
        auto* node = dynamic_cast<myCCNode*>(boundObjectAt(L, -1, "CCNode"));
        lua_pop(L, 1);
        return node;
    }

    DrawFixture draw{64, 64};
};

TEST_F(DrawingBindings, ScriptsBuildClippedDrawNodes) {
    // The stencil covers -16 to 16 and is inverted, so drawing shows only outside it: the red dot
    // at the origin vanishes, green shows at x 24, and the blue segment at y 28.
    run(R"(
        local stencil = CCDrawNode:create()
        stencil:drawRectangle(CCRect(-16, -16, 32, 32), ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0))
        local clip = CCClippingNode:create(stencil)
        assert(tolua.type(clip) == 'CCClippingNode' and tolua.type(CCClippingNode:create()) == 'CCClippingNode')
        clip:setInverted(true)
        local fill = CCDrawNode:create()
        fill:drawPolygon({ccp(-32, -32), ccp(32, -32), ccp(32, 32), ccp(-32, 32)}, ccc4f(0, 1, 0, 1), 0,
                         ccc4f(0, 0, 0, 0))
        fill:drawDot(ccp(0, 0), 4, ccc4f(1, 0, 0, 1))
        fill:drawSegment(ccp(-30, 28), ccp(30, 28), 2, ccc4f(0, 0, 1, 1))
        clip:addChild(fill)
        root = CCNode:create()
        root:addChild(clip)
        assert(root:getChildrenCount() == 1)
    )");
    myCCNode* root = global("root");
    ASSERT_TRUE(root);
    root->visit();
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);  // the dot lies in the hole
    EXPECT_EQ(draw.pixelAt(24, 0), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(0, 28), 0x0000FFFFu);
}

TEST_F(DrawingBindings, ScriptsDrawPrimitivesAtOnce) {
    // Coordinates ending in .5 run through pixel centres, so the line at y 10.5 fills row 10 and
    // the one at -20.5 fills row -21. ccDrawSolidPoly carries its own colour; the calls after
    // ccDrawColor4B take the red set there.
    run(R"(
        ccDrawSolidPoly({ccp(-20, -20), ccp(0, -20), ccp(0, 0), ccp(-20, 0)}, ccc4f(0, 0, 1, 1))
        ccDrawColor4B(255, 0, 0, 255)
        ccDrawLine(ccp(0, 10.5), ccp(30, 10.5))
        ccDrawPoly({ccp(0.5, -20.5), ccp(20.5, -20.5), ccp(20.5, -0.5)}, false)
        ccDrawCatmullRom({ccp(-30, 20.5), ccp(0, 20.5)}, 10)
    )");
    EXPECT_EQ(draw.pixelAt(-10, -10), 0x0000FFFFu);
    EXPECT_EQ(draw.pixelAt(15, 10), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(10, -21), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(-15, 20), 0xFF0000FFu);
}

TEST_F(DrawingBindings, AListWithSomethingElseIsALuaError) {
    // Items are counted from 1 as in Lua; the first entry is valid, so the message names item 2.
    EXPECT_THAT(errorOf("ccDrawPoly({ccp(0, 0), 5}, true)"), HasSubstr("item 2 of the list is no CCPoint"));
    EXPECT_THAT(errorOf("ccDrawPoly(5, true)"), HasSubstr("a list of CCPoint expected, got number"));
    EXPECT_THAT(errorOf("CCDrawNode:create():drawPolygon({CCSize(1, 1)}, ccc4f(0, 0, 0, 1), 0, ccc4f(0, 0, 0, 1))"),
                HasSubstr("item 1 of the list is no CCPoint"));
    EXPECT_THAT(errorOf("CCClippingNode:create(ccp(0, 0))"), HasSubstr("create"));
}

}  // namespace
}  // namespace quellix
