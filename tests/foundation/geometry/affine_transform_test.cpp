/*
 * Checks 2D affine transforms by applying them to points and rectangles with small whole numbers.
 * The order of concatenation matters throughout, and the matrix handed to GL must move points as
 * the transform does.
 */
#include "foundation/geometry/affine_transform.h"

#include <gmock/gmock.h>

namespace quellix {
namespace {

// Members not named keep the identity's values.
constexpr CCAffineTransform kScale{.a = 2, .d = 3};
constexpr CCAffineTransform kMove{.tx = 10, .ty = -4};
constexpr CCAffineTransform kQuarterTurn{.a = 0, .b = 1, .c = -1, .d = 0};

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    // Scaling gives (2, 3) and the move (12, -1); in the other order it is (11, -3), then (22,
    // -9).
    EXPECT_EQ(CCAffineTransformConcat(kScale, kMove).apply({1, 1}), (kmVec2{12, -1}));
    EXPECT_EQ(CCAffineTransformConcat(kMove, kScale).apply({1, 1}), (kmVec2{22, -9}));
    EXPECT_EQ(CCAffineTransformTranslate(kScale, 1, 1), CCAffineTransformConcat({.tx = 1, .ty = 1}, kScale));
    EXPECT_EQ(CCAffineTransformConcat(kQuarterTurn, CCAffineTransform{}), kQuarterTurn);
}

TEST(AffineTransform, InverseUndoesTheTransform) {
    const CCAffineTransform t = CCAffineTransformConcat(CCAffineTransformConcat(kScale, kQuarterTurn), kMove);
    const kmVec2 back = CCAffineTransformInvert(t).apply(t.apply({3, 7}));
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 7);
    // A zero determinant is not refused but yields non-finite numbers.
    EXPECT_FALSE(std::isfinite(CCAffineTransformInvert({.a = 0, .d = 0}).a));
}

TEST(AffineTransform, ARectBecomesTheBoundingBoxOfItsCorners) {
    // The turn maps (x, y) to (-y, x), so width and height swap.
    const CCRect box = CCRectApplyAffineTransform({1, 2, 3, 4}, CCAffineTransformConcat(kQuarterTurn, kMove));
    EXPECT_TRUE(box.equals({4, -3, 4, 3})) << box.getMinX() << " " << box.getMinY();
    EXPECT_TRUE(CCPointApplyAffineTransform({1, 2}, kQuarterTurn).equals({-2, 1}));
}

TEST(AffineTransform, GlMatrixIsInColumnOrder) {
    const kmMat4 matrix = CGAffineToGL({.a = 1, .b = 2, .c = 3, .d = 4, .tx = 5, .ty = 6});
    // The translation ends up in elements 12 and 13.
    EXPECT_THAT(matrix.mat, testing::ElementsAre(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1));
    const kmVec3 moved = kmVec3Transform({1, 1, 0}, matrix);
    EXPECT_EQ(moved.x, 9);
    EXPECT_EQ(moved.y, 12);
}

}  // namespace
}  // namespace quellix
