/*
 * Stores key frames per bone and samples them at a given time to set bone transforms. `apply`
 * wraps the time and finds its place in a list of all the tracks' key times; each track then turns
 * that place into its own key frames through an index map, interpolates and writes to the bone.
 * The list and the maps are built together on demand, and a change to the key frames or tracks
 * marks them out of date. A `TimeIndex` is therefore good only until the next such change.
 */
#include "effects/model3d/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "effects/model3d/skeleton.h"

namespace quellix {
namespace {

/// The time wrapped into one length, keeping its sign; time 0 without a length. The remainder is exact, where a
/// quotient by a tiny length would overflow.
float wrapTime(float time, float length) { return length > 0 ? std::fmod(time, length) : 0; }

}  // namespace

AnimationTrack::~AnimationTrack() = default;

float AnimationTrack::getKeyFramesAtTime(const TimeIndex& time, CCTransformKeyFrame** first,
                                         CCTransformKeyFrame** second, size_t* firstIndex) const {
    const float length = m_parent->getLength();
    float t = time.timePos;
    size_t next = 0;
    if (time.keyIndex == TimeIndex::kNoKeyIndex || time.keyIndex >= m_key_frame_index_map.size()) {
        // A time with a key index was already wrapped by `_getTimeIndex`; only a bare time still
        // needs it.
        if (time.keyIndex == TimeIndex::kNoKeyIndex) t = wrapTime(t, length);
        next = static_cast<size_t>(std::lower_bound(m_key_frames.begin(), m_key_frames.end(), t,
                                                    [](const auto& key, float value) { return key->time < value; }) -
                                   m_key_frames.begin());
    } else {
        // With key times 0, 1 and 2 in the animation and key frames at 0 and 2 in this track, the
        // map is 0, 1, 1, 2. Time 0.5 has key index 1, which leads to the key frame at 2.
        next = m_key_frame_index_map[time.keyIndex];
    }

    float firstTime = 0;
    float secondTime = 0;
    size_t firstAt = 0;
    if (next >= m_key_frames.size()) {
        // Past the last key frame the track wraps round to its first one, a length later.
        *second = m_key_frames.front().get();
        // With a length of 4, a last key frame at 2 and a first one at 0, time 2.5 lies between 2
        // and 4, a factor of 0.25.
        secondTime = length + (*second)->time;
        firstAt = m_key_frames.size() - 1;
    } else {
        *second = m_key_frames[next].get();
        secondTime = (*second)->time;
        // The earlier key frame is taken only when the time lies strictly before the found one. On
        // an exact hit, or before the first key frame, both pointers name the same one and the
        // factor is 0.
        firstAt = next != 0 && secondTime > t ? next - 1 : next;
    }
    *first = m_key_frames[firstAt].get();
    firstTime = (*first)->time;
    if (firstIndex) *firstIndex = firstAt;
    return firstTime == secondTime ? 0 : (t - firstTime) / (secondTime - firstTime);
}

// The pointer stays valid as the vector grows, since each key frame is allocated by itself. Its
// `time` must not be changed afterwards: that would neither sort the track again nor mark the time
// list.
CCTransformKeyFrame* AnimationTrack::createKeyFrame(float time) {
    const auto at = std::upper_bound(m_key_frames.begin(), m_key_frames.end(), time,
                                     [](float value, const auto& key) { return value < key->time; });
    CCTransformKeyFrame* key = m_key_frames.insert(at, std::make_unique<CCTransformKeyFrame>(time))->get();
    m_parent->_keyFrameListChanged();
    return key;
}

void AnimationTrack::removeKeyFrame(size_t index) {
    if (index >= m_key_frames.size()) return;
    m_key_frames.erase(m_key_frames.begin() + static_cast<std::ptrdiff_t>(index));
    m_parent->_keyFrameListChanged();
}

void AnimationTrack::removeAllKeyFrames() {
    m_key_frames.clear();
    m_parent->_keyFrameListChanged();
}

void AnimationTrack::_collectKeyFrameTimes(std::vector<float>& times) const {
    for (const auto& key : m_key_frames) {
        const auto at = std::lower_bound(times.begin(), times.end(), key->time);
        // Times are merged only when exactly equal. Tracks with keys at 0, 1, 2 and 0, 2, 3
        // together give 0, 1, 2, 3.
        if (at == times.end() || *at != key->time) times.insert(at, key->time);
    }
}

void AnimationTrack::_buildKeyFrameIndexMap(const std::vector<float>& times) {
    // One entry more than there are times, for a time past the last key. Entry 0 stays 0, the
    // first key frame.
    m_key_frame_index_map.assign(times.size() + 1, 0);
    // Carried over from one time to the next: both sequences are sorted, so a single pass counts
    // them all.
    size_t count = 0;
    for (size_t j = 1; j <= times.size(); ++j) {
        while (count < m_key_frames.size() && m_key_frames[count]->time <= times[j - 1]) ++count;
        m_key_frame_index_map[j] = static_cast<uint32_t>(count);
    }
}

void NodeAnimationTrack::getInterpolatedKeyFrame(const TimeIndex& time, CCTransformKeyFrame* out) const {
    CCTransformKeyFrame* first = nullptr;
    CCTransformKeyFrame* second = nullptr;
    const float factor = getKeyFramesAtTime(time, &first, &second);
    // Copies the key frame exactly, with no rounding from the interpolation.
    if (factor == 0) {
        out->rotation = first->rotation;
        out->translation = first->translation;
        out->scale = first->scale;
        return;
    }
    out->rotation = kmQuaternionNlerp(first->rotation, second->rotation, factor);
    out->translation = first->translation + (second->translation - first->translation) * factor;
    out->scale = first->scale + (second->scale - first->scale) * factor;
}

// The result comes from the key frame and weight alone; the bone's earlier transform plays no
// part. A weight of 0 is not a reset: the bone stays as it was.
void NodeAnimationTrack::applyToNode(CCBone* bone, const TimeIndex& time, float weight) {
    if (getNumKeyFrames() == 0 || weight == 0 || !bone) return;
    CCTransformKeyFrame key(time.timePos);
    getInterpolatedKeyFrame(time, &key);
    bone->setPosition(key.translation * weight);
    bone->setOrientation(kmQuaternionNlerp(kmQuaternion(), key.rotation, weight));
    constexpr kmVec3 kUnit{1, 1, 1};
    kmVec3 scale = key.scale;
    // The weight acts on the distance from unit scale: a scale of 3 at weight 0.5 becomes 1 + 2 *
    // 0.5 = 2.
    if (!kmVec3AreEqual(scale, kUnit) && weight != 1) scale = kUnit + (scale - kUnit) * weight;
    bone->setScale(scale);
}

CCSkeletonAnimation::~CCSkeletonAnimation() = default;

NodeAnimationTrack* CCSkeletonAnimation::getNodeTrack(uint16_t handle) const {
    const auto found = m_node_tracks.find(handle);
    return found == m_node_tracks.end() ? nullptr : found->second.get();
}

// Pointers to a replaced track become invalid. The bone is only recorded with the track; `apply`
// finds the bone to move by handle.
NodeAnimationTrack* CCSkeletonAnimation::createNodeTrack(uint16_t handle, CCBone* bone) {
    auto& track = m_node_tracks[handle];
    track = std::make_unique<NodeAnimationTrack>(this, handle, bone);
    _keyFrameListChanged();
    return track.get();
}

void CCSkeletonAnimation::destroyNodeTrack(uint16_t handle) {
    m_node_tracks.erase(handle);
    _keyFrameListChanged();
}

void CCSkeletonAnimation::destroyAllNodeTracks() {
    m_node_tracks.clear();
    _keyFrameListChanged();
}

void CCSkeletonAnimation::_destroyNodeTracks(const std::set<uint16_t>& handles) {
    for (const uint16_t handle : handles) m_node_tracks.erase(handle);
    _keyFrameListChanged();
}

void CCSkeletonAnimation::_replaceAssociatedNode(const CCBone* old, CCBone* bone) {
    for (const auto& [handle, track] : m_node_tracks) {
        if (track->getAssociatedNode() == old) track->setAssociatedNode(bone);
    }
}

// Finds the time's place once for all tracks. Bones are taken from the skeleton passed in, which
// lets several instances share one animation.
void CCSkeletonAnimation::apply(CCSkeleton* skeleton, float time, float weight, const std::vector<float>* mask) {
    const TimeIndex index = _getTimeIndex(time);
    for (const auto& [handle, track] : m_node_tracks) {
        // A weight of 0.5 with a mask entry of 0.4 gives 0.2. Handles beyond the end of the mask
        // keep the full weight.
        const float boneWeight = mask && handle < mask->size() ? weight * (*mask)[handle] : weight;
        track->applyToNode(skeleton->getBone(handle), index, boneWeight);
    }
}

TimeIndex CCSkeletonAnimation::_getTimeIndex(float time) {
    // Fetched first because this may rebuild the tracks' index maps, which the returned index is
    // meant for.
    const std::vector<float>& times = keyFrameTimes();
    const float t = wrapTime(time, m_length);
    const auto at = std::lower_bound(times.begin(), times.end(), t);
    return {t, static_cast<uint32_t>(at - times.begin())};
}

const std::vector<float>& CCSkeletonAnimation::keyFrameTimes() {
    if (m_key_frame_times_dirty) buildKeyFrameTimeList();
    return m_key_frame_times;
}

void CCSkeletonAnimation::buildKeyFrameTimeList() {
    m_key_frame_times.clear();
    for (const auto& [handle, track] : m_node_tracks) track->_collectKeyFrameTimes(m_key_frame_times);
    // Needs the finished list, hence the second loop. A map built on a partial list could lack a
    // key time between two entries and lead to a key frame that lies before the requested time.
    for (const auto& [handle, track] : m_node_tracks) track->_buildKeyFrameIndexMap(m_key_frame_times);
    m_key_frame_times_dirty = false;
}

}  // namespace quellix
