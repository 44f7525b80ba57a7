/*
 * Checks when the quests of a `TimerQuest` run, in which order, and what a handler may do to the
 * object that is running it. The number given to `Update` is the only clock, so nothing waits and
 * a test can pick times just before, at or after a due time. Handlers append to a Lua table whose
 * joined text is compared. Handler errors and refused times go to the log, which the C++ side
 * reads once the chunk has ended.
 */
#include "support/lua_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// `schedule(add, updates)`: a new TimerQuest, one quest added by `add(quests, handler)`, then `Update` at each
/// time; the times at which the handler ran, as text.
constexpr const char* kSchedule = R"(
    function schedule(add, updates)
        local calls = {}
        local quests = TimerQuest:new()
        local now = 0
        add(quests, function() calls[#calls + 1] = now end)
        for _, t in ipairs(updates) do
            now = t
            quests:Update(t)
        end
        quests:delete()
        return table.concat(calls, ' ')
    end
)";

// A quest is due when the clock reaches its time exactly: a delay of 2 does not run at 1.9 but
// does at 2. A count of 0 still gives one run, and -1 has no end. A late quest counts on from its
// previous due time, not from the clock: after the run at 100 it runs again at 100.5, where an
// interval restarted at 100 would wait until 101.
TEST_F(LuaTest, TimerQuestsRunOnTheScriptsClock) {
    run(kSchedule);
    // For a period quest the numbers are interval and end. The end is not looked at before the
    // first run: with 5 and 2 the quest runs at 6 and is then over. With 2 and 5 it runs at 2 and
    // 4, since 6 lies past 5. With interval 0 and end 2 the update at 3 is the first past the end,
    // and it still runs.
    const struct {
        const char* add;
        const char* updates;
        const char* calls;
    } cases[] = {
        {"q:AddDelayQuest(h, 2)", "1.9, 2, 3, 20", "2"},
        {"q:AddRunTimesQuest(h, 1, 3)", "1, 2, 3, 4, 5", "1 2 3"},
        {"q:AddRunTimesQuest(h, 1, 0)", "1, 2, 3", "1"},
        {"q:AddRunTimesQuest(h, 1, -1)", "1, 2, 3, 4", "1 2 3 4"},
        {"q:AddPeriodQuest(h, 5, 2)", "4, 6, 11, 16", "6"},
        {"q:AddPeriodQuest(h, 2, 5)", "2, 4, 6, 8", "2 4"},
        // One run per update, however late.
        {"q:AddRunTimesQuest(h, 1, -1)", "100, 100.5, 101", "100 100.5 101"},
        // Without a positive interval a run-times quest counts its runs, and a period quest watches the clock.
        {"q:AddRunTimesQuest(h, 0, 3)", "1, 2, 3, 4, 5", "1 2 3"},
        {"q:AddPeriodQuest(h, 0, 2)", "1, 2, 3, 4", "1 2 3"},
    };
    for (const auto& c : cases) {
        // The first row becomes `result = schedule(function(q, h) q:AddDelayQuest(h, 2) end, {1.9,
        // 2, 3, 20})`. `result` is a global because the check below is a chunk of its own.
        run(std::string("result = schedule(function(q, h) ") + c.add + " end, {" + c.updates + "})");
        run(std::string("assert(result == '") + c.calls + "', result)");
    }
}

// Quests due at the same time run in the order they were added. Returning true ends a quest
// whatever its count, so 'once' appears once despite -1. An error neither ends the quest nor stops
// the others, but uses up a run: 'e' comes at 1 and 2. Cancelling an unknown id does nothing. Ids
// count up from 1 and are not used again, so the sixth quest gets 6 although the others are gone.
TEST_F(LuaTest, TimerQuestsOrderResultsAndCancels) {
    run(R"(
        local calls = {}
        local q = TimerQuest()
        local a = q:AddDelayQuest(function() calls[#calls + 1] = 'a' end, 1)
        local b = q:AddDelayQuest(function() calls[#calls + 1] = 'b' end, 1)
        local once = q:AddRunTimesQuest(function() calls[#calls + 1] = 'once' return true end, 1, -1)
        local failing = q:AddRunTimesQuest(function() calls[#calls + 1] = 'e' error('broken') end, 1, 2)
        local cancelled = q:AddRunTimesQuest(function() calls[#calls + 1] = 'x' end, 1, -1)
        assert(a == 1 and b == 2 and cancelled == 5)
        q:CancelQuest(cancelled)
        q:CancelQuest(99)
        q:Update(1)
        q:Update(2)
        q:Update(3)
        assert(table.concat(calls, ' ') == 'a b once e e', table.concat(calls, ' '))
        assert(q:AddDelayQuest(function() end, 1) == 6)
    )");
    // The error raised in the handler ends up in the log and does not travel through `Update` into
    // the chunk.
    EXPECT_THAT(log.take(), HasSubstr("broken"));
}

// `self` is declared before it is assigned so that the handler can see it as an upvalue. 'after'
// is due in the same update as 'stop', and 'later' would be due at 7, so the silent updates at 3
// and 10 show both kinds dropped. The object takes new quests after `Stop`, and their delay counts
// from the last clock: added at 10, they are due at 11.
TEST_F(LuaTest, TimerQuestsMayBeCancelledStoppedAndDeletedFromTheirOwnHandler) {
    run(R"(
        local calls = {}
        local q = TimerQuest:new()
        local self
        self = q:AddRunTimesQuest(function() calls[#calls + 1] = 'self' q:CancelQuest(self) end, 1, -1)
        q:Update(1)
        q:Update(2)

        -- Stop drops the quests that this update has taken out too.
        q:AddDelayQuest(function() calls[#calls + 1] = 'stop' q:Stop() end, 1)
        q:AddDelayQuest(function() calls[#calls + 1] = 'after' end, 1)
        q:AddRunTimesQuest(function() calls[#calls + 1] = 'later' end, 5, -1)
        q:Update(3)
        q:Update(10)
        assert(table.concat(calls, ' ') == 'self stop', table.concat(calls, ' '))

        -- Deleted by its own handler, the object lives until its update returns.
        q:AddDelayQuest(function() calls[#calls + 1] = 'delete' q:delete() end, 1)
        q:AddDelayQuest(function() calls[#calls + 1] = 'next' end, 1)
        q:Update(11)
        assert(table.concat(calls, ' ') == 'self stop delete', table.concat(calls, ' '))
        held = q
    )");
    // Once the update has returned, the object is gone and only the global Lua handle is left.
    EXPECT_THAT(errorOf("held:Update(20)"), HasSubstr("no longer exists"));
}

TEST_F(LuaTest, TimerQuestsRefuseTimesThatAreNoNumberOrWithoutEnd) {
    // Each refusal adds no quest and lets its function go; the clock keeps its time, and the quests around it run as
    // they would have.
    log.take();
    // `held` has weak keys, so an entry vanishes on collection unless something still keeps its
    // function. The order in the final trace follows due times: 'once' is added at clock 1 and due
    // at 2.5, so the update at 3 runs it ahead of 'before' and 'after', both due at 3. `after ==
    // before + 1` shows that refusals use up no id.
    run(R"(
        local calls = {}
        local q = TimerQuest:new()
        local held = setmetatable({}, { __mode = 'k' })
        local function refused(add, ...)
            local handler = function() calls[#calls + 1] = 'refused' end
            held[handler] = true
            assert(add(q, handler, ...) == 0, 'refused')
        end
        local before = q:AddRunTimesQuest(function() calls[#calls + 1] = 'before' end, 1, 3)
        for _, time in ipairs({ 0 / 0, math.huge, -math.huge }) do
            refused(q.AddDelayQuest, time)
            refused(q.AddPeriodQuest, time, 5)
            refused(q.AddRunTimesQuest, time, 3)
        end
        refused(q.AddPeriodQuest, 1, 0 / 0)
        collectgarbage()
        collectgarbage()
        assert(next(held) == nil, 'a refused function is let go')
        q:Update(1)
        for _, time in ipairs({ 0 / 0, math.huge, -math.huge }) do q:Update(time) end
        -- A period without end still runs for ever, and a delay quest once.
        local after = q:AddPeriodQuest(function() calls[#calls + 1] = 'after' end, 1, math.huge)
        q:AddDelayQuest(function() calls[#calls + 1] = 'once' end, 1.5)
        assert(after == before + 1, after)
        for t = 2, 4 do q:Update(t) end
        assert(table.concat(calls, ' ') == 'before before after once before after after', table.concat(calls, ' '))
        q:delete()
    )");
    const std::string lines = log.take();
    size_t refusals = 0;
    // Three times through three kinds of quest make nine refusals, and the period quest whose end
    // is not a number makes the tenth. Refused clocks are logged in other words and are not
    // counted.
    for (size_t at = lines.find("is refused; nothing is added"); at != std::string::npos;
         at = lines.find("is refused; nothing is added", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 10u) << lines;
    // A period quest uses its one interval as the first wait too, so both appear as inf.
    EXPECT_THAT(lines, HasSubstr("timer quests: a wait of inf, an interval of inf or an end of 5 is refused"));
    EXPECT_THAT(lines, HasSubstr("timer quests: a clock of inf is refused; it stays 1"));
}

}  // namespace
}  // namespace quellix
