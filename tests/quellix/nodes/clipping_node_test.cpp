/*
 * Renders small node trees into a 64 by 64 window, with the world's origin in its middle, and
 * reads single pixels back to pin down what CCClippingNode lets through. A test hangs clipping
 * nodes under the shared root, calls frame() to clear, visit and draw, then samples points on both
 * sides of an expected edge. TexturedQuad serves as a stencil whose alpha varies and whose program
 * can be set from outside. The last test draws nothing and checks reference counts, running state
 * and actions instead.
 */
#include "quellix/nodes/clipping_node.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action_interval.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/nodes/draw_node.h"
#include "quellix/scene/scene_drawing.h"
#include "support/draw_fixture.h"

namespace quellix {
namespace {

// Pixels read red first and alpha last, so 0x00FF00FF is opaque green; a cleared window reads as
// opaque black.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kGreen = 0x00FF00FFu;

/// One quad of a texture, moved on the CPU as sprites are, drawn with its node's program when it has one.
class TexturedQuad : public myCCNode {
public:
    static TexturedQuad* create(DrawFixture& draw, GLuint texture, float width, float height) {
        return createObject<TexturedQuad>(draw, texture, width, height);
    }
    bool init(DrawFixture& draw, GLuint texture, float width, float height) {
        m_pDraw = &draw;
        m_texture = texture;
        setContentSize(CCSize(width, height));
        return true;
    }
    void draw() override {
        // Null when the node has no program, and the fixture's is used; a program set on the node,
        // such as the alpha test, takes its place.
        auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
        m_quad = DrawFixture::quad(0, 0, getContentSize().width, getContentSize().height, {255, 255, 255, 255});
        // The queue gets the address of the command, and the command that of the quad, so both are
        // members: locals would be gone when endFrame() draws. The matrix is the one current
        // during the visit.
        m_command.init(0, m_texture, program ? program : m_pDraw->program.get(), {GL_ONE, GL_ZERO}, &m_quad, 1,
                       kmGLGetMatrix(KM_GL_MODELVIEW), true);
        myCCDirector::sharedDirector()->addCommand(&m_command);
    }

private:
    DrawFixture* m_pDraw = nullptr;
    GLuint m_texture = 0;
    ccV3F_C4B_T2F_Quad m_quad;
    myQuadCommand m_command;
};

class ClippingNode : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        draw.clear();
        root = myCCNode::create();
    }
    void TearDown() override {
        if (texture) glDeleteTextures(1, &texture);
    }

    /// An opaque rectangle from (x, y).
    static CCDrawNode* box(float x, float y, float width, float height) {
        CCDrawNode* node = CCDrawNode::create();
        node->drawRectangle(CCRect(x, y, width, height), {1, 1, 1, 1}, 0, {0, 0, 0, 0});
        return node;
    }
    /// The whole window in green.
    static CCDrawNode* fill() {
        // The window spans -32 to 32, so this covers it with 8 to spare on each side. box() draws
        // in white, hence the clear before the green.
        CCDrawNode* node = box(-40, -40, 80, 80);
        node->clear();
        node->drawRectangle(CCRect(-40, -40, 80, 80), {0, 1, 0, 1}, 0, {0, 0, 0, 0});
        return node;
    }
    CCClippingNode* clip(myCCNode* stencil, myCCNode* parent) {
        CCClippingNode* node = stencil ? CCClippingNode::create(stencil) : CCClippingNode::create();
        parent->addChild(node);
        return node;
    }
    void frame() {
        draw.clear();
        root->visit();
        draw.endFrame();
    }

    DrawFixture draw{64, 64};
    Ref<myCCNode> root;
    GLuint texture = 0;
};

TEST_F(ClippingNode, ChildrenShowInsideTheStencilOrInvertedOutsideIt) {
    CCClippingNode* node = clip(box(-16, -16, 32, 32), root);
    node->addChild(fill());
    ASSERT_EQ(CCClippingNode::getStencilBits(), 8);
    for (const bool inverted : {false, true}) {
        node->setInverted(inverted);
        // Twice: each frame puts the stencil state back as it found it.
        for (int i = 0; i < 2; ++i) {
            frame();
            EXPECT_EQ(draw.pixelAt(0, 0), inverted ? kBlack : kGreen) << inverted;
            EXPECT_EQ(draw.pixelAt(-12, 12), inverted ? kBlack : kGreen) << inverted;
            EXPECT_EQ(draw.pixelAt(24, 24), inverted ? kGreen : kBlack) << inverted;
            EXPECT_EQ(draw.pixelAt(-20, 0), inverted ? kGreen : kBlack) << inverted;
            // A stencil test left on would clip whatever is drawn next.
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        }
    }
}

TEST_F(ClippingNode, WithoutAVisibleStencilItDrawsNothingOrInvertedEverything) {
    struct Case {
        bool stencil, stencilVisible, inverted;
        uint32_t seen;
    };
    // A missing stencil and a hidden one both mark no pixels, so the inverted flag alone decides:
    // nothing is inside, and everything is outside.
    for (const Case& c : {Case{false, true, false, kBlack}, Case{false, true, true, kGreen},
                          Case{true, false, false, kBlack}, Case{true, false, true, kGreen}}) {
        root->removeAllChildren();
        myCCNode* stencil = c.stencil ? box(-16, -16, 32, 32) : nullptr;
        if (stencil) stencil->setVisible(c.stencilVisible);
        CCClippingNode* node = clip(stencil, root);
        node->setInverted(c.inverted);
        node->addChild(fill());
        frame();
        EXPECT_EQ(draw.pixelAt(0, 0), c.seen) << c.stencil << c.inverted;
        EXPECT_EQ(draw.pixelAt(24, 24), c.seen) << c.stencil << c.inverted;
    }
}

TEST_F(ClippingNode, NestedNodesClipToEveryLevel) {
    // The left half and the top half overlap only in the upper left quarter, so just (-16, 16)
    // passes both.
    CCClippingNode* left = clip(box(-40, -40, 40, 80), root);
    CCClippingNode* top = clip(box(-40, 0, 80, 40), left);
    top->addChild(fill());
    frame();
    EXPECT_EQ(draw.pixelAt(-16, 16), kGreen);
    EXPECT_EQ(draw.pixelAt(16, 16), kBlack);
    EXPECT_EQ(draw.pixelAt(-16, -16), kBlack);
    EXPECT_EQ(draw.pixelAt(16, -16), kBlack);

    // Inverted inside: the left half without its top.
    top->setInverted(true);
    frame();
    EXPECT_EQ(draw.pixelAt(-16, 16), kBlack);
    EXPECT_EQ(draw.pixelAt(-16, -16), kGreen);
    EXPECT_EQ(draw.pixelAt(16, -16), kBlack);

    // A sibling after the nest clips with the outer level alone.
    CCClippingNode* after = clip(box(0, -40, 40, 40), root);
    after->addChild(fill());
    frame();
    // This quarter is green only if the nest's stencil bits no longer count here; the lower left
    // one still comes from the inverted nest, visited earlier in the same frame.
    EXPECT_EQ(draw.pixelAt(16, -16), kGreen);
    EXPECT_EQ(draw.pixelAt(16, 16), kBlack);
    EXPECT_EQ(draw.pixelAt(-16, -16), kGreen);
}

// Each level takes one stencil bit, so eight bits carry eight levels. At depth 8 the innermost
// square, -8 to 8, hides (16, 0). At depth 9 that square has no bit left, so (16, 0) turns green,
// while (28, 0) stays black because the outer squares, -24 to 24, still clip.
TEST_F(ClippingNode, TheNinthNestedNodeOnEightBitsDrawsUnclipped) {
    for (const int depth : {8, 9}) {
        root->removeAllChildren();
        myCCNode* parent = root;
        // Every level clips to the middle, the innermost to a small square.
        for (int level = 1; level <= depth; ++level) {
            parent = level < depth ? clip(box(-24, -24, 48, 48), parent) : clip(box(-8, -8, 16, 16), parent);
        }
        parent->addChild(fill());
        ASSERT_EQ(CCClippingNode::getStencilBits(), 8);
        frame();
        EXPECT_EQ(draw.pixelAt(0, 0), kGreen) << depth;
        EXPECT_EQ(draw.pixelAt(16, 0), depth == 8 ? kBlack : kGreen) << depth;
        EXPECT_EQ(draw.pixelAt(28, 0), kBlack) << depth;
    }
}

TEST_F(ClippingNode, AnAlphaThresholdHoldsFromTheFirstFrameAndTheStencilKeepsItsPlace) {
    // Opaque on the left, transparent on the right.
    const uint8_t texels[8] = {255, 255, 255, 255, 255, 255, 255, 0};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering keeps the step from alpha 255 to 0 sharp, and a min filter without mipmaps
    // is needed because only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    GLStateCache::invalidate();

    TexturedQuad* stencil = TexturedQuad::create(draw, texture, 32, 16);
    stencil->setPosition(-16, -8);
    // Lies within the opaque half, away from the sampled points; it is there to show that the
    // program reaches the stencil's children too.
    TexturedQuad* inner = TexturedQuad::create(draw, texture, 4, 4);
    stencil->addChild(inner);
    CCClippingNode* node = clip(stencil, root);
    node->addChild(fill());

    // At 1 every pixel the stencil draws counts, and its programs stay.
    frame();
    EXPECT_EQ(draw.pixelAt(-8, 0), kGreen);
    EXPECT_EQ(draw.pixelAt(8, 0), kGreen);
    EXPECT_EQ(stencil->getShaderProgram(), nullptr);

    node->setAlphaThreshold(0.5f);
    frame();
    // The quad spans x from -16 to 16 and y from -8 to 8, opaque up to x = 0. At 0.5 its left half
    // passes and its right half fails; the points at -15, -17 and y = 9 show that its edges have
    // not moved.
    EXPECT_EQ(draw.pixelAt(-8, 0), kGreen);
    EXPECT_EQ(draw.pixelAt(8, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(-15, 0), kGreen);
    EXPECT_EQ(draw.pixelAt(-17, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(-8, 9), kBlack);
    CCGLProgram* alphaTest = CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColorAlphaTest");
    EXPECT_EQ(stencil->getShaderProgram(), alphaTest);
    EXPECT_EQ(inner->getShaderProgram(), alphaTest);
}

TEST_F(ClippingNode, KeepsTheStencilItIsGivenAgainAndEntersAndLeavesWithIt) {
    Ref<CCClippingNode> node = CCClippingNode::create();
    // Neither is there a stencil to enter, leave or stop.
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();

    {
        Ref<myCCNode> stencil = makeRef<myCCNode>();
        node->setStencil(stencil);
    }
    // Held by the clipping node alone, and given to it again.
    node->setStencil(node->getStencil());
    // Taking the same stencil again must not release it before retaining it: with a count of 1 it
    // would be destroyed in between. A count still at 1 also shows that no reference was leaked.
    ASSERT_TRUE(node->getStencil());
    EXPECT_EQ(node->getStencil()->retainCount(), 1u);
    node->init(node->getStencil());
    ASSERT_TRUE(node->getStencil());
    EXPECT_EQ(node->getStencil()->retainCount(), 1u);

    node->onEnter();
    EXPECT_TRUE(node->getStencil()->isRunning());
    node->onExit();
    EXPECT_FALSE(node->getStencil()->isRunning());

    // Its end stops the stencil's actions, though the stencil lives on.
    const Ref<myCCNode> stencil = node->getStencil();
    stencil->runAction(myCCActionInterval::create(10));
    ASSERT_EQ(stencil->numberOfRunningActions(), 1u);
    node = nullptr;
    // The autorelease pool may still hold a reference from create(), so it is popped to end the
    // node; the local Ref keeps the stencil alive for the count below.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(stencil->numberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace quellix
