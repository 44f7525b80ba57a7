/*
 * Lets a developer pick a time mark and see its samples as a plot. The constructor makes the
 * buttons from the marks known at that moment, so a mark added later gets none. A touch stores the
 * button's tag as the selected key, and `update` looks that key up again at each redraw, so no
 * pointer to a mark is kept.
 */
#include "shell/screens/static_panel.h"

#include "extensions/controls/button.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "quellix/base/director.h"
#include "quellix/base/performance_module.h"
#include "quellix/nodes/draw_node.h"
#include "quellix/scene/game_scene.h"

namespace quellix {
namespace {

constexpr ccColor4F kGridColour{1, 1, 1, 1};
constexpr ccColor4F kFirstColour{0, 0, 1, 1};
constexpr ccColor4F kSecondColour{0, 1, 1, 1};
/// Lines one unit wide.
constexpr float kLineRadius = 0.5f;

/// When the last plot was drawn, by the stopwatch of the panel that drew it: all panels share it.
uint32_t g_lastRedraw = 0;

// The integer division drops parts of a millisecond: 2,999 microseconds count as 2 and give y 50.
// Zero lies at 30.
float plotY(uint32_t microseconds) { return static_cast<float>(microseconds / 1000 * 10 + 30); }

}  // namespace

myCCStaticPanel::myCCStaticPanel(CCGameScene* scene) {
    const CCSize size = myCCDirector::sharedWinSize();
    m_background = CCScale9SpriteUI::createWithResCSpriteLoader("/res/loading/login_new.csprite", "back");
    m_background->setAnchorPoint(CCPoint(0, 0));
    m_background->setPosition(-size.width / 2, -size.height / 2);

    int buttons = 0;
    for (const auto& [key, mark] : myPerformanceModule::sharePerformance()->GetTimeMarkInfo()) {
        if (!mark.shown && (key < kFirstListedKey || key > kLastListedKey)) continue;
        CCControlButton* button = CCControlButton::create();
        button->setPreferredSize(CCSize(50, 20));
        // The counter grows only for listed marks, so skipped ones leave no gap: the third button
        // stands at y 140, right above the second, as they are 20 high.
        button->setPosition(100, static_cast<float>(100 + 20 * buttons++));
        button->setTitleForState(mark.name.c_str(), CCControlStateNormal);
        // The tag carries the mark's key to `touchUpInsideAction`.
        button->setTag(key);
        button->addTargetWithActionForControlEvents(
            this, static_cast<SEL_CCControlHandler>(&myCCStaticPanel::touchUpInsideAction),
            CCControlEventTouchUpInside);
        m_background->addChild(button);
    }
    m_drawNode = CCDrawNode::create();
    m_background->addChild(m_drawNode.get());
    // Without a scene the panel is built all the same but shown nowhere.
    if (scene) scene->addToRenderGroup(m_background.get(), kRenderGroup, 0, 0);
}

// Dropping the reference alone would leave the scene holding buttons whose target is this panel.
myCCStaticPanel::~myCCStaticPanel() { m_background->removeFromParent(); }

void myCCStaticPanel::touchUpInsideAction(CCObject* sender, unsigned) {
    // Whitening all buttons first leaves just the chosen one red. The cast passes over the draw
    // node, which is a child too.
    for (const Ref<myCCNode>& child : m_background->children()) {
        if (auto* button = dynamic_cast<CCControlButton*>(child.get()))
            button->setTitleColorForState(ccWHITE, CCControlStateNormal, true);
    }
    auto* chosen = dynamic_cast<CCControlButton*>(sender);
    if (!chosen) return;
    chosen->setTitleColorForState(ccColor3B{255, 0, 0}, CCControlStateNormal, true);
    m_selectedMark = chosen->getTag();
}

void myCCStaticPanel::update() {
    const uint32_t now = m_stopwatch.getMicroseconds();
    // The difference is unsigned: if another panel's stopwatch was ahead, say 2,000,000 against 5
    // here, it wraps to a huge value and the plot is drawn at once.
    if (now - g_lastRedraw <= kRedrawMicroseconds) return;
    g_lastRedraw = now;
    m_drawNode->clear();
    const auto& marks = myPerformanceModule::sharePerformance()->GetTimeMarkInfo();
    const auto found = marks.find(m_selectedMark);
    // The old plot is already cleared, so an unknown key leaves the area blank.
    if (found == marks.end()) return;
    // These heights stand for 0, 10 and 20 milliseconds.
    for (const float y : {30.0f, 130.0f, 230.0f}) {
        m_drawNode->drawSegment(CCPoint(200, y), CCPoint(800, y), kLineRadius, kGridColour);
    }
    const auto& samples = found->second.samples;
    // Aligns the plot to the right: 60 samples start at x 200 and the last lies at 790. More than
    // 60 begin left of the grid.
    const float left = 800 - 10 * static_cast<float>(samples.size());
    // Starting at 1 gives each sample a predecessor; with fewer than two samples nothing is drawn.
    for (size_t i = 1; i < samples.size(); ++i) {
        const float from = left + 10 * static_cast<float>(i - 1);
        const float to = from + 10;
        m_drawNode->drawSegment(CCPoint(from, plotY(samples[i - 1].first)), CCPoint(to, plotY(samples[i].first)),
                                kLineRadius, kFirstColour);
        m_drawNode->drawSegment(CCPoint(from, plotY(samples[i - 1].second)), CCPoint(to, plotY(samples[i].second)),
                                kLineRadius, kSecondColour);
    }
}

}  // namespace quellix
