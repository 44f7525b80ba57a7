/*
 * Drives the script-side state machine from Lua and checks which callbacks run, in which order,
 * and what a sink reports afterwards. Each test first runs `kMachine`, which leaves `m`, `nop`,
 * `watch` and `taken` as globals, and then a second chunk that holds the Lua asserts. `taken`
 * clears the trace as it returns it, so a comparison covers just the calls since the one before.
 * The number behind an "enter" is the sink's run state during that callback, which shows that a
 * change is recorded only after the enter callbacks have returned.
 */
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// A machine with sink 0 and states whose callbacks write "enter A", "update A 0.5", "exit A" into `trace`.
constexpr const char* kMachine = R"(
    trace = {}
    nop = function() end
    m = GameStateMachine()
    assert(m:CreateSink(0))
    function watch(state)
        local name = state:GetName()
        state:SetCallbackAsMultiFuctions(
            function(n) trace[#trace + 1] = 'enter ' .. n .. ' ' .. m:GetSinkRunState(0) end,
            function(n, dt) trace[#trace + 1] = 'update ' .. n .. ' ' .. dt end,
            function(n) trace[#trace + 1] = 'exit ' .. n end)
        return state
    end
    function taken()
        local text = table.concat(trace, ', ')
        trace = {}
        return text
    end
)";

// The run state 65535 in the first trace is 0xFFFF, the value of a sink without a state. State 1
// allows only state 2, yet the change to sub-state 3 passes: from outside, the compose state is
// what must be allowed. Afterwards the sink reports 2, not 3, because the sink records the compose
// state while `IsInState` answers for both. Between siblings the sub-state's own list counts, here
// filled by name. Leaving runs inside out, sub-state before compose state, the reverse of
// entering.
TEST_F(LuaTest, StateMachineRunsCallbacksInOrder) {
    run(kMachine);
    run(R"(
        local a = watch(m:CreateNormalState(1, 0))
        local c = watch(m:CreateComposeState(2, 0))
        local s1 = watch(m:CreateSubState(3, 0, 2))
        local s2 = watch(m:CreateSubState(4, 0, 2))
        assert(a:GetName() == '_def_state_1' and c:GetComposeType() == SCT_COMPOSE and s1:GetComposeType() == SCT_SUB)

        -- An empty sink takes any state; during enter it still reports the state it had.
        assert(m:ChangeState(1) and m:IsInState(1))
        assert(taken() == 'enter _def_state_1 65535')

        -- A sub-state of a compose state that is not running enters the compose state, then the sub-state.
        a:AddOutStateId(2)
        assert(m:ChangeState(3))
        assert(taken() == 'exit _def_state_1, enter _def_state_2 1, enter _def_state_3 1')
        assert(m:GetSinkRunState(0) == 2 and m:IsInState(3) and m:IsInState(2) and not m:IsInState(1))

        -- A sibling: the old one exits, the new one enters, and the compose state stays.
        s1:AddOutStateName('_def_state_4')
        assert(m:ChangeState(4) and m:IsInState(4) and not m:IsInState(3))
        assert(taken() == 'exit _def_state_3, enter _def_state_4 2')

        m:Update(0.5)
        assert(taken() == 'update _def_state_2 0.5, update _def_state_4 0.5')

        -- Destroying the running compose state exits its sub-state and itself once, then its sub-states silently.
        m:DestroyState(2)
        assert(taken() == 'exit _def_state_4, exit _def_state_2')
        assert(m:FindState(3) == nil and m:FindState(4) == nil and m:GetSinkRunState(0) == 0xFFFF)
        m:delete()
    )");
}

// The enter handler writes its argument count before the name, so '1:menu' proves that it gets the
// name alone and not the handler table as a first argument. `kMachine` already holds sink 0, so
// 'ui' gets id 1, while the first state gets id 0. A sink asked by name answers with a state name,
// and with '' when it is empty; asked by id it answers with 0xFFFF.
TEST_F(LuaTest, StateMachineTableCallbacksGetNoSelf) {
    run(kMachine);
    run(R"(
        local seen = {}
        local handlers = {
            StateEnter = function(...) seen[#seen + 1] = select('#', ...) .. ':' .. tostring((...)) end,
            StateUpdate = function(name, dt) seen[#seen + 1] = name .. dt end,
            StateQuit = function(name) seen[#seen + 1] = 'quit ' .. name end,
        }
        m:CreateSink('ui')
        assert(m:GetSinkIdFromName('ui') == 1 and m:GetSinkNameFromId(1) == 'ui')
        local s = m:CreateNormalState('menu', 'ui')
        assert(s:GetId() == 0 and s:GetSinkId() == 1 and m:GetStateIdFromName('menu') == 0)
        s:SetCallbackAsTable(handlers)
        assert(m:ChangeState('menu') and m:GetSinkRunState('ui') == 'menu')
        m:Update(2)
        m:SinkToNullState('ui')
        assert(table.concat(seen, ' ') == '1:menu menu2 quit menu', table.concat(seen, ' '))
        assert(m:GetSinkRunState('ui') == '')
    )");
}

// The second argument of `ChangeState` decides whether a lock is passed over: state 2 allows state
// 1 but is locked, so false refuses and true changes. `ChangeStateTest` gives the same answers and
// leaves the state alone. The flags start at 6 (binary 0110); clearing 2 leaves 4 and setting 8
// gives 12, while a state without flags answers -1. Creation fails for ids 64 and 16, for a taken
// id, for sink 9 that was never created, and for a sub-state whose parent is a normal state.
// 'first' gets id 0, still free beside 1, 2 and 3.
TEST_F(LuaTest, StatesChangeOnlyToAllowedNextStatesUnlessForced) {
    run(kMachine);
    run(R"(
        local a = watch(m:CreateNormalState(1, 0))
        local b = watch(m:CreateNormalState(2, 0))
        local c = m:CreateComposeState(3, 0)
        assert(m:ChangeState(1))
        -- No allowed next state: only a forced change or the null state leaves it.
        assert(not m:ChangeState(2) and not m:ChangeStateTest(2) and m:IsInState(1))
        assert(m:ChangeStateForce(2) and m:IsInState(2))
        b:AddOutStateId(1)
        b:SetIsStateLock(true)
        assert(not m:ChangeState(1, false) and not m:ChangeStateTest(1, false) and m:ChangeStateTest(1, true))
        assert(m:IsInState(2))
        assert(m:ChangeState(1, true) and m:IsInState(1))
        taken()
        -- Entering the running state again only when it may.
        assert(not m:ChangeState(1))
        a:SetStateCanReEnter(true)
        assert(m:ChangeState(1) and taken() == 'exit _def_state_1, enter _def_state_1 1')
        m:SinkToNullState(0)
        assert(taken() == 'exit _def_state_1' and m:GetSinkRunState(0) == 0xFFFF)
        m:SinkToNullState(0)
        assert(taken() == '')

        -- A compose state answers for its current sub-state, and without one: unlocked and re-enterable.
        assert(c:IsStateLock() == false and c:IsStateReEnter() == true)
        c:SetActionFlag(6)
        c:SetSingleActionFlag(2, false)
        c:SetSingleActionFlag(8, true)
        assert(c:GetActionFlag() == 12 and a:GetActionFlag() == -1 and m:GetCurActionFlag() == -1)

        -- Ids and names out of range or unknown.
        assert(not m:CreateSink(16) and not m:CreateSink(0))
        assert(m:CreateNormalState(64, 0) == nil and m:CreateNormalState(1, 0) == nil)
        assert(m:CreateNormalState(5, 9) == nil and m:CreateSubState(6, 0, 1) == nil)
        assert(m:FindState(0xFFFF) == nil and m:FindState(64) == nil and m:GetSinkRunState(20) == 0xFFFF)
        assert(m:GetStateIdFromName('none') == 0xFFFF and m:GetStateNameFromId(40) == '')
        assert(m:CreateNormalState('first', '_def_sink_0'):GetId() == 0)
        assert(not m:ChangeState('none') and not m:IsInState('none'))
    )");
}

// State 3 is still the compose state's current sub-state after the forced change to 1, so
// destroying it must clear that memory too. If only the id were kept, the new state 3 would be
// entered together with state 2. The new state is watched as well, so such an enter would appear
// in the trace.
TEST_F(LuaTest, StateMachineForgetsADestroyedSubState) {
    run(kMachine);
    run(R"(
        local a = watch(m:CreateNormalState(1, 0))
        local c = watch(m:CreateComposeState(2, 0))
        watch(m:CreateSubState(3, 0, 2))
        assert(m:ChangeState(3) and m:ChangeStateForce(1))
        taken()
        -- The compose state is not running; its current sub-state dies and a new one takes its id.
        m:DestroyState(3)
        watch(m:CreateSubState(3, 0, 2))
        assert(m:ChangeStateForce(2))
        assert(taken() == 'exit _def_state_1, enter _def_state_2 1', 'no foreign sub-state is entered')
    )");
}

// Each part destroys something the machine is still using further up the call stack, so the
// machine has to look again after every callback instead of trusting what it found before. When
// state 2 vanishes during the exit of state 1, the change fails and the sink stays empty, as state
// 1 has already been left. In the second part the exit callback calls `DestroyState` from within
// `DestroyState`; the counter of 1 shows that the nested call does not run the exit again.
TEST_F(LuaTest, StateCallbacksMayDestroyStatesAndTheMachine) {
    run(kMachine);
    run(R"(
        local a = m:CreateNormalState(1, 0)
        local b = watch(m:CreateNormalState(2, 0))
        assert(m:ChangeState(1))
        -- The state being left destroys the one that was to follow: nothing is entered or recorded.
        a:SetCallbackAsMultiFuctions(nop, nop, function() m:DestroyState(2) end)
        assert(not m:ChangeStateForce(2))
        assert(taken() == '' and m:GetSinkRunState(0) == 0xFFFF and m:FindState(2) == nil)

        -- A state that destroys itself while it is left is left once.
        local exits = 0
        local c = m:CreateNormalState(3, 0)
        c:SetCallbackAsMultiFuctions(nop, nop, function() exits = exits + 1 m:DestroyState(3) end)
        assert(m:ChangeStateForce(3))
        m:DestroyState(3)
        assert(exits == 1 and m:FindState(3) == nil)

        -- A state that destroys itself as it enters is not recorded as running.
        local d = m:CreateNormalState(4, 0)
        d:SetCallbackAsMultiFuctions(function() m:DestroyState(4) end, nop, nop)
        assert(not m:ChangeStateForce(4) and m:GetSinkRunState(0) == 0xFFFF)

        -- The machine deleted from a callback lives until the call returns; its states then die with it.
        local e = m:CreateNormalState(5, 0)
        e:SetCallbackAsMultiFuctions(function() m:delete() end, nop, nop)
        held = e
        m:ChangeState(5)
    )");
    // `held` is a global, so the Lua handle outlives the chunk and the machine. Using it must
    // raise a Lua error instead of reaching the destroyed state.
    EXPECT_THAT(errorOf("return held:GetName()"), HasSubstr("no longer exists"));
}

}  // namespace
}  // namespace quellix
