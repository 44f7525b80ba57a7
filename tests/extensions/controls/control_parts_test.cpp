/*
 * Tests the controls directly from C++, with a recording engine in place of Lua where script
 * handlers matter. Each test starts with a drawing context, a captured log and a white 30 × 30
 * image in a temporary directory. Many cases sit at the edges of the input: missing images, null
 * parts, zero sizes and counts far too large. A Ref holds the objects that must outlast a frame,
 * and tests of released handlers call `draw.endFrame()` before they look at what the engine was
 * given back.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "extensions/controls/check_button.h"
#include "extensions/controls/control.h"
#include "extensions/controls/scale9_sprite.h"
#include "extensions/controls/scroll/control_scroll_view.h"
#include "extensions/controls/scroll/scroll_view.h"
#include "extensions/controls/slider.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/texture_cache.h"
#include "support/draw_fixture.h"
#include "support/heap_peak.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

class ControlParts : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test's body, so no test draws
        // without a context.
        ASSERT_TRUE(draw.gl);
        // Four bytes a pixel make 3600 bytes, all 255: opaque white.
        std::vector<uint8_t> pixels(30 * 30 * 4, 255);
        CCImage image;
        ASSERT_TRUE(
            image.myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData, 30, 30, 8));
        ASSERT_TRUE(image.saveToFile(image30.c_str(), false));
    }
    // An engine that one test installed must not receive the handlers of the next.
    void TearDown() override { myCCScriptEngineManager::purgeSharedManager(); }

    LogCapture log;
    DrawFixture draw{320, 240};
    TempDirectory directory;
    // Members are initialised in the order of their declaration, so this has to stay below
    // `directory`.
    std::string image30 = directory / "square.png";
};

TEST_F(ControlParts, GiveAFunctionOfSeveralEventsBackOnceWithItsLastInvocation) {
    RecordingScriptEngine& engine = RecordingScriptEngine::install();
    Ref<CCControl> control = CCControl::create();
    // One handler now serves two events. It may go back to the engine only when the second
    // registration goes, since a script function given back early could no longer be called for
    // the event that is left.
    control->addTargetWithActionForControlEvents(7, CCControlEventTouchDown | CCControlEventTouchUpInside);
    control->removeTargetWithActionForControlEvents(7, CCControlEventTouchDown);
    draw.endFrame();
    EXPECT_THAT(engine.removedHandlers, testing::IsEmpty());
    EXPECT_EQ(control->dispatchListforControlEvent(CCControlEventTouchUpInside).front()->getHandler(), 7);
    // The -1 names no handler: it takes off what the event still has, here 7.
    control->removeTargetWithActionForControlEvents(-1, CCControlEventTouchUpInside);
    draw.endFrame();
    EXPECT_THAT(engine.removedHandlers, testing::ElementsAre(7));
    // With the control, too.
    control->addTargetWithActionForControlEvents(9, 0xFFF);
    // The mask 0xFFF registered handler 9 for twelve event bits at once, yet the list below must
    // show it a single time.
    control = nullptr;
    draw.endFrame();
    EXPECT_THAT(engine.removedHandlers, testing::ElementsAre(7, 9));
}

TEST_F(ControlParts, IntersectRectangles) {
    struct {
        CCRect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        {{-5, 0, 10, 10}, {0, -5, 10, 10}, {0, 0, 5, 5}},
    };
    // Rectangles are x, y, width, height. In the third case x runs from -5 to 5 and from 0 to 10,
    // which share 0 to 5, and y does the same the other way round. In the second nothing is
    // shared: the origin is still the larger of each pair, 20, and the size is held at 0 where 10
    // - 20 would be negative.
    for (const auto& c : cases) {
        const CCRect r = CCControlUtils::CCRectInsect(c.a, c.b);
        EXPECT_TRUE(r.equals(c.expected))
            << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    }
}

TEST_F(ControlParts, RefuseNineSliceSpritesWithoutAnImage) {
    EXPECT_EQ(CCScale9Sprite::create(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(CCScale9Sprite::create((directory / "none.png").c_str()), nullptr);
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    // The failed assertion is only logged: the null name still returns null, and the calls after
    // it run.
    EXPECT_THAT(log.take(), testing::HasSubstr("assertion failed:(file != NULL) Invalid file for sprite"));
    // A frame group shorter than its kind needs gives no insets.
    Ref<myCCSpriteFrame> frame = makeRef<myCCSpriteFrame>();
    // Two rectangles are too few for this value, so the insets must stay zero instead of being
    // read from past the end of the group.
    frame->setRectGroupValue(3);
    frame->getRectGroup() = {CCRect(0, 0, 1, 1), CCRect(1, 1, 1, 1)};
    EXPECT_TRUE(CCScale9Sprite::capInsetsOfFrame(frame).equals(CCRect()));
    frame->setRectGroupValue(1);
    frame->getRectGroup()[1] = CCRect(10, 0, 20, 30);
    const CCRect insets = CCScale9Sprite::capInsetsOfFrame(frame);
    // The second rectangle starts at 10 and is 20 wide, so the centre is a line of no width at its
    // right edge, 10 + 20 = 30.
    EXPECT_EQ(insets.origin.x, 30);
    EXPECT_EQ(insets.size.width, 0);
    EXPECT_EQ(insets.size.height, 30);
}

/// The nine pieces of a nine-slice sprite.
std::vector<myCCSprite*> piecesOf(CCScale9Sprite* sprite) {
    std::vector<myCCSprite*> pieces;
    // The pieces lie two levels down: the sprite's children are batches, and the children of a
    // batch are the pieces. The casts rely on that.
    for (CCObject* batch : *sprite->getChildren()) {
        for (CCObject* piece : *static_cast<myCCNode*>(batch)->getChildren()) {
            pieces.push_back(static_cast<myCCSprite*>(piece));
        }
    }
    return pieces;
}

TEST_F(ControlParts, CutNineSliceSpritesThatStayVisibleAndApart) {
    Ref<CCScale9Sprite> sprite = CCScale9Sprite::create(image30.c_str());
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->getCapInsets().equals(CCRect()));
    // The real content size is the rectangle given, not the whole image that a zero one stands for.
    EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(30, 30)));
    EXPECT_TRUE(sprite->getRealContentSize().equals(CCSize(0, 0)));
    EXPECT_TRUE(
        CCScale9Sprite::create(image30.c_str(), CCRect(5, 5, 20, 10))->getRealContentSize().equals(CCSize(20, 10)));
    sprite->setCapInsets(CCRect(10, 10, 10, 10));
    // The pieces are fetched anew after each change, because new insets may cut new ones and leave
    // old pointers stale.
    ASSERT_EQ(piecesOf(sprite).size(), 9u);
    for (myCCSprite* piece : piecesOf(sprite)) EXPECT_EQ(piece->getOpacity(), 255);

    // The resized copy has pieces of its own; the source keeps all nine.
    Ref<CCScale9Sprite> copy = sprite->resizableSpriteWithCapInsets(CCRect(5, 5, 20, 20));
    EXPECT_EQ(piecesOf(sprite).size(), 9u);
    EXPECT_EQ(piecesOf(copy).size(), 9u);
    EXPECT_EQ(sprite->getChildren()->count(), 1u);

    // A centre without width leaves the edges the whole sizable length, without dividing by it.
    sprite->setCapInsets(CCRect(10, 10, 0, 10));
    // The left edge of 10, the centre of 0 and the right edge of 20 make up the image's 30. At a
    // width of 100 that leaves 70 for the centre, and 70 / 0 would give an infinite scale. The
    // visit comes before the checks so that a layout put off until drawing is done too.
    sprite->setContentSize(CCSize(100, 50));
    sprite->visit();
    for (myCCSprite* piece : piecesOf(sprite)) {
        EXPECT_TRUE(std::isfinite(piece->getPosition().x) && std::isfinite(piece->getPosition().y));
        EXPECT_TRUE(std::isfinite(piece->getScaleX()) && std::isfinite(piece->getScaleY()));
    }
}

TEST_F(ControlParts, KeepAScrollViewsContainerAliveWhileItIsInUse) {
    Ref<CCScrollView> view = CCScrollView::create(CCSize(100, 100));
    ASSERT_TRUE(view);
    myCCNode* container = view->getContainer();
    // The view is given the container it already has. Letting go of the old one before taking hold
    // of the new one would destroy it, as this test holds only a plain pointer.
    view->setContainer(container);
    // Neither a null container nor the removal of all children may take the container away; the
    // calls below still need it.
    view->setContainer(nullptr);
    view->removeAllChildrenWithCleanup(true);
    view->setContentSize(CCSize(100, 300));
    view->setContentOffset(CCPoint(0, -50));
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_EQ(view->getContentOffset().y, -50);
    // The lowest offset is the view's height less the content's, 100 - 300 = -200, so the -50 set
    // above lies in range and is kept as it is.
    EXPECT_EQ(view->minContainerOffset().y, -200);
}

TEST_F(ControlParts, CopyACheckButtonThatShowsItsBoxAndMark) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(image30);
    ASSERT_TRUE(texture);
    Ref<CCControlCheckButton> check = CCControlCheckButton::create(
        myCCSprite::create(), myCCSprite::createWithTexture(texture), myCCSprite::createWithTexture(texture));
    check->setSelected(true);
    Ref<CCControlCheckButton> copy = static_cast<CCControlCheckButton*>(check->clone(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getState(), CCControlStateSelected);
    ASSERT_TRUE(copy->getSelectedSprite() && copy->getBackgroundSprite());
    // The copy's sprites must be its own children, not just pointers to sprites that the source
    // shows, or the copy would draw nothing.
    EXPECT_EQ(copy->getSelectedSprite()->getParent(), copy.get());
    EXPECT_EQ(copy->getBackgroundSprite()->getParent(), copy.get());
    EXPECT_TRUE(copy->getSelectedSprite()->isVisible());
    EXPECT_NE(copy->getSelectedSprite(), check->getSelectedSprite());
    EXPECT_EQ(copy->getContentSize().width, 30);
}

TEST_F(ControlParts, ShowAndTakeThePerStateTablesAsDictionaries) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(image30);
    ASSERT_TRUE(texture);
    Ref<CCControlCheckButton> check = CCControlCheckButton::create(
        myCCSprite::create(), myCCSprite::createWithTexture(texture), myCCSprite::createWithTexture(texture));
    check->setTitleForState("off", CCControlStateNormal);
    check->setTitleColorForState({1, 2, 3}, CCControlStateHighlighted);

    // The keys are the state's number as decimal text: "1" for normal, "2" for highlighted and "8"
    // for selected.
    CCDictionary* titles = check->getTitleDispatchTable();
    ASSERT_TRUE(titles);
    const auto* normal = dynamic_cast<const CCString*>(titles->objectForKey("1"));
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->text(), "off");
    const auto* color = dynamic_cast<const CCColor3bObject*>(check->getTitleColorDispatchTable()->objectForKey("2"));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->value, (ccColor3B{1, 2, 3}));

    Ref<CCDictionary> replacement = makeRef<CCDictionary>();
    replacement->setObject(CCString::create("on"), "8");
    replacement->setObject(CCString::create("ignored"), "selected");
    // This key is 2^32 + 1. Cut to 32 bits it would become 1, the normal state, and replace "off",
    // which the check below would notice.
    replacement->setObject(CCString::create("past int"), "4294967297");
    check->setTitleDispatchTable(replacement);
    EXPECT_STREQ(check->getTitleForState(CCControlStateSelected)->getCString(), "on");
    EXPECT_STREQ(check->getTitleForState(CCControlStateNormal)->getCString(), "off") << "states left out keep theirs";
    Ref<CCDictionary> colors = makeRef<CCDictionary>();
    colors->setObject(CCColor3bObject::create({9, 8, 7}), "1");
    check->setTitleColorDispatchTable(colors);
    EXPECT_EQ(check->getTitleColorForState(CCControlStateNormal), (ccColor3B{9, 8, 7}));
    // A null table has to be accepted without a crash.
    check->setTitleDispatchTable(nullptr);
    // The table hands out the very sprite that the button uses, not a copy.
    EXPECT_EQ(check->getBackgroundSpriteDispatchTable()->objectForKey("1"),
              check->getBackgroundSpriteForState(CCControlStateNormal));
}

TEST_F(ControlParts, RefuseSlidersWithoutSpritesAndValueAThinOneAtItsMinimum) {
    EXPECT_EQ(CCControlSlider::create(CCScale9Sprite::create(image30.c_str()), nullptr, myCCSprite::create()), nullptr);
    Ref<CCControlSlider> slider = CCControlSlider::create(
        CCScale9Sprite::create(image30.c_str()), CCScale9Sprite::create(image30.c_str()), myCCSprite::create());
    ASSERT_TRUE(slider);
    // Without any width there is no track to divide the position by, so the value has to come out
    // as the minimum, 0.
    slider->setContentSize(CCSize(0, 20));
    EXPECT_EQ(slider->valueForLocation(CCPoint(10, 0)), 0);
    // Null is refused here too: the slider keeps the thumb it has.
    slider->setThumbSprite(nullptr);
    EXPECT_TRUE(slider->getThumbSprite());
}

TEST_F(ControlParts, ReadAListThatGrewWithoutAReloadWithinItsPositions) {
    Ref<CCControlScrollView> list = CCControlScrollView::create(CCSize(100, 100), CCSize(100, 20), 3);
    ASSERT_TRUE(list);
    // The count grows while the positions laid out are still those of 3 cells, so a lookup must
    // stop at their end. The last index allowed is 5000 - 1.
    list->setCellNum(5000);
    EXPECT_LE(list->getCurrentCellIndex(), 4999u);
    list->scrollToCell(4000);
    // A negative count is held to 0, and scrolling in the empty list must leave the index at 0.
    list->setCellNumber(-3);
    EXPECT_EQ(list->getCellNum(), 0u);
    list->scrollToCell(7);
    EXPECT_EQ(list->getCurrentCellIndex(), 0u);
}

// A layout's "CellNum" of -1, or a script's count past what a phone holds, asks for four billion cells: the list holds
// the count to its limit, so laying it out and scrolling it take memory and time of that limit, not of the count.
TEST_F(ControlParts, HoldAHugeCellCountToTheLimitOfALaidOutList) {
    // Runs once with cells of one size and once with a cell that has a size of its own.
    for (const bool sizedCells : {false, true}) {
        Ref<CCControlScrollView> list = CCControlScrollView::create(CCSize(100, 100), CCSize(100, 20), 3);
        ASSERT_TRUE(list);
        if (sizedCells) list->setCellSizeAtIndex(CCSize(100, 30), 2);
        // The measuring starts after the list exists, so the peak covers only what the huge counts
        // cost.
        HeapPeak peak;
        // The sum is 4294967295, what -1 becomes as an unsigned 32-bit number, passed as a
        // floating-point value.
        list->setCellNumber(-1.0 + 4294967296.0);
        EXPECT_EQ(list->getCellNum(), CCTableView::kMaxCells);
        list->setCellNum(UINT32_MAX);
        EXPECT_EQ(list->getCellNum(), CCTableView::kMaxCells);
        list->reloadData();
        list->scrollToCell(UINT32_MAX - 1);
        EXPECT_LT(list->getCurrentCellIndex(), CCTableView::kMaxCells) << sizedCells;
        // Inserting into a full list must not push the count over the limit.
        list->insertCellAtIndex(0);
        EXPECT_EQ(list->getCellNum(), CCTableView::kMaxCells);
        // Positions of a float each, and the cells that fill the view.
        EXPECT_LT(peak.bytes(), CCTableView::kMaxCells * sizeof(float) + (1u << 20)) << sizedCells;
    }
}

}  // namespace
}  // namespace quellix
