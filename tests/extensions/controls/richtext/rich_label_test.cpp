#include "extensions/controls/richtext/rich_label.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "control_host.h"
#include "extensions/controls/button.h"
#include "extensions/controls/font_size_util.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ftc.h"
#include "quellix/label/label_ttf.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/image.h"
#include "resources/service/res_service.h"
#include "support/heap_peak.h"

namespace quellix {
namespace {

/// A rich label in the running scene, its lower left at `origin` in the world.
class RichLabels : public ControlHost {
protected:
    CCControlRichLabel* add(const CCSize& size, const char* markup, CCPoint origin = CCPoint(-300, -100)) {
        CCControlRichLabel* label = CCControlRichLabel::create(size, markup);
        label->setPosition(origin);
        myCCDirector::sharedDirector()->getRunningScene()->addChild(label);
        return label;
    }

    static CCPoint positionOf(CCControlRichLabel* label, int index) {
        return label->getSubControlByIndex(index)->getPosition();
    }
    static CCSize sizeOf(CCControlRichLabel* label, int index) {
        return label->getSubControlByIndex(index)->getContentSize();
    }
    static std::string pieceOf(CCControlRichLabel* label, int index) {
        auto* text = dynamic_cast<CCLabelTTF*>(label->getSubControlByIndex(index));
        return text ? text->getString() : "(no label)";
    }
    static float width(const std::string& text, int size) {
        return FontSizeUtil::stringSizeWithFontAndSize(text.c_str(), static_cast<int>(text.size()),
                                                       CCControlRichLabel::kDefaultFontName, size, 0)
            .width;
    }
};

TEST_F(RichLabels, AlignALineByItsFirstRunWithinThePadding) {
    start("");
    struct Case {
        const char* value;
        int padding;
        float rightEdge;  // of the run; negative: its left edge is the padding
    };
    for (const Case& c : {Case{"right", 0, 200}, Case{"right", 5, 195}, Case{"middle", 0, -1}, Case{"left", 5, -1}}) {
        SCOPED_TRACE(c.value);
        CCControlRichLabel* label = add(CCSize(200, 100), "");
        label->setPadding(c.padding);
        label->setString((std::string("<hori_alignment value='") + c.value + "'>abc</hori_alignment>x").c_str());
        label->getRenderSize();
        ASSERT_EQ(label->getElementCount(), 2u);
        const float left = positionOf(label, 0).x;
        if (c.rightEdge > 0) {
            EXPECT_NEAR(left + sizeOf(label, 0).width + sizeOf(label, 1).width, c.rightEdge, 1.0f);
        } else {
            EXPECT_EQ(left, static_cast<float>(c.padding));
        }
        // The second run follows the first, whatever its own alignment.
        EXPECT_NEAR(positionOf(label, 1).x, left + sizeOf(label, 0).width, 1.0f);
    }
    CCControlRichLabel* centred = add(CCSize(200, 100), "<hori_alignment value='centre'>abc</hori_alignment>");
    centred->getRenderSize();
    EXPECT_NEAR(positionOf(centred, 0).x, (200 - sizeOf(centred, 0).width) / 2, 1.0f);
}

TEST_F(RichLabels, WrapChineseBetweenAnyCharactersAndLatinAfterTheLastSpace) {
    start("");
    const std::string chinese = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
    CCControlRichLabel* label = add(CCSize(100, 200), "");
    label->setDefaultFontSize(20);
    label->setString(chinese.c_str());
    const CCSize rendered = label->getRenderSize();
    ASSERT_GE(label->getElementCount(), 3u);
    std::string joined;
    float heights = 0;
    float widest = 0;
    for (size_t i = 0; i < label->getElementCount(); ++i) {
        SCOPED_TRACE(i);
        joined += pieceOf(label, static_cast<int>(i));
        EXPECT_EQ(positionOf(label, static_cast<int>(i)).x, 0);
        EXPECT_LE(sizeOf(label, static_cast<int>(i)).width, 100);
        // Each piece knows its whole run.
        EXPECT_EQ(label->getTextByIndex(static_cast<int>(i)), chinese);
        if (i > 0) {
            EXPECT_EQ(positionOf(label, static_cast<int>(i)).y,
                      positionOf(label, static_cast<int>(i) - 1).y - std::floor(sizeOf(label, 0).height));
        }
        heights += std::floor(sizeOf(label, static_cast<int>(i)).height);
        widest = std::max(widest, std::floor(sizeOf(label, static_cast<int>(i)).width));
    }
    EXPECT_EQ(joined, chinese);
    // The first line's top is 3 above the label's top edge, and the lines follow without a gap.
    EXPECT_EQ(positionOf(label, 0).y + sizeOf(label, 0).height, 203);
    EXPECT_EQ(rendered.height, heights + 1);
    EXPECT_NEAR(rendered.width, widest + 4, 1.0f);
    EXPECT_EQ(label->getSubControlByName(chinese.c_str()), label->getSubControlByIndex(0));

    // A Latin word that would overflow goes whole onto the next line; the space stays behind.
    const float room = width("hello w", 20) + 1;
    CCControlRichLabel* latin = add(CCSize(room, 200), "");
    latin->setDefaultFontSize(20);
    latin->setString("hello world 你好");
    latin->getRenderSize();
    ASSERT_EQ(latin->getElementCount(), 3u);
    EXPECT_EQ(pieceOf(latin, 0), "hello ");
    EXPECT_EQ(pieceOf(latin, 1), "world ");
    EXPECT_EQ(pieceOf(latin, 2), "你好");
    EXPECT_LT(positionOf(latin, 1).y, positionOf(latin, 0).y);
    EXPECT_LT(positionOf(latin, 2).y, positionOf(latin, 1).y);
}

TEST_F(RichLabels, ApplyNestedStylesAndAlignRunsOfOneLineVertically) {
    start("");
    CCControlRichLabel* label = add(CCSize(400, 100),
                                    "<font color='#FF0000'>a<font size='24'>b</font>c</font><b>x</b>y"
                                    "<vert_alignment value='bottom'><font size='12'>d</font></vert_alignment>"
                                    "<vert_alignment value='top'><font size='12'>e</font></vert_alignment>");
    label->getRenderSize();
    ASSERT_EQ(label->getElementCount(), 7u);
    auto* a = dynamic_cast<CCLabelTTF*>(label->getSubControlByIndex(0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getColor().r, 255);
    EXPECT_EQ(a->getColor().g, 0);
    EXPECT_GT(sizeOf(label, 1).height, sizeOf(label, 0).height);
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(label->getSubControlByIndex(2))->getColor().g, 0);
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(label->getSubControlByIndex(4))->getColor().g, 255);
    // The line is as high as "b"; the default centres the others, bottom and top put them at the line's edges.
    const float top = positionOf(label, 1).y + sizeOf(label, 1).height;
    const float lineBottom = positionOf(label, 1).y;
    const int lineHeight = static_cast<int>(sizeOf(label, 1).height);
    const int small = static_cast<int>(sizeOf(label, 0).height);
    EXPECT_EQ(positionOf(label, 0).y, top - small - (lineHeight - small) / 2);
    EXPECT_EQ(positionOf(label, 5).y, lineBottom);
    EXPECT_EQ(positionOf(label, 6).y + sizeOf(label, 6).height, top);

    // The glyph cache is asked for by a flag, with the font named or the default one.
    CCControlRichLabel* cached = add(CCSize(400, 100),
                                     "<font name='x' ftc='true'>t</font><font ftc='1'>u</font>"
                                     "<font ftc='no'>v</font>");
    cached->getRenderSize();
    ASSERT_EQ(cached->getElementCount(), 3u);
    EXPECT_TRUE(dynamic_cast<CCLabelFTC*>(cached->getSubControlByIndex(0)));
    EXPECT_TRUE(dynamic_cast<CCLabelFTC*>(cached->getSubControlByIndex(1)));
    EXPECT_TRUE(dynamic_cast<CCLabelTTF*>(cached->getSubControlByIndex(2)));
}

TEST_F(RichLabels, ReportBothHalvesOfAWrappedLinkToTheScript) {
    start("");
    run(R"(
        chat = CCControlRichLabel:create(CCSize(120, 100), "")
        chat:setPosition(CCPoint(-300, -100))
        chat:setDefaultFontSize(20)
        chat:setString("<a href='id7'><b>一二三四五六七八九十</b></a>")
        root:addChild(chat)
        chat:addLinkTouchEventHandler(function(target) note(target) end)
        function centre(i)
            local node = chat:getSubControlByIndex(i)
            local size = node:getContentSize()
            local p = node:convertToWorldSpace(CCPoint(size.width / 2, size.height / 2))
            return math.floor(p.x) .. ' ' .. math.floor(p.y)
        end
    )");
    frames(2);
    EXPECT_EQ(eval("chat:getSubControlByIndex(2)"), "nil");
    EXPECT_EQ(eval("chat:getSubControlByIndex(-1)"), "nil");
    EXPECT_EQ(eval("chat:getSubControlByIndex(0):getTag() .. chat:getSubControlByIndex(1):getTag()"), "01");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(eval("centre(" + std::to_string(i) + ")").c_str(), "%f %f", &x, &y), 2);
        tap(x, y);
        EXPECT_EQ(eval("logged()"), "id7");
    }
    // The layout holds still, so a press survives the frames it lasts.
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(eval("centre(1)").c_str(), "%f %f", &x, &y), 2);
    run("held = chat:getSubControlByIndex(1)");
    down(x, y);
    frames(5);
    up(x, y);
    EXPECT_EQ(eval("logged()"), "id7");
    EXPECT_EQ(eval("held == chat:getSubControlByIndex(1)"), "true");
    run("chat:removeTouchLinkEventHandler() chat:removeTouchLinkEventHandler()");
    tap(x, y);
    EXPECT_EQ(eval("logged()"), "");
}

TEST_F(RichLabels, OfferTheScriptInterface) {
    start("");
    run(R"(
        label = CCControlRichLabel:create()
        assert(tolua.type(label) == "CCControlRichLabel")
        assert(RT_TEXT == 0 and RT_LINK == 1 and RT_SPRITE == 2 and RT_ANIMSPRITE == 3 and RT_SPLIT == 4)
        assert(RT_SPECIAL == 5 and RLM_ALL == 0 and RLM_TEXT == 1 and ST_NONE == 0 and ST_FLY_BUTTON == 1)
        assert(VF_TOP_ALIGNED == 0 and VF_BOTTOM_ALIGNED == 1 and VF_CENTER_ALIGNED == 2)
        assert(label:getDefaultFontName() == "黑体" and label:getDefaultFontSize() == 12)
        assert(label:getLineSpacing() == 3)
        label:init(CCSize(100, 50), "")
        label:setString("")
        local size = label:getRenderSize()
        empty = size.width .. 'x' .. size.height
        label:setLineSpacing(10)
        label:setString("one<br><br>two")
        label:appendString("three")
    )");
    EXPECT_EQ(eval("empty"), "4x4");
    EXPECT_EQ(eval("label:getString()"), "one<br><br>two");
    EXPECT_EQ(eval("label:getTextByIndex(0) .. label:getTextByIndex(1) .. label:getTextByIndex(2)"), "onetwothree");
    EXPECT_EQ(eval("label:getTextByIndex(3)"), "nil");
    EXPECT_EQ(eval("label:getSubControlByName('two') == label:getSubControlByIndex(1)"), "true");
    EXPECT_EQ(eval("label:getSubControlByName('tw')"), "nil");
    // With spacing 10 the empty line between costs 12 more than the line's own height and 2.
    EXPECT_EQ(eval("label:getSubControlByIndex(0):getPositionY() - label:getSubControlByIndex(1):getPositionY() - "
                   "math.floor(label:getSubControlByIndex(0):getContentSize().height)"),
              "14");
}

TEST_F(RichLabels, AppendBelowWhatIsShownWithoutMovingIt) {
    start("");
    CCControlRichLabel* label = add(CCSize(200, 100), "");
    label->setString("<hori_alignment value='centre'>first</hori_alignment>");
    // The pending layout runs before the append, so neither is lost.
    label->appendString("<hori_alignment value='centre'>second</hori_alignment>");
    ASSERT_EQ(label->getElementCount(), 2u);
    const CCPoint first = positionOf(label, 0);
    EXPECT_NEAR(first.x, (200 - sizeOf(label, 0).width) / 2, 1.0f);
    EXPECT_EQ(positionOf(label, 1).y, first.y - std::floor(sizeOf(label, 0).height));
    // Appends continue the open line; ending it aligns that line only, once.
    label->appendString("-more<br>");
    label->appendString("third<br>");
    frames(3);
    ASSERT_EQ(label->getElementCount(), 4u);
    EXPECT_TRUE(positionOf(label, 0).equals(first));
    const float lineTwo = sizeOf(label, 1).width + sizeOf(label, 2).width;
    EXPECT_NEAR(positionOf(label, 1).x, (200 - lineTwo) / 2, 1.0f);
    EXPECT_NEAR(positionOf(label, 2).x, positionOf(label, 1).x + sizeOf(label, 1).width, 1.0f);
    EXPECT_EQ(positionOf(label, 3).x, 0);
    EXPECT_EQ(label->getString(), "<hori_alignment value='centre'>first</hori_alignment>");

    // A relayout a caller asks for lays out only the stored markup, from the top; in append mode its line stays
    // open.
    label->setContentSize(CCSize(200, 100));
    frames(1);
    ASSERT_EQ(label->getElementCount(), 1u);
    EXPECT_EQ(positionOf(label, 0).y, first.y);
    EXPECT_EQ(positionOf(label, 0).x, 0);

    // A new label fed only by appends starts at its top.
    CCControlRichLabel* fed = add(CCSize(200, 100), "");
    fed->appendString("a");
    EXPECT_EQ(positionOf(fed, 0).y + sizeOf(fed, 0).height, 103);
}

TEST_F(RichLabels, LayOutOnlyInARunningSceneAndAreFreedWhenNeverShown) {
    start("");
    Ref<CCControlRichLabel> hidden = CCControlRichLabel::create(CCSize(100, 50), "x");
    frames(2);
    EXPECT_TRUE(hidden->isSingleReference());
    EXPECT_EQ(hidden->getElementCount(), 0u);

    // Taken out and put back, it follows its text again.
    myCCScene* scene = myCCDirector::sharedDirector()->getRunningScene();
    scene->addChild(hidden);
    frames(1);
    EXPECT_EQ(pieceOf(hidden, 0), "x");
    hidden->removeFromParentAndCleanup(true);
    hidden->setString("y");
    scene->addChild(hidden);
    frames(1);
    EXPECT_EQ(pieceOf(hidden, 0), "y");
    // Two texts in one frame cost one layout, of the second.
    const myCCNode* before = hidden->getSubControlByIndex(0);
    hidden->setString("p");
    hidden->setString("q");
    EXPECT_EQ(hidden->getSubControlByIndex(0), before);
    frames(1);
    EXPECT_EQ(pieceOf(hidden, 0), "q");
    scene->removeChild(hidden, true);

    // An image that never comes keeps no label alive.
    hidden->setString("<img name='/res/missing.png' image='main' width='5' height='5'/>");
    scene->addChild(hidden);
    frames(2);
    ASSERT_EQ(hidden->getElementCount(), 1u);
    scene->removeChild(hidden, true);
    frames(1);
    EXPECT_TRUE(hidden->isSingleReference());

    // A copy takes the markup and the default font, not the spacing.
    hidden->setLineSpacing(10);
    hidden->setDefaultFontName("x");
    Ref<CCControlRichLabel> copy = static_cast<CCControlRichLabel*>(hidden->clone(nullptr));
    EXPECT_EQ(copy->getString(), hidden->getString());
    EXPECT_EQ(copy->getDefaultFontName(), "x");
    EXPECT_EQ(copy->getLineSpacing(), 3);
}

TEST_F(RichLabels, ShowAnImageOnceItArrivesAndThenStopRebuilding) {
    start("");
    myResService* service = myResService::sharedResService();
    service->SetGameRootPath(directory.path() + "/");
    service->AddDevelopFilePack("/res", "develop");
    std::filesystem::create_directories(directory / "res");
    std::vector<uint8_t> red(12 * 12 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    CCImage image;
    ASSERT_TRUE(image.myinitWithImageData(red.data(), static_cast<int>(red.size()), kImageFormatRawData, 12, 12, 8));
    ASSERT_TRUE(image.saveToFile((directory / "res/red.png").c_str(), false));

    CCControlRichLabel* label = add(CCSize(300, 100),
                                    "<font size='30'>Go</font><img name='/res/red.png' image='main' width='12' "
                                    "height='12'/><a href='gate'>to the gate</a>",
                                    CCPoint(-200, 0));
    frames(1);
    label->appendString("<br>and more");
    ASSERT_EQ(label->getElementCount(), 4u);
    EXPECT_EQ(label->getElement(1)->kind, RT_SPRITE);
    EXPECT_EQ(label->getElement(0)->kind, RT_TEXT);
    for (int i = 0; i < 300 && sizeOf(label, 1).width == 0; ++i) frames(1);
    ASSERT_EQ(sizeOf(label, 1).width, 12);
    frames(3);
    // The image is aligned by its real size, in the middle of the line "Go" makes.
    ASSERT_EQ(label->getElementCount(), 4u);
    const myCCNode* sprite = label->getSubControlByIndex(1);
    const int lineHeight = static_cast<int>(sizeOf(label, 0).height);
    const float lineTop = positionOf(label, 0).y + sizeOf(label, 0).height;
    EXPECT_EQ(positionOf(label, 1).y, lineTop - 12 - (lineHeight - 12) / 2);
    const CCPoint centre = positionOf(label, 1) + CCPoint(6, 6) + CCPoint(-200, 0);
    EXPECT_EQ(pixelAt(centre.x, centre.y), 0xFF0000FFu);
    saveFrame("rich_label.png");
    // Nothing asks for another layout: the same nodes stay, the appended text included.
    frames(5);
    EXPECT_EQ(label->getSubControlByIndex(1), sprite);
    EXPECT_EQ(pieceOf(label, 3), "and more");
    EXPECT_EQ(label->getLinkTargets(), std::vector<std::string>{"gate"});

    // A markup button's nine-slice background comes from the same image.
    CCControlRichLabel* buttons =
        add(CCSize(100, 40), "<button href='b' bg='/res/red.png:main' width='20' height='20'/>", CCPoint(100, 0));
    frames(1);
    auto* button = dynamic_cast<CCControlButton*>(buttons->getSubControlByIndex(0));
    ASSERT_TRUE(button);
    auto* background = dynamic_cast<CCScale9SpriteUI*>(button->getBackgroundSpriteForState(CCControlStateNormal));
    ASSERT_TRUE(background);
    for (int i = 0; i < 300 && !background->isUISourceLoaded(); ++i) frames(1);
    frames(1);
    const CCPoint middle = button->convertToWorldSpace(CCPoint(10, 10));
    EXPECT_EQ(pixelAt(middle.x, middle.y), 0xFF0000FFu);

    // With the clip on, an image that overflows the label is cut at its right edge.
    CCControlRichLabel* clipped =
        add(CCSize(6, 20), "<img name='/res/red.png' image='main' width='12' height='12'/>", CCPoint(-100, 100));
    clipped->setClipEnabled(true);
    frames(1);
    for (int i = 0; i < 300 && clipped->getSubControlByIndex(0)->getContentSize().width == 0; ++i) frames(1);
    frames(1);
    const CCPoint inside = clipped->getSubControlByIndex(0)->convertToWorldSpace(CCPoint(3, 6));
    EXPECT_EQ(pixelAt(inside.x, inside.y), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(inside.x + 6, inside.y), 0x000000FFu);

    // A new label of an image that is already there shows it in its first layout and asks for no other.
    CCControlRichLabel* again =
        add(CCSize(40, 20), "<img name='/res/red.png' image='main' width='12' height='12'/>", CCPoint(100, 100));
    frames(1);
    myCCNode* shown = again->getSubControlByIndex(0);
    EXPECT_EQ(shown->getContentSize().width, 12);
    frames(3);
    EXPECT_EQ(again->getSubControlByIndex(0), shown);
}

TEST_F(RichLabels, ReadANumberPastAnySizeAsNone) {
    // A font of 3e9 points once reached an int conversion, and an image of 3e9 wrapped the pen.
    start("");
    const auto rendered = [&](const std::string& markup) {
        CCControlRichLabel* label = add(CCSize(200, 100), markup.c_str());
        const CCSize size = label->getRenderSize();
        label->removeFromParentAndCleanup(true);
        return size;
    };
    const CCSize none = rendered("<font size='none'>ab</font>");
    const CCSize noImage = rendered("ab<img src='none.png' width='4' height='none'/>");
    for (const char* size : {"3e9", "-3e9", "1e39", "nan", "inf"}) {
        const CCSize font = rendered(std::string("<font size='") + size + "'>ab</font>");
        EXPECT_EQ(font.width, none.width) << size;
        EXPECT_EQ(font.height, none.height) << size;
        const CCSize image = rendered(std::string("ab<img src='none.png' width='4' height='") + size + "'/>");
        EXPECT_EQ(image.height, noImage.height) << size;
    }
}

TEST_F(RichLabels, LayOutAWidthSpacingOrPaddingAtTheEndsOfTheirRange) {
    // What a script may give: a width past float's range, and a spacing or padding that a huge number saturated to.
    start("");
    constexpr float kEndless = std::numeric_limits<float>::infinity();
    for (const float wide : {1e30f, kEndless}) {
        CCControlRichLabel* label = add(CCSize(wide, 100), "ab cd ef");
        label->getRenderSize();
        EXPECT_EQ(pieceOf(label, 0), "ab cd ef") << wide;
        label->removeFromParentAndCleanup(true);
    }
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    for (const int spacing : {kMost, kLeast}) {
        for (const int padding : {kMost, kLeast, 0}) {
            CCControlRichLabel* label = add(CCSize(200, 100), "ab<br>cd<br><br>ef");
            label->setLineSpacing(spacing);
            label->setPadding(padding);
            label->needsLayout();
            const CCSize size = label->getRenderSize();
            label->appendString("<br>gh<br>");
            EXPECT_FALSE(std::isnan(size.width) || std::isnan(size.height)) << spacing << ", " << padding;
            label->removeFromParentAndCleanup(true);
        }
    }
}

TEST_F(RichLabels, EndHostileMarkupPromptlyAndCleanly) {
    // Chat comes from other players: what the label shows, the memory it takes and the work it does to lay the markup
    // out are linear in the markup's length, however it is shaped.
    start("");
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "<font color='#00FF00'>";
    nested += "deep";
    for (int i = 0; i < 200; ++i) nested += "</font>";
    std::string unclosedBold;
    for (int i = 0; i < 400; ++i) unclosedBold += "<b>";
    unclosedBold += "z";
    const std::string longValue = "<font color='#" + std::string(20000, 'A') + "'>v</font>";
    const std::string longLink = "<a href='" + std::string(50000, 'h') + "'>l</a>";
    // Costly shapes. Unclosed elements are text, one run that wraps on a line for every few characters: each of its
    // pieces once held the whole run. A long link wraps too, and each piece once held the whole target twice more.
    // Links nested as deep as elements go around many breaks once copied every enclosing element for each segment.
    std::string unclosed;
    while (unclosed.size() < 16 * 1024) unclosed += "<a>t";
    std::string wrappedLink = "<a href='" + std::string(4000, 'h') + "'>";
    while (wrappedLink.size() < 16 * 1024) wrappedLink += "word ";
    wrappedLink += "</a>";
    std::string deepLinks;
    for (size_t i = 0; i < myCCMiniHtmlParser::kMaxDepth; ++i) deepLinks += "<a href='" + std::string(60, 'h') + "'>";
    while (deepLinks.size() < 8 * 1024) deepLinks += "t<br>";
    for (size_t i = 0; i < myCCMiniHtmlParser::kMaxDepth; ++i) deepLinks += "</a>";

    // Each element is a node with a texture of at most a line, and takes a few bytes of markup at least.
    constexpr size_t kBytesPerMarkupByte = 1024, kSlack = 1 << 20;
    constexpr size_t kStepsPerMarkupByte = myCCMiniHtmlParser::kMaxDepth + 3 + 2;
    for (const std::string& markup : {nested, unclosedBold, longValue, longLink, std::string("<img/><a>b</a><"),
                                      unclosed, wrappedLink, deepLinks}) {
        SCOPED_TRACE(markup.substr(0, 40));
        HeapPeak peak;
        CCControlRichLabel* label = add(CCSize(200, 100), markup.c_str());
        const CCSize size = label->getRenderSize();
        EXPECT_LE(peak.bytes(), kBytesPerMarkupByte * markup.size() + kSlack);
        EXPECT_LE(label->getLayoutSteps(), kStepsPerMarkupByte * markup.size());
        EXPECT_GE(size.height, 4);
        EXPECT_GT(label->getElementCount(), 0u);
        EXPECT_LE(label->getElementCount(), markup.size() / 4 + 1);
        label->removeFromParentAndCleanup(true);
    }
}

}  // namespace
}  // namespace quellix
