#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/model3d/skeleton_animation.h"
#include "foundation/io/bytes.h"
#include "foundation/math/matrix.h"
#include "resources/service/res_obj.h"
#include "resources/service/res_obj_manager.h"

namespace quellix {

class CCAnimationStateSet;
class CCMesh;

/// A bone's model-space transform and the inverse of its binding pose. Bones form no hierarchy.
class CCBone {
public:
    explicit CCBone(uint16_t handle) : m_handle(handle) {}

    uint16_t getHandle() const { return m_handle; }
    const kmVec3& getPosition() const { return m_position; }
    void setPosition(const kmVec3& position) { m_position = position; }
    const kmVec3& getScale() const { return m_scale; }
    void setScale(const kmVec3& scale) { m_scale = scale; }
    const kmQuaternion& getOrientation() const { return m_orientation; }
    void setOrientation(const kmQuaternion& orientation) { m_orientation = orientation; }

    /// The present transform becomes the one that the offset transform measures from.
    void SetBindingPose();
    /// From the binding pose to the present transform.
    kmMat4 _getOffsetTransform() const;

private:
    uint16_t m_handle;
    kmVec3 m_position;
    kmVec3 m_scale{1, 1, 1};
    kmQuaternion m_orientation;
    kmVec3 m_inverse_binding_scale{1, 1, 1};
    kmVec3 m_inverse_binding_position;
    kmQuaternion m_inverse_binding_orientation;
};

/// A model's bones by handle and its animations by name. It poses its bones from a set of animation states and gives
/// one offset matrix per bone for skinning. GL thread only.
class CCSkeleton : public myResObj {
public:
    CCSkeleton(const std::string& path, myResObjManager* manager);
    ~CCSkeleton() override;

    void PresentImpl() override;
    void DepresentImpl() override { Clear(); }

    /// At the next automatic handle.
    virtual CCBone* createBone();
    /// A bone of the same handle is deleted and replaced; handles below it without a bone stay empty.
    virtual CCBone* createBone(uint16_t handle);
    virtual size_t getNumBones() const { return m_bones.size(); }
    /// Null for a handle without a bone.
    virtual CCBone* getBone(size_t handle) const;
    /// An animation of the same name is deleted and replaced.
    virtual CCSkeletonAnimation* createAnimation(const std::string& name, float length);
    virtual CCSkeletonAnimation* getAnimation(const std::string& name) const { return _getAnimationImpl(name); }
    virtual CCSkeletonAnimation* _getAnimationImpl(const std::string& name) const;
    virtual bool hasAnimation(const std::string& name) const { return _getAnimationImpl(name) != nullptr; }
    virtual void removeAnimation(const std::string& name);
    /// Poses the bones from the set's enabled states, their weights scaled down to a sum of 1 when they exceed it.
    virtual void setAnimationState(const CCAnimationStateSet& states);
    /// One disabled state at time 0 and weight 1 for every animation.
    virtual void _initAnimationState(CCAnimationStateSet* states) const;
    /// Brings the lengths up to date and adds states for new animations.
    virtual void _refreshAnimationState(CCAnimationStateSet* states) const;
    /// `getNumBones()` matrices; a handle without a bone gives the identity.
    virtual void _getBoneMatrices(kmMat4* out) const;
    virtual size_t getNumAnimations() const;
    /// In name order.
    virtual CCSkeletonAnimation* getAnimation(size_t index) const;

    void SetBindingPose();
    void Clear();

protected:
    std::vector<std::unique_ptr<CCBone>> m_bones;
    uint16_t m_next_auto_handle = 0;
    std::map<std::string, std::unique_ptr<CCSkeletonAnimation>> m_animations;
};

/// An entity's own bones, copied from a shared skeleton whose animations it plays, and its own copy of the mesh's
/// vertices for skinning into.
class SkeletonInstance : public CCSkeleton {
public:
    SkeletonInstance(CCSkeleton* skeleton, const CCMesh* mesh);

    CCSkeletonAnimation* createAnimation(const std::string& name, float length) override;
    CCSkeletonAnimation* _getAnimationImpl(const std::string& name) const override;
    void removeAnimation(const std::string& name) override;
    void _initAnimationState(CCAnimationStateSet* states) const override;
    void _refreshAnimationState(CCAnimationStateSet* states) const override;
    size_t getNumAnimations() const override;
    CCSkeletonAnimation* getAnimation(size_t index) const override;
    using CCSkeleton::getAnimation;

    std::byte* GetVertices() { return m_vertices.data(); }
    size_t GetVerticesSize() const { return m_vertices.size(); }

private:
    CCSkeleton* m_skeleton;
    Bytes m_vertices;
};

/// The skeletons by path; the director creates it at start-up.
class CCSkeleton3DManager : public myResObjManager {
public:
    /// Created on first use.
    static CCSkeleton3DManager* sharedCCSkeletonManger();
    /// The singleton, or null when there is none.
    static CCSkeleton3DManager* existingManager();
    /// Unloads every resource, gives up the manager's reference to each and forgets the singleton: for shutdown. A
    /// resource that something still holds goes when its last holder lets it go.
    static void purgeSharedManager();

    CCSkeleton3DManager();
    ~CCSkeleton3DManager() override;

    myResObj* Create(const std::string& path) override;
};

}  // namespace quellix
