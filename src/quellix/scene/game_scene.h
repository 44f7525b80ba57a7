#pragma once

#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/math/matrix.h"
#include "quellix/scene/intersection_visitor.h"
#include "quellix/scene/scene.h"
#include "quellix/scene/sweep_and_prune.h"

namespace quellix {

class myCCCamera;
class myCCRenderGroup;

/// The scene of the game world and its interface. Its only children are render groups, drawn in ascending id; each
/// frame it applies its camera, stamps the nodes that the camera's box meets in its index, and visits the groups,
/// some with a camera of their own, some following the director's camera zoom. It also picks nodes under a screen
/// point and converts between screen, world and interface coordinates.
class CCGameScene : public myCCScene {
public:
    /// The half extent of every indexed group's box, and of the visible rectangle before the first visit.
    static constexpr float kWorldExtent = 16383;

    static CCGameScene* create() { return createObject<CCGameScene>(); }
    static CCGameScene* node() { return create(); }

    /// Told first thing in every game scene's destruction, while its groups still hold their nodes: what keeps
    /// things for a scene lets go of them there. The scene must not be retained from it.
    using DestroyObserver = void (*)(CCGameScene* scene);
    static void setDestroyObserver(DestroyObserver observer);

    /// Something that keeps a scene without retaining it, told when the scene is destroyed, after the destroy
    /// observer and while the groups still hold their nodes.
    class EndWatcher {
    public:
        virtual void onSceneEnded(CCGameScene* scene) = 0;

    protected:
        ~EndWatcher() = default;
    };
    void addEndWatcher(EndWatcher* watcher);
    void removeEndWatcher(EndWatcher* watcher);

    CCGameScene();
    ~CCGameScene() override;
    bool init();

    /// Nothing: the scene's children are its render groups, made by `ensureRenderGroup`.
    void addChild(myCCNode* /*child*/) override {}
    void addChild(myCCNode* /*child*/, int /*z*/) override {}
    void addChild(myCCNode* /*child*/, int /*z*/, int /*tag*/) override {}

    /// Into the group, which is created when missing; nothing for a negative id.
    void addToRenderGroup(myCCNode* node, int groupId, int z, int tag);
    myCCRenderGroup* getRenderGroup(int groupId);
    /// The group, created when missing; null for a negative id.
    myCCRenderGroup* ensureRenderGroup(int groupId);
    void setGroupVisibleExcept(int groupId, bool visible);

    /// The camera in use, which is never the node camera.
    myCCCamera* getCamera() override { return m_pCamera; }
    /// The caller keeps the camera alive: the scene does not retain it. Nodes are culled by its box from the next
    /// commit on.
    void setCamera(myCCCamera* camera);

    /// Screen points from the top left of the visible world rectangle of the last visit, y down.
    CCPoint screenToWorld(float x, float y) const;
    CCPoint worldToScreen(float x, float y) const;
    /// In the interface world of group 100's camera: the screen's centre is the origin, y up. (0, 0) without it.
    CCPoint screenToUIWorld(float x, float y);
    const CCRect& getVisibleWorldRect() const { return m_visibleRect; }

    /// The nodes under the screen point in the pickable groups, front first.
    void IntersectQuery(float x, float y, IntersectResult& result, int pickMask);
    /// The indexed nodes whose boxes meet the box, front first.
    void IntersectQueryByAABB(const kmAABB& aabb, int pickMask, IntersectResult& result);

    /// Draws with the group's own camera until `endCustomCamera`, when it has one.
    void beginCustomCamera(int groupId);
    void endCustomCamera(int groupId);
    void applyCameraMatrix(myCCCamera* camera);
    static void getVisibleWorldRect(const kmMat4& modelView, const kmMat4& projection, kmVec2& min, kmVec2& max);

    void updateCameraSAP();
    void updateVisibleNodesInSAP();
    void visit() override;
    /// Nothing: after a push and pop the groups stay out of the index and draw unculled, as scenes were built for.
    void resetSap() override {}

    SweepAndPrune::myArraySAP& getIndex() { return m_sap; }

private:
    void visitGroup(myCCRenderGroup* group, float cameraScale);
    /// The node's box holds the point and it is visible: offer it (unless it is a group) and look below it.
    void pick(myCCNode* node, const kmVec3& point, IntersectionVisitor& visitor, bool offer);

    SweepAndPrune::myArraySAP m_sap;
    Ref<myCCCamera> m_pOwnCamera;
    myCCCamera* m_pCamera = nullptr;  // not retained
    int m_nCameraBoxId = -1;
    CCRect m_visibleRect;
    std::vector<EndWatcher*> m_endWatchers;
};

}  // namespace quellix
