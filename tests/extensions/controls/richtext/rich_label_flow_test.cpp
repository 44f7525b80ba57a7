#include <gmock/gmock.h>

#include <string>

#include "extensions/controls/richtext/rich_label.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"

namespace quellix {
namespace {

/// Markup of boxes only, which lays out without the platform's text measurement. An image of no resource stays
/// empty, so its node is 0 × 0 and only its box counts; an animation's node is as large as its box.
class RichLabelFlow : public testing::Test {
protected:
    void TearDown() override { myCCScriptEngineManager::purgeSharedManager(); }

    Ref<CCControlRichLabel> layOut(float width, const std::string& markup, int spacing = 3, int padding = 0) {
        Ref<CCControlRichLabel> label = CCControlRichLabel::create(CCSize(width, 100), "");
        label->setLineSpacing(spacing);
        label->setPadding(padding);
        label->setString(markup.c_str());
        label->refreshRichlabel();
        return label;
    }
    static std::string box(float width, float height, const std::string& more = "") {
        return "<animation name='' anim='' width='" + std::to_string(width) + "' height='" + std::to_string(height) +
               "'" + more + "/>";
    }
    static CCPoint at(CCControlRichLabel* label, int index) {
        return label->getSubControlByIndex(index)->getPosition();
    }

    LogCapture log;
    DrawFixture draw{320, 240};
};

TEST_F(RichLabelFlow, ShiftALineByTheAlignmentOfItsFirstElement) {
    ASSERT_TRUE(draw.gl);
    RecordingScriptEngine::install();
    struct Case {
        const char* value;
        float width;  // of the first box
        float shift;
    };
    for (const Case& c : {Case{"right", 30, 50}, Case{"centre", 30, 25}, Case{"left", 30, 0}, Case{"right", 120, 0}}) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.width));
        Ref<CCControlRichLabel> label = layOut(100, std::string("<hori_alignment value='") + c.value + "'>" +
                                                        box(c.width, 10) + "</hori_alignment>" + box(20, 10));
        ASSERT_EQ(label->getElementCount(), 2u);  // the empty text of each tag adds nothing
        EXPECT_EQ(at(label, 0).x, c.shift);
        // A box wider than the label overflows to the right, and its line is not shifted back.
        EXPECT_EQ(at(label, 1).x, c.width > 100 ? 0 : c.width + c.shift);
    }
}

TEST_F(RichLabelFlow, AdvanceLinesByTheirHeightAndTheSpacingRule) {
    ASSERT_TRUE(draw.gl);
    RecordingScriptEngine::install();
    // Top-aligned boxes 20 high, one to a line; then an empty line.
    const std::string top = "<vert_alignment value='top'>" + box(10, 20) + "</vert_alignment>";
    struct Case {
        int spacing;
        float advance;
        float emptyLine;
    };
    for (const Case& c : {Case{3, 20, 3}, Case{10, 22, 12}, Case{5, 17, 2}}) {
        SCOPED_TRACE(c.spacing);
        Ref<CCControlRichLabel> label = layOut(100, top + "<br>" + top + "<br><br>" + top, c.spacing);
        ASSERT_EQ(label->getElementCount(), 3u);
        // The first line's top is 3 above the label.
        EXPECT_EQ(at(label, 0).y, 103 - 20);
        EXPECT_EQ(at(label, 0).y - at(label, 1).y, c.advance);
        EXPECT_EQ(at(label, 1).y - at(label, 2).y, c.advance + c.emptyLine);
    }
}

TEST_F(RichLabelFlow, AlignElementsWithinTheirLineVertically) {
    ASSERT_TRUE(draw.gl);
    RecordingScriptEngine::install();
    // The line is 21 high; a box 10 high moves down by half the difference, truncated, or all of it.
    const std::string tall = "<vert_alignment value='top'>" + box(10, 21) + "</vert_alignment>";
    Ref<CCControlRichLabel> label =
        layOut(200, tall + box(10, 10) + "<vert_alignment value='bottom'>" + box(10, 10) + "</vert_alignment>");
    const float lineTop = at(label, 0).y + 21;
    EXPECT_EQ(at(label, 1).y, lineTop - 10 - 5);
    EXPECT_EQ(at(label, 2).y, lineTop - 10 - 11);
    // A render size counts the widest line and the lines' heights.
    EXPECT_TRUE(label->getRenderSize().equals(CCSize(30 + 4, 21 + 1)));

    // The label's own height keeps its fraction.
    const auto renderHeight = [&](float height) {
        Ref<CCControlRichLabel> sized = CCControlRichLabel::create(CCSize(200, height), "");
        sized->setString(box(10, 10).c_str());
        return sized->getRenderSize().height;
    };
    EXPECT_EQ(renderHeight(50.5f), renderHeight(50) + 0.5f);
    EXPECT_EQ(renderHeight(50.5f), 11.5f);
}

TEST_F(RichLabelFlow, PlaceImagesAnimationsAndButtonsByTheirBoxes) {
    ASSERT_TRUE(draw.gl);
    RecordingScriptEngine::install();
    Ref<CCControlRichLabel> label = layOut(
        100, "<img name='' image='a'/>" + box(40, 30, " scale_x='0.5'") + box(10, 10, " scale_x='0' scale_y='0'") +
                 "<vert_alignment value='top'><button href='go' width='20' height='10' scale_x='2'/></vert_alignment>" +
                 box(60, 10));
    ASSERT_EQ(label->getElementCount(), 5u);
    EXPECT_EQ(label->getElement(0)->kind, RT_SPRITE);
    EXPECT_EQ(label->getElement(1)->kind, RT_ANIMSPRITE);
    EXPECT_TRUE(label->getElement(1)->box.equals(CCSize(20, 30)));
    EXPECT_TRUE(label->getElement(2)->box.equals(CCSize(10, 10)));
    EXPECT_EQ(label->getElement(3)->kind, RT_BUTTON);
    // An empty image takes no room; the button's centre sits so that its bottom is the line's.
    EXPECT_EQ(at(label, 1).x, 0);
    EXPECT_EQ(at(label, 2).x, 20);
    const float lineTop = at(label, 1).y + 30;
    EXPECT_EQ(at(label, 3).x, 30 + 20);
    EXPECT_EQ(at(label, 3).y, lineTop - 30 + 5);
    EXPECT_EQ(label->getSubControlByIndex(3)->getTag(), 0);
    EXPECT_THAT(label->getLinkTargets(), testing::ElementsAre("go"));
    // A box that does not fit starts the next line at its left, top-aligned.
    EXPECT_EQ(at(label, 4).x, 0);
    EXPECT_EQ(at(label, 4).y, lineTop - 30 - 10);
    // Out of range, also below zero.
    EXPECT_EQ(label->getSubControlByIndex(5), nullptr);
    EXPECT_EQ(label->getSubControlByIndex(-1), nullptr);
    EXPECT_EQ(label->getTextByIndex(-1), nullptr);
    EXPECT_EQ(label->getSubControlByName(nullptr), nullptr);
    // A click with an unknown tag does nothing.
    label->getSubControlByIndex(3)->setTag(1);
    label->addLinkTouchEventHandler(5);
    label->linkTouched(label->getSubControlByIndex(3), CCControlEventTouchUpInside);
    label->clear();
    EXPECT_EQ(label->getElementCount(), 0u);
    EXPECT_TRUE(label->getLinkTargets().empty());
}

}  // namespace
}  // namespace quellix
