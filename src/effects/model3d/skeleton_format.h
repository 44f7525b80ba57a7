#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// The header is read but not enforced. A file cut short ends the reading, logged, keeping the bones and key frames
/// read in full and the animations and tracks whose own fields were.
SkeletonFile importSkeleton(ByteView bytes);

}  // namespace quellix
