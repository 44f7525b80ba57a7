#include <gmock/gmock.h>

#include <cmath>

#include "extensions/controls/control.h"
#include "extensions/controls/scale9_sprite.h"
#include "extensions/controls/scroll_view.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_frame.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

class ControlParts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        std::vector<uint8_t> pixels(30 * 30 * 4, 255);
        CCImage image;
        ASSERT_TRUE(
            image.myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData, 30, 30, 8));
        ASSERT_TRUE(image.saveToFile(image30.c_str(), false));
    }
    void TearDown() override { myCCScriptEngineManager::purgeSharedManager(); }

    LogCapture log;
    DrawFixture draw{320, 240};
    TempDirectory directory;
    std::string image30 = directory / "square.png";
};

TEST_F(ControlParts, GiveAFunctionOfSeveralEventsBackOnceWithItsLastInvocation) {
    RecordingScriptEngine& engine = RecordingScriptEngine::install();
    Ref<CCControl> control = CCControl::create();
    control->addTargetWithActionForControlEvents(7, CCControlEventTouchDown | CCControlEventTouchUpInside);
    control->removeTargetWithActionForControlEvents(7, CCControlEventTouchDown);
    draw.endFrame();
    EXPECT_THAT(engine.removedHandlers, testing::IsEmpty());
    EXPECT_EQ(control->dispatchListforControlEvent(CCControlEventTouchUpInside).front()->getHandler(), 7);
    control->removeTargetWithActionForControlEvents(-1, CCControlEventTouchUpInside);
    draw.endFrame();
    EXPECT_THAT(engine.removedHandlers, testing::ElementsAre(7));
    // With the control, too.
    control->addTargetWithActionForControlEvents(9, 0xFFF);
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
    EXPECT_THAT(log.take(), testing::HasSubstr("assertion failed:(file != NULL) Invalid file for sprite"));
    // A frame group shorter than its kind needs gives no insets.
    Ref<myCCSpriteFrame> frame = makeRef<myCCSpriteFrame>();
    frame->setRectGroupValue(3);
    frame->getRectGroup() = {CCRect(0, 0, 1, 1), CCRect(1, 1, 1, 1)};
    EXPECT_TRUE(CCScale9Sprite::capInsetsOfFrame(frame).equals(CCRect()));
    frame->setRectGroupValue(1);
    frame->getRectGroup()[1] = CCRect(10, 0, 20, 30);
    const CCRect insets = CCScale9Sprite::capInsetsOfFrame(frame);
    EXPECT_EQ(insets.origin.x, 30);
    EXPECT_EQ(insets.size.width, 0);
    EXPECT_EQ(insets.size.height, 30);
}

/// The nine pieces of a nine-slice sprite.
std::vector<myCCSprite*> piecesOf(CCScale9Sprite* sprite) {
    std::vector<myCCSprite*> pieces;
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
    sprite->setCapInsets(CCRect(10, 10, 10, 10));
    ASSERT_EQ(piecesOf(sprite).size(), 9u);
    for (myCCSprite* piece : piecesOf(sprite)) EXPECT_EQ(piece->getOpacity(), 255);

    // The resized copy has pieces of its own; the source keeps all nine.
    Ref<CCScale9Sprite> copy = sprite->resizableSpriteWithCapInsets(CCRect(5, 5, 20, 20));
    EXPECT_EQ(piecesOf(sprite).size(), 9u);
    EXPECT_EQ(piecesOf(copy).size(), 9u);
    EXPECT_EQ(sprite->getChildren()->count(), 1u);

    // A centre without width leaves the edges the whole sizable length, without dividing by it.
    sprite->setCapInsets(CCRect(10, 10, 0, 10));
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
    view->setContainer(container);
    view->setContainer(nullptr);
    view->removeAllChildrenWithCleanup(true);
    view->setContentSize(CCSize(100, 300));
    view->setContentOffset(CCPoint(0, -50));
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_EQ(view->getContentOffset().y, -50);
    EXPECT_EQ(view->minContainerOffset().y, -200);
}

}  // namespace
}  // namespace quellix
