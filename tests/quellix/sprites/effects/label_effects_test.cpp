// Stroke and shadow on the two text labels, drawn by the host's Java text renderer and read back from GL.
#include <string>
#include <vector>

#include "effect_scene.h"
#include "quellix/label/font_cache.h"
#include "quellix/label/label_ftc.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/effects/action_stroke.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/texture_atlas.h"
#include "support/engine_host.h"
#include "support/jvm.h"

namespace quellix {
namespace {

// The limits leave room for blended glyph edges. White text fails the red and blue tests because
// its other channels are high too, so the three counts do not overlap.
bool isRed(uint32_t p) { return red(p) > 120 && green(p) < 80 && blue(p) < 80; }
bool isBlue(uint32_t p) { return blue(p) > 120 && red(p) < 80 && green(p) < 80; }
bool isWhite(uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; }

class LabelEffects : public EffectScene {
protected:
    // The text is rasterised in Java, so the virtual machine and the native methods must be there
    // before a test creates its first label.
    void SetUp() override {
        ASSERT_NE(testJvm(), nullptr);
        ASSERT_TRUE(registerBitmapNatives(testJvm()));
        ASSERT_TRUE(draw.gl);
    }
    // Runs before the fixture's destructor, so the font cache is emptied while the GL context
    // still exists.
    void TearDown() override { CCFontCacheManager::PurgeFontCacheManager(); }

    // Null when no action has the tag or the action is of another type, which is how a test sees
    // that an effect was taken off.
    static CCActionStroke* effectOf(myCCNode* label, int tag) {
        return dynamic_cast<CCActionStroke*>(label->getActionByTag(tag));
    }
};

TEST_F(LabelEffects, GlyphCacheCopiesFollowAMovedLabelWhoseTextGrowsAndShrinks) {
    CCLabelFTC* label = CCLabelFTC::create("AB", "黑体", 28, 0);
    ASSERT_NE(label, nullptr);
    label->setFontFillColor(ccColor3B{255, 255, 255}, true);
    label->setPosition(CCPoint(-100, 20));
    scene->addChild(label);
    label->enableShadow(ccColor3B{0, 0, 255}, 3, 0.5f, true);
    label->enableStroke(ccColor3B{255, 0, 0}, 2, true);
    // Fetched once and used through all the steps: changing the text must keep the same effect
    // actions running.
    CCActionStroke* stroke = effectOf(label, CCLabelTTF::kStrokeTag);
    CCActionStroke* shadow = effectOf(label, CCLabelTTF::kShadowTag);
    ASSERT_TRUE(stroke && shadow);

    struct Step {
        const char* text;
        CCPoint position;
    };
    // Two glyphs grow to six and shrink to one, each time at another place, so quads left over
    // from a longer text or an older position would show.
    for (const Step& step : {Step{"AB", {-100, 20}}, Step{"ABCDEF", {-40, -30}}, Step{"A", {30, 10}}}) {
        label->setString(step.text);
        label->setPosition(step.position);
        frame();
        const uint32_t glyphs = label->getTextureAtlas()->getTotalQuads();
        // size() counts bytes, which equals the number of glyphs only because these texts are
        // plain ASCII.
        EXPECT_EQ(glyphs, std::string(step.text).size());
        // Eight copies of each glyph make the outline and three make the shadow: "ABCDEF" gives 48
        // and 18 quads, "A" gives 8 and 3.
        EXPECT_EQ(stroke->getEffectNode()->getTextureAtlas()->getTotalQuads(), glyphs * 8) << step.text;
        EXPECT_EQ(shadow->getEffectNode()->getTextureAtlas()->getTotalQuads(), glyphs * 3) << step.text;
        EXPECT_EQ(shadow->getEffectNode()->getPosition().x, 0) << "in the label's own space";
        // The text, its outline and its shadow stand at the label's place, and nowhere else.
        const CCRect box = label->boundingBox();
        // Six units on each side hold the outline of width 2 and the shadow of width 3, with some
        // room for soft edges.
        const float x = box.getMinX() - 6, y = box.getMinY() - 6, w = box.size.width + 12, h = box.size.height + 12;
        const int around = draw.countPixels(x, y, w, h, isRed);
        EXPECT_GT(around, 10) << step.text;
        // This rectangle is the whole 240 by 160 view, whose origin lies in the middle. Equal
        // counts mean that no red was drawn outside the box.
        EXPECT_EQ(draw.countPixels(-120, -80, 240, 160, isRed), around) << step.text;
        EXPECT_GT(draw.countPixels(x, y, w, h, isBlue), 3) << step.text;
        EXPECT_GT(draw.countPixels(x, y, w, h, isWhite), 10) << step.text;
    }
    frame();
    EXPECT_EQ(stroke->getEffectNode()->getTextureAtlas()->getQuadsUploaded(), 0u) << "nothing changed";
    EXPECT_EQ(shadow->getEffectNode()->getTextureAtlas()->getQuadsUploaded(), 0u);
    label->disableStroke(true);
    EXPECT_EQ(effectOf(label, CCLabelTTF::kStrokeTag), nullptr);
}

TEST_F(LabelEffects, ASystemFontLabelDrawsItsStrokeAndShadowAroundItsText) {
    CCLabelTTF* label = CCLabelTTF::create("Quellix", "黑体", 30, 0);
    ASSERT_NE(label, nullptr);
    label->setPosition(CCPoint(0, 30));
    scene->addChild(label);
    label->enableStroke(ccColor3B{255, 0, 0}, 2, true);
    label->enableShadow(ccColor3B{0, 0, 255}, 3, 1, true);
    // Mixes accented Latin with Chinese in a cached-glyph label. It is there for the saved
    // picture; the counts below measure the first label only.
    CCLabelFTC* cached = CCLabelFTC::create("Việt 中文", "黑体", 26, 0);
    ASSERT_NE(cached, nullptr);
    cached->setPosition(CCPoint(0, -30));
    scene->addChild(cached);
    cached->enableStroke(ccColor3B{255, 0, 0}, 2, true);
    cached->enableShadow(ccColor3B{0, 0, 255}, 3, 0.5f, true);
    frame();
    frame();
    EXPECT_TRUE(draw.saveFrame("label_effects.png"));

    const CCRect box = label->boundingBox();
    const float x = box.getMinX() - 6, y = box.getMinY() - 6, w = box.size.width + 12, h = box.size.height + 12;
    EXPECT_GT(draw.countPixels(x, y, w, h, isRed), 20);
    EXPECT_GT(draw.countPixels(x, y, w, h, isBlue), 5);
    EXPECT_GT(draw.countPixels(x, y, w, h, isWhite), 20);
    CCActionStroke* stroke = effectOf(label, CCLabelTTF::kStrokeTag);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->getEffectNode()->getParent(), label);
    label->setOpacity(128);
    frame();
    // Opacity enters twice, as in the sprite test: 178 × (128 ÷ 255)² is about 44.8, cut to 44.
    // Here it comes from the label and not from the stroke.
    EXPECT_EQ(stroke->getEffectNode()->getTextureAtlas()->getQuads()[0].bl.colors.a, 44) << "the label's opacity";
}

}  // namespace
}  // namespace quellix
