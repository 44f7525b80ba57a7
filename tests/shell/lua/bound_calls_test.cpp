// The quick way into the bindings: a lookup in Lua that finds what the binding library's own finds, and leaf setters
// that take the generated binding's decisions.

#include "quellix/scene/node.h"
#include "quellix/sprites/sprite.h"
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

// The first assert fails the test unless the class metatable's __index is a Lua function, so the
// later checks go through that lookup. Two sprites are used so that a field or peer given to one
// can be seen not to reach the other. Storing false under setFlipX must be found as false: a
// lookup that took a false value for a miss would go on to the class method.
TEST_F(LuaTest, TheLookupInLuaFindsPeersOverridesAndVariables) {
    run(R"(
        local sprite, other = CCSprite:create(), CCSprite:create()
        assert(debug.getinfo(getmetatable(sprite).__index, 'S').what == 'Lua', 'the lookup is the library own')
        -- A field stored on one object stays its own, and hides a method of its class.
        sprite.score = 5
        assert(sprite.score == 5 and other.score == nil)
        tolua.setpeer(other, { getTag = function() return 'peer' end })
        assert(other:getTag() == 'peer' and sprite:getTag() == -1)
        tolua.setpeer(other, nil)
        assert(other:getTag() == -1 and tolua.getpeer(other) == nil)
        sprite.setFlipX = false
        assert(sprite.setFlipX == false)
        -- A class's own method comes before its base's, also when a script adds both later.
        function CCNode:describe() return 'node' end
        function CCSprite:describe() return 'sprite' end
        assert(sprite:describe() == 'sprite' and CCNode:create():describe() == 'node')
        assert(rawget(CCSprite, 'setOpacity') and CCSprite.setOpacity ~= CCSpriteBatchNode.setOpacity)
        -- What the library keeps elsewhere is still found: variables, calls through a class table, misses.
        local point = ccp(3, 4)
        assert(point.x == 3 and point.y == 4)
        assert(CCSprite.getTag == nil and CCSprite.create ~= CCNode.create)
        assert(sprite.noSuchMethod == nil and sprite[1] == nil)
    )");
    // A peer's own lookup runs once, as the library's did.
    run(R"(
        local sprite, asked = CCSprite:create(), 0
        tolua.setpeer(sprite, setmetatable({}, { __index = function(_, key) asked = asked + 1 end }))
        assert(sprite:getTag() == -1 and asked == 1, asked)
    )");
}

TEST_F(LuaTest, LeafSettersTakeTheBindingsDecisions) {
    run(R"(
        sprite = CCSprite:create()
        assert(debug.getinfo(CCNode.setPosition, 'S').what == 'Lua', 'setPosition is the binding itself')
        sprite:setPosition(1.5, -2)
        assert(sprite:getPositionX() == 1.5 and sprite:getPositionY() == -2)
        sprite:setPosition('3', '4')
        assert(sprite:getPositionX() == 3 and sprite:getPositionY() == 4)
        sprite:setPosition(ccp(5, 6))
        assert(sprite:getPositionX() == 5 and sprite:getPositionY() == 6)
        sprite:setPositionX(7) sprite:setPositionY(8)
        assert(sprite:getPositionX() == 7 and sprite:getPositionY() == 8)
        sprite:setScale(2) assert(sprite:getScale() == 2)
        sprite:setScaleX(3) sprite:setScaleY(4) assert(sprite:getScaleX() == 3 and sprite:getScaleY() == 4)
        sprite:setRotation(30) assert(sprite:getRotation() == 30)
        sprite:setVisible(false) assert(not sprite:isVisible())
        sprite:setVisible(true) assert(sprite:isVisible())
        sprite:setVisible(nil) assert(not sprite:isVisible())
        sprite:setOpacity(300) assert(sprite:getOpacity() == 255)
        sprite:setOpacity(-5) assert(sprite:getOpacity() == 0)
        sprite:setOpacity(12.7) assert(sprite:getOpacity() == 12)
        local node = CCNode:create()
        CCNode.setPosition(node, 9, 10)
        assert(node:getPositionX() == 9)
        dead = CCNode:create()
        dead:retain()
    )");
    lua_getglobal(L, "dead");
    ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    // The userdata holds the address of a CCObject pointer, hence the double indirection. The
    // downcast holds because the script made dead with CCNode:create.
    auto* held = static_cast<myCCNode*>(*static_cast<CCObject**>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    // Cuts the tie between the node and its Lua value. The script's retain keeps the node itself
    // alive, and the global dead still holds the userdata, so the last two cases call setters on a
    // value whose object is gone for scripts.
    engine->removeScriptObjectByCCObject(held);
    // Each row pairs a chunk with a piece of the error it must raise. A trailing nil still counts
    // as an argument, so setPosition(1, 2, nil) is refused as three values, and a class table such
    // as CCSprite does not pass for an object.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"sprite:setPosition(1)", "error in function 'setPosition'"},
        {"sprite:setPosition(1, 2, 3)", "error in function 'setPosition'"},
        {"sprite:setPosition(1, 2, nil)", "error in function 'setPosition'"},
        {"sprite:setPosition(1, {})", "error in function 'setPosition'"},
        {"sprite.setPosition()", "argument #1 is '[no object]'"},
        {"CCNode.setPosition(CCSprite, 1, 2)", "error in function 'setPosition'"},
        {"CCNode.setPosition(CCTexture2D:new_local(), 1, 2)", "error in function 'setPosition'"},
        {"sprite:setVisible(1)", "error in function 'setVisible'"},
        {"CCSprite.setOpacity(CCNode:create(), 1)", "error in function 'setOpacity'"},
        {"dead:setPosition(1, 2)", "no longer exists"},
        {"dead:setVisible(true)", "no longer exists"},
    };
    for (const auto& c : cases) EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
    // Gives back the reference that dead:retain() took.
    held->release();
}

/// A node whose setter would start a script, which a setter called the quick way must not do.
class NodeThatCallsBack : public myCCNode {
public:
    void setPosition(const CCPoint& position) override {
        // The base stores the position first, so the node moves even when the call into Lua below
        // is refused.
        myCCNode::setPosition(position);
        myCCLuaEngine::defaultEngine()->executeGlobalFunction("called");
    }
};

TEST_F(LuaTest, ALeafSetterNeverStartsAScript) {
    const Ref<NodeThatCallsBack> node = makeRef<NodeThatCallsBack>();
    // Pushed under the name CCNode, so scripts find that class's setPosition, while the virtual
    // call still lands in the override.
    engine->pushCCObject(node.get(), "CCNode");
    lua_setglobal(L, "node");
    run("calls = 0 function called() calls = calls + 1 end");
    run("for i = 1, 200 do node:setPosition(i, 2) end assert(calls == 0, calls)");
    EXPECT_EQ(node->getPositionX(), 200);
    EXPECT_THAT(log.take(), HasSubstr("may not run inside a node's setter"));
    // The same call in a form that only the generated binding takes runs the script as before.
    run("node:setPosition(ccp(3, 4)) assert(calls == 1, calls) node = nil");
}

}  // namespace
}  // namespace quellix
