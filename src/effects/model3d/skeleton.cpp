/*
 * Builds skeletons from their files, poses their bones from animation states and yields the
 * matrices that skinning uses. The manager's `Create` registers a skeleton under its normalised
 * path, and `PresentImpl` later hands the file's bytes to the serializer, which fills it through a
 * builder and then fixes the binding pose. From then on `setAnimationState` overwrites bone
 * transforms and `_getBoneMatrices` measures them against that pose, so the pose has to be set
 * first. A `SkeletonInstance` poses bones of its own but forwards its animation calls to the
 * shared skeleton.
 */
#include "effects/model3d/skeleton.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "effects/model3d/animation_state.h"
#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton_format.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "resources/packs/path_tool.h"

namespace quellix {
namespace {

SharedInstance<CCSkeleton3DManager> g_sharedSkeletonManger;

}  // namespace

// Stores each part already inverted, so that `_getOffsetTransform` need only multiply and add. The
// setters leave these values alone: call this again after changing the rest transform. No part of
// the scale may be 0, as each is divided by.
void CCBone::SetBindingPose() {
    m_inverse_binding_position = -m_position;
    m_inverse_binding_scale = {1 / m_scale.x, 1 / m_scale.y, 1 / m_scale.z};
    m_inverse_binding_orientation = kmQuaternionInverse(m_orientation);
}

kmMat4 CCBone::_getOffsetTransform() const {
    const kmVec3 scale = m_scale * m_inverse_binding_scale;
    const kmQuaternion rotation = kmQuaternionMultiply(m_orientation, m_inverse_binding_orientation);
    // The inverse binding position takes the vertex to the bone's origin before it is scaled and
    // rotated, so it passes through both here. A bone bound at x = 2 and now at x = 5 with doubled
    // scale gives 5 + 2 * -2 = 1; a vertex at x = 2 then lands on 2 * 2 + 1 = 5, the bone's
    // present position.
    const kmVec3 translation = m_position + kmQuaternionMultiplyVec3(rotation, scale * m_inverse_binding_position);
    return kmMat4MakeMat4(rotation, translation, scale);
}

CCSkeleton::CCSkeleton(const std::string& path, myResObjManager* manager) : myResObj(path, manager) {
    SetHeldReferences(1);
}

CCSkeleton::~CCSkeleton() {
    // The base's destructor could no longer reach the override that drops the bones.
    Unload();
}

void CCSkeleton::PresentImpl() {
    const Bytes* bytes = GetResStream();
    if (!bytes || bytes->empty()) return;
    CCSkeletonSerializer().importSkeleton(*bytes, this);
}

namespace {

/// Builds a skeleton as its file is read.
class SkeletonBuilder final : public CCSkeletonSerializer::Builder {
public:
    explicit SkeletonBuilder(CCSkeleton& skeleton) : m_skeleton(skeleton) {}

    void bone(const SkeletonFile::Bone& stored) override {
        // The binding pose is undone by dividing by the scale, so each part must have a finite reciprocal.
        const kmVec3& scale = stored.scale;
        // Testing the reciprocal rejects more than 0: a part of 1e-40 is finite, but its
        // reciprocal is beyond the range of a float.
        if (!invertible(scale.x) || !invertible(scale.y) || !invertible(scale.z)) {
            CCLog(kLogWarning, "Skeleton %s: bone %u has a scale of (%g, %g, %g); it is left out",
                  m_skeleton.GetName().c_str(), stored.handle, scale.x, scale.y, scale.z);
            return;
        }
        CCBone* bone = m_skeleton.createBone(stored.handle);
        bone->setPosition(stored.position);
        bone->setOrientation(stored.orientation);
        bone->setScale(stored.scale);
    }
    void animation(const std::string& name, float length) override {
        // Cleared before anything else, because creating an animation of a name already in use
        // deletes the old one together with the track this may point to.
        m_track = nullptr;
        // The states' time runs from 0 to the length and wraps round in it.
        if (!std::isfinite(length) || length < 0) {
            CCLog(kLogWarning, "Skeleton %s: animation %s has a length of %g; it is left out with its tracks",
                  m_skeleton.GetName().c_str(), name.c_str(), length);
            // With no current animation, `track` refuses the tracks that follow, so they cannot
            // end up in the animation read before.
            m_animation = nullptr;
            return;
        }
        m_animation = m_skeleton.createAnimation(name, length);
    }
    bool track(uint16_t handle) override {
        m_track = nullptr;
        if (!m_animation) return false;
        // Looks among the bones created so far, so a bone must come before the tracks that move
        // it. A bone left out for its scale loses its tracks here too.
        CCBone* bone = m_skeleton.getBone(handle);
        if (!bone) {
            CCLog(kLogWarning, "Skeleton %s: animation %s moves bone %u, which it lacks", m_skeleton.GetName().c_str(),
                  m_animation->getName().c_str(), handle);
            return false;
        }
        m_track = m_animation->createNodeTrack(handle, bone);
        return true;
    }
    // Relies on the last `track` call having returned true, as both pointers are used unchecked.
    // Key frames may come in any order, since `createKeyFrame` sorts them in.
    void keyFrame(const SkeletonFile::KeyFrame& stored) override {
        // A track is ordered by time, in which a time that is no number has no place; beside a time without end
        // each step would stand still or be NaN.
        if (!std::isfinite(stored.time)) {
            CCLog(kLogWarning, "Skeleton %s: animation %s has a key frame at %g for bone %u; it is left out",
                  m_skeleton.GetName().c_str(), m_animation->getName().c_str(), stored.time, m_track->getHandle());
            return;
        }
        CCTransformKeyFrame* key = m_track->createKeyFrame(stored.time);
        key->rotation = stored.rotation;
        key->translation = stored.translation;
        key->scale = stored.scale;
    }

private:
    static bool invertible(float part) { return std::isfinite(part) && std::isfinite(1 / part); }

    CCSkeleton& m_skeleton;
    // The skeleton owns what these two point to. They name the animation and track that the next
    // items belong to, and are null after one that was left out.
    CCSkeletonAnimation* m_animation = nullptr;
    NodeAnimationTrack* m_track = nullptr;
};

}  // namespace

void CCSkeletonSerializer::importSkeleton(ByteView buffer, CCSkeleton* skeleton) {
    if (!skeleton) return;
    SkeletonBuilder builder(*skeleton);
    readFile(buffer, builder);
    // Must follow the reading, since a new bone's inverse values do not yet reflect the transform
    // that the builder gave it.
    skeleton->SetBindingPose();
}

// Explicit handles do not advance the counter: after `createBone(0)` on an empty skeleton, this
// call uses handle 0 as well and replaces that bone.
CCBone* CCSkeleton::createBone() { return createBone(m_next_auto_handle++); }

// The vector is indexed by handle, so handle 5 in an empty skeleton makes six entries, the first
// five null. Pointers to a replaced bone become invalid.
CCBone* CCSkeleton::createBone(uint16_t handle) {
    if (m_bones.size() <= handle) m_bones.resize(size_t{handle} + 1);
    auto bone = std::make_unique<CCBone>(handle);
    if (const CCBone* old = m_bones[handle].get()) {
        // Tracks hold plain pointers to bones, so they are moved to the new bone while the old one
        // still exists; the assignment below deletes it.
        for (const auto& [name, animation] : m_animations) animation->_replaceAssociatedNode(old, bone.get());
    }
    m_bones[handle] = std::move(bone);
    return m_bones[handle].get();
}

CCBone* CCSkeleton::getBone(size_t handle) const { return handle < m_bones.size() ? m_bones[handle].get() : nullptr; }

CCSkeletonAnimation* CCSkeleton::createAnimation(const std::string& name, float length) {
    auto& animation = m_animations[name];
    animation = std::make_unique<CCSkeletonAnimation>(name, length);
    return animation.get();
}

CCSkeletonAnimation* CCSkeleton::_getAnimationImpl(const std::string& name) const {
    const auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

void CCSkeleton::removeAnimation(const std::string& name) { m_animations.erase(name); }

// Animations are looked up through the virtual `_getAnimationImpl`, while `this` is what gets
// posed: an instance thus plays the shared animations on its own bones. Bones that no track
// reaches keep the transform they had.
void CCSkeleton::setAnimationState(const CCAnimationStateSet& states) {
    float sum = 0;
    for (const CCAnimationState* state : states.getEnabledAnimationStates()) {
        // States without an animation here are left out of the sum, or they would weaken the
        // others without moving anything.
        if (_getAnimationImpl(state->getAnimationName())) sum += state->getWeight();
    }
    // Weights of 0.6 and 0.9 sum to 1.5 and become 0.4 and 0.6; a single weight of 0.5 stays 0.5
    // and is not raised to 1.
    const float factor = sum > 1 ? 1 / sum : 1;
    for (const CCAnimationState* state : states.getEnabledAnimationStates()) {
        if (CCSkeletonAnimation* animation = _getAnimationImpl(state->getAnimationName())) {
            animation->apply(this, state->getTimePosition(), factor * state->getWeight(), state->getBlendMask());
        }
    }
}

void CCSkeleton::_initAnimationState(CCAnimationStateSet* states) const {
    states->removeAllAnimationStates();
    for (size_t i = 0; i < getNumAnimations(); ++i) {
        const CCSkeletonAnimation* animation = getAnimation(i);
        states->createAnimationState(animation->getName(), 0, animation->getLength());
    }
}

// Keeps a state whose animation has been removed; `setAnimationState` passes over it because the
// lookup finds nothing.
void CCSkeleton::_refreshAnimationState(CCAnimationStateSet* states) const {
    for (size_t i = 0; i < getNumAnimations(); ++i) {
        const CCSkeletonAnimation* animation = getAnimation(i);
        if (CCAnimationState* state = states->getAnimationState(animation->getName())) {
            state->setLength(animation->getLength());
            // Uses the new length, so a state at 4 seconds in an animation cut to 3 moves back to
            // 3.
            state->setTimePosition(std::min(state->getLength(), state->getTimePosition()));
        } else {
            states->createAnimationState(animation->getName(), 0, animation->getLength());
        }
    }
}

void CCSkeleton::_getBoneMatrices(kmMat4* out) const {
    // The position in `out` equals the bone's handle, so a gap must still write a matrix or every
    // later bone would shift. `out` needs room for `getNumBones()` entries.
    for (const auto& bone : m_bones) *out++ = bone ? bone->_getOffsetTransform() : kmMat4();
}

size_t CCSkeleton::getNumAnimations() const { return m_animations.size(); }

// Steps through the map from its start, so the cost grows with the index. Adding or removing an
// animation can shift the indices of others.
CCSkeletonAnimation* CCSkeleton::getAnimation(size_t index) const {
    if (index >= m_animations.size()) return nullptr;
    return std::next(m_animations.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

void CCSkeleton::SetBindingPose() {
    for (const auto& bone : m_bones) {
        if (bone) bone->SetBindingPose();
    }
}

void CCSkeleton::Clear() {
    m_bones.clear();
    // Restarted with the emptied vector, so automatic handles begin at 0 again.
    m_next_auto_handle = 0;
    m_animations.clear();
}

// Copies the shared bones' present transforms and binds to them, so the shared skeleton should be
// in its rest pose at this point. The skeleton is kept as a plain pointer and has to outlive the
// instance.
SkeletonInstance::SkeletonInstance(CCSkeleton* skeleton, const CCMesh* mesh)
    : CCSkeleton("", nullptr), m_skeleton(skeleton), m_vertices(mesh->GetVertexMemory()) {
    for (size_t handle = 0; handle < skeleton->getNumBones(); ++handle) {
        const CCBone* shared = skeleton->getBone(handle);
        if (!shared) {
            // The gap keeps its place, so that the mesh's bone handles still name the same bones.
            m_bones.emplace_back();
            // The counter must keep step with the vector: with bones 0 and 2, skipping handle 1
            // here makes the next `createBone` use 2 and not fill the gap.
            ++m_next_auto_handle;
            continue;
        }
        CCBone* bone = createBone();
        bone->setPosition(shared->getPosition());
        bone->setScale(shared->getScale());
        bone->setOrientation(shared->getOrientation());
    }
    SetBindingPose();
}

// Changes the shared skeleton, so the animation appears in every instance that uses it.
CCSkeletonAnimation* SkeletonInstance::createAnimation(const std::string& name, float length) {
    return m_skeleton->createAnimation(name, length);
}

CCSkeletonAnimation* SkeletonInstance::_getAnimationImpl(const std::string& name) const {
    return m_skeleton->_getAnimationImpl(name);
}

void SkeletonInstance::removeAnimation(const std::string& name) { m_skeleton->removeAnimation(name); }

void SkeletonInstance::_initAnimationState(CCAnimationStateSet* states) const {
    m_skeleton->_initAnimationState(states);
}

void SkeletonInstance::_refreshAnimationState(CCAnimationStateSet* states) const {
    m_skeleton->_refreshAnimationState(states);
}

size_t SkeletonInstance::getNumAnimations() const { return m_skeleton->getNumAnimations(); }

CCSkeletonAnimation* SkeletonInstance::getAnimation(size_t index) const { return m_skeleton->getAnimation(index); }

CCSkeleton3DManager* CCSkeleton3DManager::sharedCCSkeletonManger() { return g_sharedSkeletonManger.get(); }

CCSkeleton3DManager* CCSkeleton3DManager::existingManager() { return g_sharedSkeletonManger.existing(); }

void CCSkeleton3DManager::purgeSharedManager() {
    g_sharedSkeletonManger.purge([](CCSkeleton3DManager& instance) { instance.DestroyAll(); });
}

CCSkeleton3DManager::CCSkeleton3DManager() {
    // Comes before the registration below, which would otherwise put this object forward as the
    // shared manager beside an existing one.
    checkThat(g_sharedSkeletonManger.existing() == nullptr, "g_sharedSkeletonManger == NULL",
              "Skeleton3DManager:Attempted to allocate a second instance of a singleton.");
    g_sharedSkeletonManger.registerConstructed(this);
}

CCSkeleton3DManager::~CCSkeleton3DManager() {
    DestroyAll();
    g_sharedSkeletonManger.forget(this);
}

myResObj* CCSkeleton3DManager::Create(const std::string& path) {
    // Lookup and registration both use the normalised path, so spellings that normalise alike
    // share one skeleton.
    const std::string normalised = myPathTool::NormalizePath(path);
    if (myResObj* existing = GetByName(normalised)) return existing;
    auto* skeleton = new CCSkeleton(normalised, this);
    skeleton->SetHandle(GetNextResourceHandle());
    // The autorelease gives back later what this retain adds, so the pair leaves the reference
    // from `new` in place.
    skeleton->retain();
    skeleton->autorelease();
    AddResource(skeleton);
    return skeleton;
}

}  // namespace quellix
