#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

namespace quellix {

class CCBone;
class CCSkeleton;
class CCSkeletonAnimation;

/// A time within an animation and, when known, the position of the first key time not below it.
struct TimeIndex {
    static constexpr uint32_t kNoKeyIndex = 0xFFFFFFFF;

    float timePos = 0;
    uint32_t keyIndex = kNoKeyIndex;
};

/// One bone's transform at one time.
struct CCTransformKeyFrame {
    explicit CCTransformKeyFrame(float time) : time(time) {}

    float time;  // seconds
    kmVec3 translation;
    kmVec3 scale{1, 1, 1};
    kmQuaternion rotation;
};

/// The key frames of one bone in one animation, sorted by time.
class AnimationTrack {
public:
    AnimationTrack(CCSkeletonAnimation* parent, uint16_t handle) : m_parent(parent), m_handle(handle) {}
    AnimationTrack(const AnimationTrack&) = delete;
    AnimationTrack& operator=(const AnimationTrack&) = delete;
    virtual ~AnimationTrack();

    virtual size_t getNumKeyFrames() const { return m_key_frames.size(); }
    virtual CCTransformKeyFrame* getKeyFrame(size_t index) const { return m_key_frames[index].get(); }
    /// The key frames on either side of the time and how far between them it lies (0 to 1). Past the last key
    /// frame the first one follows, one animation length later. The track must have key frames.
    virtual float getKeyFramesAtTime(const TimeIndex& time, CCTransformKeyFrame** first, CCTransformKeyFrame** second,
                                     size_t* firstIndex = nullptr) const;
    /// Inserted after the key frames of the same or an earlier time.
    virtual CCTransformKeyFrame* createKeyFrame(float time);
    virtual void removeKeyFrame(size_t index);
    virtual void removeAllKeyFrames();
    virtual void getInterpolatedKeyFrame(const TimeIndex& time, CCTransformKeyFrame* out) const = 0;
    /// Adds this track's key times to the sorted list, each once.
    virtual void _collectKeyFrameTimes(std::vector<float>& times) const;
    /// Entry j: the number of key frames not later than times[j - 1], so the first key frame at or after a time
    /// whose key index is j.
    virtual void _buildKeyFrameIndexMap(const std::vector<float>& times);

    uint16_t getHandle() const { return m_handle; }

private:
    std::vector<std::unique_ptr<CCTransformKeyFrame>> m_key_frames;
    CCSkeletonAnimation* m_parent;
    uint16_t m_handle;
    std::vector<uint32_t> m_key_frame_index_map;
};

/// A track that moves a bone.
class NodeAnimationTrack : public AnimationTrack {
public:
    NodeAnimationTrack(CCSkeletonAnimation* parent, uint16_t handle, CCBone* bone = nullptr)
        : AnimationTrack(parent, handle), m_bone(bone) {}

    virtual CCBone* getAssociatedNode() const { return m_bone; }
    virtual void setAssociatedNode(CCBone* bone) { m_bone = bone; }
    /// Replaces the bone's transform with the interpolated key frame, scaled by the weight. Nothing for a weight of
    /// 0, a null bone or a track without key frames.
    virtual void applyToNode(CCBone* bone, const TimeIndex& time, float weight);
    void getInterpolatedKeyFrame(const TimeIndex& time, CCTransformKeyFrame* out) const override;

private:
    CCBone* m_bone;
};

/// A named animation of a skeleton: one track per bone that it moves.
class CCSkeletonAnimation {
public:
    CCSkeletonAnimation(std::string name, float length) : m_name(std::move(name)), m_length(length) {}
    CCSkeletonAnimation(const CCSkeletonAnimation&) = delete;
    CCSkeletonAnimation& operator=(const CCSkeletonAnimation&) = delete;
    virtual ~CCSkeletonAnimation();

    const std::string& getName() const { return m_name; }
    float getLength() const { return m_length; }
    void setLength(float length) { m_length = length; }

    size_t getNumNodeTracks() const { return m_node_tracks.size(); }
    bool hasNodeTrack(uint16_t handle) const { return m_node_tracks.contains(handle); }
    /// Null when the bone has no track.
    NodeAnimationTrack* getNodeTrack(uint16_t handle) const;
    /// A track of the same bone is deleted and replaced.
    NodeAnimationTrack* createNodeTrack(uint16_t handle, CCBone* bone = nullptr);
    void destroyNodeTrack(uint16_t handle);
    void destroyAllNodeTracks();
    void _destroyNodeTracks(const std::set<uint16_t>& handles);
    /// Tracks that name `old` as their bone name `bone` instead.
    void _replaceAssociatedNode(const CCBone* old, CCBone* bone);
    void optimise(bool) {}
    void optimiseNodeTracks(bool) {}

    /// Sets the transforms of the skeleton's bones that the tracks reach, the weight scaled per bone by the mask
    /// where it has an entry.
    void apply(CCSkeleton* skeleton, float time, float weight, const std::vector<float>* mask = nullptr);
    /// The time wrapped into one length (keeping the sign) and its key index; time 0 without a length.
    TimeIndex _getTimeIndex(float time);
    const std::vector<float>& keyFrameTimes();
    void buildKeyFrameTimeList();
    void _keyFrameListChanged() { m_key_frame_times_dirty = true; }

private:
    std::map<uint16_t, std::unique_ptr<NodeAnimationTrack>> m_node_tracks;
    std::string m_name;
    float m_length;
    std::vector<float> m_key_frame_times;
    bool m_key_frame_times_dirty = true;
};

}  // namespace quellix
