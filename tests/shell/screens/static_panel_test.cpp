/*
 * Checks a panel that lists time marks as buttons and plots the samples of the chosen one. Each
 * test fills the shared performance module first, and startPanel then builds the panel on the
 * running scene. A choice goes in through touchUpInsideAction, and the plot follows at an update
 * once a second has passed on the frame clock. Results are read from the buttons, from the colours
 * of the plot's vertices and from pixels on the screen.
 */
#include "shell/screens/static_panel.h"

#include <map>

#include "extensions/controls/button.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/nodes/draw_node.h"
#include "quellix/scene/game_scene.h"
#include "support/screen_host.h"

namespace quellix {
namespace {

using Mark = myPerformanceModule::TimeMark;

/// A panel on the running game scene, over the time marks that a test puts in the performance module.
class StaticPanel : public ScreenHost {
protected:
    void SetUp() override {
        ScreenHost::SetUp();
        // Has to be set before startPanel, which casts the running scene to CCGameScene and would
        // otherwise hand the panel a null scene.
        gameScene = true;
        writeCsprite("res/loading/login_new.csprite",
                     R"({"images": [{"width": 64, "height": 64, "colour": [30, 30, 30]}],
            "animations": [{"name": "back", "frames": [{"size": [64, 64]}]}]})");
    }
    void TearDown() override {
        // The panel goes while the engine is still up. The marks belong to a shared module and
        // would turn up in the next test if they were left there.
        panel = nullptr;
        marks().clear();
        ScreenHost::TearDown();
    }
    static std::map<int, Mark>& marks() { return myPerformanceModule::sharePerformance()->GetTimeMarkInfo(); }

    void startPanel() {
        start("", [](myCCScene*) {});
        panel = makeRef<myCCStaticPanel>(dynamic_cast<CCGameScene*>(myCCDirector::sharedDirector()->getRunningScene()));
    }
    std::vector<CCControlButton*> buttons() {
        std::vector<CCControlButton*> found;
        for (const Ref<myCCNode>& child : panel->GetBackground()->children()) {
            if (auto* button = dynamic_cast<CCControlButton*>(child.get())) found.push_back(button);
        }
        return found;
    }
    /// The plot's segments by colour: "grid", "first" and "second".
    std::map<std::string, unsigned> segments() {
        // A single segment drawn alone tells how many vertices one takes, so the counts can be
        // turned into segments without fixing that number here.
        Ref<CCDrawNode> one = CCDrawNode::create();
        one->drawSegment(CCPoint(0, 0), CCPoint(1, 0), 0.5f, ccColor4F{1, 1, 1, 1});
        std::map<std::string, unsigned> counts;
        const CCDrawNode* plot = panel->GetDrawNode();
        for (unsigned i = 0; i < plot->getVertexCount(); ++i) {
            const ccColor4B c = plot->getVertices()[i].colors;
            // Red is asked first because a white grid vertex has green in it too. Green without
            // red is the second line, and what remains counts as the first.
            ++counts[c.r ? "grid" : c.g ? "second" : "first"];
        }
        for (auto& [colour, count] : counts) count /= one->getVertexCount();
        return counts;
    }

    Ref<myCCStaticPanel> panel;
};

// The marks stand on both sides of each limit: 11,500,000 and 115,999,999 are listed, their outer
// neighbours are not. Key 7 lies outside the range and is listed for its flag. The buttons follow
// the map's ascending keys.
TEST_F(StaticPanel, ListsTheShownMarksAndThoseOfItsKeyRange) {
    marks()[7] = {"seven", true, {}};
    marks()[11'499'999] = {"below", false, {}};
    marks()[11'500'000] = {"first", false, {}};
    marks()[115'999'999] = {"last", false, {}};
    marks()[116'000'000] = {"above", false, {}};
    startPanel();
    const std::vector<CCControlButton*> listed = buttons();
    ASSERT_EQ(listed.size(), 3u);
    const int keys[] = {7, 11'500'000, 115'999'999};
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i]->getTag(), keys[i]);
        // The rows stand 20 apart from 100 upwards, so the third is at 140.
        EXPECT_EQ(listed[i]->getPosition().y, 100 + 20 * static_cast<float>(i));
        EXPECT_EQ(listed[i]->getContentSize().width, 50);
    }
    EXPECT_STREQ(listed[0]->getCurrentTitle()->getCString(), "seven");

    // Choosing one marks it red and the others white.
    panel->touchUpInsideAction(listed[1], CCControlEventTouchUpInside);
    panel->touchUpInsideAction(listed[2], CCControlEventTouchUpInside);
    EXPECT_EQ(panel->GetSelectedMark(), 115'999'999);
    EXPECT_EQ(listed[2]->getCurrentTitleColor(), (ccColor3B{255, 0, 0}));
    EXPECT_EQ(listed[1]->getCurrentTitleColor(), ccWHITE);
}

TEST_F(StaticPanel, PlotsTheChosenMarkAtMostOnceASecond) {
    marks()[7] = {"seven", true, {{2'000, 5'000}, {3'000, 6'000}, {12'000, 1'000}}};
    startPanel();
    panel->touchUpInsideAction(buttons()[0], CCControlEventTouchUpInside);
    panel->update();
    EXPECT_EQ(panel->GetDrawNode()->getVertexCount(), 0u) << "a second has not passed";
    frames(1, 1'000);
    panel->update();
    // Three samples join into two segments for each of the two lines.
    EXPECT_EQ(segments(), (std::map<std::string, unsigned>{{"grid", 3}, {"first", 2}, {"second", 2}}));
    // Within the second that follows nothing is drawn again, however the samples change.
    marks()[7].samples.clear();
    // This stays one short of a second since the last drawing, so the emptied samples do not show
    // yet.
    frames(1, 999);
    panel->update();
    EXPECT_EQ(segments()["first"], 2u);
    frames(1);
    // The plot lies in the screen's lower left corner: the grid from 200 to 800, the samples at the right end.
    // The lines are a pixel wide: one of the rows at either side of their middle shows them.
    const auto near = [&](float x, float y) {
        // Takes the first of three neighbouring rows that is not black. Subtracting 480 and 320
        // turns a point counted from the corner into one counted from the centre, as colourAt
        // expects: (300, 130) is read at (-180, -190).
        for (float row : {y - 1, y, y + 1}) {
            if (colourAt(x - 480, row - 320) != "black") return colourAt(x - 480, row - 320);
        }
        return std::string("black");
    };
    EXPECT_EQ(near(300, 130), "white");
    EXPECT_EQ(near(300, 100), "black");
    // Halfway between the second sample (3 ms: 60) and the third (12 ms: 150).
    EXPECT_EQ(near(785, 105), "blue");
    saveFrame("static_panel.png");

    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> samples;
        int selected;
        std::map<std::string, unsigned> drawn;
    };
    // A line needs two samples: one alone leaves just the grid, and two give one segment a line
    // even when they are equal.
    const Case cases[] = {
        {{{1'000, 2'000}}, 7, {{"grid", 3}}},
        {{{1'000, 2'000}, {1'000, 2'000}}, 7, {{"grid", 3}, {"first", 1}, {"second", 1}}},
        // A chosen mark that is not there leaves the plot empty.
        {{{1'000, 2'000}, {1'000, 2'000}}, 8, {}},
    };
    for (const Case& c : cases) {
        marks()[7].samples = c.samples;
        // The panel takes the mark's key from the button's tag, so a new tag chooses key 8, which
        // is not among the marks.
        if (c.selected != 7) buttons()[0]->setTag(c.selected);
        panel->touchUpInsideAction(buttons()[0], CCControlEventTouchUpInside);
        // The previous case has just drawn, so another second must pass before this one can.
        frames(1, 1'000);
        panel->update();
        EXPECT_EQ(segments(), c.drawn) << c.samples.size() << " samples, mark " << c.selected;
    }
}

// The panel holds its own reference to the background. Replacing the scene takes the background
// off its parent without destroying it, and plotting goes on.
TEST_F(StaticPanel, OutlivesItsSceneAndLetsGoOfItsBackgroundWhenDestroyed) {
    marks()[7] = {"seven", true, {{2'000, 5'000}, {3'000, 6'000}}};
    startPanel();
    panel->touchUpInsideAction(buttons()[0], CCControlEventTouchUpInside);
    ASSERT_NE(panel->GetBackground()->getParent(), nullptr);
    myCCDirector::sharedDirector()->replaceScene(myCCScene::create());
    frames(3);
    EXPECT_EQ(panel->GetBackground()->getParent(), nullptr) << "the old scene is gone";
    frames(1, 1'000);
    panel->update();
    EXPECT_EQ(segments()["first"], 1u);
    // Taken before the panel goes, so that the background outlives it and its count can show that
    // the panel gave up its reference.
    Ref<CCScale9SpriteUI> background = panel->GetBackground();
    panel = nullptr;
    EXPECT_TRUE(background->isSingleReference());
}

}  // namespace
}  // namespace quellix
