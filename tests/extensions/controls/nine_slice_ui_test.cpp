/*
 * Loads nine-slice sprites from a csprite file and checks their cap insets, sizes, children and
 * hold on a button. A sprite is made at once but its image comes later, so each test creates
 * sprites, runs framesUntil() until isUISourceLoaded() and then looks at what arrived. The
 * rectangle groups in kFrames decide the insets.
 */
#include "csprite_scene.h"
#include "extensions/controls/button.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// Frames of 40 × 30 with each kind of rectangle group, and one without.
constexpr const char* kFrames = R"({
    "images": [{"width": 40, "height": 30, "colour": [0, 255, 0]}],
    "animations": [
        {"name": "plain", "frames": [{"size": [40, 30]}]},
        {"name": "row", "frames": [{"size": [40, 30]}]},
        {"name": "column", "frames": [{"size": [40, 30]}]},
        {"name": "nine", "frames": [{"size": [40, 30]}]},
        {"name": "odd", "frames": [{"size": [40, 30]}]}],
    "groups": [
        {"animation": "row", "value": 1, "rects": [[0, 0, 10, 30], [10, 0, 20, 30], [30, 0, 10, 30]]},
        {"animation": "column", "value": 2, "flag": 1, "rects": [[0, 0, 40, 5], [0, 5, 40, 10], [0, 15, 40, 15]]},
        {"animation": "nine", "value": 3,
         "rects": [[0, 0, 1, 1], [0, 0, 1, 1], [0, 0, 1, 1], [0, 0, 1, 1], [4, 5, 30, 20]]},
        {"animation": "odd", "value": 7, "rects": [[1, 2, 3, 4], [1, 2, 3, 4]]}]})";

constexpr const char* kPath = "/res/frames_hd.csprite";

// Gives x, y, width and height as whole numbers; the casts drop a fraction, so 30.9 would read as
// 30.
std::string describe(const CCRect& r) {
    return std::to_string(static_cast<int>(r.origin.x)) + " " + std::to_string(static_cast<int>(r.origin.y)) + " " +
           std::to_string(static_cast<int>(r.size.width)) + " " + std::to_string(static_cast<int>(r.size.height));
}

class NineSliceUI : public CspriteScene {
protected:
    NineSliceUI() {
        decoder->Start();
        write("frames_hd.csprite", kFrames);
    }
};

TEST_F(NineSliceUI, TakeTheCapInsetsOfTheArrivedFramesGroup) {
    struct Case {
        const char* image;
        const char* insets;
    };
    // plain has no group and odd has one of value 7 with two rectangles, and both give zero
    // insets. column and nine take one rectangle as it stands, the second of three and the fifth
    // of five. row works out 10 + 20 = 30 for x and keeps the height of 30, with a width of 0.
    const Case cases[] = {
        {"plain", "0 0 0 0"},
        // Three side by side, the flag clear: the middle piece's right edge and height.
        {"row", "30 0 0 30"},
        {"column", "0 5 40 10"},
        {"nine", "4 5 30 20"},
        {"odd", "0 0 0 0"},
    };
    std::vector<Ref<CCScale9SpriteUI>> sprites;
    for (const Case& c : cases) sprites.push_back(CCScale9SpriteUI::createWithResCSpriteLoader(kPath, c.image));
    ASSERT_TRUE(framesUntil(
        [&] { return std::all_of(sprites.begin(), sprites.end(), [](auto& s) { return s->isUISourceLoaded(); }); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].image);
        EXPECT_EQ(describe(sprites[i]->getCapInsets()), cases[i].insets);
        EXPECT_EQ(sprites[i]->getOriginalSize().width, 40);
        EXPECT_EQ(sprites[i]->getContentSize().height, 30);
        EXPECT_EQ(sprites[i]->getResName(), kPath);
        EXPECT_EQ(sprites[i]->getImageName(), cases[i].image);
    }
}

TEST_F(NineSliceUI, LoadOnlyTheLastImageAskedForAndNothingForShortOrMissingNames) {
    LogCapture log;
    EXPECT_EQ(CCScale9SpriteUI::createWithResCSpriteLoader(nullptr, "plain"), nullptr);
    EXPECT_EQ(CCScale9SpriteUI::createWithResCSpriteLoader(kPath, nullptr), nullptr);
    Ref<CCScale9SpriteUI> none = CCScale9SpriteUI::createWithResCSpriteLoader("/", "plain");
    // Null names give no sprite at all, but this short path gives one that keeps its name and
    // stays empty.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getResName(), "/");
    Ref<CCScale9SpriteUI> missing = CCScale9SpriteUI::createWithResCSpriteLoader(kPath, "nobody");
    // The second request replaces the first, whose answer never comes.
    Ref<CCScale9SpriteUI> changed = CCScale9SpriteUI::createWithResCSpriteLoader("/res/absent.csprite", "plain");
    EXPECT_TRUE(changed->initWithResCspriteLoader(kPath, "nine"));
    ASSERT_TRUE(framesUntil([&] { return changed->isUISourceLoaded(); }));
    // Five more frames leave room for a late answer, which could overwrite the insets of nine.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(describe(changed->getCapInsets()), "4 5 30 20");
    EXPECT_FALSE(none->isUISourceLoaded());
    // missing asked for the same file as changed, which has arrived by now; the log line below
    // shows that its request was answered and is not still waiting.
    EXPECT_FALSE(missing->isUISourceLoaded());
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    EXPECT_THAT(log.take(), testing::HasSubstr("!! no Animation found with name: nobody"));
}

TEST_F(NineSliceUI, CopyItsOwnChildrenAndLoadTheImageAgain) {
    Ref<CCScale9SpriteUI> sprite = CCScale9SpriteUI::createWithResCSpriteLoader(kPath, "nine");
    ASSERT_TRUE(framesUntil([&] { return sprite->isUISourceLoaded(); }));
    sprite->addChild(myCCNode::create(), 3, 42);
    sprite->setPreferredSize(CCSize(100, 60));
    // The loaded sprite holds its own batch node beside the added one. The copy takes just the
    // added one and loads the image itself, which then brings a batch node of its own.
    Ref<CCScale9SpriteUI> copy = static_cast<CCScale9SpriteUI*>(sprite->clone(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->getTypeName(), "CCScale9SpriteUI");
    ASSERT_EQ(copy->getChildrenCount(), 1u) << "the added node, and no batch node before the image";
    EXPECT_EQ(copy->children()[0]->getTag(), 42);
    EXPECT_FALSE(copy->isUISourceLoaded());
    ASSERT_TRUE(framesUntil([&] { return copy->isUISourceLoaded(); }));
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(describe(copy->getCapInsets()), "4 5 30 20");
    // Taken from the image, the width would be the frame's 40.
    EXPECT_EQ(copy->getContentSize().width, 100) << "the size copied stays when the image arrives";
}

TEST_F(NineSliceUI, HoldTheButtonOnlyUntilTheImageArrivesOrTheSpriteGoes) {
    Ref<CCControlButton> button = CCControlButton::create();
    // Lets a frame pass so that references kept just for the frame are gone before the baseline is
    // counted.
    frame();
    const uint32_t held = button->retainCount();
    Ref<CCScale9SpriteUI> late = CCScale9SpriteUI::createWithResCSpriteLoader(kPath, "plain");
    button->setBackgroundSpriteForState(late, CCControlStateNormal);
    // The button is held while the image is on its way, as it can be laid out only when that
    // arrives.
    EXPECT_EQ(button->retainCount(), held + 1);
    ASSERT_TRUE(framesUntil([&] { return late->isUISourceLoaded(); }));
    EXPECT_EQ(button->retainCount(), held);

    // Already there: the button is laid out at once and not held.
    Ref<CCScale9SpriteUI> copy = static_cast<CCScale9SpriteUI*>(late->clone(nullptr));
    ASSERT_TRUE(framesUntil([&] { return copy->isUISourceLoaded(); }));
    button->setBackgroundSpriteForState(copy, CCControlStateHighlighted);
    EXPECT_EQ(button->retainCount(), held);

    // A sprite that goes before its image lets the button go.
    Ref<CCScale9SpriteUI> never = CCScale9SpriteUI::createWithResCSpriteLoader("/res/absent.csprite", "plain");
    button->setBackgroundSpriteForState(never, CCControlStateDisabled);
    EXPECT_EQ(button->retainCount(), held + 1);
    // Three steps let the sprite go: another takes its place in the button, the test drops its
    // reference, and a frame clears what is left. Its image never comes, so its end is what
    // releases the button.
    button->setBackgroundSpriteForState(CCScale9Sprite::create(), CCControlStateDisabled);
    never = nullptr;
    frame();
    EXPECT_EQ(button->retainCount(), held);
}

}  // namespace
}  // namespace quellix
