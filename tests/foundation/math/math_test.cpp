/*
 * Checks the splines, quaternion and vector helpers and the matrix stack against values worked out
 * by hand. The spline tests add points, sample the curve and compare it with the Hermite blend,
 * including closed curves and switched-off tangent updates. The quaternion and vector tests
 * concentrate on degenerate input such as zero lengths, opposite directions, huge scales and
 * values that are not finite. The last test compares the short affine multiplication with the full
 * matrix product.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "foundation/math/matrix_stack.h"
#include "foundation/math/rotational_spline.h"
#include "foundation/math/simple_spline.h"

namespace quellix {
namespace {

using testing::FloatNear;

MATCHER_P(NearVec3, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-5f && std::abs(arg.y - expected.y) < 1e-5f &&
           std::abs(arg.z - expected.z) < 1e-5f;
}

// The test presumes unit quaternions. The product of a unit one with a scaled one pointing the
// same way is not 1, so a result that was not normalised is refused as well.
MATCHER_P(SameRotation, expected, "") {
    // q and -q are one rotation.
    return std::abs(std::abs(kmQuaternionDot(arg, expected)) - 1) < 1e-5f;
}

TEST(SimpleSpline, RunsThroughItsPointsWithCatmullRomTangents) {
    myCCSimpleSpline spline;
    // An inner tangent is half the difference of the two neighbours, here 1, and an open end takes
    // half the difference to its only neighbour, here 0.5.
    for (float x : {0.f, 1.f, 2.f}) spline.AddPoint({x, 0, 0});
    ASSERT_EQ(spline.GetNumPoints(), 3);

    EXPECT_THAT(spline.Interpolate(0.5f), NearVec3(kmVec3{1, 0, 0}));
    EXPECT_THAT(spline.Interpolate(1.f), NearVec3(kmVec3{2, 0, 0}));
    EXPECT_THAT(spline.Interpolate(0.f), NearVec3(kmVec3{0, 0, 0}));
    // Tangents 0.5 and 1 at the first segment's ends give the Hermite blend 0.15625 + 0.0703125 - 0.046875.
    EXPECT_THAT(spline.Interpolate(0, 0.25f), NearVec3(kmVec3{0.1796875f, 0, 0}));
    // The one-argument form spreads its range over all segments. With two segments, 0.25 is 0.5 in
    // whole segments, which is the middle of the first.
    EXPECT_THAT(spline.Interpolate(0.25f).x, FloatNear(spline.Interpolate(0, 0.5f).x, 1e-6f));
    EXPECT_THAT(spline.Interpolate(2, 0.5f), NearVec3(kmVec3{2, 0, 0})) << "a segment that starts at the last point";

    spline.UpdatePoint(1, {1, 2, 0});
    EXPECT_THAT(spline.Interpolate(0.5f), NearVec3(kmVec3{1, 2, 0}));
    EXPECT_THAT(spline.GetPoint(1), NearVec3(kmVec3{1, 2, 0}));
}

/// The direction in which a spline leaves its first point and reaches its last one.
std::pair<kmVec3, kmVec3> endDirections(const myCCSimpleSpline& spline) {
    constexpr float kStep = 1e-3f;
    // This is the index of the last segment. The spline needs at least two points, as the unsigned
    // subtraction would wrap around below that.
    const unsigned last = spline.GetNumPoints() - 2;
    // The slope is approximated by a small step divided by its length. Its error is much larger
    // than that of a sampled point, which is why the looser matcher is used on it.
    return {(spline.Interpolate(0, kStep) - spline.GetPoint(0)) * (1 / kStep),
            (spline.GetPoint(last + 1) - spline.Interpolate(last, 1 - kStep)) * (1 / kStep)};
}

MATCHER_P(RoughlyVec3, expected, "") { return kmVec3Length(arg - expected) < 1e-2f; }

TEST(SimpleSpline, SharesOneTangentAtTheEndsOfAClosedCurve) {
    myCCSimpleSpline open, closed;
    for (kmVec3 point : {kmVec3{0, 0, 0}, kmVec3{1, 0, 0}, kmVec3{1, 1, 0}}) {
        open.AddPoint(point);
        closed.AddPoint(point);
    }
    open.AddPoint({0, 2, 0});
    // Repeating the first point is what closes the curve; no flag is set.
    closed.AddPoint({0, 0, 0});

    const auto [openStart, openEnd] = endDirections(open);
    // Half of (1, 0) - (0, 0) at the start, and half of (0, 2) - (1, 1) at the end.
    EXPECT_THAT(openStart, RoughlyVec3(kmVec3{0.5f, 0, 0}));
    EXPECT_THAT(openEnd, RoughlyVec3(kmVec3{-0.5f, 0.5f, 0}));
    // Closed: both ends take half of the second point less the last but one.
    const auto [closedStart, closedEnd] = endDirections(closed);
    // Half of (1, 0) - (1, 1) is (0, -0.5), the same at both ends, so the curve passes its joint
    // without a kink.
    EXPECT_THAT(closedStart, RoughlyVec3(kmVec3{0, -0.5f, 0}));
    EXPECT_THAT(closedEnd, RoughlyVec3(kmVec3{0, -0.5f, 0}));
}

TEST(SimpleSpline, RecomputesTangentsAsAsked) {
    myCCSimpleSpline spline;
    spline.AddPoint({5, 5, 5});
    // A single point has no segment to blend, so the spline stays on it for every parameter.
    for (float t : {0.f, 0.3f, 1.f}) EXPECT_THAT(spline.Interpolate(t), NearVec3(kmVec3{5, 5, 5}));

    spline.Clear();
    EXPECT_EQ(spline.GetNumPoints(), 0);
    EXPECT_THAT(spline.Interpolate(0.5f), NearVec3(kmVec3{})) << "no points";

    spline.SetAutoCalculate(false);
    spline.AddPoint({0, 0, 0});
    spline.AddPoint({1, 0, 0});
    const kmVec3 withoutTangents = spline.Interpolate(0, 0.25f);
    // With zero tangents only the end point's weight is left: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_THAT(withoutTangents, NearVec3(kmVec3{0.15625f, 0, 0})) << "AddPoint left the tangents alone";

    const kmVec2 flat[] = {{0, 0}, {1, 0}};
    // The new points replace the old ones, so the count stays 2. Both tangents become 0.5, which
    // gives 0.15625 + 0.0703125 - 0.0234375 = 0.203125, although automatic calculation is still
    // off.
    spline.SetDynamicPoint(flat);
    EXPECT_THAT(spline.Interpolate(0, 0.25f), NearVec3(kmVec3{0.203125f, 0, 0})) << "it always recomputes";
    EXPECT_EQ(spline.GetNumPoints(), 2);
}

TEST(RotationalSpline, BlendsUnitRotationsBetweenItsKeys) {
    const kmQuaternion first = kmQuaternionRotationAxis({0, 0, 1}, 0.2f);
    const kmQuaternion second = kmQuaternionRotationAxis({0, 0, 1}, 1.4f);
    const kmQuaternion third = kmQuaternionRotationAxis({1, 0, 0}, 0.7f);
    myCCRotationalSpline spline;
    for (const kmQuaternion& key : {first, second, third}) spline.addPoint(key);

    EXPECT_THAT(spline.interpolate(0, 0.f), SameRotation(first));
    EXPECT_THAT(spline.interpolate(0, 1.f), SameRotation(second));
    EXPECT_THAT(spline.interpolate(1.f), SameRotation(third));
    // These samples fall between the keys. A plain weighted sum of unit quaternions is shorter
    // than 1, so the length is checked here and not only at the keys.
    for (float t : {0.1f, 0.5f, 0.9f}) {
        const kmQuaternion between = spline.interpolate(t);
        EXPECT_NEAR(kmQuaternionDot(between, between), 1, 1e-4f) << t;
    }

    myCCRotationalSpline two;
    two.addPoint(first);
    two.addPoint(second);
    // About one axis the blend turns steadily: halfway is the middle angle.
    EXPECT_THAT(two.interpolate(0.5f), SameRotation(kmQuaternionRotationAxis({0, 0, 1}, 0.8f)));
    EXPECT_EQ(two.getNumPoints(), 2);
    two.clear();
    // Without keys the result is the default quaternion, which stands for no rotation.
    EXPECT_THAT(two.interpolate(0.5f), SameRotation(kmQuaternion{}));
}

TEST(VectorMath, QuaternionLogAndRotationBetween) {
    const kmQuaternion identityLog = kmQuaternionLog({});
    EXPECT_THAT(kmVec3Length(identityLog.vectorPart()), FloatNear(0, 1e-6f));
    EXPECT_EQ(identityLog.w, 0);
    const kmQuaternion turned = kmQuaternionLog(kmQuaternionRotationAxis({0, 1, 0}, 1.2f));
    // The logarithm is the axis times half the angle, so a turn by 1.2 about Y gives 0.6 on Y, and
    // w is 0.
    EXPECT_THAT(turned.vectorPart(), NearVec3(kmVec3{0, 0.6f, 0}));
    EXPECT_EQ(turned.w, 0);

    // Opposite vectors have a cross product of zero and so no axis of their own. The third
    // argument supplies the axis for the half turn.
    EXPECT_THAT(kmQuaternionRotationBetweenVec3({0, 1, 0}, {0, -1, 0}, {1, 0, 0}),
                SameRotation(kmQuaternionRotationAxis({1, 0, 0}, 3.141592f)));
    EXPECT_THAT(kmQuaternionRotationBetweenVec3({1, 0, 0}, {0, 1, 0}),
                SameRotation(kmQuaternionRotationAxis({0, 0, 1}, kmPI / 2)));
    // The lengths differ but the direction is the same, so the answer is no rotation.
    EXPECT_THAT(kmQuaternionRotationBetweenVec3({2, 0, 0}, {3, 0, 0}), SameRotation(kmQuaternion{}));
    // Without a fallback axis the half turn is about X x from, or Y x from when that is too short.
    EXPECT_THAT(kmQuaternionMultiplyVec3(kmQuaternionRotationBetweenVec3({1, 0, 0}, {-1, 0, 0}), {1, 0, 0}),
                NearVec3(kmVec3{-1, 0, 0}));
}

TEST(VectorMath, QuaternionsNormaliseAndBlendAlikeAtAnyFiniteScale) {
    // Two keys whose product is negative, so the blend turns the shorter way round; from a scale of about 1.8e19 their
    // product, and the square of each, pass float's range.
    const kmQuaternion from{0, 0, 1, 1}, to{0, 0, 1, -2};
    const kmQuaternion unitFrom = kmQuaternionNormalize(from);
    const kmQuaternion blended = kmQuaternionNlerp(from, to, 0.25f);
    // Worked by hand, the second key is negated to (0, 0, -1, 2). A quarter of the way from (0, 0,
    // 1, 1) is then (0, 0, 0.5, 1.25), which is normalised.
    EXPECT_THAT(blended, SameRotation(kmQuaternionNormalize(from + kmQuaternionSub(to * -1, from) * 0.25f)));
    // At 1e38 the largest part is 2e38, still a finite float below 3.4e38, although its square is
    // far beyond the range. Scaling must leave the rotation unchanged.
    for (const float scale : {1e19f, 2e19f, 1e30f, 1e38f}) {
        EXPECT_THAT(kmQuaternionNormalize(from * scale), SameRotation(unitFrom)) << scale;
        EXPECT_THAT(kmQuaternionNlerp(from * scale, to * scale, 0.25f), SameRotation(blended)) << scale;
        // The keys differ hugely in size here, but a blend at 0 has to return the first one alone.
        EXPECT_THAT(kmQuaternionNlerp(from * scale, to, 0), SameRotation(unitFrom)) << scale;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // One part that is not finite makes the whole input unusable, and the result is the default
    // quaternion, so no NaN spreads into later matrices.
    for (const float part : {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity}) {
        EXPECT_EQ(kmQuaternionNormalize({0, part, 0, 1}), kmQuaternion{}) << part;
        EXPECT_EQ(kmQuaternionNlerp(from, {part, 0, 0, 1}, 0.5f), kmQuaternion{}) << part;
    }
    EXPECT_EQ(kmQuaternionNormalize({0, 0, 0, 0}), kmQuaternion{});

    // The scripts' normalisation and factor alike: 1e-20 is a float, though the square of 1e20 is not.
    for (const float scale : {1.f, 1e20f, 1e38f}) {
        EXPECT_THAT(kmQuaternionNormalizeEx(from * scale), SameRotation(unitFrom)) << scale;
        // The factor is one over the length. The unscaled key has length sqrt(2), so the factor
        // times the scale is sqrt(0.5).
        EXPECT_NEAR(kmQuaternionNormalizeFactor(from * scale) * scale, std::sqrt(0.5f), 1e-6f) << scale;
    }
    EXPECT_EQ(kmQuaternionNormalizeEx({0, 0, 0, 0}), kmQuaternion{}) << "not NaN";
}

TEST(VectorMath, ScriptFacingVectorFunctions) {
    // Divisors below 0.001 are raised to 0.001, so 1 / 0 gives 1000 instead of infinity, while the
    // divisor 2 is used as it is.
    EXPECT_FLOAT_EQ(kmVec2DivEx({1, 1}, {0, 2}).x, 1000);
    EXPECT_FLOAT_EQ(kmVec2DivEx({1, 1}, {0, 2}).y, 0.5f);
    const kmVec2 raised = kmVec2DivEx({1, 1}, {-4, 0.0005f});
    EXPECT_FLOAT_EQ(raised.x, 1000) << "a negative divisor is raised as well";
    EXPECT_FLOAT_EQ(raised.y, 1000);
    EXPECT_EQ(kmVec2MultEx({2, 3}, {4, 5}), (kmVec2{8, 15}));
    EXPECT_FLOAT_EQ(kmVec2DAngleBetween({1, 0}, {0, 1}), kmPI / 2);
    // With a zero vector the dot product is 0, so the angle comes out as a right angle and not as
    // NaN.
    EXPECT_FLOAT_EQ(kmVec2DAngleBetween({1, 0}, {0, 0}), kmPI / 2);
    EXPECT_FLOAT_EQ(kmVec2DAngleTo({1, 0}, {0, 1}), kmPI / 2);
    // a.x b.x - a.y b.y < 0 is the reflex case, whatever the cross product says.
    EXPECT_FLOAT_EQ(kmVec2DAngleTo({1, 0}, {-1, 0.0001f}), 6.283184f - kmVec2DAngleBetween({1, 0}, {-1, 0.0001f}));

    kmVec2 v{3, 4};
    // The vector is normalised in place and its earlier length returned. A zero vector returns 0
    // and stays zero, with no division by its length.
    EXPECT_FLOAT_EQ(kmVec2Normalize2(v), 5);
    EXPECT_EQ(v, (kmVec2{0.6f, 0.8f}));
    kmVec2 zero;
    EXPECT_EQ(kmVec2Normalize2(zero), 0);
    EXPECT_EQ(zero, kmVec2{});

    kmAABB box{{0, 1, 2}, {3, 4, 5}};
    const kmAABB copy = box;
    kmAABBMerge(box, copy);
    EXPECT_EQ(box.min, copy.min);
    EXPECT_EQ(box.max, copy.max);
    // Each axis is widened on its own: X takes the lower -1, Y the higher 9, and Z keeps 2 to 5
    // because the other box lies inside.
    kmAABBMerge(box, {{-1, 2, 2}, {3, 9, 4}});
    EXPECT_EQ(box.min, (kmVec3{-1, 1, 2}));
    EXPECT_EQ(box.max, (kmVec3{3, 9, 5}));
    EXPECT_EQ(kmAABBZero(box).max, kmVec3{});
}

TEST(VectorMath, MakeMat4ScalesAfterRotating) {
    const kmQuaternion quarterTurn = kmQuaternionRotationAxis({0, 0, 1}, kmPI / 2);
    const kmMat4 matrix = kmMat4MakeMat4(quarterTurn, {10, 20, 30}, {2, 3, 1});
    // X turns onto Y, and then the Y scale applies.
    EXPECT_THAT(kmVec3Transform({1, 0, 0}, matrix), NearVec3(kmVec3{10, 23, 30}));
    // Y turns onto -X, and the X scale of 2 then gives 10 - 2 = 8. Scaling before the turn would
    // use the Y scale and give 7.
    EXPECT_THAT(kmVec3Transform({0, 1, 0}, matrix), NearVec3(kmVec3{8, 20, 30}));
    EXPECT_EQ(matrix.mat[3], 0);
    EXPECT_EQ(matrix.mat[15], 1);
}

TEST(MatrixStack, AnAffineStepEqualsItsFullMatrix) {
    // Below a perspective, a turned and scaled parent and a plain one, each node's step is the product of its 4 x 4.
    const kmMat4 tops[] = {kmMat4PerspectiveProjection(60, 1.5f, 0.1f, 1000),
                           kmMat4MakeMat4(kmQuaternionRotationAxis({0, 0, 1}, 0.7f), {-3.5f, 12, 4}, {2, -1.5f, 1}),
                           kmMat4{}};
    // The steps are the identity, a pure turn, since 0.6 * 0.6 + 0.8 * 0.8 = 1, and a skewed and
    // mirrored one with a very large offset.
    const CCAffineTransform steps[] = {{},
                                       {.a = 0.6f, .b = -0.8f, .c = 0.8f, .d = 0.6f, .tx = 131, .ty = -77},
                                       {.a = 2.5f, .b = 0, .c = 0.3f, .d = -1, .tx = 0.25f, .ty = 1e6f}};
    for (const kmMat4& top : tops) {
        for (const CCAffineTransform& step : steps) {
            for (float z : {0.f, -12.5f}) {
                // Loading and multiplying act on the selected stack, so the mode is chosen before
                // the top matrix is loaded.
                kmGLMatrixMode(KM_GL_MODELVIEW);
                kmGLLoadMatrix(top);
                kmGLMultAffine(step, z);
                const kmMat4 affine = kmGLGetMatrix(KM_GL_MODELVIEW);
                kmMat4 full = CGAffineToGL(step);
                // The flat transform has no depth, so z is put into the full matrix by hand, in
                // the Z place of the translation column.
                full.mat[14] = z;
                kmGLLoadMatrix(top);
                kmGLMultMatrix(full);
                // The comparison is exact, not within a tolerance, so the short form must round
                // just as the full product does.
                EXPECT_EQ(affine, kmGLGetMatrix(KM_GL_MODELVIEW));
            }
        }
    }
    // The stack is shared by the process, so it is set back to the identity for whatever runs
    // next.
    kmGLLoadIdentity();
}

}  // namespace
}  // namespace quellix
