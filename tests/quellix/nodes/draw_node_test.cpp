/*
 * Tests CCDrawNode from two sides: the vertex list it builds, and the pixels that list gives once
 * the node is visited and drawn into a 64 by 64 window centred on the origin. Shapes pile up in
 * the node until clear(), so later counts in a test build on earlier shapes. Wiping the window is
 * a separate step, which a test takes itself before a second frame.
 */
#include "quellix/nodes/draw_node.h"

#include <gmock/gmock.h>

#include <cmath>

#include "foundation/object/ref.h"
#include "quellix/nodes/performance_ui.h"
#include "quellix/scene/scene_drawing.h"
#include "support/draw_fixture.h"

namespace quellix {
namespace {

constexpr uint32_t kBlack = 0x000000FF;
constexpr ccColor4F kRed{1, 0, 0, 1};
constexpr ccColor4F kGreen{0, 1, 0, 1};
constexpr ccColor4F kBlue{0, 0, 1, 1};
constexpr ccColor4F kClear{0, 0, 0, 0};

class DrawNode : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        draw.clear();
        node = CCDrawNode::create();
        ASSERT_TRUE(node);
    }
    /// Visits the node as the frame loop would, and draws.
    void frame(myCCNode* root) {
        root->visit();
        draw.endFrame();
    }

    DrawFixture draw{64, 64};
    Ref<CCDrawNode> node;
};

TEST_F(DrawNode, ShapesAddTheirTrianglesAndDegeneratePolygonsAddNone) {
    // A dot is one square of two triangles, 6 vertices. Its red, 0.5 * 255 = 127.5, is kept as
    // 127.
    node->drawDot(CCPoint(0, 0), 4, {0.5f, 0, 0, 1});
    EXPECT_EQ(node->getVertexCount(), 6u);
    // Colours are stored truncated to bytes.
    EXPECT_EQ(node->getVertices()[0].colors, (ccColor4B{127, 0, 0, 255}));
    node->drawSegment(CCPoint(0, 0), CCPoint(10, 0), 2, kGreen);
    EXPECT_EQ(node->getVertexCount(), 24u);
    const CCPoint triangle[3] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(0, 10)};
    // A polygon of n corners takes 3 * (3n - 2) vertices: 21 for this triangle, so 24 + 21 = 45,
    // and 30 for the rectangle below, whose edges are counted although its border is 0.
    node->drawPolygon(triangle, 3, kBlue, 1, kRed);
    EXPECT_EQ(node->getVertexCount(), 45u);

    node->drawPolygon(triangle, 2, kBlue, 1, kRed);
    node->drawPolygon(triangle, 0, kBlue, 1, kRed);
    node->drawPolygon(nullptr, 3, kBlue, 1, kRed);
    EXPECT_EQ(node->getVertexCount(), 45u);

    node->drawRectangle(CCRect(0, 0, 10, 10), kBlue, 0, kRed);
    EXPECT_EQ(node->getVertexCount(), 75u);
    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0u);
}

TEST_F(DrawNode, EdgesOfNoLengthAndOutlinesThatTurnBackKeepEveryVertexFinite) {
    // An edge between equal points has no direction to normalise, and where an outline turns by
    // 180 degrees the normals of its two edges cancel out; dividing by either length would give
    // vertices that are not finite.
    const CCPoint twice[4] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(10, 0), CCPoint(0, 10)};
    const CCPoint spike[4] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(20, 0), CCPoint(10, 0)};
    node->drawPolygon(twice, 4, kBlue, 1, kRed);
    node->drawPolygon(spike, 4, kBlue, 1, kRed);
    node->drawSegment(CCPoint(5, 5), CCPoint(5, 5), 2, kGreen);
    ASSERT_GT(node->getVertexCount(), 0u);
    for (unsigned i = 0; i < node->getVertexCount(); ++i) {
        const kmVec2& at = node->getVertices()[i].vertices;
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << "vertex " << i;
    }
}

TEST_F(DrawNode, DotsAreRoundAndSegmentsHaveRoundCaps) {
    node->drawDot(CCPoint(-16, 16), 8, {0.5f, 0, 0, 1});
    node->drawSegment(CCPoint(-16, -16), CCPoint(16, -16), 3, kGreen);
    frame(node);
    // Half-intensity red at the dot's centre; its square's corner is outside the disc.
    EXPECT_EQ(draw.pixelAt(-16, 16), 0x7F0000FFu);
    EXPECT_EQ(draw.pixelAt(-10, 22), kBlack);
    EXPECT_EQ(draw.pixelAt(0, -16), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(0, -21), kBlack);
    EXPECT_EQ(draw.pixelAt(18, -16), 0x00FF00FFu);  // the cap beyond the end
    EXPECT_EQ(draw.pixelAt(18, -19), kBlack);       // but round
}

TEST_F(DrawNode, TheFillsAlphaDecidesWhetherThereIsAnOutline) {
    const CCPoint square[4] = {CCPoint(-20, -20), CCPoint(20, -20), CCPoint(20, 20), CCPoint(-20, 20)};
    // Transparent fill: the border is not drawn, and the fringe is as transparent as the fill.
    node->drawPolygon(square, 4, kClear, 3, kRed);
    frame(node);
    EXPECT_EQ(draw.pixelAt(-21, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);

    node->clear();
    node->drawPolygon(square, 4, kBlue, 3, kRed);
    draw.clear();
    frame(node);
    // The border of 3 lies on both sides of the edge at x = -20, about -23 to -17, so -21 and -19
    // are red and -25 stays black.
    EXPECT_EQ(draw.pixelAt(-21, 0), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(-19, 0), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(0, 0), 0x0000FFFFu);
    EXPECT_EQ(draw.pixelAt(-25, 0), kBlack);
}

TEST_F(DrawNode, DrawsInTheCommandOrderAmongQuads) {
    Ref<myCCNode> root = myCCNode::create();
    root->addChild(QuadNode::create(draw, 60, 60, {255, 0, 0, 255}), 0);
    root->addChild(node, 1);
    QuadNode* over = QuadNode::create(draw, 30, 60, {0, 0, 255, 255});
    root->addChild(over, 2);
    // With root at (-30, -30) the red quad covers -30 to 30, the blue one x from 0 to 30, and the
    // dot of radius 10 sits at the world's origin: its left half shows and its right half is
    // hidden.
    root->setPosition(-30, -30);
    over->setPosition(30, 0);
    node->setPosition(30, 30);
    node->drawDot(CCPoint(0, 0), 10, kGreen);
    frame(root);
    EXPECT_EQ(draw.pixelAt(-20, 0), 0xFF0000FFu);  // the quad beneath
    EXPECT_EQ(draw.pixelAt(-5, 0), 0x00FF00FFu);   // the dot over it
    EXPECT_EQ(draw.pixelAt(5, 0), 0x0000FFFFu);    // the quad queued after it
}

TEST_F(DrawNode, GrowsPastItsFirstCapacityAndUploadsChangesAtTheNextDraw) {
    // 96 dots are 576 vertices, more than the first 512.
    for (int i = 0; i < 96; ++i)
        node->drawDot(CCPoint(-24.f + static_cast<float>(i % 12) * 4, -24.f + (i / 12) * 4), 1, kGreen);
    frame(node);
    // The grid has 12 columns and 8 rows, 4 apart: dot 95 lies at x = -24 + 11 * 4 = 20 and y =
    // -24 + 7 * 4 = 4.
    EXPECT_EQ(draw.pixelAt(-24, -24), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(20, 4), 0x00FF00FFu);  // the last dot

    // The new list is shorter, so a stale buffer or vertex count would still show the old dots.
    node->clear();
    node->drawDot(CCPoint(20, 20), 3, kRed);
    draw.clear();
    frame(node);
    EXPECT_EQ(draw.pixelAt(-24, -24), kBlack);
    EXPECT_EQ(draw.pixelAt(20, 20), 0xFF0000FFu);
}

TEST_F(DrawNode, ThePerformanceTelltaleStepsItsDotsAndStartsAgainAfterItsLastStep) {
    const Ref<PerformanceUI> telltale = PerformanceUI::create();
    ASSERT_TRUE(telltale);
    telltale->update();
    frame(telltale);
    EXPECT_EQ(draw.pixelAt(1, 1), 0x0000FFFFu);
    EXPECT_EQ(draw.pixelAt(-4, 5), 0xFF00FFFFu);
    EXPECT_EQ(telltale->getVertexCount(), 12u) << "the node is cleared before each step";

    // The first update was step 1, so the loop ends on kSteps and the extra call after it starts
    // again. No frame is drawn in between.
    for (int step = 2; step <= PerformanceUI::kSteps; ++step) telltale->update();
    telltale->update();
    draw.clear();
    frame(telltale);
    EXPECT_EQ(draw.pixelAt(0, 0), 0x0000FFFFu) << "past the last step the dots are back at the corner";
    EXPECT_EQ(draw.pixelAt(-5, 5), 0xFF00FFFFu);
    EXPECT_EQ(draw.pixelAt(10, 10), kBlack);
}

}  // namespace
}  // namespace quellix
