/*
 * Walks a buffer of nested chunks and hands each record to a Builder once the record's own fields
 * are read. Each level loops over the chunks below it until readChunk gives 0 or, inside an
 * animation, an id that belongs elsewhere. Parents are handed over before their children, an order
 * FileBuilder relies on to find where a track or key frame goes.
 */
#include "effects/model3d/skeleton_format.h"

namespace quellix {
namespace {

enum SkeletonChunk : uint16_t {
    kBone = 0x2000,
    kAnimation = 0x4000,
    kAnimationTrack = 0x4100,
    kKeyFrame = 0x4110,
};

/// Keeps every record as the file holds it.
class FileBuilder final : public CCSkeletonSerializer::Builder {
public:
    void bone(const SkeletonFile::Bone& bone) override { file.bones.push_back(bone); }
    void animation(const std::string& name, float length) override {
        file.animations.push_back({.name = name, .length = length, .tracks = {}});
    }
    bool track(uint16_t bone) override {
        // back() needs an animation in place; readAnimation reports it before reading any track.
        file.animations.back().tracks.push_back({.bone = bone, .keyFrames = {}});
        return true;
    }
    void keyFrame(const SkeletonFile::KeyFrame& keyFrame) override {
        file.animations.back().tracks.back().keyFrames.push_back(keyFrame);
    }

    SkeletonFile file;
};

}  // namespace

SkeletonFile CCSkeletonSerializer::importSkeleton(ByteView buffer) {
    FileBuilder builder;
    readFile(buffer, builder);
    // A member of a local is not moved implicitly on return, so without std::move the record would
    // be copied.
    return std::move(builder.file);
}

void CCSkeletonSerializer::readFile(ByteView buffer, Builder& builder) {
    rebind(buffer);
    readFileHeader(SkeletonFile::kVersion);
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id == kBone) {
            readBone(builder);
        } else if (id == kAnimation) {
            readAnimation(builder);
        }
    }
}

void CCSkeletonSerializer::readBone(Builder& builder) {
    SkeletonFile::Bone bone;
    bone.handle = read<uint16_t>();
    readObject(bone.position);
    readObject(bone.orientation);
    readObject(bone.scale);
    if (ok()) builder.bone(bone);
}

void CCSkeletonSerializer::readAnimation(Builder& builder) {
    const std::string name = readString();
    const auto length = read<float>();
    if (!ok()) return;
    builder.animation(name, length);
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id != kAnimationTrack) {
            // The foreign id goes back for the caller to read: a bone 0x2000 after a key frame is
            // given back by readAnimationTrack, then here, and is taken by readFile.
            unreadChunk();
            break;
        }
        readAnimationTrack(builder);
    }
}

void CCSkeletonSerializer::readAnimationTrack(Builder& builder) {
    const auto bone = read<uint16_t>();
    if (!ok()) return;
    const bool wanted = builder.track(bone);
    for (uint16_t id; (id = readChunk()) != 0;) {
        if (id != kKeyFrame) {
            unreadChunk();
            break;
        }
        readKeyFrame(builder, wanted);
    }
}

void CCSkeletonSerializer::readKeyFrame(Builder& builder, bool wanted) {
    SkeletonFile::KeyFrame keyFrame;
    keyFrame.time = read<float>();
    readObject(keyFrame.rotation);
    readObject(keyFrame.translation);
    readObject(keyFrame.scale);
    // An unwanted key frame is still read in full, since the next chunk header is reached only
    // past its fields.
    if (ok() && wanted) builder.keyFrame(keyFrame);
}

SkeletonFile importSkeleton(ByteView bytes) { return CCSkeletonSerializer().importSkeleton(bytes); }

}  // namespace quellix
