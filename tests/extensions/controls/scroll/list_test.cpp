#include <gmock/gmock.h>

#include "control_host.h"

namespace quellix {
namespace {

using Lists = ControlHost;

// 10,000 rows of 40 points in a view of 200 × 200 whose lower left is the world's origin, row 0 at the top.
constexpr const char* kList = R"(
    list = CCControlScrollView:create(CCSize(200, 200), CCSize(200, 40), 10000)
    made = 0
    list:registerCellAtIndexScriptCallback(function(idx, cell) made = made + 1 end)
    list:registerCellTouchedScriptCallback(function(idx, cell) note('tap' .. idx .. '=' .. cell:getIdx()) end)
    list:registerPullToRefreshCallback(function(overshoot) note(string.format('pull%.0f', overshoot)) end)
    root:addChild(list)
    list:reloadData()

    -- The alive cells, each where its index puts it, none twice; '' when all is well.
    function checkCells()
        local container = list:getContainer()
        local height = container:getContentSize().height
        local seen = {}
        local cells = container:getChildren()
        for i = 0, cells:count() - 1 do
            local cell = tolua.cast(cells:objectAtIndex(i), 'CCTableViewCell')
            local idx = cell:getIdx()
            if seen[idx] then return 'twice ' .. idx end
            seen[idx] = true
            if cell:getPositionY() ~= height - (idx + 1) * 40 then return 'misplaced ' .. idx end
            local top = cell:getPositionY() + 40 + container:getPositionY()
            if top < 0 or cell:getPositionY() + container:getPositionY() > 200 then return 'out of sight ' .. idx end
        end
        return ''
    end
    -- The row drawn under a point of the view.
    function rowAt(y)
        local container = list:getContainer()
        return math.floor((container:getContentSize().height - (y - container:getPositionY())) / 40)
    end
)";

TEST_F(Lists, KeepOnlyTheVisibleCellsOfAFlungListAndReportTheTappedRow) {
    start(kList);
    EXPECT_EQ(eval("checkCells()"), "");
    EXPECT_LE(std::stoi(eval("list:getContainer():getChildren():count()")), 7);
    tap(100, 190);
    EXPECT_EQ(eval("logged()"), "tap0=0");

    // A fling upwards: the content follows the finger, then glides on.
    down(100, 20);
    for (float y = 30; y <= 190; y += 20) move(100, y);
    up(100, 190);
    frames(120);
    const int row = std::stoi(eval("rowAt(190)"));
    EXPECT_GT(row, 10);
    EXPECT_EQ(eval("checkCells()"), "");
    EXPECT_LE(std::stoi(eval("list:getContainer():getChildren():count()")), 7);
    EXPECT_LT(std::stoi(eval("made")), 60);
    tap(100, 190);
    EXPECT_EQ(eval("logged()"), "tap" + std::to_string(row) + "=" + std::to_string(row));
    // Scripts rely on the current index as it has always been counted: from one cell above the view's bottom.
    EXPECT_EQ(eval("list:getCurrentCellIndex()"), eval("rowAt(40)"));

    // Rows inserted and removed above and inside the visible ones move the rest along.
    run("list:insertCellAtIndex(2) list:insertCellAtIndex(" + std::to_string(row + 1) + ") list:removeCellAtIndex(0)");
    run("list:removeCellAtIndex(" + std::to_string(row) + ")");
    EXPECT_EQ(eval("list:getCellNum()"), "10000");
    EXPECT_EQ(eval("checkCells()"), "");
    const std::string shown = eval("rowAt(150)");
    tap(100, 150);
    EXPECT_EQ(eval("logged()"), "tap" + shown + "=" + shown);
}

TEST_F(Lists, BounceBackAfterAPullBeyondTheTopAndReportIt) {
    start(kList);
    const std::string top = eval("list:getContainer():getPositionY()");
    down(100, 180);
    for (float y = 170; y >= 110; y -= 10) move(100, y);
    up(100, 110);
    EXPECT_EQ(eval("logged()"), "pull-60");
    frames(60);
    EXPECT_EQ(eval("list:getContainer():getPositionY()"), top);
    EXPECT_EQ(eval("checkCells()"), "");
}

TEST_F(Lists, ForgetATouchThatEndsWhileHiddenOrAwayAndScrollAgainAfterwards) {
    start(kList);
    const std::string top = eval("list:getContainer():getPositionY()");
    // Released while hidden: no tap and no glide, but the list lets go of the touch.
    down(100, 190);
    run("list:setVisible(false)");
    up(100, 190);
    run("list:setVisible(true)");
    // Taken out of the scene and back in the middle of a touch.
    down(100, 150);
    run("list:retain() list:removeFromParent() root:addChild(list) list:release()");
    up(100, 150);
    EXPECT_EQ(eval("logged()"), "");
    down(100, 20);
    for (float y = 30; y <= 100; y += 10) move(100, y);
    up(100, 100);
    EXPECT_NE(eval("list:getContainer():getPositionY()"), top);
    EXPECT_EQ(eval("checkCells()"), "");
}

TEST_F(Lists, PageAHorizontalListByHowFarTheFingerTravelled) {
    start(R"(
        pages = CCControlScrollView:create(CCSize(300, 100), CCSize(300, 100), 10)
        pages:setDirection(kCCScrollViewDirectionHorizontal)
        pages:setStopAtBound(true)
        pages:registerCellStopAtBoundScriptCallback(function(idx, cell) note('stop' .. idx) end)
        pages:registerCellTouchedScriptCallback(function(idx) note('tap' .. idx) end)
        root:addChild(pages)
        pages:reloadData()
    )");
    struct Swipe {
        float from, to;
        const char* result;
    } swipes[] = {
        {250, 130, "stop1"},  // 120 > 300 / 3
        {250, 160, "stop1"},  // 90: back to where it began
        {100, 250, "stop0"},  // to the right, back a page
    };
    for (const Swipe& swipe : swipes) {
        down(swipe.from, 50);
        for (int step = 1; step <= 4; ++step) move(swipe.from + (swipe.to - swipe.from) * step / 4, 50);
        up(swipe.to, 50);
        frames(20);
        EXPECT_EQ(eval("logged()"), swipe.result) << swipe.from << " to " << swipe.to;
    }
    tap(150, 50);
    frames(20);
    EXPECT_EQ(eval("logged()"), "tap0 stop0");

    // An offset that a script set past every page, or to no number, still stops at a page there is.
    for (const char* offset : {"1e300", "-1e300", "0 / 0", "math.huge", "-math.huge"}) {
        run(std::string("pages:setContentOffset(ccp(") + offset + ", 0))");
        down(250, 50);
        for (int step = 1; step <= 4; ++step) move(250 - 30.0f * step, 50);
        up(130, 50);
        frames(20);
        EXPECT_THAT(eval("logged()"), testing::MatchesRegex("stop[0-9]")) << offset;
    }
}

TEST_F(Lists, TreatAnEmptyListAndANegativeCountAsNoCells) {
    start(R"(
        empty = CCControlScrollView:create(CCSize(200, 200), CCSize(200, 40), 0)
        root:addChild(empty)
        empty:reloadData()
        empty:scrollToCell(5)
        empty:setCellNum(-3)
    )");
    frames(20);
    EXPECT_EQ(eval("empty:getCellNum()"), "0");
    EXPECT_EQ(eval("empty:getCurrentCellIndex()"), "0");
    run("empty:removeCellAtIndex(0) empty:insertCellAtIndex(7)");
    EXPECT_EQ(eval("empty:getCellNum()"), "1");
}

}  // namespace
}  // namespace quellix
