/*
 * Pins down the arithmetic and comparison rules of points, sizes and rectangles, which are also
 * reference-counted objects with ids. Values and identity are kept apart: assignment and equals
 * deal with coordinates, while copy makes a new object from a pool.
 */
#include "foundation/geometry/geometry.h"

#include <gmock/gmock.h>

#include "foundation/object/ref.h"

namespace quellix {
namespace {

TEST(Point, DividesByAScalarNeverNearerToZeroThanTheTolerance) {
    struct Case {
        float divisor, x, y;
    };
    for (const Case each : {Case{0.5f, 8, 12}, Case{-2, -2, -3}, Case{0, 4e6f, 6e6f}, Case{-1e-7f, 4e6f, 6e6f},
                            Case{1e-6f, 4e6f, 6e6f}}) {
        // A divisor below 1e-6 in size is replaced by positive 1e-6, so -1e-7 gives 4 / 1e-6 = 4e6
        // and loses its sign; -2 is used as it is.
        const CCPoint quotient = CCPoint(4, 6).div(each.divisor);
        EXPECT_FLOAT_EQ(quotient.x, each.x) << each.divisor;
        EXPECT_FLOAT_EQ(quotient.y, each.y) << each.divisor;
    }
}

TEST(Point, ArithmeticIsComponentwiseAndDivisionByAPointUnguarded) {
    const CCPoint a(6, 8), b(2, 4);
    EXPECT_TRUE((a + b).equals({8, 12}));
    EXPECT_TRUE(a.add(b).equals({8, 12}));
    EXPECT_TRUE((a - b).equals({4, 4}));
    EXPECT_TRUE(a.sub(b).equals({4, 4}));
    EXPECT_TRUE((a * b).equals({12, 32}));
    EXPECT_TRUE((a / b).equals({3, 2}));
    EXPECT_TRUE(a.mult(0.5f).equals({3, 4}));
    EXPECT_TRUE(std::isinf((a / CCPoint(0, 1)).x));
}

TEST(Point, EqualsWithinATolerancePointIdentityAndSizesExactly) {
    EXPECT_TRUE(CCPoint(1, 1).equals({1.0000005f, 1}));
    EXPECT_TRUE(CCPoint::CCPointEqualToPoint({1, 1}, {1, 1.0000005f}));
    EXPECT_FALSE(CCPoint(1, 1).equals({1.00001f, 1}));
    EXPECT_TRUE(CCPoint(1, 1).equals({1.5f, 1}, 1));
    // The difference equals the tolerance and is refused, so the comparison is strict.
    EXPECT_FALSE(CCPoint(1, 1).equals({2, 1}, 1));

    EXPECT_FALSE(CCSize(1, 1).equals({1.0000005f, 1}));
    EXPECT_TRUE(CCSize::CCSizeEqualToSize({1, 2}, {1, 2}));
    EXPECT_FALSE(CCRect(0, 0, 1, 1).equals({0, 0, 1.0000005f, 1}));
    // The origin compares with the points' tolerance, the size exactly.
    EXPECT_TRUE(CCRect(0, 0, 1, 1).equals({0.0000005f, 0, 1, 1}));
}

TEST(Point, AssignmentCopiesTheValuesOnly) {
    CCPoint point(1, 2);
    const uint32_t id = point.GetId();
    // Raises the count to 2, so that an assignment which also copied the count would show.
    point.retain();
    point = CCPoint(3, 4);
    EXPECT_EQ(point.GetId(), id);
    EXPECT_EQ(point.retainCount(), 2u);
    EXPECT_TRUE(point.equals({3, 4}));
    EXPECT_TRUE(CCPoint(kmVec2{5, 6}).equals({5, 6}));
}

TEST(Rect, StoresNoNegativeSize) {
    // A negative width becomes 0 and the origin stays; the rectangle is not flipped to the other
    // side.
    const CCRect rect(10, 20, -5, 0);
    EXPECT_EQ(rect.size.width, 0);
    EXPECT_EQ(rect.size.height, 0);
    EXPECT_EQ(rect.getMinX(), 10);

    CCRect merged(10, 20, 5, 5);
    merged.merge({0, 0, 2, 2});
    EXPECT_TRUE(merged.equals({0, 0, 15, 25}));
}

TEST(Rect, AllFourEdgesBelongToIt) {
    const CCRect rect(0, 0, 10, 20);
    EXPECT_TRUE(rect.containsPoint({10, 20}));
    EXPECT_TRUE(CCRect::CCRectContainsPoint(rect, {0, 0}));
    EXPECT_FALSE(rect.containsPoint({10.001f, 5}));
    EXPECT_FALSE(rect.containsPoint({5, -0.001f}));

    EXPECT_TRUE(rect.intersectsRect({10, 0, 5, 5}));
    // Touches only in the corner (0, 20), which is enough.
    EXPECT_TRUE(CCRect::CCRectIntersectsRect(rect, {-5, 20, 5, 5}));
    EXPECT_FALSE(rect.intersectsRect({10.5f, 0, 5, 5}));
    EXPECT_FALSE(rect.intersectsRect({0, -6, 5, 5}));
}

TEST(Rect, IntersectionOfDisjointRectsIsEmptyAtTheLargerMinimum) {
    EXPECT_TRUE(CCRect(0, 0, 10, 10).getIntersectsRect({5, 5, 10, 10}).equals({5, 5, 5, 5}));
    // In x the larger minimum is 5 and the smaller maximum 2; the width of -3 is stored as 0.
    EXPECT_TRUE(CCRect(0, 0, 2, 2).getIntersectsRect({5, 7, 1, 1}).equals({5, 7, 0, 0}));
}

TEST(Rect, MiddleAndMaximum) {
    const CCRect rect(1, 2, 3, 5);
    EXPECT_EQ(rect.getMidX(), 2.5f);
    EXPECT_EQ(rect.getMidY(), 4.5f);
    EXPECT_EQ(rect.getMaxX(), 4);
    EXPECT_EQ(rect.getMaxY(), 7);
    EXPECT_TRUE(CCRect::CCRectEqualToRect(rect, CCRect(CCPoint(1, 2), CCSize(3, 5))));
}

TEST(Geometry, CopiesAreNewObjectsFromTheClassPools) {
    // Only the copy adds a block, as the other sizes here live on the stack.
    const size_t blocks = CCSize::g_CCSize_mem_pool.slots().blockCount();
    const CCSize size(3, 4);
    // Adopting takes over the reference the copy already carries, so its count stays 1.
    const auto copy = Ref<CCSize>::adopt(static_cast<CCSize*>(CCSize(size).copy()));
    EXPECT_EQ(CCSize::g_CCSize_mem_pool.slots().blockCount(), blocks + 1);
    EXPECT_TRUE(copy->equals(size));
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_NE(copy->GetId(), size.GetId());

    const auto point = Ref<CCPoint>::adopt(static_cast<CCPoint*>(CCPoint(1, 2).copy()));
    EXPECT_TRUE(point->equals({1, 2}));
    // isEqual compares identity, so equal coordinates in another object don't suffice.
    EXPECT_FALSE(point->isEqual(Ref<CCPoint>::adopt(static_cast<CCPoint*>(point->copy()))));
    EXPECT_STREQ(CCPoint::g_CCPoint_mem_pool.slots().name(), "CCPoint");
    EXPECT_STREQ(CCRect::g_CCRect_mem_pool.slots().name(), "CCRect");
}

TEST(Geometry, ZeroConstantsAreZero) {
    EXPECT_TRUE(CCPointZero.equals({0, 0}));
    EXPECT_TRUE(CCSizeZero.equals({0, 0}));
    EXPECT_TRUE(CCRectZero.equals({0, 0, 0, 0}));
    // The rectangle's base part takes its id before the members are built, so the origin gets the
    // next one.
    EXPECT_EQ(CCRectZero.origin.GetId(), CCRectZero.GetId() + 1);
}

}  // namespace
}  // namespace quellix
