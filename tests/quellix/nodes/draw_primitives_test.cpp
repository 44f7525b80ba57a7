#include "quellix/nodes/draw_primitives.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <string>

#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "support/draw_fixture.h"
#include "support/heap_peak.h"

namespace quellix {
namespace {

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// World points at half units lie on pixel centres, where lines are drawn without doubt.
class DrawPrimitives : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.gl);
        draw.clear();
        ccDrawColor4F(1, 1, 1, 1);
    }

    DrawFixture draw{64, 64};
};

TEST_F(DrawPrimitives, APolygonOutlineClosesOnlyWhenAsked) {
    const CCPoint triangle[3] = {CCPoint(-19.5f, -19.5f), CCPoint(20.5f, -19.5f), CCPoint(-19.5f, 20.5f)};
    ccDrawPoly(triangle, 3, false);
    EXPECT_EQ(draw.pixelAt(0, -20), kWhite);  // the first edge
    EXPECT_EQ(draw.pixelAt(-20, 0), kBlack);  // the closing edge

    ccDrawPoly(triangle, 3, true);
    EXPECT_EQ(draw.pixelAt(-20, 0), kWhite);
    EXPECT_EQ(draw.pixelAt(-10, -10), kBlack);  // an outline, not a fill

    ccDrawSolidPoly(triangle, 3, {0, 0, 1, 1});
    EXPECT_EQ(draw.pixelAt(-10, -10), 0x0000FFFFu);
}

TEST_F(DrawPrimitives, ACircleEndsAtItsCentreWithASpoke) {
    // The last of the 10 segments ends where the first began, at angle 0; the spoke runs from there to the centre.
    ccDrawCircle(CCPoint(0.5f, 0.5f), 20, 0, 10, false);
    EXPECT_EQ(draw.pixelAt(10, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(0, 19), kWhite);  // the chord from 72 to 108 degrees
    ccDrawCircle(CCPoint(0.5f, 0.5f), 20, 0, 10, true);
    EXPECT_EQ(draw.pixelAt(10, 0), kWhite);

    // Scaled to an ellipse half as high.
    draw.clear();
    ccDrawCircle(CCPoint(0.5f, 0.5f), 20, 0, 40, false, 1, 0.5f);
    const auto litInColumn = [&](int from, int to) {
        int lit = 0;
        for (int y = from; y <= to; ++y) lit += draw.pixelAt(0, static_cast<float>(y)) == kWhite;
        return lit;
    };
    EXPECT_GE(litInColumn(8, 12), 1);
    EXPECT_EQ(litInColumn(13, 24), 0);
}

TEST_F(DrawPrimitives, PointSizesAreInPointsAndDrawnInPixels) {
    myCCDirector::sharedDirector()->setContentScaleFactor(2);
    ccPointSize(2);
    ccDrawPoint(CCPoint(0, 0));
    // Four pixels wide around the world's origin.
    EXPECT_EQ(draw.pixelAt(-2, 0), kWhite);
    EXPECT_EQ(draw.pixelAt(1, 0), kWhite);
    EXPECT_EQ(draw.pixelAt(-3, 0), kBlack);
    EXPECT_EQ(draw.pixelAt(2, 0), kBlack);
    myCCDirector::sharedDirector()->setContentScaleFactor(1);
}

TEST_F(DrawPrimitives, LinesTakeTheCurrentColourAndEachPrimitiveCountsItsDraws) {
    const uint32_t before = GLStateCache::draws();
    ccDrawColor4B(255, 0, 0, 255);
    ccDrawLine(CCPoint(-20, 0.5f), CCPoint(20, 0.5f));
    EXPECT_EQ(draw.pixelAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(GLStateCache::draws(), before + 1);

    // Four lines.
    ccDrawColor4F(0, 1, 0, 1);
    ccDrawRect(CCPoint(-10.5f, -10.5f), CCPoint(10.5f, 10.5f));
    EXPECT_EQ(GLStateCache::draws(), before + 5);
    EXPECT_EQ(draw.pixelAt(-11, 3), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(3, 10), 0x00FF00FFu);
    EXPECT_EQ(draw.pixelAt(3, 3), kBlack);

    // Moved by the matrix it is given, not by the current one.
    ccDrawLineMV(CCPoint(-20, 0.5f), CCPoint(20, 0.5f), kmMat4Translation({0, 20, 0}));
    EXPECT_EQ(draw.pixelAt(0, 20), 0x00FF00FFu);
    EXPECT_EQ(GLStateCache::draws(), before + 6);
}

TEST_F(DrawPrimitives, NoPointsOrNoSegmentsDrawNothing) {
    const CCPoint points[3] = {CCPoint(-20, -20), CCPoint(20, -20), CCPoint(0, 20)};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"points", [] { ccDrawPoints(nullptr, 0); }},
        {"outline", [&] { ccDrawPoly(points, 0, true); }},
        {"fill",
         [&] {
             ccDrawSolidPoly(points, 0, {1, 1, 1, 1});
         }},
        {"circle", [] { ccDrawCircle(CCPoint(0, 0), 20, 0, 0, true); }},
        {"quadratic", [] { ccDrawQuadBezier(CCPoint(-20, 0), CCPoint(0, 20), CCPoint(20, 0), 0); }},
        {"cubic", [] { ccDrawCubicBezier(CCPoint(-20, 0), CCPoint(0, 20), CCPoint(0, -20), CCPoint(20, 0), 0); }},
        {"spline of no points", [] { ccDrawCardinalSpline(nullptr, 0, 0.5f, 10); }},
        {"spline of no segments", [&] { ccDrawCardinalSpline(points, 3, 0.5f, 0); }},
        {"catmull-rom", [] { ccDrawCatmullRom(nullptr, 0, 10); }},
    };
    for (const auto& [name, drawIt] : cases) {
        const uint32_t before = GLStateCache::draws();
        drawIt();
        EXPECT_EQ(GLStateCache::draws(), before) << name;
    }
    const std::vector<uint8_t> pixels = draw.gl.readPixels();
    for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i] | pixels[i + 1] | pixels[i + 2], 0) << i / 4;
}

TEST_F(DrawPrimitives, ASegmentCountPastTheMostIsDrawnWithTheMost) {
    // A script's 1e300 arrives as the largest count, which once made a vertex of 8 bytes for each of its 4 billion
    // segments. Now the list of the most, grown by doubling, and the GL driver's copies of it take the memory.
    constexpr unsigned kAll = std::numeric_limits<unsigned>::max();
    constexpr size_t kBound = 8 * (kMostSegments + 2) * sizeof(kmVec2);
    const CCPoint points[3] = {CCPoint(-20, -20), CCPoint(20, -20), CCPoint(0, 20)};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"circle", [] { ccDrawCircle(CCPoint(0.5f, 0.5f), 20, 0, kAll, true); }},
        {"quadratic", [] { ccDrawQuadBezier(CCPoint(-20, 0), CCPoint(0, 20), CCPoint(20, 0), kAll); }},
        {"cubic", [] { ccDrawCubicBezier(CCPoint(-20, 0), CCPoint(0, 20), CCPoint(0, -20), CCPoint(20, 0), kAll); }},
        {"spline", [&] { ccDrawCardinalSpline(points, 3, 0.5f, kAll); }},
    };
    for (const auto& [name, drawIt] : cases) {
        draw.clear();
        HeapPeak peak;
        drawIt();
        EXPECT_LT(peak.bytes(), kBound) << name;
    }
    // Still the whole circle.
    EXPECT_EQ(draw.pixelAt(-20, 0), kBlack);
    draw.clear();
    ccDrawCircle(CCPoint(0.5f, 0.5f), 20, 0, kAll, false);
    EXPECT_EQ(draw.pixelAt(0, 20), kWhite);
    EXPECT_EQ(draw.pixelAt(0, -20), kWhite);
}

TEST_F(DrawPrimitives, TheCardinalSplineIsCatmullRomAtHalfTension) {
    const CCPoint p0(0, 0), p1(10, 0), p2(20, 10), p3(30, 10);
    for (const float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        // The matrix form of Catmull-Rom.
        const float t2 = t * t, t3 = t2 * t;
        const auto expected = [&](float a, float b, float c, float d) {
            return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
        };
        const CCPoint at = ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, t);
        EXPECT_NEAR(at.x, expected(p0.x, p1.x, p2.x, p3.x), 1e-4) << t;
        EXPECT_NEAR(at.y, expected(p0.y, p1.y, p2.y, p3.y), 1e-4) << t;
    }
    // No tension leaves no tangent: half way lies half way.
    const CCPoint middle = ccCardinalSplineAt(p0, p1, p2, p3, 0, 0.5f);
    EXPECT_FLOAT_EQ(middle.x, 15);
    EXPECT_FLOAT_EQ(middle.y, 5);

    // Drawn, the curve reaches its last point.
    const CCPoint points[3] = {CCPoint(-20.5f, -10.5f), CCPoint(0.5f, 0.5f), CCPoint(20.5f, 0.5f)};
    ccDrawCatmullRom(points, 3, 30);
    EXPECT_EQ(draw.pixelAt(19, 0), kWhite);
}

}  // namespace
}  // namespace quellix
