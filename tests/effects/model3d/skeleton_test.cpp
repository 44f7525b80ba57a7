/*
 * Exercises the playback and posing side of skeletal animation on small sets and skeletons built
 * by hand, without a model file. The AnimationState tests drive clocks, enabling and blend masks
 * on a bare state set. The Skeletons tests share a fixture that is built anew for each test, where
 * key frames give a transform, an animation applies it to bones by weight, and the bones give
 * matrices relative to their binding pose. Pointers handed out by a set or a skeleton are
 * borrowed, so a test looks a state or animation up again after replacing it.
 */
#include "effects/model3d/skeleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/model3d/animation_state.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;

// Matches each component on its own within 1e-5, which leaves room for the rounding of
// interpolation and lets a failure name the component that is off.
testing::Matcher<kmVec3> near(float x, float y, float z) {
    using testing::Field;
    using testing::FloatNear;
    return testing::AllOf(Field(&kmVec3::x, FloatNear(x, 1e-5f)), Field(&kmVec3::y, FloatNear(y, 1e-5f)),
                          Field(&kmVec3::z, FloatNear(z, 1e-5f)));
}

// Keeps the set's own order, so a test can check the order of enabling as well as which states are
// enabled.
std::vector<std::string> enabledNames(const CCAnimationStateSet& set) {
    std::vector<std::string> names;
    for (const CCAnimationState* state : set.getEnabledAnimationStates()) names.push_back(state->getAnimationName());
    return names;
}

TEST(AnimationState, TimeWrapsWhenLoopingAndStopsAtTheEndsOtherwise) {
    struct Case {
        bool loop;
        float length, start, delta, expected;
        bool ended;
    };
    // Looping wraps by the length: 1.5 + 1.0 = 2.5 becomes 0.5, and 0.5 - 1.0 = -0.5 becomes 1.5.
    // Without looping the time stops at 0 or at the length, and stopping at 0 after a step back
    // does not count as ended. A length of -1 behaves as no length: the time is 0 and the state
    // has ended at once.
    const Case cases[] = {
        {true, 2, 1.5f, 1.0f, 0.5f, false},  {false, 2, 1.5f, 1.0f, 2, true},      {false, 2, 1.5f, -5, 0, false},
        {true, 2, 0.5f, -1.0f, 1.5f, false}, {true, 0, 0.5f, 1.0f, 0, false},  // no length: no NaN
        {false, -1, 0.5f, 1.0f, 0, true},    {true, 1, 0.25f, 3.0f, 0.25f, false},
    };
    for (const Case& c : cases) {
        CCAnimationStateSet set;
        CCAnimationState* state = set.createAnimationState("walk", 0, c.length);
        state->setLoop(c.loop);
        state->setTimePosition(c.start);
        state->addTime(c.delta);
        EXPECT_FLOAT_EQ(state->getTimePosition(), c.expected) << c.loop << " " << c.length << " " << c.start;
        EXPECT_EQ(state->hasEnded(), c.ended) << c.loop << " " << c.length;
    }
}

TEST(AnimationState, ATimeThatIsInfiniteOrNaNIsRefusedAndTheTimeStays) {
    for (const bool loop : {true, false}) {
        for (const float time : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()}) {
            // Captured anew for each case, so a message from an earlier loop or time cannot
            // satisfy the search below.
            LogCapture log;
            CCAnimationStateSet set;
            CCAnimationState* state = set.createAnimationState("walk", 0, 2);
            state->setLoop(loop);
            state->setTimePosition(0.5f);
            state->setTimePosition(time);
            state->addTime(time);
            EXPECT_EQ(state->getTimePosition(), 0.5f) << loop << " " << time;
            EXPECT_NE(log.take().find("animation state walk: a time of"), std::string::npos) << loop << " " << time;
            // 0.5 + 1 stays under the length of 2, so the result is the same with and without
            // looping.
            state->addTime(1);
            EXPECT_EQ(state->getTimePosition(), 1.5f) << "the clock runs on";
        }
    }
}

TEST(AnimationState, EnabledListKeepsTheOrderOfEnablingAndForgetsReplacedStates) {
    CCAnimationStateSet set;
    CCAnimationState* a = set.createAnimationState("a", 0, 1);
    CCAnimationState* b = set.createAnimationState("b", 0, 1);
    a->setEnabled(true);
    b->setEnabled(true);
    // Enabling a state that is already enabled moves it to the end, turning a, b into b, a.
    a->setEnabled(true);
    EXPECT_THAT(enabledNames(set), ElementsAre("b", "a"));

    const CCAnimationStateSet copy(set);
    EXPECT_THAT(enabledNames(copy), ElementsAre("b", "a"));
    EXPECT_NE(copy.getAnimationState("a"), a);

    // From here the pointer b no longer names the set's state, so the test asks for it by name.
    // The replacement starts disabled, which is why the enabled list holds just "a".
    set.createAnimationState("b", 0, 3);  // replaces the enabled one
    EXPECT_THAT(enabledNames(set), ElementsAre("a"));
    EXPECT_FLOAT_EQ(set.getAnimationState("b")->getLength(), 3);
    set.removeAnimationState("a");
    EXPECT_TRUE(set.getEnabledAnimationStates().empty());
    EXPECT_EQ(set.getAnimationState("a"), nullptr);

    const uint32_t before = set.getDirtyFrameNumber();
    set.getAnimationState("b")->setWeight(0.5f);  // disabled: no change to tell
    EXPECT_EQ(set.getDirtyFrameNumber(), before);
}

TEST(AnimationState, BlendMaskStaysWithinItsEntries) {
    CCAnimationStateSet set;
    CCAnimationState* state = set.createAnimationState("a", 0, 1);
    // A negative initial weight is raised to 0, so both entries start at 0 and not at -3.
    state->createBlendMask(2, -3);
    EXPECT_THAT(*state->getBlendMask(), ElementsAre(0, 0));
    state->setBlendMaskEntry(5, 1);  // outside: ignored
    // Three values meet two entries: the 9 is dropped and the mask keeps its size.
    state->_setBlendMask({0.5f, 0.25f, 9});
    EXPECT_THAT(*state->getBlendMask(), ElementsAre(0.5f, 0.25f));
    const float one = 0.75f;
    // One value for two entries overwrites the first and leaves 0.25 in the second.
    state->_setBlendMaskData(&one, 1);
    EXPECT_THAT(*state->getBlendMask(), ElementsAre(0.75f, 0.25f));
    // Reading past the end answers full weight, the same rule a short mask follows when an
    // animation is applied.
    EXPECT_FLOAT_EQ(state->getBlendMaskEntry(7), 1);
    state->setLoop(false);
    state->setTimePosition(0.5f);
    const CCAnimationStateSet copy(set);
    // The two compare equal although just one of them has a mask, so equality does not look at
    // masks.
    EXPECT_TRUE(*copy.getAnimationState("a") == *state);
    EXPECT_FALSE(copy.getAnimationState("a")->hasBlendMask()) << "a copy takes the playback, not the mask";
    state->_setBlendMaskData(nullptr, 0);
    EXPECT_FALSE(state->hasBlendMask());
}

/// A skeleton of two bones in model space, and an animation "move" of length 1 with a track on bone 1.
class Skeletons : public testing::Test {
protected:
    Skeletons() {
        CCBone* root = skeleton.createBone(0);
        root->setPosition({1, 2, 3});
        skeleton.createBone(1);
        // Taken after the root is placed, so (1, 2, 3) is the position that offsets are measured
        // from. Taken earlier, the first matrix would not be the identity in the test of offsets.
        skeleton.SetBindingPose();
        move = skeleton.createAnimation("move", 1);
        track = move->createNodeTrack(1, skeleton.getBone(1));
        track->createKeyFrame(0);
        track->createKeyFrame(1)->translation = {10, 0, 0};
    }

    CCSkeleton skeleton{"", nullptr};
    CCSkeletonAnimation* move = nullptr;
    NodeAnimationTrack* track = nullptr;
};

TEST_F(Skeletons, OffsetTransformMeasuresFromTheBindingPose) {
    kmMat4 matrices[2];
    skeleton._getBoneMatrices(matrices);
    EXPECT_EQ(matrices[0], kmMat4()) << "at its binding pose a bone does not move its vertices";
    // Moving the root from x = 1 to x = 2 must carry the origin to (1, 0, 0), the difference
    // between the poses and not the new position.
    skeleton.getBone(0)->setPosition({2, 2, 3});
    skeleton._getBoneMatrices(matrices);
    EXPECT_THAT(kmVec3Transform({0, 0, 0}, matrices[0]), near(1, 0, 0));
}

TEST_F(Skeletons, TracksInterpolateAndWeightTheirKeyFrames) {
    move->apply(&skeleton, 0.25f, 1);
    EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(2.5f, 0, 0));
    // 10 * 0.25 * 0.5 = 1.25. Each call poses the bone afresh; adding to the 2.5 left by the call
    // before would give 3.75.
    move->apply(&skeleton, 0.25f, 0.5f);
    EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(1.25f, 0, 0));
    move->apply(&skeleton, 1.0f, 1);
    EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(0, 0, 0)) << "the end of the length wraps to the start";

    track->getKeyFrame(1)->scale = {2, 2, 2};
    // Sampled just before the end, because a time of 1 would wrap to the first key. Scale is
    // weighted from one and not from zero: 1 + (2 - 1) * 0.5 = 1.5.
    move->apply(&skeleton, 0.999999f, 0.5f);
    EXPECT_THAT(skeleton.getBone(1)->getScale(), near(1.5f, 1.5f, 1.5f));
    move->apply(&skeleton, 0.999999f, 1);
    EXPECT_THAT(skeleton.getBone(1)->getScale(), near(2, 2, 2));

    // The mask is indexed by bone handle and multiplies the weight: halfway is 5, and bone 1's
    // entry of 0.5 makes it 2.5.
    std::vector<float> mask{1, 0.5f};
    move->apply(&skeleton, 0.5f, 1, &mask);
    EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(2.5f, 0, 0));
    mask.resize(1);  // bone 1 past the mask's end counts fully
    move->apply(&skeleton, 0.5f, 1, &mask);
    EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(5, 0, 0));
}

TEST_F(Skeletons, PastTheLastKeyFrameTheFirstFollowsOneLengthLater) {
    CCSkeletonAnimation* late = skeleton.createAnimation("late", 2);
    NodeAnimationTrack* lateTrack = late->createNodeTrack(1);
    lateTrack->createKeyFrame(0.5f);
    lateTrack->createKeyFrame(1);
    CCTransformKeyFrame* first = nullptr;
    CCTransformKeyFrame* second = nullptr;
    // The first key comes round again at 0.5 + 2 = 2.5, so the gap after the key at 1 is 1.5 wide,
    // and time 1.5 lies 0.5 into it: a third.
    const float factor = lateTrack->getKeyFramesAtTime(late->_getTimeIndex(1.5f), &first, &second);
    EXPECT_EQ(first, lateTrack->getKeyFrame(1));
    EXPECT_EQ(second, lateTrack->getKeyFrame(0));
    EXPECT_FLOAT_EQ(factor, 1.0f / 3);
    EXPECT_FLOAT_EQ(lateTrack->getKeyFramesAtTime({1.5f, TimeIndex::kNoKeyIndex}, &first, &second), 1.0f / 3);

    // Times past the length wrap, negative ones pass through unchanged, and a length of 0 gives 0
    // without dividing by it.
    EXPECT_FLOAT_EQ(move->_getTimeIndex(2.5f).timePos, 0.5f);
    EXPECT_FLOAT_EQ(move->_getTimeIndex(-0.25f).timePos, -0.25f);
    EXPECT_FLOAT_EQ(skeleton.createAnimation("still", 0)->_getTimeIndex(3).timePos, 0);
}

TEST_F(Skeletons, BlendingScalesWeightsDownToASumOfOne) {
    CCSkeletonAnimation* lift = skeleton.createAnimation("lift", 1);
    NodeAnimationTrack* liftTrack = lift->createNodeTrack(0);
    liftTrack->createKeyFrame(0)->translation = {0, 10, 0};
    // Both keys of the track now hold 10, so the time has no influence and the weights alone
    // decide the result.
    move->getNodeTrack(1)->getKeyFrame(0)->translation = {10, 0, 0};

    struct Case {
        float moveWeight, liftWeight, boneOneX, boneZeroY;
    };
    // 0.9 + 0.6 = 1.5 is over one, so the weights become 0.6 and 0.4. 0.3 + 0.4 = 0.7 is left as
    // it is and not scaled up.
    for (const Case c : {Case{0.9f, 0.6f, 6, 4}, Case{0.3f, 0.4f, 3, 4}}) {
        CCAnimationStateSet states;
        skeleton._initAnimationState(&states);
        for (auto [name, weight] : {std::pair{"move", c.moveWeight}, std::pair{"lift", c.liftWeight}}) {
            states.getAnimationState(name)->setWeight(weight);
            states.getAnimationState(name)->setEnabled(true);
        }
        skeleton.setAnimationState(states);
        EXPECT_THAT(skeleton.getBone(1)->getPosition(), near(c.boneOneX, 0, 0)) << c.moveWeight;
        // The root was bound at (1, 2, 3) but ends at (0, 4, 0): the blended key frames replace
        // the binding position and are not added to it.
        EXPECT_THAT(skeleton.getBone(0)->getPosition(), near(0, c.boneZeroY, 0)) << c.liftWeight;
    }
}

TEST_F(Skeletons, GapsAndReplacementsLeaveNothingDangling) {
    skeleton.createBone(4);
    EXPECT_EQ(skeleton.getNumBones(), 5u);
    EXPECT_EQ(skeleton.getBone(3), nullptr);
    EXPECT_EQ(skeleton.getBone(70000), nullptr);
    // Filled with zeros first, so an identity in slot 3 shows that the call wrote to the gap too.
    std::vector<kmMat4> matrices(5, kmMat4{{0}});
    skeleton._getBoneMatrices(matrices.data());
    EXPECT_EQ(matrices[3], kmMat4()) << "a gap has the identity";

    CCBone* replaced = skeleton.createBone(1);
    EXPECT_EQ(track->getAssociatedNode(), replaced) << "the track follows the new bone";

    CCSkeletonAnimation* again = skeleton.createAnimation("move", 4);
    EXPECT_EQ(skeleton.getAnimation("move"), again);
    EXPECT_EQ(skeleton.getNumAnimations(), 1u);
    // The typed index selects the overload by position; a bare 0 could also be taken for a null
    // string pointer.
    EXPECT_EQ(skeleton.getAnimation(size_t{0}), again);
    EXPECT_EQ(skeleton.getAnimation(size_t{1}), nullptr);

    again->createNodeTrack(3)->createKeyFrame(0)->translation = {1, 1, 1};  // names the gap
    // The track has no bone behind it, and applying it must pass over the gap.
    again->apply(&skeleton, 0, 1);
    skeleton.removeAnimation("move");
    skeleton.removeAnimation("none");
    EXPECT_FALSE(skeleton.hasAnimation("move"));
}

TEST_F(Skeletons, KeyFramesOfEqualTimeKeepTheirOrder) {
    // Both new keys go between those at 0 and 1, the later one after the earlier. The list of
    // times names their shared 0.5 once.
    CCTransformKeyFrame* a = track->createKeyFrame(0.5f);
    CCTransformKeyFrame* b = track->createKeyFrame(0.5f);
    EXPECT_EQ(track->getKeyFrame(1), a);
    EXPECT_EQ(track->getKeyFrame(2), b);
    EXPECT_THAT(move->keyFrameTimes(), ElementsAre(0, 0.5f, 1));
}

}  // namespace
}  // namespace quellix
