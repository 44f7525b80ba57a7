#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/model3d/serializer.h"
#include "foundation/io/bytes.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

namespace quellix {

/// A skeleton file: the chunk scheme of mesh files, with chunks of its own.
///
///     0x1000 u16, then "[Serializer_v1.10]\n"
///     0x2000 bone, 42 bytes: u16 handle, position, orientation (x, y, z, w), scale
///     0x4000 animation: name line, f32 length in seconds, then 0x4100 tracks
///       0x4100 track: u16 bone handle, then 0x4110 key frames
///         0x4110 key frame, 44 bytes: f32 time, rotation (x, y, z, w), translation, scale
///
/// Any other top-level id consumes only its 6-byte header: stored files rely on the next chunk starting there.
struct SkeletonFile {
    static constexpr std::string_view kVersion = "[Serializer_v1.10]";

    /// Model-space values: bones form no hierarchy.
    struct Bone {
        uint16_t handle = 0;
        kmVec3 position;
        kmQuaternion orientation;
        kmVec3 scale{1, 1, 1};
    };

    struct KeyFrame {
        float time = 0;  // seconds
        kmQuaternion rotation;
        kmVec3 translation;
        kmVec3 scale{1, 1, 1};
    };

    struct Track {
        uint16_t bone = 0;
        /// In file order, which need not be by time.
        std::vector<KeyFrame> keyFrames;
    };

    struct Animation {
        std::string name;
        float length = 0;  // seconds
        std::vector<Track> tracks;
    };

    /// In file order; a handle may repeat or leave gaps.
    std::vector<Bone> bones;
    std::vector<Animation> animations;
};

class CCSkeleton;

/// The reader of skeleton files. One is made for one import. The header is read but not enforced. A file cut short
/// ends the reading, logged, keeping the bones and key frames read in full and the animations and tracks whose own
/// fields were.
class CCSkeletonSerializer : public Serializer {
public:
    CCSkeletonSerializer() : Serializer(ByteView{}) {}

    /// Builds the bones, animations, tracks and key frames into the skeleton as they are read, then sets its binding
    /// pose. A track is made only for a bone that the skeleton has when the track is read; the others are skipped.
    void importSkeleton(ByteView buffer, CCSkeleton* skeleton);
    /// The file as a record, every track kept.
    SkeletonFile importSkeleton(ByteView buffer);

    /// What the reading hands over, record by record, as it reads them.
    class Builder {
    public:
        virtual void bone(const SkeletonFile::Bone& bone) = 0;
        virtual void animation(const std::string& name, float length) = 0;
        /// False when the track's key frames are not wanted.
        virtual bool track(uint16_t bone) = 0;
        virtual void keyFrame(const SkeletonFile::KeyFrame& keyFrame) = 0;

    protected:
        ~Builder() = default;
    };

private:
    void readFile(ByteView buffer, Builder& builder);
    void readBone(Builder& builder);
    void readAnimation(Builder& builder);
    void readAnimationTrack(Builder& builder);
    void readKeyFrame(Builder& builder, bool wanted);
};

/// `CCSkeletonSerializer().importSkeleton(bytes)`.
SkeletonFile importSkeleton(ByteView bytes);

}  // namespace quellix
