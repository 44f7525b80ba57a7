/*
 * Checks the reading of skeleton files at two levels. The free importSkeleton() gives a plain
 * SkeletonFile record and is tried on whole, cut and damaged bytes. CCSkeletonSerializer fills a
 * CCSkeleton, and its tests check which bones, animations, tracks and key frames are left out.
 * writeSkeleton() builds the bytes from a JSON description, into which filledIn() can put an
 * extreme number. Chunks are handled in the order stored, so a track finds only the bones that
 * came before it.
 */
#include "effects/model3d/skeleton_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/model3d/skeleton.h"
#include "effects/model3d/skeleton_animation.h"
#include "foundation/object/create.h"
#include "support/log_capture.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

Bytes writeSkeleton(const std::string& description) { return sampleBytes("skeleton", description); }

/// The description with its first "@" replaced by the text.
std::string filledIn(std::string description, const char* text) {
    // There has to be an "@" left: without one, find() gives npos and replace() throws. Calling
    // this twice fills in two places.
    return description.replace(description.find('@'), 1, text);
}

// A two-byte id and 19 bytes of header text.
constexpr size_t kHeaderSize = 2 + 19;
// Six bytes of chunk header, 2 for the handle, 12 for the position, 16 for the orientation and 12
// for the scale.
constexpr size_t kBoneChunkSize = 48;
// Six bytes of chunk header, 4 for the time, 16 for the rotation, 12 for the translation and 12
// for the scale.
constexpr size_t kKeyFrameChunkSize = 50;

// An unknown chunk between the bones and the animations claims a body; only its header is consumed, so what
// follows it is read as the next chunk.
constexpr const char* kRig = R"({
    "bones": [{"handle": 0, "position": [1, 2, 3], "orientation": [0, 0, 0.6, 0.8], "scale": [1, 2, 3]},
              {"handle": 2, "position": [-1, 0, 0]}],
    "chunks": [{"id": 4660, "length": 400}],
    "animations": [
        {"name": "walk", "length": 2.5, "tracks": [
            {"bone": 2, "key_frames": [{"time": 0},
                                       {"time": 1.5, "rotation": [0.6, 0, 0, 0.8], "translation": [4, 5, 6],
                                        "scale": [2, 2, 2]}]},
            {"bone": 0, "key_frames": [{"time": 2}]}]},
        {"name": "idle", "length": 1, "tracks": []}]})";

TEST(SkeletonFormat, ReadsBackAGeneratedRigExactly) {
    const SkeletonFile skeleton = importSkeleton(writeSkeleton(kRig));
    ASSERT_EQ(skeleton.bones.size(), 2u);
    const SkeletonFile::Bone& root = skeleton.bones[0];
    EXPECT_EQ(root.handle, 0);
    EXPECT_EQ(root.position, (kmVec3{1, 2, 3}));
    EXPECT_EQ(root.orientation, (kmQuaternion{0, 0, 0.6f, 0.8f}));
    EXPECT_EQ(root.scale, (kmVec3{1, 2, 3}));
    EXPECT_EQ(skeleton.bones[1].handle, 2);
    EXPECT_EQ(skeleton.bones[1].position, (kmVec3{-1, 0, 0}));
    // The description gives this bone no scale, and it reads as 1 on each axis.
    EXPECT_EQ(skeleton.bones[1].scale, (kmVec3{1, 1, 1}));

    ASSERT_EQ(skeleton.animations.size(), 2u);
    const SkeletonFile::Animation& walk = skeleton.animations[0];
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.length, 2.5f);
    ASSERT_EQ(walk.tracks.size(), 2u);
    // Tracks keep the order of the file, so the one for bone 2 comes before the one for bone 0.
    EXPECT_EQ(walk.tracks[0].bone, 2);
    ASSERT_EQ(walk.tracks[0].keyFrames.size(), 2u);
    const SkeletonFile::KeyFrame& key = walk.tracks[0].keyFrames[1];
    EXPECT_EQ(key.time, 1.5f);
    EXPECT_EQ(key.rotation, (kmQuaternion{0.6f, 0, 0, 0.8f}));
    EXPECT_EQ(key.translation, (kmVec3{4, 5, 6}));
    EXPECT_EQ(key.scale, (kmVec3{2, 2, 2}));
    // This key frame is described by its time alone and has the default rotation.
    EXPECT_EQ(walk.tracks[0].keyFrames[0].rotation, kmQuaternion{});
    EXPECT_EQ(walk.tracks[1].bone, 0);
    EXPECT_EQ(walk.tracks[1].keyFrames.at(0).time, 2.0f);
    EXPECT_EQ(skeleton.animations[1].name, "idle");
    EXPECT_TRUE(skeleton.animations[1].tracks.empty());
}

// The header text is not compared with an expected version, unlike the mesh reader's, which
// refuses another one.
TEST(SkeletonFormat, ReadsPastAnotherHeaderText) {
    const SkeletonFile skeleton = importSkeleton(writeSkeleton(R"({"version": "[Serializer_v1.00]",
        "bones": [{"handle": 5}], "animations": [{"name": "a", "length": 1}]})"));
    ASSERT_EQ(skeleton.bones.size(), 1u);
    EXPECT_EQ(skeleton.bones[0].handle, 5);
    EXPECT_EQ(skeleton.animations.size(), 1u);
}

TEST(SkeletonFormat, ACutFileKeepsItsCompleteBonesAndKeyFrames) {
    const Bytes file = writeSkeleton(R"({"bones": [{"handle": 0}, {"handle": 1}, {"handle": 2}],
        "animations": [{"name": "a", "length": 1, "tracks": [{"bone": 1, "key_frames":
            [{"time": 0}, {"time": 0.5}, {"time": 1}]}]}]})");
    const size_t bonesEnd = kHeaderSize + 3 * kBoneChunkSize;
    // After the bones come the animation's chunk header (6), its name "a" with an end mark (2),
    // its length (4), the track's chunk header (6) and its bone (2). That makes 21 + 144 + 20 =
    // 185.
    const size_t firstKeyFrame = bonesEnd + 6 + 2 + 4 + 6 + 2;
    // Proves the sizes above against the generated file, 185 + 150 = 335 bytes, before the loop
    // relies on them.
    ASSERT_EQ(file.size(), firstKeyFrame + 3 * kKeyFrameChunkSize);

    LogCapture log;
    for (size_t size = 0; size < file.size(); ++size) {
        const SkeletonFile skeleton = importSkeleton(ByteView(file).first(size));
        // The sizes are unsigned, so a size below the header has to be caught before the
        // subtraction wraps round. A size of 116 leaves 95 bytes and one whole bone; 117 leaves 96
        // and two.
        const size_t bones = size < kHeaderSize ? 0 : std::min<size_t>(3, (size - kHeaderSize) / kBoneChunkSize);
        ASSERT_EQ(skeleton.bones.size(), bones) << size;
        for (size_t i = 0; i < bones; ++i) EXPECT_EQ(skeleton.bones[i].handle, i) << size;

        // The same sum for key frames: at 284 bytes there is one, and at 285 there are two.
        const size_t keyFrames = size < firstKeyFrame ? 0 : (size - firstKeyFrame) / kKeyFrameChunkSize;
        // A cut before the animation or its track is complete can leave either list empty, so both
        // are checked before the first track is reached.
        const size_t kept = skeleton.animations.empty() || skeleton.animations[0].tracks.empty()
                                ? 0
                                : skeleton.animations[0].tracks[0].keyFrames.size();
        ASSERT_EQ(kept, keyFrames) << size;
        // From this size on the track itself is complete and has to be there, even while it has no
        // key frames.
        if (size >= firstKeyFrame) {
            EXPECT_EQ(skeleton.animations.at(0).tracks.at(0).bone, 1) << size;
        }
    }
    EXPECT_NE(log.take().find("Read Len Error:BufferSize="), std::string::npos);
}

TEST(SkeletonFormat, ADamagedByteAnywhereEndsTheReading) {
    const Bytes file = writeSkeleton(kRig);
    LogCapture log;
    for (size_t position = 0; position < file.size(); ++position) {
        for (const std::byte damage : {std::byte{0x00}, std::byte{0xFF}}) {
            Bytes damaged = file;
            // A bone takes 48 bytes of the file, so there can be no more bones than the file has
            // room for.
            damaged[position] = damage;
            // A damaged id can turn an animation's body into top-level chunks, bones among them.
            EXPECT_LE(importSkeleton(damaged).bones.size(), file.size() / kBoneChunkSize) << position;
        }
    }
}

TEST(SkeletonFormat, AnUnexpectedChunkEndsATrackAndAnAnimation) {
    // The header of a bone after the key frames ends the track and the animation; the top level then reads it.
    Bytes file = writeSkeleton(R"({"animations": [{"name": "a", "length": 1, "tracks": [{"bone": 1,
        "key_frames": [{"time": 0}]}]}]})");
    const Bytes bone = writeSkeleton(R"({"bones": [{"handle": 9}]})");
    // Leaves out the second file's header, so that only its bone chunk is added.
    file.insert(file.end(), bone.begin() + kHeaderSize, bone.end());
    const SkeletonFile skeleton = importSkeleton(file);
    ASSERT_EQ(skeleton.bones.size(), 1u);
    EXPECT_EQ(skeleton.bones[0].handle, 9);
    ASSERT_EQ(skeleton.animations.size(), 1u);
    EXPECT_EQ(skeleton.animations[0].tracks.at(0).keyFrames.size(), 1u);
}

TEST(SkeletonFormat, TracksAreBuiltAsTheyAreReadSoABoneThatComesLaterHasNone) {
    Bytes file = writeSkeleton(R"({"bones": [{"handle": 0}], "animations": [{"name": "a", "length": 1, "tracks": [
        {"bone": 0, "key_frames": [{"time": 0}, {"time": 0.5}]}, {"bone": 1, "key_frames": [{"time": 0}]}]}]})");
    const Bytes bone = writeSkeleton(R"({"bones": [{"handle": 1}]})");
    // Bone 1 now lies behind the animation that has a track for it.
    file.insert(file.end(), bone.begin() + kHeaderSize, bone.end());
    LogCapture log;
    const auto skeleton = makeRef<CCSkeleton>("/models/rig.skeleton", nullptr);
    CCSkeletonSerializer().importSkeleton(file, skeleton.get());
    EXPECT_EQ(skeleton->getNumBones(), 2u);
    CCSkeletonAnimation* animation = skeleton->getAnimation("a");
    ASSERT_NE(animation, nullptr);
    // The track for bone 1 is dropped when it is read. Bone 1 itself still joins the skeleton
    // afterwards, which is why there are two bones but one track.
    EXPECT_EQ(animation->getNumNodeTracks(), 1u);
    ASSERT_TRUE(animation->hasNodeTrack(0));
    EXPECT_EQ(animation->getNodeTrack(0)->getNumKeyFrames(), 2u);
    EXPECT_NE(log.take().find("moves bone 1, which it lacks"), std::string::npos);
    // The record keeps every track as stored.
    EXPECT_EQ(importSkeleton(file).animations.at(0).tracks.size(), 2u);
}

TEST(SkeletonFormat, AKeyFrameAtATimeThatIsInfiniteOrNaNIsLeftOut) {
    // The middle key frame's time, 7, is overwritten in the file's bytes.
    const Bytes file = writeSkeleton(R"({"bones": [{"handle": 0}], "animations": [{"name": "a", "length": 1,
        "tracks": [{"bone": 0, "key_frames": [{"time": 0}, {"time": 7, "translation": [9, 9, 9]},
                                               {"time": 1, "translation": [4, 0, 0]}]}]}]})");
    const auto seven = std::bit_cast<std::array<std::byte, 4>>(7.0f);
    const auto at = std::search(file.begin(), file.end(), seven.begin(), seven.end());
    ASSERT_NE(at, file.end());
    // The pattern has to occur just once, or the bytes found might not be the key frame's time.
    ASSERT_EQ(std::search(at + 1, file.end(), seven.begin(), seven.end()), file.end());

    for (const float time : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()}) {
        Bytes damaged = file;
        const auto bytes = std::bit_cast<std::array<std::byte, 4>>(time);
        // The iterator belongs to the undamaged file, so its distance from the start is carried
        // over to the copy.
        std::copy(bytes.begin(), bytes.end(), damaged.begin() + (at - file.begin()));
        LogCapture log;
        const auto skeleton = makeRef<CCSkeleton>("/models/rig.skeleton", nullptr);
        CCSkeletonSerializer().importSkeleton(damaged, skeleton.get());
        CCSkeletonAnimation* animation = skeleton->getAnimation("a");
        ASSERT_NE(animation, nullptr) << time;
        NodeAnimationTrack* track = animation->getNodeTrack(0);
        ASSERT_EQ(track->getNumKeyFrames(), 2u) << time;
        // The times left are in order. A NaN among them would break any search by time, since it
        // compares false with every number.
        EXPECT_EQ(animation->keyFrameTimes(), (std::vector<float>{0, 1})) << time;
        // Halfway between the two that are left.
        CCTransformKeyFrame halfway(0);
        track->getInterpolatedKeyFrame(animation->_getTimeIndex(0.5f), &halfway);
        // From (0, 0, 0) at time 0 to (4, 0, 0) at time 1, the middle is (2, 0, 0). The 9s of the
        // dropped key frame must not show.
        EXPECT_EQ(halfway.translation, (kmVec3{2, 0, 0})) << time;
        EXPECT_NE(log.take().find("has a key frame at"), std::string::npos) << time;
    }
}

TEST(SkeletonFormat, AnAnimationOfALengthThatIsNoNumberInfiniteOrNegativeIsLeftOutWithItsTracks) {
    constexpr const char* kRigs = R"({"bones": [{"handle": 0}], "animations": [
        {"name": "bad", "length": @, "tracks": [{"bone": 0, "key_frames": [{"time": 0},
            {"time": 1, "translation": [9, 0, 0]}]}]},
        {"name": "good", "length": 1, "tracks": [{"bone": 0, "key_frames": [{"time": 0},
            {"time": 1, "translation": [4, 0, 0]}]}]}]})";
    // These words go into the description without quotes, as numbers.
    for (const char* length : {"NaN", "Infinity", "-Infinity", "-1"}) {
        const Bytes file = writeSkeleton(filledIn(kRigs, length));
        LogCapture log;
        const auto skeleton = makeRef<CCSkeleton>("/models/rig.skeleton", nullptr);
        CCSkeletonSerializer().importSkeleton(file, skeleton.get());
        EXPECT_EQ(skeleton->getAnimation("bad"), nullptr) << length;
        CCSkeletonAnimation* good = skeleton->getAnimation("good");
        ASSERT_NE(good, nullptr) << length;
        ASSERT_TRUE(good->hasNodeTrack(0)) << length;
        // Two key frames, and not four, show that those of the bad animation did not end up here.
        EXPECT_EQ(good->getNodeTrack(0)->getNumKeyFrames(), 2u) << length;
        EXPECT_NE(log.take().find("animation bad has a length of"), std::string::npos) << length;
    }
}

TEST(SkeletonFormat, KeyRotationsOfAnyFiniteLengthTurnTheBoneAsTheirUnitRotation) {
    // Halfway from no turn to a half turn about z, at each length of the two keys: a quarter turn. Past a length of
    // about 2.6e19 the square of their blend passes float's range; a key with a part that is no number is no turn.
    constexpr const char* kTurn = R"({"bones": [{"handle": 0}], "animations": [{"name": "turn", "length": 2,
        "tracks": [{"bone": 0, "key_frames": [{"time": 0, "rotation": [0, 0, 0, @]},
                                               {"time": 1, "rotation": [0, 0, @, 0]}]}]}]})";
    struct Case {
        const char* length;
        // Where (1, 0, 0) lands under the full weight.
        kmVec3 turnedX;
    };
    // Halfway between (0, 0, 0, L) and (0, 0, L, 0) the blend is (0, 0, L/2, L/2). At unit length
    // that is a quarter turn about z whatever L is, and it takes x to y. With NaN or infinity both
    // keys count as no turn, so x stays where it is.
    for (const Case c : {Case{"1", {0, 1, 0}}, Case{"2e19", {0, 1, 0}}, Case{"4e19", {0, 1, 0}},
                         Case{"3e38", {0, 1, 0}}, Case{"NaN", {1, 0, 0}}, Case{"Infinity", {1, 0, 0}}}) {
        // The two keys each have an "@", so the same length is filled in twice.
        const Bytes file = writeSkeleton(filledIn(filledIn(kTurn, c.length), c.length));
        const auto skeleton = makeRef<CCSkeleton>("/models/rig.skeleton", nullptr);
        CCSkeletonSerializer().importSkeleton(file, skeleton.get());
        CCSkeletonAnimation* turn = skeleton->getAnimation("turn");
        ASSERT_NE(turn, nullptr) << c.length;
        for (const float weight : {1.0f, 0.5f}) {
            // The second pass uses the same skeleton, and the pose has to start again from the
            // binding pose. Adding to the quarter turn of the first pass would give three eighths
            // of a turn.
            turn->apply(skeleton.get(), 0.5f, weight);
            const kmQuaternion pose = skeleton->getBone(0)->getOrientation();
            // The pose has to be of unit length in each case, or the matrix made from it would
            // also scale.
            EXPECT_NEAR(kmQuaternionDot(pose, pose), 1, 1e-6f) << c.length << " " << weight;
            kmMat4 matrix;
            skeleton->_getBoneMatrices(&matrix);
            const kmVec3 turned = kmVec3Transform({1, 0, 0}, matrix);
            // Half the weight turns halfway as far as the blend: an eighth of a turn.
            const kmVec3 expected =
                weight == 1 || c.turnedX.y == 0 ? c.turnedX : kmVec3{std::sqrt(0.5f), std::sqrt(0.5f), 0};
            EXPECT_NEAR(turned.x, expected.x, 1e-5f) << c.length << " " << weight;
            EXPECT_NEAR(turned.y, expected.y, 1e-5f) << c.length << " " << weight;
            EXPECT_NEAR(turned.z, expected.z, 1e-5f) << c.length << " " << weight;
        }
    }
}

TEST(SkeletonFormat, ABoneWhoseScaleHasNoFiniteReciprocalIsLeftOut) {
    // The binding pose divides by the scale; 1e-45 is positive and finite, but 1 over it is not.
    for (const char* scale : {"[0, 1, 1]", "[1, 1e-45, 1]", "[1, 1, NaN]", "[Infinity, 1, 1]"}) {
        const Bytes file = writeSkeleton(
            filledIn(R"({"bones": [{"handle": 0, "scale": [-2, 0.5, 1]}, {"handle": 1, "scale": @}]})", scale));
        LogCapture log;
        const auto skeleton = makeRef<CCSkeleton>("/models/rig.skeleton", nullptr);
        CCSkeletonSerializer().importSkeleton(file, skeleton.get());
        ASSERT_NE(skeleton->getBone(0), nullptr) << scale;
        // Negative and fractional scales are valid, so bone 0 is kept with its values unchanged.
        EXPECT_EQ(skeleton->getBone(0)->getScale(), (kmVec3{-2, 0.5f, 1})) << scale;
        EXPECT_EQ(skeleton->getBone(1), nullptr) << scale;
        EXPECT_NE(log.take().find("bone 1 has a scale of"), std::string::npos) << scale;
        kmMat4 matrices[2];
        skeleton->_getBoneMatrices(matrices);
        // The reciprocals of -2, 0.5 and 1 are exact in float, so undoing the scale brings in no
        // rounding and the matrix can be compared exactly.
        EXPECT_EQ(matrices[0], kmMat4()) << "a bone at its binding pose does not move its vertices";
    }
}

}  // namespace
}  // namespace quellix
