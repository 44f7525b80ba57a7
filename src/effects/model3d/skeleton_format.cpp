#include "effects/model3d/skeleton_format.h"

#include "effects/model3d/serializer.h"

namespace quellix {
namespace {

enum SkeletonChunk : uint16_t {
    kBone = 0x2000,
    kAnimation = 0x4000,
    kAnimationTrack = 0x4100,
    kKeyFrame = 0x4110,
};

class CCSkeletonSerializer {
public:
    explicit CCSkeletonSerializer(ByteView bytes) : m_in(bytes) {}

    SkeletonFile importSkeleton() {
        SkeletonFile skeleton;
        m_in.readFileHeader(SkeletonFile::kVersion);
        while (const auto id = m_in.readChunk()) {
            if (*id == kBone) {
                readBone(skeleton);
            } else if (*id == kAnimation) {
                readAnimation(skeleton);
            }
        }
        return skeleton;
    }

private:
    void readBone(SkeletonFile& skeleton) {
        SkeletonFile::Bone bone;
        bone.handle = m_in.read<uint16_t>();
        m_in.readObject(bone.position);
        m_in.readObject(bone.orientation);
        m_in.readObject(bone.scale);
        if (m_in.ok()) skeleton.bones.push_back(bone);
    }

    void readAnimation(SkeletonFile& skeleton) {
        SkeletonFile::Animation animation;
        animation.name = m_in.readString();
        animation.length = m_in.read<float>();
        if (!m_in.ok()) return;
        while (const auto id = m_in.readChunk()) {
            if (*id != kAnimationTrack) {
                m_in.unreadChunk();
                break;
            }
            readAnimationTrack(animation);
        }
        skeleton.animations.push_back(std::move(animation));
    }

    void readAnimationTrack(SkeletonFile::Animation& animation) {
        SkeletonFile::Track track;
        track.bone = m_in.read<uint16_t>();
        if (!m_in.ok()) return;
        while (const auto id = m_in.readChunk()) {
            if (*id != kKeyFrame) {
                m_in.unreadChunk();
                break;
            }
            readKeyFrame(track);
        }
        animation.tracks.push_back(std::move(track));
    }

    void readKeyFrame(SkeletonFile::Track& track) {
        SkeletonFile::KeyFrame keyFrame;
        keyFrame.time = m_in.read<float>();
        m_in.readObject(keyFrame.rotation);
        m_in.readObject(keyFrame.translation);
        m_in.readObject(keyFrame.scale);
        if (m_in.ok()) track.keyFrames.push_back(keyFrame);
    }

    Serializer m_in;
};

}  // namespace

SkeletonFile importSkeleton(ByteView bytes) { return CCSkeletonSerializer(bytes).importSkeleton(); }

}  // namespace quellix
