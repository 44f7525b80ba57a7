/*
 * Tests two sprites composed from csprite resources: a blender that shows a background through a
 * mask's alpha, and a special font that sets a row of images named after characters. The fixture
 * starts the decoder, and loading then happens over several frames, so each test waits with
 * framesUntil() before it looks at textures or layout. The font tests also follow reference
 * counts, because the font, its parent and its action are held while a load is under way and must
 * all be released whichever way it ends.
 */
#include <limits>

#include "csprite_scene.h"
#include "quellix/actions/action_interval.h"
#include "quellix/sprites/csprite/special_font.h"
#include "quellix/sprites/sprites_blender.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// Digits of two sizes; "num_3" is missing.
constexpr const char* kDigits = R"({"images": [{"width": 16, "height": 16, "colour": [0, 0, 255]}],
    "animations": [{"name": "num_1", "frames": [{"size": [8, 8]}]},
                   {"name": "num_2", "frames": [{"left": 0.5, "size": [4, 16]}]}]})";

class ComposedSprites : public CspriteScene {
protected:
    ComposedSprites() { decoder->Start(); }

    // Loads a whole csprite and returns a pointer that the loader lends. The loader is therefore
    // kept in loaders for as long as the fixture lives.
    myCCResCsprite* loadWhole(const std::string& path) {
        auto loader = std::make_unique<myCCResCspriteLoader>(path, new Counter(answered), 65500);
        // The counter runs on over all loads of a test, so the wait compares it with its value
        // from before instead of with zero.
        const int before = answered;
        EXPECT_TRUE(framesUntil([&] { return answered > before; }));
        loaders.push_back(std::move(loader));
        return loaders.back()->GetResource();
    }

    std::vector<std::unique_ptr<myCCResCspriteLoader>> loaders;
};

TEST_F(ComposedSprites, TheBlenderShowsTheBackgroundThroughTheMasksAlpha) {
    ASSERT_TRUE(draw.gl);
    write("blend_hd.csprite");
    myCCResCsprite* resource = loadWhole("/res/blend_hd.csprite");
    LogCapture log;
    EXPECT_EQ(myCCSpritesBlender::create(myCCSprite::create(), nullptr), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("sprite_bg and sprite_mask must both be valid"));

    auto frameOf = [&](const char* name) { return firstFrame(resource, name); };
    // The opaque green image through the half-transparent blue one: green at half strength where both lie.
    Ref<myCCSprite> background = myCCSprite::createWithSpriteFrame(frameOf("stand"));
    Ref<myCCSprite> mask = myCCSprite::createWithTexture(frameOf("run")->getTexture(), CCRect(0, 0, 8, 8));
    Ref<myCCNode> parent = myCCNode::create();
    parent->addChild(background);
    Ref<myCCSpritesBlender> blender = myCCSpritesBlender::create(background, mask);
    ASSERT_TRUE(blender);
    EXPECT_EQ(background->getParent(), nullptr) << "the blender draws it";
    EXPECT_EQ(blender->getContentSize().width, 8);
    const std::vector<uint32_t> shown = row(blender);
    EXPECT_EQ(shown[0], kBlack);
    // Samples the middle of the overlap, away from the edges. Green at half strength is about 128
    // of 255; red and blue together stay below 16, so the mask lends its alpha but none of its
    // blue.
    for (size_t i = 2; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(channel(shown[i], 16), 128, 12) << std::hex << shown[i];
        EXPECT_LT(channel(shown[i], 24) + channel(shown[i], 8), 16u) << std::hex << shown[i];
    }

    // A new frame of the background reaches the vertices at the next update.
    const auto before = blender->getVertices();
    background->setTextureRect(CCRect(0, 0, 4, 8));
    EXPECT_EQ(blender->getVertices()[2].position.x, before[2].position.x);
    blender->update(0);
    EXPECT_EQ(blender->getVertices()[2].position.x, 4);
    EXPECT_EQ(blender->getContentSize().width, 4);
}

TEST_F(ComposedSprites, ASpecialFontLaysOutItsImagesUntilTheFirstMissingOne) {
    ASSERT_TRUE(draw.gl);
    write("digits_hd.csprite", kDigits);
    Ref<myCCNode> parent = myCCNode::create();
    Ref<myCCSpriteSpecialFont> font = myCCSpriteSpecialFont::create();
    // Each character is appended to the prefix to give an image name. Names are collected without
    // looking at the resource, so "num_3" is listed although the file lacks it.
    font->AddContent("123", "num_");
    font->SetVerticalAlign(3);
    EXPECT_EQ(font->GetVerticalAlign(), kSpecialAlignTop);
    EXPECT_THAT(font->getContentNames(), testing::ElementsAre("num_1", "num_2", "num_3"));
    Ref<myCCAction> action = myCCActionInterval::create(1);
    // Measured instead of assumed, since a new object may still be held by the autorelease pool.
    const uint32_t unheld = font->retainCount();
    font->RegisterTo(parent, "/res/digits_hd.csprite", CCPoint(5, 6), action);
    // A second call while the first load is under way changes nothing: the count rises by one, not
    // two, and the font still arrives at the first parent and position.
    font->RegisterTo(nullptr, "/res/other.csprite", CCPoint(), nullptr);
    EXPECT_EQ(font->retainCount(), unheld + 1) << "held while it loads";
    EXPECT_GT(parent->retainCount(), 1u);

    ASSERT_TRUE(framesUntil([&] { return font->getParent() != nullptr; }));
    frame();
    EXPECT_EQ(font->getParent(), parent.get());
    EXPECT_TRUE(font->isReady());
    ASSERT_EQ(font->getPositions().size(), 2u);
    // Each image widens the row by its width and the spacing and recentres it; x subtracts half the height.
    EXPECT_FLOAT_EQ(font->getPositions()[0].x, -7);
    // The row is as high as its tallest image, 16. With top alignment the 8 high image is raised
    // by half the difference, (16 - 8) / 2 = 4, and the 16 high one stays at 0.
    EXPECT_FLOAT_EQ(font->getPositions()[0].y, 4);
    EXPECT_FLOAT_EQ(font->getPositions()[1].x, 12);
    EXPECT_FLOAT_EQ(font->getPositions()[1].y, 0);
    // The images are 8 and 4 wide; the other 20 is the spacing, 10 for each of the two.
    EXPECT_EQ(font->getContentWidth(), 32);
    EXPECT_EQ(font->getContentHeight(), 16);
    EXPECT_EQ(font->getChildrenCount(), 2u);
    EXPECT_EQ(font->getPosition().x, 5);
    EXPECT_EQ(font->getTextureAtlas()->getCapacity(), 2u);
    EXPECT_EQ(action->getTarget(), font.get());
    // The parent's hold, the running action's and ours are what is left.
    EXPECT_EQ(font->retainCount(), 3u);
    // Removing with cleanup ends the parent's hold and the action's together, so the test's own
    // Ref is the last one.
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(font->retainCount(), 1u);
    EXPECT_EQ(parent->retainCount(), 1u);
}

TEST_F(ComposedSprites, ASpecialFontsWidthStopsAtTheEndOfIntsRange) {
    // A spacing that a script's huge number was held to: each image's width and the spacing add up past the end.
    ASSERT_TRUE(draw.gl);
    write("digits_hd.csprite", kDigits);
    // With the largest int, adding the first image's 8 already passes the top of the range. With
    // the smallest, the second image's spacing passes the bottom. In both cases the width stays at
    // the limit.
    for (const int spacing : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        Ref<myCCNode> parent = myCCNode::create();
        Ref<myCCSpriteSpecialFont> font = myCCSpriteSpecialFont::create();
        font->setSpacing(spacing);
        font->AddContent("12", "num_");
        font->RegisterTo(parent, "/res/digits_hd.csprite", CCPoint(), nullptr);
        ASSERT_TRUE(framesUntil([&] { return font->getParent() != nullptr; }));
        ASSERT_EQ(font->getPositions().size(), 2u);
        EXPECT_EQ(font->getContentWidth(), spacing);
        EXPECT_EQ(font->getContentHeight(), 16);
        parent->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ComposedSprites, ASpecialFontGivesEverythingBackWhateverBecomesOfItsLoad) {
    write("digits_hd.csprite", kDigits);
    struct Case {
        const char* name;
        const char* path;
        bool withParent;
        bool removedFirst;
        bool withAction;
    };
    const Case cases[] = {
        {"loaded without a parent", "/res/digits_hd.csprite", false, false, false},
        {"removed while loading", "/res/digits_hd.csprite", true, true, true},
        {"file missing", "/res/nothing.csprite", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<myCCNode> parent = myCCNode::create();
        Ref<myCCAction> action = myCCActionInterval::create(1);
        Ref<myCCSpriteSpecialFont> font = myCCSpriteSpecialFont::create();
        font->AddContent("1", "num_");
        font->RegisterTo(c.withParent ? parent.get() : nullptr, c.path, CCPoint(),
                         c.withAction ? action.get() : nullptr);
        // The font has no parent yet, so this calls off the pending load instead of detaching it.
        if (c.removedFirst) font->removeFromParent();
        // A count of 1 means that just the local Ref is left, so it serves as the sign that the
        // load is over, even when the font never gets a parent.
        ASSERT_TRUE(framesUntil([&] { return font->retainCount() == 1; }));
        EXPECT_EQ(font->getParent(), nullptr);
        EXPECT_EQ(parent->retainCount(), 1u);
        EXPECT_EQ(action->retainCount(), 1u);
        // Ready depends on the resource and not on the parent: the font loaded without one is
        // ready, while the called-off load and the missing file leave it unready.
        EXPECT_EQ(font->isReady(), !c.removedFirst && std::string(c.path) == "/res/digits_hd.csprite");
    }
}

}  // namespace
}  // namespace quellix
