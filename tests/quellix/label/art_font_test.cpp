// Art-font labels alone and batched, drawn from a texture of four coloured quarters and read back from GL.
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/art_font_batch_node.h"
#include "quellix/label/label_art_font.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/sprite_textures.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

// Draws labels on a 64 x 64 surface and probes single pixels. Points are given with the origin in
// the middle and y upwards, so a probe uses the same numbers as a label's position.
class ArtFont : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test here when there is no GL context, since the texture below needs one.
        ASSERT_TRUE(draw.gl);
        texture = quartersTexture(16, 16);
        // Glyphs 1 to 4 are the red, green, blue and white quarters; 4 is 4 wide.
        const std::map<std::string, CCRect> rects = {{"n1", CCRect(0, 0, 8, 8)},
                                                     {"n2", CCRect(8, 0, 8, 8)},
                                                     {"n3", CCRect(0, 8, 8, 8)},
                                                     {"n4", CCRect(8, 8, 4, 8)}};
        for (const auto& [name, rect] : rects) frames[name] = myCCSpriteFrame::createWithTexture(texture, rect);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the context in draw is still there when pooled
        // objects and shaders are released.
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }
    // Looks names up in frames through this fixture, so the function must not be used after the
    // fixture is gone. An unknown name gives null, which a label takes as a glyph to leave out.
    ArtFontFrames glyphs() {
        return [this](const std::string& name) -> myCCSpriteFrame* {
            const auto found = frames.find(name);
            return found == frames.end() ? nullptr : found->second.get();
        };
    }
    // Clears first, so a spot that nothing covers reads back black.
    void frame(myCCNode* node) {
        draw.clear();
        node->visit();
        draw.endFrame();
    }

    // Declared first and so destroyed last: the texture and the frames are released while the
    // context still exists.
    DrawFixture draw{64, 64};
    Ref<CCTexture2D> texture;
    std::map<std::string, Ref<myCCSpriteFrame>> frames;
};

TEST_F(ArtFont, ALabelRemovedByTagLeavesTheBatch) {
    const Ref<CCArtFontBatchNode> batch = makeRef<CCArtFontBatchNode>();
    const Ref<CCLabelArtFont> kept(CCLabelArtFont::create());
    const Ref<CCLabelArtFont> removed(CCLabelArtFont::create());
    kept->AddContent("n", "3");
    kept->setPosition(CCPoint(12, -20));
    removed->AddContent("n", "1");
    removed->setPosition(CCPoint(-12, 10));
    batch->addChild(kept);
    batch->addChild(removed, 0, 7);
    batch->OnGlyphsLoaded(texture, glyphs());
    frame(batch);
    // The glyph is 8 x 8, centred on x -12 with its bottom at y 10. It covers x -16 to -8 and y 10
    // to 18, and the probe hits its middle.
    EXPECT_EQ(draw.pixelAt(-12, 14), kRed);

    // Removal by tag has to take the label off the batch's own list as well as out of the
    // children, or it would go on being drawn.
    batch->removeChildByTag(7);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(batch->getLabels().size(), 1u);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(-12, 14), kBlack);
    EXPECT_EQ(draw.pixelAt(12, -16), kBlue);
}

TEST_F(ArtFont, GlyphsLieInARowCentredOnTheOrigin) {
    const Ref<CCLabelArtFont> label = makeRef<CCLabelArtFont>();
    // Makes one name for each character of the second argument, with the first as prefix: "12"
    // gives n1 and n2, and an empty string gives none.
    label->AddContent("n", "12");
    label->AddContent("n", "");
    EXPECT_THAT(label->getGlyphNames(), testing::ElementsAre("n1", "n2"));
    // Answers whether the spacing changed, so the same value a second time gives false.
    EXPECT_TRUE(label->SetHorzSpace(2));
    EXPECT_FALSE(label->SetHorzSpace(2));
    // Nothing shows before the pictures arrive.
    frame(label);
    EXPECT_EQ(draw.pixelAt(-6, 4), kBlack);
    EXPECT_TRUE(label->getContentSize().equals(CCSizeZero));

    label->OnGlyphsLoaded(texture, glyphs());
    // The width counts the spacing after the last glyph too: 8 + 2 + 8 + 2 = 20.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(20, 8)));
    frame(label);
    // Advance 20: the glyphs span -10 to -2 and 0 to 8, bottoms on the origin.
    ASSERT_EQ(label->getLocalQuads().size(), 2u);
    EXPECT_EQ(label->getLocalQuads()[0].bl.vertices.x, -10);
    EXPECT_EQ(label->getLocalQuads()[1].br.vertices.x, 8);
    EXPECT_EQ(draw.pixelAt(-6, 4), kRed);
    EXPECT_EQ(draw.pixelAt(4, 4), kGreen);
    // Falls in the gap of 2 between the glyphs, from x -2 to 0.
    EXPECT_EQ(draw.pixelAt(-1, 4), kBlack);
    EXPECT_EQ(draw.pixelAt(4, -4), kBlack);

    // The tops on the origin, then centred; a name without a picture is skipped.
    label->SetAlignType(CCLabelArtFont::kAlignTop);
    label->AddContent("missing");
    frame(label);
    // Three names but two quads, as the missing one gets none.
    EXPECT_EQ(label->getLocalQuads().size(), 2u);
    // With the tops on the origin the glyphs reach from y 0 down to -8, so red has moved from
    // above the origin to below it.
    EXPECT_EQ(draw.pixelAt(-6, -4), kRed);
    EXPECT_EQ(draw.pixelAt(-6, 4), kBlack);
    // The top is how far the row rises above the origin: nothing for type 0, half the height for
    // type 1, the whole height for type 2. The half is cut to a whole number, so 15 gives 7 and
    // not 7.5.
    struct Case {
        int type;
        float height, top;
    } const cases[] = {{0, 20, 0}, {1, 20, 10}, {2, 20, 20}, {1, 15, 7}};
    for (const Case& c : cases) {
        label->SetAlignType(c.type);
        EXPECT_EQ(label->GetTop(c.height), c.top) << c.type << " " << c.height;
    }
}

TEST_F(ArtFont, BatchedLabelsGrowFadeAndLeave) {
    const Ref<CCArtFontBatchNode> batch = makeRef<CCArtFontBatchNode>();
    const Ref<CCLabelArtFont> first(CCLabelArtFont::create());
    const Ref<CCLabelArtFont> second(CCLabelArtFont::create());
    first->AddContent("n", "12");
    first->setPosition(CCPoint(-12, 10));
    second->AddContent("n", "3");
    second->setPosition(CCPoint(12, -20));
    batch->addChild(first);
    batch->addChild(second);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(-16, 14), kBlack);

    // Both show once the batch node's pictures arrive.
    batch->OnGlyphsLoaded(texture, glyphs());
    frame(batch);
    EXPECT_EQ(draw.pixelAt(-16, 14), kRed);
    EXPECT_EQ(draw.pixelAt(-8, 14), kGreen);
    EXPECT_EQ(draw.pixelAt(12, -16), kBlue);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);

    // Grows at the next draw without moving; re-centred on its origin.
    first->AddContent("n", "3");
    frame(batch);
    // Three glyphs are 24 wide, so around x -12 they span -24 to 0, with red up to -16, green up
    // to -8 and blue after that. With two glyphs the row began at -20.
    EXPECT_EQ(draw.pixelAt(-20, 14), kRed);
    EXPECT_EQ(draw.pixelAt(-12, 14), kGreen);
    EXPECT_EQ(draw.pixelAt(-4, 14), kBlue);
    // The second label must stay intact although the first now takes one more quad.
    EXPECT_EQ(draw.pixelAt(12, -16), kBlue);

    // Fades, and a label without a file of its own that joins later shows at once.
    second->setOpacity(0);
    const Ref<CCLabelArtFont> late(CCLabelArtFont::create());
    late->AddContent("n4");
    late->setPosition(CCPoint(0, -4));
    // The pictures were handed to the batch node before this label existed, so the batch has to
    // pass them on when a label joins.
    batch->addChild(late);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(12, -16), kBlack);
    EXPECT_EQ(draw.pixelAt(1, 0), kWhite);
    second->setOpacity(255);
    second->setColor(ccColor3B{0, 0, 0});
    frame(batch);
    // Opaque again, but a black tint turns the blue glyph black.
    EXPECT_EQ(draw.pixelAt(12, -16), kBlack);
    // Takes the tint back, so that blue can be told from the background in the checks after the
    // removal.
    second->setColor(ccWHITE);

    // Leaves: out of the children, the list and the atlas; the others still draw in their places.
    batch->removeChild(first, true);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(batch->getLabels().size(), 2u);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(-12, 14), kBlack);
    EXPECT_EQ(draw.pixelAt(12, -16), kBlue);
    EXPECT_EQ(draw.pixelAt(1, 0), kWhite);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);

    // Hidden labels keep their quads out of sight.
    late->setVisible(false);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(1, 0), kBlack);

    LogCapture log;
    batch->addChild(myCCNode::create());
    batch->addChild(nullptr);
    EXPECT_THAT(log.take(), testing::AllOf(testing::HasSubstr("CCSpriteBatchNode only supports CCLabelArtFont"),
                                           testing::HasSubstr("child should not be null")));
    // Still second and late: the plain node and the null were logged and turned away.
    EXPECT_EQ(batch->getChildrenCount(), 2u);
    batch->removeAllChildren();
    EXPECT_TRUE(batch->getLabels().empty());
    frame(batch);
    EXPECT_EQ(draw.pixelAt(12, -16), kBlack);
}

TEST_F(ArtFont, ALabelNestedInABatchedLabelIsDrawnWhereItsParentPlacesIt) {
    const Ref<CCArtFontBatchNode> batch = makeRef<CCArtFontBatchNode>();
    batch->OnGlyphsLoaded(texture, glyphs());
    const Ref<CCLabelArtFont> outer(CCLabelArtFont::create());
    const Ref<CCLabelArtFont> inner(CCLabelArtFont::create());
    outer->AddContent("n", "1");
    outer->setPosition(CCPoint(-12, 10));
    inner->AddContent("n", "3");
    inner->setPosition(CCPoint(20, -24));
    // Nested before outer joins the batch, so adding outer has to list its descendants too. That
    // is why the batch counts two labels.
    outer->addChild(inner);
    batch->addChild(outer);
    EXPECT_EQ(batch->getLabels().size(), 2u);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(-12, 10), kRed);
    // The places add up: -12 + 20 = 8 and 10 - 24 = -14.
    EXPECT_EQ(draw.pixelAt(8, -14), kBlue) << "at its place in its parent";
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);

    // It follows its parent, and hides with it.
    outer->setPosition(CCPoint(-8, 10));
    frame(batch);
    // Moving outer by 4 moves inner from x 8 to 12, though its own position was not touched.
    EXPECT_EQ(draw.pixelAt(12, -14), kBlue);
    outer->setVisible(false);
    frame(batch);
    EXPECT_EQ(draw.pixelAt(12, -14), kBlack);
    outer->setVisible(true);

    // Under a parent that is no sprite it has nothing to build on.
    LogCapture log;
    const Ref<myCCNode> plain = myCCNode::create();
    outer->addChild(plain);
    // Has to leave outer before plain can take it, since a node has one parent at a time. The
    // test's own reference keeps it alive in between.
    inner->removeFromParent();
    plain->addChild(inner);
    frame(batch);
    EXPECT_THAT(log.take(), testing::HasSubstr("Logic error in CCSprite. Parent must be a CCSprite"));
}

}  // namespace
}  // namespace quellix
