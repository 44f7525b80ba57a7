#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/input/accelerometer.h"
#include "quellix/scene/node.h"
#include "resources/service/res_service.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

size_t occurrences(const std::string& lines, const std::string& text) {
    size_t found = 0;
    for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++found;
    return found;
}

/// The scripts against real nodes, under a running root that the test hands them as `root`.
class SceneBindings : public LuaTest {
protected:
    SceneBindings() {
        root = myCCNode::create();
        root->onEnter();
        engine->pushCCObject(root.get(), "CCNode");
        lua_setglobal(L, "root");
    }
    ~SceneBindings() override {
        run("root = nil");
        root->onExit();
        root->removeAllChildren();
    }
    /// One frame of the director's scheduler.
    static void tick() { myCCDirector::sharedDirector()->getScheduler()->update(0.1f); }

    Ref<myCCNode> root;
};

TEST_F(SceneBindings, ScriptsBuildAndChangeTheSceneGraph) {
    run(R"(
        local node = CCNode:create()
        assert(tolua.type(node) == 'CCNode' and node:getTypeName() == 'CCNode')
        assert(kCCNodeTagInvalid == -1 and kCCNodeOnEnter == 0 and kCCNodeOnExit == 1)
        node:setPosition(10, 20)
        node:setPosition(ccp(30, node:getPositionY()))
        node:getPositionLua().x = 40
        assert(node:getPosition():equals(ccp(40, 20)) and node:getPositionX() == 40)
        node:setContentSize(CCSizeMake(8, 4))
        assert(node:getContentSize().width == 8)
        local t = node:nodeToParentTransform()
        assert(t.a == 1 and t.tx == 40 and t.ty == 20)
        assert(node:convertToWorldSpace(ccp(1, 1)):equals(ccp(41, 21)))

        local layer = CCLayer:create()
        local scene = CCScene:create()
        assert(tolua.type(layer) == 'CCLayer' and layer:getTypeName() == 'CCLayer' and tolua.type(scene) == 'CCScene')
        layer:addChild(node, 3, 7)
        root:addChild(layer)
        assert(layer:getChildByTag(7) == node and node:getParent() == layer and node:isRunning())
        assert(layer:getChildren():count() == 1 and layer:getChildren():objectAtIndex(0) == node)
        assert(node:getObjectID() == node:getID())
        node:removeFromParent()
        assert(layer:getChildrenCount() == 0 and not node:isRunning())

        layer:setTouchEnabled(true)
        layer:setTouchPriority(-4)
        layer:setEventClipping(false)
        layer:registerScriptTouchHandler(function() return true end)
        assert(layer:isTouchEnabled() and layer:getTouchPriority() == -4)
        layer:setSwallowTouchEvents(false)
        assert(not layer:isSwallowTouchEvents())
        assert(CCTOUCHBEGAN == 0 and CCTOUCHMOVED == 1 and CCTOUCHENDED == 2 and CCTOUCHCANCELLED == 3)

        local director = CCDirector:sharedDirector()
        assert(director:getTouchDispatcher():isDispatchEvents())
        assert(director:getScheduler():getTimeScale() == 1)
        director:setEngineRevision(12)
        assert(director:getEngineRevision() == 12 and director:getWinSize().width == 0)
        local action = CCSequence:createWithTwoActions(CCActionInterval:create(1), CCActionInterval:create(2))
        assert(tolua.type(action) == 'CCSequence' and action:getDuration() == 3)
        node:runAction(action)
        action:setTag(5)
        assert(node:getActionByTag(5) == action and action:getOriginalTarget() == node)
        assert(director:getActionManager():numberOfRunningActionsInTarget(node) == 1)
        local actions = CCArray:create()
        actions:addObject(CCActionInterval:create(1))
        actions:addObject(action:copyWithZone(nil))
        assert(action:reverse() == nil)  -- its parts cannot be reversed
        assert(CCSequence:create(actions):getDuration() == 4)
        node:stopAllActions()
        assert(node:numberOfRunningActions() == 0)

        local camera = CCCamera:new_local()
        camera:setEyeXYZ(1, 2, 3)
        local x, y, z = camera:getEyeXYZ()
        assert(x == 1 and y == 2 and z == 3)
        camera:setScale(2)
        assert(camera:getScale() == 2)
        local game = CCGameScene:create()
        assert(game:getRenderGroup(3) == nil)
        game:addToRenderGroup(CCNode:create(), 3, 0, 1)
        local group = game:getRenderGroup(3)
        assert(tolua.type(group) == 'CCRenderGroup' and group:getGroupID() == 3)
        group:setCustomCamera(camera)
        assert(group:getCustomCamera() == camera)
        assert(type(game.intersectQuery) == 'function' and pickedNodes == nil)
        assert(CCApplication:sharedApplication() == nil)
    )");
}

TEST_F(SceneBindings, TheDirectorAsksTheResourceServiceAboutFiles) {
    TempDirectory root;
    root.write("ui/ok.png", "png");
    myCCDirector::sharedDirector();  // starts the services, the resource service among them
    myResService::sharedResService()->SetGameRootPath(root.path());
    run(R"(
        local director = CCDirector:sharedDirector()
        assert(director:IsFileExist(CCString:create('/ui/ok.png')))
        assert(not director:IsFileExist(CCString:create('/ui/missing.png')))
        assert(not director:IsFileInDB(CCString:create('/ui/ok.png')))
        assert(CCString:create('12'):intValue() == 12)
    )");
}

TEST_F(SceneBindings, AWrongArgumentOrADeadNodeIsALuaError) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"CCNode:create():addChild(5)", "error in function 'addChild'"},
        {"CCNode:create():setPosition('x')", "error in function 'setPosition'"},
        {"CCNode.getTag(ccp(1, 2))", "error in function 'getTag'"},
        {"CCLayer:create():registerScriptTouchHandler(3)", "error in function 'registerScriptTouchHandler'"},
        {"CCSequence:createWithTwoActions(CCNode:create(), nil)", "error in function 'createWithTwoActions'"},
        {"CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(nil, 1, false)",
         "error in function 'scheduleScriptFunc'"},
    };
    for (const auto& c : cases) EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;

    run("kept = CCNode:create() kept:setTag(3)");
    CCPoolManager::sharedPoolManager()->pop();  // the frame ends: nobody retained it
    EXPECT_THAT(errorOf("return kept:getTag()"), HasSubstr("no longer exists"));
    EXPECT_THAT(errorOf("root:addChild(kept)"), HasSubstr("no longer exists"));
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(SceneBindings, AScaleThatMeansNothingIsRefusedAndTheClockRunsOn) {
    log.take();
    run(R"(
        director = CCDirector:sharedDirector()
        scheduler = director:getScheduler()
        scheduler:setTimeScale(0.5)
        director:setContentScaleFactor(2)
        for _, scale in ipairs({0 / 0, math.huge, -math.huge, 1e300, -1}) do scheduler:setTimeScale(scale) end
        -- Beside the ones that are no positive number, those whose reciprocal or product with a size overflows.
        local nothing = {0 / 0, math.huge, -math.huge, 1e300, 0, -2, 1e-45, 1e-5, 2e4}
        for _, factor in ipairs(nothing) do director:setContentScaleFactor(factor) end
        assert(scheduler:getTimeScale() == 0.5, scheduler:getTimeScale())
        assert(director:getContentScaleFactor() == 2, director:getContentScaleFactor())
        seen = {}
        entry = scheduler:scheduleScriptFunc(function(elapsed) seen[#seen + 1] = elapsed end, 0, false)
    )");
    const std::string lines = log.take();
    EXPECT_EQ(occurrences(lines, "a time scale of"), 5u) << lines;
    EXPECT_EQ(occurrences(lines, "a content scale factor of"), 9u) << lines;
    EXPECT_THAT(lines, HasSubstr("scheduler: a time scale of -1 is refused; it stays 0.5"));
    EXPECT_THAT(lines, HasSubstr("director: a content scale factor of 0 is refused; it stays 2"));
    EXPECT_THAT(lines, HasSubstr("director: a content scale factor of 1.4013e-45 is refused; it stays 2"));

    // A timer's first frame only starts its clock; the next two see each 0.1 s frame at half speed.
    for (int i = 0; i < 3; ++i) tick();
    run(R"(
        scheduler:unscheduleScriptEntry(entry)
        assert(#seen == 2 and math.abs(seen[1] - 0.05) < 1e-6 and math.abs(seen[2] - 0.05) < 1e-6, #seen)
        scheduler:setTimeScale(0)
        assert(scheduler:getTimeScale() == 0, 'a stopped clock is a scale like any other')
    )");
    myCCDirector* director = myCCDirector::sharedDirector();
    director->getScheduler()->setTimeScale(1);
    director->setContentScaleFactor(1);
}

TEST_F(SceneBindings, AZoomOrAFramePeriodThatMeansNothingIsRefused) {
    myCCDirector* director = myCCDirector::sharedDirector();
    const double period = director->getAnimationInterval();
    log.take();
    run(R"(
        director = CCDirector:sharedDirector()
        director:setCameraScaleFactor(2)
        director:setAnimationInterval(0.05)
        camera = CCCamera:new()
        camera:setScale(3)
        local nothing = {0 / 0, math.huge, -math.huge, 1e300, 0, -2, 1e-45, 1e-5, 2e4}
        for _, factor in ipairs(nothing) do director:setCameraScaleFactor(factor) end
        for _, zoom in ipairs(nothing) do camera:setScale(zoom) end
        for _, period in ipairs({0 / 0, math.huge, -math.huge, -0.5}) do director:setAnimationInterval(period) end
        assert(camera:getScale() == 3, camera:getScale())
        assert(director:getAnimationInterval() == 0.05, director:getAnimationInterval())
        director:setAnimationInterval(0)
        assert(director:getAnimationInterval() == 0, 'no pause between frames is a period like any other')
        for _, zoom in ipairs({0.5, 0.0001, 10000}) do
            camera:setScale(zoom)
            assert(math.abs(camera:getScale() / zoom - 1) < 1e-6, zoom)
        end
        camera = nil
    )");
    const std::string lines = log.take();
    EXPECT_EQ(occurrences(lines, "a camera scale factor of"), 9u) << lines;
    EXPECT_EQ(occurrences(lines, "a zoom of"), 9u) << lines;
    EXPECT_EQ(occurrences(lines, "an animation interval of"), 4u) << lines;
    EXPECT_THAT(lines, HasSubstr("director: a camera scale factor of 0 is refused; it stays 2"));
    EXPECT_THAT(lines, HasSubstr("camera: a zoom of -2 is refused; it stays 3"));
    EXPECT_EQ(director->getCameraScaleFactor(), 2);
    director->setCameraScaleFactor(1);
    director->setAnimationInterval(period);
}

TEST_F(SceneBindings, AResolutionScaleThatASizeCannotBeDividedByIsRefused) {
    log.take();
    run(R"(
        sprite = CCSprite:create()
        sprite:setResScale(2)
        sprite:setTextureRect(CCRect(0, 0, 64, 32))
        for _, scale in ipairs({0 / 0, math.huge, -math.huge, 0, -1, 1e-300, 1e-45, 1e-5, 2e4, 1e300}) do
            sprite:setResScale(scale)
        end
        assert(sprite:getResScale() == 2, sprite:getResScale())
        sprite:setTextureRect(CCRect(0, 0, 64, 32))
        local size = sprite:getContentSize()
        assert(size.width == 32 and size.height == 16, size.width)
        sprite:setResScale(0.5)
        assert(sprite:getResScale() == 0.5)
        sprite = nil
    )");
    const std::string lines = log.take();
    EXPECT_EQ(occurrences(lines, "a resolution scale of"), 10u) << lines;
    EXPECT_THAT(lines, HasSubstr("sprite: a resolution scale of 1e-300 is refused; it stays 2"));
}

TEST_F(SceneBindings, AnIntervalThatIsNoNumberOrInfiniteSchedulesNothing) {
    log.take();
    run(R"(
        scheduler = CCDirector:sharedDirector():getScheduler()
        calls = {}
        local function counter(name) return function() calls[name] = (calls[name] or 0) + 1 end end
        refused = {}
        held = setmetatable({}, { __mode = 'k' })  -- what still holds a refused function
        for i, interval in ipairs({0 / 0, math.huge, -math.huge, 1e300}) do
            local handler = counter('refused')
            held[handler] = true
            refused[i] = scheduler:scheduleScriptFunc(handler, interval, false)
        end
        -- At or below 0 a timer fires every frame, from the second on.
        below = scheduler:scheduleScriptFunc(counter('below'), -1, false)
        zero = scheduler:scheduleScriptFunc(counter('zero'), 0, false)
    )");
    const std::string lines = log.take();
    EXPECT_EQ(occurrences(lines, "scheduler: an interval of"), 4u) << lines;
    EXPECT_THAT(lines, HasSubstr("scheduler: an interval of inf is refused; nothing is scheduled"));
    for (int i = 0; i < 4; ++i) tick();
    run(R"(
        for i = 1, 4 do assert(refused[i] == 0, refused[i]) end
        collectgarbage()
        collectgarbage()
        assert(next(held) == nil, 'a refused function is let go')
        scheduler:unscheduleScriptEntry(0)
        assert(calls.refused == nil and calls.below == 3 and calls.zero == 3, tostring(calls.below))
        scheduler:unscheduleScriptEntry(below)
        scheduler:unscheduleScriptEntry(zero)
    )");
    tick();
}

TEST_F(SceneBindings, NilForAnObjectNeverCrashes) {
    // Each call either raises or does nothing harmful; then the nodes live, tick, draw and die as usual.
    const char* calls[] = {
        "n:addChild(nil)",
        "n:addChild(nil, 1)",
        "n:addChild(nil, 1, 2)",
        "n:removeChild(nil)",
        "n:removeChild(nil, true)",
        "n:reorderChild(nil, 1)",
        "n:runAction(nil)",
        "n:stopAction(nil)",
        "n:setScheduler(nil)",
        "n:setActionManager(nil)",
        "n:setParent(nil)",
        "n:setGrid(nil)",
        "n:setUserObject(nil)",
        "n:setShaderProgram(nil)",
        "n:RegisterBone(nil)",
        "n:convertTouchToNodeSpace(nil)",
        "n:convertTouchToNodeSpaceAR(nil)",
        "l:addChild(nil)",
        "manager:addAction(nil, n, false)",
        "manager:addAction(CCActionInterval:create(1), nil, false)",
        "manager:removeAction(nil)",
        "manager:removeAllActionsFromTarget(nil)",
        "manager:removeActionByTag(1, nil)",
        "manager:getActionByTag(1, nil)",
        "manager:numberOfRunningActionsInTarget(nil)",
        "manager:pauseTarget(nil)",
        "manager:resumeTarget(nil)",
        "manager:resumeTargets(nil)",
        "CCSequence:createWithTwoActions(nil, nil)",
        "CCSequence:create(nil)",
        "director:runWithScene(nil)",
        "director:pushScene(nil)",
        "director:replaceScene(nil)",
        "director:setNotificationNode(nil)",
        "director:convertToGL(nil)",
        "game:addToRenderGroup(nil, 3, 0, 0)",
        "game:setCamera(nil)",
        "group:setCustomCamera(nil)",
        "group:addChild(nil)",
        "camera:setOffset(nil)",
    };
    run(R"(
        n = CCNode:create() root:addChild(n)
        l = CCLayer:create() root:addChild(l)
        director = CCDirector:sharedDirector()
        manager = director:getActionManager()
        game = CCGameScene:create() root:addChild(game)
        group = CCRenderGroup:create(4)
        camera = CCCamera:new_local()
    )");
    for (const char* call : calls) errorOf(call);
    run("n:scheduleUpdate() n:runAction(CCActionInterval:create(1))");
    tick();
    root->visit();
    run("n:removeFromParent() l:removeFromParent() game:removeFromParent() n, l, game, group = nil collectgarbage()");
    CCPoolManager::sharedPoolManager()->pop();
    tick();
}

TEST_F(SceneBindings, HandlersMayRemoveTheirNodes) {
    run(R"(
        entered = 0
        local node = CCNode:create()
        local neighbour = CCNode:create()
        root:addChild(neighbour)
        node:registerScriptHandler(function(event)
            if event.name == 'enter' then
                entered = entered + 1
                node:removeFromParent()
                neighbour:removeFromParent()
            end
        end)
        root:addChild(node)
        assert(entered == 1 and root:getChildrenCount() == 0)

        local scheduler = CCDirector:sharedDirector():getScheduler()
        local timed = CCNode:create()
        root:addChild(timed)
        fired = 0
        local id
        id = scheduler:scheduleScriptFunc(function(dt)
            fired = fired + 1
            timed:removeFromParent()
            timed = nil
            scheduler:unscheduleScriptEntry(id)
            collectgarbage()
        end, 0, false)
    )");
    for (int i = 0; i < 4; ++i) {
        tick();
        CCPoolManager::sharedPoolManager()->pop();
    }
    run("assert(fired == 1 and root:getChildrenCount() == 0)");
}

TEST_F(SceneBindings, ALayerHandsAccelerometerSamplesToItsFunction) {
    run(R"(
        local layer = CCLayer:create()
        layer:registerScriptAccelerateHandler(function(from, x, y, z, t)
            sample = {from == layer, x, y, z, t}
            from:removeFromParent()
        end)
        layer:setAccelerometerEnabled(true)
        root:addChild(layer)
    )");
    myCCDirector::sharedDirector()->getAccelerometer()->update(0.5f, -1, 2, 40);
    run("assert(sample[1] and sample[2] == 0.5 and sample[3] == -1 and sample[4] == 2 and sample[5] == 40)");
    run("assert(root:getChildrenCount() == 0)");
    EXPECT_EQ(myCCDirector::sharedDirector()->getAccelerometer()->getDelegate(), nullptr);
}

}  // namespace
}  // namespace quellix
