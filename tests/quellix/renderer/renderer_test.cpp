#include "quellix/renderer/renderer.h"

#include <gmock/gmock.h>

#include <deque>
#include <string>
#include <vector>

#include "quellix/renderer/custom_command.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/renderer/triangles_command.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr ccColor4B kRed{255, 0, 0, 255};
constexpr ccColor4B kGreen{0, 255, 0, 255};
constexpr ccColor4B kBlue{0, 0, 255, 255};
constexpr ccBlendFunc kOpaque{GL_ONE, GL_ZERO};
constexpr uint32_t kBlack = 0x000000FF;

/// Quads of the caller's and the command that draws them, moved by a model-view on the CPU.
struct Quads {
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    myQuadCommand command;
};

class Renderer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        ASSERT_TRUE(draw.program);
        draw.clear();
    }

    /// One quad of the colour at (x, y), drawn through a model-view that moves it there from the origin.
    Quads& square(float x, float y, float size, ccColor4B color, ccBlendFunc blend = kOpaque, float order = 0) {
        Quads& made = squares.emplace_back();
        made.quads.push_back(DrawFixture::quad(0, 0, size, size, color));
        made.command.init(order, draw.whiteTexture, draw.program, blend, made.quads.data(), 1,
                          kmMat4Translation({x, y, 0}), true);
        return made;
    }
    void queue(RenderCommand& command) { draw.renderer->addCommand(&command); }
    CustomCommand& custom(std::function<void()> func, float order = 0) {
        CustomCommand& made = customs.emplace_back();
        made.func = std::move(func);
        made.setGlobalOrder(order);
        return made;
    }

    DrawFixture draw{128, 128};
    std::deque<Quads> squares;
    std::deque<CustomCommand> customs;
};

TEST_F(Renderer, EqualMaterialsShareOneDrawWhichACustomCommandOrAFlushSplits) {
    Quads& left = square(-40, 0, 10, kRed);
    Quads& right = square(30, 0, 10, kGreen);
    queue(left.command);
    queue(right.command);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 1);
    EXPECT_EQ(draw.renderer->getDrawnIndices(), 12);
    // Each quad went through its own model-view on the way into the shared upload.
    EXPECT_EQ(draw.pixelAt(-35, 5), 0xFF0000FFu);
    EXPECT_EQ(draw.pixelAt(35, 5), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(0, 5), kBlack);

    int called = 0;
    queue(left.command);
    queue(custom([&] { ++called; }));
    queue(right.command);
    draw.endFrame();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 2);

    Quads& alone = square(0, -40, 10, kBlue);
    alone.command.setFlush(true);
    queue(left.command);
    queue(alone.command);
    queue(right.command);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 3);
    EXPECT_EQ(draw.pixelAt(5, -35), 0x0000FFFFu);
}

TEST_F(Renderer, QuadsLeftToTheShaderShareTheFirstModelViewOfTheirRun) {
    // Moved by the program, not on the CPU: the run's first command sets the matrix for all of it.
    Quads& first = square(-40, 0, 10, kRed);
    Quads& second = square(30, 0, 10, kGreen);
    first.command.init(0, draw.whiteTexture, draw.program, kOpaque, first.quads.data(), 1,
                       kmMat4Translation({-40, 0, 0}), false);
    second.command.init(0, draw.whiteTexture, draw.program, kOpaque, second.quads.data(), 1,
                        kmMat4Translation({30, 0, 0}), false);
    queue(first.command);
    queue(second.command);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 1);
    EXPECT_EQ(draw.pixelAt(-35, 5), 0x00FF00FFu);  // the second quad, drawn over the first
    EXPECT_EQ(draw.pixelAt(35, 5), kBlack);
}

TEST_F(Renderer, UnlistedBlendPairsKeepTheirOwnBlendingWhenNeighbours) {
    draw.clear({64, 64, 64, 255});
    // Both pairs fall in the class of unlisted pairs: adding, and multiplying by the colour (white keeps the
    // background). Drawn with the first one's blending, the white quad would come out white.
    Quads& added = square(-40, 0, 10, {100, 0, 0, 255}, {GL_ONE, GL_ONE});
    Quads& multiplied = square(30, 0, 10, {255, 255, 255, 255}, {GL_ZERO, GL_SRC_COLOR});
    EXPECT_NE(added.command.getMaterialID(), multiplied.command.getMaterialID());
    queue(added.command);
    queue(multiplied.command);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 2);
    EXPECT_EQ(draw.pixelAt(-35, 5), 0xA44040FFu);
    EXPECT_EQ(draw.pixelAt(35, 5), 0x404040FFu);
}

TEST_F(Renderer, MaterialIdsFollowTextureProgramAndBlendClass) {
    Quads& a = square(0, 0, 1, kRed);
    const uint32_t opaque = a.command.getMaterialID();
    EXPECT_NE(opaque, 0u);
    EXPECT_EQ(square(5, 5, 1, kGreen).command.getMaterialID(), opaque);  // place and colour are no material
    EXPECT_NE(square(0, 0, 1, kRed, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}).command.getMaterialID(), opaque);
    Quads& other = squares.emplace_back();
    other.quads.push_back(DrawFixture::quad(0, 0, 1, 1, kRed));
    other.command.init(0, draw.whiteTexture + 1, draw.program, kOpaque, other.quads.data(), 1, kmMat4(), true);
    EXPECT_NE(other.command.getMaterialID(), opaque);
}

TEST_F(Renderer, MoreQuadsThanOneBatchHoldsAllDrawInTwoBatches) {
    // 110 × 100 one-pixel quads: 10,000 in one command, 1,000 in the next, which no longer fit beside them.
    Quads big, small;
    for (int i = 0; i < 11000; ++i) {
        const ccColor4B color{static_cast<uint8_t>(i % 251), static_cast<uint8_t>(i / 251), 255, 255};
        (i < 10000 ? big : small)
            .quads.push_back(DrawFixture::quad(float(i % 110 - 64), float(i / 110 - 64), 1, 1, color));
    }
    big.command.init(0, draw.whiteTexture, draw.program, kOpaque, big.quads.data(), 10000, kmMat4(), true);
    small.command.init(0, draw.whiteTexture, draw.program, kOpaque, small.quads.data(), 1000, kmMat4(), true);
    queue(big.command);
    queue(small.command);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 2);
    EXPECT_EQ(draw.renderer->getDrawnIndices(), 66000);
    for (const int i : {0, 9999, 10000, 10999}) {
        const uint32_t expected = uint32_t(i % 251) << 24 | uint32_t(i / 251) << 16 | 0xFFFF;
        EXPECT_EQ(draw.gl.pixel(i % 110, i / 110), expected) << "quad " << i;
    }
}

/// Quads that their commands moved into the frame's store one after another, as sprites do, queued in one entry.
class QuadsInARow : public Renderer {
protected:
    /// Room for `count` quads in the frame's store, which grows for the next frame when it is too small.
    ccV3F_C4B_T2F_Quad* room(uint32_t count) {
        if (ccV3F_C4B_T2F_Quad* quads = draw.renderer->frameQuads(count)) return quads;
        draw.endFrame();
        return draw.renderer->frameQuads(count);
    }
    myQuadCommand& command(const ccV3F_C4B_T2F_Quad* at, ccBlendFunc blend = kOpaque, int weight = 0) {
        myQuadCommand& made = commands.emplace_back();
        made.initTransformed(0, draw.whiteTexture, draw.program, blend, at, 1);
        made.setWeightSort(true);
        made.setWeight(weight);
        return made;
    }
    std::deque<myQuadCommand> commands;
};

TEST_F(QuadsInARow, DrawAsTheyWouldOneCommandAtATime) {
    // More one-pixel quads than a batch holds: the batch is full at the same quad as when each had an entry.
    const uint32_t count = myRenderer::kQuadCapacity + 10;
    ccV3F_C4B_T2F_Quad* quads = room(count);
    ASSERT_TRUE(quads);
    const auto colour = [](uint32_t i) {
        return ccColor4B{static_cast<uint8_t>(i % 251), static_cast<uint8_t>(i / 251), 255, 255};
    };
    for (uint32_t i = 0; i < count; ++i) {
        quads[i] = DrawFixture::quad(float(i % 128) - 64, float(i / 128) - 64, 1, 1, colour(i));
        queue(command(&quads[i]));
    }
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 2);
    EXPECT_EQ(draw.renderer->getDrawnIndices(), int(count * 6));
    for (const uint32_t i : {0u, myRenderer::kQuadCapacity - 1, myRenderer::kQuadCapacity, count - 1}) {
        const ccColor4B c = colour(i);
        EXPECT_EQ(draw.gl.pixel(int(i % 128), int(i / 128)), uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | 0xFFFF)
            << "quad " << i;
    }
}

TEST_F(QuadsInARow, KeepTheirOwnMaterialWeightAndPlace) {
    // Three slots; the middle one is not queued, so the third does not follow the first in memory.
    ccV3F_C4B_T2F_Quad* quads = room(3);
    ASSERT_TRUE(quads);
    quads[0] = DrawFixture::quad(-40, 0, 10, 10, kGreen);
    quads[1] = DrawFixture::quad(-40, 20, 10, 10, kRed);
    quads[2] = DrawFixture::quad(-40, 40, 10, 10, kBlue);
    queue(command(&quads[0]));
    queue(command(&quads[2]));
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(-35, 25), kBlack);
    EXPECT_EQ(draw.pixelAt(-35, 45), 0x0000FFFFu);

    // A blending of its own between two of one material: three draws, the middle one adding.
    draw.clear({64, 64, 64, 255});
    quads = room(3);
    quads[0] = DrawFixture::quad(-40, 0, 10, 10, kRed);
    quads[1] = DrawFixture::quad(0, 0, 10, 10, {100, 0, 0, 255});
    quads[2] = DrawFixture::quad(40, 0, 10, 10, kBlue);
    queue(command(&quads[0]));
    queue(command(&quads[1], {GL_ONE, GL_ONE}));
    queue(command(&quads[2]));
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 3);
    EXPECT_EQ(draw.pixelAt(5, 5), 0xA44040FFu);

    // Weights 2, 1, 1 at one spot, sorted: the one of weight 2 is drawn last.
    CustomCommand& end = custom([&] { draw.renderer->sortByWeightEnd(); });
    end.setRunAtOnce(true);
    quads = room(3);
    for (const auto& [i, c] : {std::pair{0, kRed}, {1, kGreen}, {2, kBlue}})
        quads[i] = DrawFixture::quad(0, 0, 10, 10, c);
    queue(custom([&] { draw.renderer->sortByWeightStart(); }));
    queue(command(&quads[0], kOpaque, 2));
    queue(command(&quads[1], kOpaque, 1));
    queue(command(&quads[2], kOpaque, 1));
    queue(end);
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(5, 5), 0xFF0000FFu);
}

TEST_F(Renderer, ACommandOfMoreQuadsThanABatchIsLoggedAndLeftOut) {
    LogCapture log;
    std::vector<ccV3F_C4B_T2F_Quad> quads(myRenderer::kQuadCapacity + 1, DrawFixture::quad(-64, -64, 128, 128, kRed));
    myQuadCommand full, tooMany;
    full.init(0, draw.whiteTexture, draw.program, kOpaque, quads.data(), myRenderer::kQuadCapacity, kmMat4(), true);
    tooMany.init(0, draw.whiteTexture, draw.program, kOpaque, quads.data(), myRenderer::kQuadCapacity + 1, kmMat4(),
                 true);
    queue(full);
    draw.endFrame();
    EXPECT_THAT(log.take(), HasSubstr("VBO is not big enough for quad data"));
    EXPECT_EQ(draw.renderer->getDrawnIndices(), int(myRenderer::kQuadCapacity * 6));

    draw.clear();
    queue(tooMany);
    draw.endFrame();
    EXPECT_THAT(log.take(), HasSubstr("VBO is not big enough for quad data"));
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 0);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);
}

TEST_F(Renderer, NegativeOrdersDrawFirstThenZeroInQueueOrderThenPositive) {
    std::vector<std::string> order;
    const auto record = [&](const char* name, float globalOrder) {
        queue(custom([&order, name] { order.push_back(name); }, globalOrder));
    };
    record("plus two", 2);
    record("zero a", 0);
    record("plus one", 1);
    record("minus one", -1);
    record("zero b", 0);
    record("minus three", -3);
    draw.endFrame();
    EXPECT_THAT(order, ElementsAre("minus three", "minus one", "zero a", "zero b", "plus one", "plus two"));
}

TEST_F(Renderer, TrianglesDrawAsAStripOfTheIndexCountCutToWholeTriangles) {
    LogCapture log;
    // A strip of four vertices fills the rectangle as (0, 1, 2) and (1, 3, 2); a seventh index would be a third,
    // broken, triangle.
    const ccV3F_C4B_T2F vertices[4] = {{{-20, 20, 0}, kGreen, {0, 0}},
                                       {{-20, -20, 0}, kGreen, {0, 1}},
                                       {{20, 20, 0}, kGreen, {1, 0}},
                                       {{20, -20, 0}, kGreen, {1, 1}}};
    myTrianglesCommand strip;
    strip.init(0, draw.whiteTexture, draw.program, kOpaque, {vertices, 4, 7}, kmMat4());
    EXPECT_THAT(log.take(), HasSubstr("Resize indexCount from 7 to 6"));
    EXPECT_EQ(strip.getIndexCount(), 6u);
    queue(strip);
    queue(strip);
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 1);
    EXPECT_EQ(draw.renderer->getDrawnIndices(), 12);
    for (const auto& [x, y] : {std::pair{-19, 19}, {-19, -19}, {19, 19}, {19, -19}, {0, 0}}) {
        EXPECT_EQ(draw.pixelAt(x, y), 0x00FF00FFu) << x << "," << y;
    }
    EXPECT_EQ(draw.pixelAt(25, 0), kBlack);
}

TEST_F(Renderer, TheWeightSortOrdersEachRunOfSortedCommandsAndKeepsTheRest) {
    // All but one at one spot, so the last drawn shows. Weights 5, 1 | custom | 2, 3 | unsorted: each run sorts
    // alone, so the 3 is drawn last there; sorted as one list the 5 would be.
    std::vector<std::string> order;
    Quads& five = square(0, 0, 10, kRed);
    Quads& one = square(0, 0, 10, kGreen);
    Quads& three = square(0, 0, 10, kBlue);
    Quads& two = square(0, 0, 10, {255, 255, 255, 255});
    five.command.setWeight(5);
    one.command.setWeight(1);
    three.command.setWeight(3);
    two.command.setWeight(2);
    Quads& unsorted = square(20, 0, 10, kRed);
    unsorted.command.setWeightSort(false);
    CustomCommand& end = custom([&] { draw.renderer->sortByWeightEnd(); });
    end.setRunAtOnce(true);

    queue(custom([&] { draw.renderer->sortByWeightStart(); }));
    queue(five.command);
    queue(one.command);
    queue(custom([&] { order.push_back("between"); }));
    queue(two.command);
    queue(three.command);
    queue(unsorted.command);
    queue(end);
    draw.endFrame();
    EXPECT_EQ(draw.pixelAt(5, 5), 0x0000FFFFu);
    EXPECT_EQ(draw.pixelAt(25, 5), 0xFF0000FFu);
    EXPECT_THAT(order, ElementsAre("between"));
}

TEST_F(Renderer, MisuseIsLoggedAndNothingOfItDrawn) {
    LogCapture log;
    Quads& late = square(0, 0, 10, kRed);
    queue(custom([&] { queue(late.command); }));
    draw.endFrame();
    EXPECT_THAT(log.take(), HasSubstr("Cannot add command while rendering"));
    EXPECT_EQ(draw.pixelAt(5, 5), kBlack);
    draw.endFrame();  // nor in the next frame: the queue was emptied
    EXPECT_EQ(draw.pixelAt(5, 5), kBlack);

    draw.renderer->addCommand(&late.command, -1);
    EXPECT_THAT(log.take(), HasSubstr("Invalid render queue"));
    draw.renderer->addCommand(&late.command, 1);
    EXPECT_THAT(log.take(), HasSubstr("Invalid render queue"));
    draw.endFrame();
    EXPECT_EQ(draw.renderer->getDrawnBatches(), 0);
}

TEST_F(Renderer, BeforeItsGLViewARendererDrawsNothingAndStillEmptiesItsQueue) {
    myRenderer fresh;
    Quads& square1 = square(0, 0, 10, kRed);
    fresh.addCommand(&square1.command);
    fresh.render();
    EXPECT_EQ(fresh.getDrawnBatches(), 0);
    EXPECT_EQ(draw.pixelAt(5, 5), kBlack);
    fresh.initGLView();
    fresh.render();
    EXPECT_EQ(fresh.getDrawnBatches(), 0);
    fresh.addCommand(&square1.command);
    fresh.render();
    EXPECT_EQ(fresh.getDrawnBatches(), 1);
    EXPECT_EQ(draw.pixelAt(5, 5), 0xFF0000FFu);
}

TEST_F(Renderer, ChecksVisibilityAgainstTheWindowAndMovesQuadsToTheWorld) {
    // The window's rectangle runs from (0, 0) to (128, 128) for this test.
    EXPECT_TRUE(draw.renderer->checkVisibility(kmMat4Translation({10, 10, 0}), CCSize(10, 10)));
    EXPECT_TRUE(draw.renderer->checkVisibility(kmMat4Translation({-9, -9, 0}), CCSize(10, 10)));
    EXPECT_FALSE(draw.renderer->checkVisibility(kmMat4Translation({-11, 0, 0}), CCSize(10, 10)));
    EXPECT_FALSE(draw.renderer->checkVisibility(kmMat4Translation({129, 10, 0}), CCSize(10, 10)));

    ccV3F_C4B_T2F_Quad quad = DrawFixture::quad(1, 2, 3, 4, kRed);
    myRenderer::convertToWorldCoordinates(&quad, 1, kmMat4Translation({10, 20, 30}));
    EXPECT_EQ(quad.bl.vertices, (kmVec3{11, 22, 30}));
    EXPECT_EQ(quad.tr.vertices, (kmVec3{14, 26, 30}));
}

}  // namespace
}  // namespace quellix
