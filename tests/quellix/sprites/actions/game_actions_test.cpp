/*
 * Plays sprite, attack and progress actions from Lua against real csprite resources, and reads the
 * results back from the C++ nodes. The fixture installs a Lua engine and puts a running root node
 * in Lua's globals; a test writes a resource, starts actions with run(), waits with framesUntil()
 * for loading to finish, then moves time on with step(). Loading and action time are separate, so
 * a test that checks frame times has to finish loading before its first step. The last test draws
 * the sample character as well and compares pixels.
 */
#include <memory>
#include <set>
#include <string>

#include "csprite_scene.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ftc.h"
#include "quellix/label/label_ttf.h"
#include "quellix/nodes/progress_timer.h"
#include "quellix/sprites/actions/attack_effect_action.h"
#include "quellix/sprites/actions/res_sprite_animate.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// Four frames of widths 2, 4, 6 and 8 at 100 ms each, in each loop type.
constexpr const char* kHero = R"({
    "images": [{"width": 16, "height": 16, "colour": [255, 255, 255]}],
    "animations": [
        {"name": "loop", "loop": 0, "delay": 100, "frames": [
            {"size": [2, 8]}, {"size": [4, 8]}, {"size": [6, 8]}, {"size": [8, 8]}]},
        {"name": "once", "loop": 1, "delay": 100, "frames": [
            {"size": [2, 8]}, {"size": [4, 8]}, {"size": [6, 8]}, {"size": [8, 8]}]},
        {"name": "hold", "loop": 2, "delay": 100, "frames": [
            {"size": [2, 8]}, {"size": [4, 8]}, {"size": [6, 8]}, {"size": [8, 8]}]}]})";

/// Counts how often it was told to leave the scene.
class ExitCounter : public myCCNode {
public:
    void onExit() override {
        ++exits;
        myCCNode::onExit();
    }
    int exits = 0;
};

/// Real csprite resources and a Lua engine with every binding, in a running scene.
class GameActions : public CspriteScene {
protected:
    GameActions() {
        composeSubsystems();
        engine = myCCLuaEngine::defaultEngine();
        // The manager owns the engine from here on. The members engine and L are borrowed and
        // become invalid when the destructor purges the manager.
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        L = engine->getLuaState();
        decoder->Start();
        root = makeRef<myCCNode>();
        root->onEnter();
        global("root", root, "CCNode");
    }
    ~GameActions() override {
        root->onExit();
        // Nodes and their actions go before the engine does, since the actions may hold Lua
        // functions that have to be given back to it.
        root->removeAllChildrenWithCleanup(true);
        root = nullptr;
        myCCScriptEngineManager::purgeSharedManager();
    }

    void run(const std::string& code) {
        const int before = lua_gettop(L);
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        // A chunk leaves its return values on the stack; setting the old top drops them, so
        // repeated calls do not make it grow.
        lua_settop(L, before);
    }
    void global(const char* name, CCObject* object, const char* type) {
        engine->pushCCObject(object, type);
        lua_setglobal(L, name);
    }
    // Moves the actions on by exactly dt seconds, whatever the real time, so that a test can name
    // the frame it expects.
    void step(float dt) { myCCDirector::sharedDirector()->getActionManager()->update(dt); }

    LogCapture log;
    myCCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    Ref<myCCNode> root;
};

TEST_F(GameActions, ACspritePlaysInEachLoopTypeWithOneEndEvent) {
    write("hero.csprite", kHero);
    // The children keep the order of this list, so sprites[0] to sprites[4] below are loop, once,
    // hold, "*" and the misspelled "lopo". Tag 1 is how each action is found again later, from C++
    // and from Lua.
    run(R"(
        ends = {}
        sprites = {}
        for i, name in ipairs({"loop", "once", "hold", "*", "lopo"}) do
            local sprite = CCSprite:create()
            root:addChild(sprite)
            local action = CCResSpriteAnimate:create("/res/hero.csprite", name, false)
            action:setTag(1)
            action:setAnimEndFunc(function(animation) ends[#ends + 1] = animation end)
            if name == "loop" then
                action:RegisterLuaCallBackFunc(function(a) arrived = tolua.type(a) end, function() before = true end)
                action:RegisterLuaFirstStepCallBackFunc(function(node) firstSteps = (firstSteps or 0) + 1 end)
            end
            sprite:runAction(action)
            sprites[name] = sprite
        end
    )");
    // Gives null once the action has ended, because no action with tag 1 is left on the sprite.
    auto animateOf = [&](myCCNode* sprite) { return dynamic_cast<myCCResSpriteAnimate*>(sprite->getActionByTag(1)); };
    std::vector<myCCSprite*> sprites;
    for (const Ref<myCCNode>& child : root->children()) sprites.push_back(dynamic_cast<myCCSprite*>(child.get()));
    ASSERT_EQ(sprites.size(), 5u);
    ASSERT_TRUE(
        framesUntil([&] { return !animateOf(sprites[0])->isLoading() && !animateOf(sprites[1])->isLoading(); }));
    // The action for "lopo" may already have ended itself when its file arrived, so a missing
    // action counts as finished loading here.
    ASSERT_TRUE(framesUntil([&] { return !animateOf(sprites[4]) || !animateOf(sprites[4])->isLoading(); }));
    EXPECT_EQ(animateOf(sprites[3])->getAnimationName(), "default") << "'*' plays the first animation";

    // 50 ms steps: frame n shows from 100 n ms; 400 ms is the first end.
    std::vector<int> widths[3];
    // The opening step of 0 starts the actions, which puts sample i at 50 * i ms. Sample 8 is 400
    // ms, where both the looping and the holding sprite still show width 8. Sample 9 is 450 ms, 50
    // ms into the second round, so the loop is back at width 2; sample 10, at 500 ms, shows 4.
    for (int i = 0; i < 12; ++i) {
        step(i == 0 ? 0 : 0.05f);
        for (int k = 0; k < 3; ++k) widths[k].push_back(static_cast<int>(sprites[k]->getContentSize().width));
    }
    using testing::ElementsAre;
    EXPECT_THAT(widths[0], ElementsAre(2, 2, 4, 4, 6, 6, 8, 8, 8, 2, 4, 4)) << "loops on, the first wrap shows nothing";
    EXPECT_THAT(widths[2], ElementsAre(2, 2, 4, 4, 6, 6, 8, 8, 8, 8, 8, 8)) << "holds the last frame";
    EXPECT_EQ(animateOf(sprites[1]), nullptr) << "a play-once animation ends";
    EXPECT_EQ(sprites[1]->getTexture(), nullptr) << "and its sprite is cleared";
    EXPECT_EQ(animateOf(sprites[4]), nullptr) << "a misspelled name ends the action";
    EXPECT_THAT(log.take(), testing::HasSubstr("GET ANIMATION ERROR /res/hero.csprite: it has no animation \"lopo\""));
    // Sorting takes the order of the callbacks out of the comparison. "*" reports the name it
    // resolved to, "default"; "lopo" never played and reports nothing. The samples stop at 550 ms,
    // short of the loop's second end at 800 ms, so "loop" appears once.
    run(R"(
        table.sort(ends)
        assert(table.concat(ends, " ") == "default hold loop once", table.concat(ends, " "))
        -- It arrived while the action ran: the action is told, once, and so is the first step.
        assert(arrived == "CCResSpriteAnimate" and before == nil and firstSteps == 1, tostring(arrived))
    )");

    // "TimeOut" ends the action and keeps the frame.
    run("sprites.hold:getActionByTag(1):TimeOut()");
    step(0.05f);
    EXPECT_EQ(animateOf(sprites[2]), nullptr);
    EXPECT_EQ(sprites[2]->getContentSize().width, 8);
}

TEST_F(GameActions, AnAnimationWithoutLengthStillShowsAndCustomIndexesStayInRange) {
    // Three edge cases in one file: "still" has a total length of zero, "pick" is stepped by index
    // instead of by time, and "empty" has no frame to show.
    write("still.csprite", R"({"images": [{}], "animations": [
        {"name": "still", "loop": 0, "delay": 0, "frames": [{"size": [5, 8]}]},
        {"name": "pick", "delay": 100, "frames": [{"size": [2, 8]}, {"size": [4, 8]}]},
        {"name": "empty", "delay": 100, "frames": []}]})");
    run(R"(
        still = CCSprite:create()
        root:addChild(still)
        local animate = CCResSpriteAnimate:create("/res/still.csprite", "still", false)
        animate:setTag(1)
        still:runAction(animate)
        picked = CCSprite:create()
        root:addChild(picked)
        pick = CCResSpriteAnimate:create("/res/still.csprite", "pick", true)
        pick:setTag(1)
        picked:runAction(pick)
        empty = CCSprite:create()
        root:addChild(empty)
        local nothing = CCResSpriteAnimate:create("/res/still.csprite", "empty", false)
        nothing:setTag(1)
        empty:runAction(nothing)
    )");
    auto* still = dynamic_cast<myCCSprite*>(root->children()[0].get());
    auto* picked = dynamic_cast<myCCSprite*>(root->children()[1].get());
    auto* empty = dynamic_cast<myCCSprite*>(root->children()[2].get());
    // Follows the pointer without a null test, so it may be used only while the sprite's action is
    // still there. None of these three ends by itself: even "empty" keeps running.
    auto loading = [](myCCNode* sprite) {
        return static_cast<myCCResSpriteAnimate*>(sprite->getActionByTag(1))->isLoading();
    };
    ASSERT_TRUE(framesUntil([&] { return !loading(still) && !loading(picked) && !loading(empty); }));
    for (int i = 0; i < 3; ++i) step(0.05f);
    EXPECT_EQ(still->getContentSize().width, 5) << "one frame of no length";
    EXPECT_EQ(empty->getTexture(), nullptr) << "an animation without frames shows nothing";
    EXPECT_EQ(empty->numberOfRunningActions(), 1u) << "and keeps running";
    struct Case {
        int index, width;
    };
    // "pick" has frames of widths 2 and 4, so its valid indexes are 0 and 1. Index 1 shows width
    // 4; -7 and 2 are out of range and show the first frame, width 2. The closing 1 shows that the
    // action still obeys after a bad index.
    for (const Case c : {Case{1, 4}, Case{-7, 2}, Case{2, 2}, Case{1, 4}}) {
        run("pick:setCurFrameByIndex(" + std::to_string(c.index) + ")");
        step(0.05f);
        EXPECT_EQ(picked->getContentSize().width, c.width) << c.index;
    }
}

TEST_F(GameActions, AnAttackEffectMovesItsNodeAndTakesItOutOnce) {
    struct Case {
        const char* name;
        // When false, the parent stays outside the running scene, so its node is never entered and
        // no onExit is due.
        bool parentRuns;
        int removal;  // 0 the effect ends, 1 the parent removes the node, 2 the parent removes all its children
    };
    for (const Case c : {Case{"ends", true, 0}, Case{"removed", true, 1}, Case{"all removed", true, 2},
                         Case{"stopped parent ends", false, 0}, Case{"stopped parent removes", false, 1}}) {
        Ref<myCCNode> parent = makeRef<myCCNode>();
        if (c.parentRuns) root->addChild(parent);
        Ref<ExitCounter> node = makeRef<ExitCounter>();
        // The fractions matter: the effect starts from whole coordinates, so x counts from 10 once
        // it moves, yet the node must keep 10.7 until then.
        node->setPosition(CCPoint(10.7f, 20.2f));
        parent->addChild(node);
        myCCSprite* child = myCCSprite::create();
        node->addChild(child);
        global("node", node, "CCNode");
        // One second over four values gives each a quarter of a second. The second and third
        // numbers are offsets in x and y, the fourth is the scale in percent and the fifth the
        // opacity in percent.
        run(R"(
            local attack = CCAttackEffectAction:create(1)
            attack:addFrameValue(0, 0, 0, 100, 100)
            attack:addFrameValue(0, 10, 0, 200, 50)
            attack:addFrameValue(0, 20, 5, 300, 20)
            attack:addFrameValue(0, 30, 10, 400, 0)
            node:runAction(attack)
        )");
        // A node that was not entered has its actions paused, so they are resumed by hand to let
        // the effect run.
        if (!c.parentRuns) node->resumeSchedulerAndActions();
        step(0);
        step(0.2f);
        EXPECT_EQ(node->getPosition().x, 10.7f) << c.name << ": nothing in the first quarter";
        // At 0.3 s the effect is 0.05 s into frame 1. Its offset of 10 on the base of 10 gives 20,
        // and the way to the next offset, 20 - 10 = 10, is multiplied by the 0.05 s, giving 20.5.
        // Scale 200 becomes 2, and half of 255 is cut to 127 on the child.
        step(0.1f);
        // Frame 1, 0.05 s into it: seconds, not a fraction.
        EXPECT_FLOAT_EQ(node->getPosition().x, 20 + 0.05f * 10) << c.name;
        EXPECT_FLOAT_EQ(node->getScale(), 2) << c.name;
        EXPECT_EQ(child->getOpacity(), 127) << c.name;
        // At 0.8 s the last value is in force: 10 + 30 = 40. No further value follows, so nothing
        // is added for the time spent in it.
        step(0.5f);
        EXPECT_FLOAT_EQ(node->getPosition().x, 40 + 0.05f * 0) << c.name << ": the last frame holds";
        // The removal comes at 0.8 s, before the effect's own end at 1 s. The steps after it go on
        // to 1.2 s, past that end, so a second removal would show up as another exit.
        if (c.removal == 1) parent->removeChild(node, true);
        if (c.removal == 2) parent->removeAllChildrenWithCleanup(true);
        step(0.3f);
        step(0.1f);
        EXPECT_EQ(node->getParent(), nullptr) << c.name;
        EXPECT_EQ(parent->getChildrenCount(), 0u) << c.name;
        EXPECT_EQ(node->exits, c.parentRuns ? 1 : 0) << c.name;
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << c.name;
        // Leaves root empty again for the next case.
        parent->removeFromParentAndCleanup(true);
    }
    run("node = nil; collectgarbage()");
}

TEST_F(GameActions, AProgressActionCallsItsFinishOnceBeforeTheLastUpdate) {
    CCProgressTimer* timer = CCProgressTimer::create(myCCSprite::create());
    root->addChild(timer);
    global("timer", timer, "CCProgressTimer");
    run(R"(
        calls = {}
        local progress = CCProgressFromTo:create(1, 0, 100)
        progress:RegistFinishCallBackFunc(function() calls[#calls + 1] = "finish " .. timer:getPercentage() end)
        progress:RegisterUpdateCallFunc(function() calls[#calls + 1] = "update" end)
        timer:runAction(progress)
    )");
    // Three steps give three updates, at 0, 0.5 and 1 s. In the third the timer already stands at
    // 100 when the finish function runs, and that step's update comes after it.
    for (float dt : {0.0f, 0.5f, 0.5f}) step(dt);
    run(R"(assert(table.concat(calls, ",") == "update,update,finish 100,update", table.concat(calls, ",")))");
    EXPECT_EQ(timer->numberOfRunningActions(), 0u);
}

/// Each of the red, green and blue of 0xRRGGBBAA within 24 of the expected: the textures keep 16 bits a pixel.
MATCHER_P(NearColour, expected, "") {
    // Starts at bit 8, which leaves out alpha in the lowest byte. Both channels become int before
    // the subtraction, so that a darker pixel gives a negative difference instead of a huge
    // unsigned one.
    for (int shift = 8; shift <= 24; shift += 8) {
        if (std::abs(int(channel(arg, shift)) - int(channel(expected, shift))) > 24) return false;
    }
    return true;
}

// Runs the sample script as a game would: make the figures, load them, walk, draw and follow a
// path. In the walk at the end, 0.1 s at 220 a second is 22 units along the first leg of length 50
// (30 across, 40 up), which gives x = 22 * 0.6 = 13.2 and y = 22 * 0.8 = 17.6. Another second
// covers 220, more than the 128 that remain, so the figure stops exactly on the last point.
TEST_F(GameActions, TheSampleCharacterWalksUnderItsOutlinedName) {
    const std::string sample = QUELLIX_SAMPLE_DIR "/character/";
    // The figures are made by a Python script first, since the character script loads them as soon
    // as a character is created.
    ASSERT_TRUE(runSamplePython({sample + "figures.py", gameRoot}));
    service->AddDevelopFilePack("/assets/media", "media");
    // Put in front of the existing path, so that require("character") finds the sample's script
    // first.
    run("package.path = '" + sample + "?.lua;' .. package.path");
    run(R"(
        character = require("character")
        hero = character.create("Quellix", 0, 0)
        root:addChild(hero)
        character.setName(hero, "Quellix the Brave")
        root:addChild(character.create("Mira", 0, 0, 2))
    )");
    ASSERT_EQ(root->getChildrenCount(), 2u);
    myCCNode* hero = root->children()[0].get();
    myCCNode* other = root->children()[1].get();
    auto* body = dynamic_cast<myCCSprite*>(hero->children()[0].get());
    auto* otherBody = dynamic_cast<myCCSprite*>(other->children()[0].get());
    ASSERT_TRUE(body && otherBody);
    // While a texture is missing, the right side of || steps the actions, and the comma makes the
    // whole answer false, so the wait goes on.
    ASSERT_TRUE(framesUntil(
        [&] { return (body->getTexture() != nullptr && otherBody->getTexture() != nullptr) || (step(0.05f), false); }));
    std::set<float> heights;
    for (int i = 0; i < 8; ++i) {
        step(0.075f);
        heights.insert(body->getContentSize().height);
    }
    // A set keeps each height once, so equality means that both walking heights came up in the 0.6
    // s and no other did.
    EXPECT_EQ(heights, (std::set<float>{30, 32})) << "it walks";

    // Drawn figures with clear ground about them, the lower half of each in the window at every step: the tunic of
    // look 1 and of look 2 at the middle, and the black behind beside the legs.
    for (const auto& [node, tunic] : {std::pair{hero, 0xC4303CFFu}, std::pair{other, 0x386CD2FFu}}) {
        node->setPosition(0, -8);
        for (int i = 0; i < 4; ++i) {
            step(0.15f);
            draw.clear();
            // Forgets the cached GL state after the clear, so that the visit sets what it needs
            // afresh.
            GLStateCache::invalidate();
            node->visit();
            draw.endFrame();
            EXPECT_THAT(draw.pixelAt(0, 4), NearColour(tunic)) << std::hex << draw.pixelAt(0, 4) << " step " << i;
            EXPECT_EQ(draw.pixelAt(-7.5f, -3.5f), kBlack) << std::hex << draw.pixelAt(-7.5f, -3.5f) << " step " << i;
        }
        node->setPosition(0, 0);
    }
    auto* name = dynamic_cast<CCLabelFTC*>(hero->getChildByTag(1));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getString(), "Quellix the Brave");
    EXPECT_TRUE(name->getStrokeEnable());

    // Along its way points at 220 a second, each reported as it is reached; then it stands.
    run(R"(
        reached = {}
        character.walk(hero, {0, 0, 30, 40, 30, 140}, function(x, y) reached[#reached + 1] = x .. ',' .. y end)
        character.update(hero, 0.1)
        assert(table.concat(reached, ' ') == '0,0', table.concat(reached, ' '))
        assert(math.abs(hero:getPositionX() - 13.2) < 0.01 and math.abs(hero:getPositionY() - 17.6) < 0.01)
        character.update(hero, 1)
        assert(table.concat(reached, ' ') == '0,0 30,40 30,140', table.concat(reached, ' '))
        assert(not character.isWalking(hero) and hero:getPositionY() == 140)
    )");
}

}  // namespace
}  // namespace quellix
