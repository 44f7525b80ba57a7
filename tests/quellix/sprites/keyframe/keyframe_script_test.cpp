/*
 * Runs Lua scripts against the animation module and checks what their callbacks saw. The fixture
 * puts a module, an initialised agent, a recording set function and an end counter into Lua
 * globals; a test creates animations through the agent and steps them with frame(). Results come
 * back through asserts inside the scripts or through number(), which carries a Lua value over to
 * C++. The module is shared by the whole process, so the fixture frees it before a test and clears
 * its animations afterwards.
 */
#include <gmock/gmock.h>

#include "quellix/sprites/keyframe/game_animation_module.h"
#include "support/lua_fixture.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

/// The scripts' animations on a clock that moves only when the test says so; `frame` is the game's per-frame call.
class KeyframeScript : public LuaTest {
protected:
    KeyframeScript() {
        // The module lives as long as the process: each test makes it afresh on its own clock.
        GameAnimationModule::Instance()->Free();
        // Locals end with the chunk that declares them, so whatever a later run() needs is global
        // here. The agent has to be given the module before it can create animations.
        run(R"(
            module = GameAnimationModule:Instance()
            agent = AnimCoreSAgent:New()
            agent:Init(module)
            seen = {}
            ends = 0
            function record(value) seen[#seen + 1] = value:GetAsNumeric() end
            function finished() ends = ends + 1 end
            -- What a ramp from 0 to 10 over 2 s records in five steps of 0.5 s: 10 in the step that passes its end.
            function assertRamp()
                assert(#seen == 5, #seen)
                for i, expected in ipairs({2.5, 5, 7.5, 10, 10}) do
                    assert(seen[i] == expected, i .. ': ' .. seen[i])
                end
            end
        )");
    }
    // The clock moves before the update, so the step sees the new time: the first frame(500) is a
    // step at 0.5 s.
    void frame(int milliseconds) {
        clock.advanceMilliseconds(milliseconds);
        run("module:ManualUpdate()");
    }
    // Goes through a global because the expression is a chunk of its own. lua_tonumber gives 0 for
    // a value that is not a number, so an expression yielding nil reads as 0. The pop keeps the
    // stack level.
    double number(const char* expression) {
        run(std::string("result = ") + expression);
        lua_getglobal(L, "result");
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    /// The animations hold the script's functions, which go with the script state when the test ends.
    ~KeyframeScript() override { GameAnimationModule::Instance()->ClearAllInfo(); }

    // Initialised before the constructor's body runs and destroyed after the destructor's body, so
    // it is there both when the script makes the module and when the animations are cleared.
    ManualClock clock;
};

TEST_F(KeyframeScript, AFastAnimationRunsItsSpanOnceAndTellsItsEnd) {
    // The last two animations differ only in their flags: the first runs its 1 s once and calls
    // finished, the second repeats.
    run(R"(
        assert(agent:CreateFastAnimNoOther(record, 0, 10, 2))
        assert(agent:CreateFastAnimThreeOther(function() end, 0, 1, 1, false, false, finished))
        assert(agent:CreateFastAnimThreeOther(function() end, 0, 1, 1, true, true, finished))
    )");
    for (int i = 0; i < 5; ++i) frame(500);
    // 5 × the elapsed seconds, then 10 in the step that passes 2 s; nothing after.
    run(R"(
        assertRamp()
        assert(ends == 1, ends)
    )");
    // A sixth step, at 3 s, would record another value if the ramp were still running.
    frame(500);
    EXPECT_EQ(number("#seen"), 5);
    EXPECT_EQ(number("ends"), 1) << "the looping one never ends";
}

TEST_F(KeyframeScript, AScriptErrorStopsOnlyItsOwnAnimation) {
    // The counter goes up before the error, so it counts the attempts. Spans of 9 s and 10 s are
    // far from over after 200 ms, so no end function could run for that reason.
    run(R"(
        calls = 0
        assert(agent:CreateFastAnimThreeOther(function() calls = calls + 1; error('broken') end, 0, 1, 9, false, false,
                                              finished))
        assert(agent:CreateFastAnimTwoOther(record, 0, 10, 10, false, false))
    )");
    const int before = top();
    frame(100);
    // The second frame is the proof: the broken function is not called again, while the other
    // animation records its second value.
    frame(100);
    EXPECT_EQ(top(), before) << "the stack top is restored after every call";
    EXPECT_EQ(number("calls"), 1);
    EXPECT_EQ(number("#seen"), 2);
    EXPECT_EQ(number("ends"), 0) << "no end function for a stop";
    EXPECT_THAT(log.take(), testing::HasSubstr("broken"));
}

TEST_F(KeyframeScript, SetFunctionsCannotStartOrStepAnimationsButEndFunctionsCan) {
    // Starting as nil, inside tells a refused creation, false, from a set function that was not
    // called. Both spans of 0.05 s are over within one frame of 100 ms, so the end function runs
    // in that frame too.
    run(R"(
        inside = nil
        assert(agent:CreateFastAnimNoOther(function(value)
            inside = agent:CreateFastAnimNoOther(record, 0, 1, 1)
            module:ManualUpdate()
        end, 0, 1, 0.05))
        assert(agent:CreateFastAnimThreeOther(function() end, 0, 1, 0.05, false, false, function()
            later = agent:CreateFastAnimNoOther(record, 0, 10, 1)
        end))
    )");
    frame(100);
    run("assert(inside == false and later == true and #seen == 0)");
    frame(100);
    EXPECT_EQ(number("#seen"), 1) << "the animation started at the end has its first step in the next frame";
}

TEST_F(KeyframeScript, KeysAtTimesThatAreInfiniteOrNaNAreLeftOutWithAWarning) {
    // Only (0, 0) and (2, 10) are left, the ramp that assertRamp expects; one stray key would
    // change the recorded values.
    run(R"(
        local keys = KeyFrameSet:new()
        keys:AddTimeValue(0, 0)
        keys:AddTimeValue(0/0, 99)
        keys:AddTimeValue(math.huge, 77)
        keys:AddTimeValue(-math.huge, 55)
        keys:AddTimeValue(2, 10)
        assert(agent:CreateKeyAnim(record, keys, false, false, finished))
        -- Its second key, at a duration that is no number, is left out: one key, a period of 0.
        steps = 0
        assert(agent:CreateFastAnimThreeOther(function() steps = steps + 1 end, 0, 1, 0/0, false, false, finished))
    )");
    for (int i = 0; i < 5; ++i) frame(500);
    // The finite keys in their order, and both ends in their time.
    run(R"(
        assertRamp()
        assert(steps == 1, steps)
        assert(ends == 2, ends)
    )");
    // A NaN may be printed with a sign, which the shorter first pattern also matches.
    EXPECT_THAT(log.take(), testing::AllOf(testing::HasSubstr("nan is refused"),
                                           testing::HasSubstr("a key at a time of inf is refused"),
                                           testing::HasSubstr("a key at a time of -inf is refused")));
}

TEST_F(KeyframeScript, TemplatesCustomAnimationsAndValues) {
    // From 4 to 8 in 1 s, pulse gives 6 at 0.5 s. A name can be saved once, and an unknown one
    // creates nothing. In the custom animation, index 4 reads 0 in every step although each step
    // writes 1 there.
    run(R"(
        local keys = KeyFrameSet:new()
        keys:AddTimeValue(0, 4)
        local p = FrameParam:new()
        p.val_0 = 8
        p.val_3 = 2
        keys:AddTimeValue(1, p)
        assert(agent:SaveKeyFrame("pulse", keys, false, false))
        assert(not agent:SaveKeyFrame("pulse", keys, false, false))
        assert(not agent:CreateKeyAnimFromSave(record, "missing", finished))
        assert(agent:CreateKeyAnimFromSave(record, "pulse", finished))
        zeros = 0
        assert(agent:CreateCustomAnim(function(v)
            if v:Get(0) == 0 and v:Get(3) == 0 then zeros = zeros + 1 end
            assert(v:Get(4) == 0)
            v:Set(4, 1)
            v:Set(1, 3)
            assert(v:Get(1) == 3 and v:GetAsVector2().y == 3 and v:GetAsColor().g == 3)
        end, function() error('never called') end, false, 1, finished))
        local idle = AnimCoreSAgent:New()
        assert(not idle:CreateFastAnimNoOther(record, 0, 1, 1), "an agent without module")
    )");
    frame(500);
    frame(500);
    frame(500);
    // The step at exactly 1 s does not end an animation; the one at 1.5 s does, which makes three
    // steps and two ends.
    run(R"(
        assert(seen[1] == 6 and seen[2] == 8, seen[1])
        assert(zeros == 3, zeros)
        assert(ends == 2, ends)
    )");
    EXPECT_THAT(log.take(), testing::HasSubstr("before Init"));
}

}  // namespace
}  // namespace quellix
