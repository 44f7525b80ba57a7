/*
 * Runs a frame by beginning the current camera, taking the visible rectangle from the matrices it
 * leaves, and stamping the nodes whose boxes pair with the camera's box in the sweep-and-prune
 * index, before the groups are visited. Later steps read what earlier ones set, so their order
 * must stay. The visible rectangle also serves the coordinate conversions and, through them,
 * picking, so these answer for the last frame begun. Picking by point walks the node tree, while
 * the query by box goes through the index and finds indexed nodes only.
 */
#include "quellix/scene/game_scene.h"

#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/scene/camera.h"
#include "quellix/scene/render_group.h"

namespace quellix {
namespace {

// The camera's box pairs with every node box (group 1, mask 2) and with nothing else.
constexpr uint16_t kCameraGroup = 2;
constexpr uint16_t kCameraMask = 1;
constexpr uint16_t kNodeGroup = 1;

constexpr int kInterfaceGroup = 100;

// Both ends are included: of the groups in the table below, 21, 30 and 40 follow the zoom, while
// 20 does not.
bool followsCameraZoom(int id) { return id >= 21 && id <= 60; }
// Of the groups in the table below, this leaves 11, 20, 21 and 40 open to picking.
bool isPickable(int id) { return id != 30 && !(id >= 88 && id <= 122); }

/// How the scene sets up the groups it makes itself, in this order.
struct GroupSetting {
    int id;
    bool sorts;
    bool indexed;
    bool ownCamera;
    bool dynamicZOrder;
};
// Group 11 alone stays in the index and lets its children use a dynamic z-order.
constexpr GroupSetting kGroupSettings[] = {
    {20, false, false, true, false}, {21, false, false, false, false}, {30, false, false, false, false},
    {40, true, false, false, false}, {88, true, false, true, false},   {89, true, false, true, false},
    {90, true, false, true, false},  {102, true, false, true, false},  {100, true, false, true, false},
    {98, true, false, true, false},  {112, true, false, true, false},  {110, true, false, true, false},
    {108, true, false, true, false}, {122, true, false, true, false},  {120, true, false, true, false},
    {118, true, false, true, false}, {11, false, true, false, true},
};

// Edges count as inside, so a flat box with min.z and max.z both 0 still holds a point at z 0.
bool contains(const kmAABB& box, const kmVec3& p) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

// One observer serves all scenes; setting another replaces it, and null turns the call off.
CCGameScene::DestroyObserver g_destroyObserver = nullptr;

}  // namespace

void CCGameScene::setDestroyObserver(DestroyObserver observer) { g_destroyObserver = observer; }

CCGameScene::CCGameScene() : m_visibleRect(0, 0, kWorldExtent, kWorldExtent) {
    m_pTypeName = "CCGameScene";
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOwnCamera = createScreenCamera();
    m_pCamera = m_pOwnCamera;
    // The box starts empty and gets its real extent from `updateCameraSAP` in the first visit.
    m_nCameraBoxId = static_cast<int>(m_sap.AddObject(m_pCamera, kmAABB{}, kCameraGroup, kCameraMask));

    for (const GroupSetting& setting : kGroupSettings) {
        myCCRenderGroup* group = ensureRenderGroup(setting.id);
        // `ensureRenderGroup` registers each group it makes, so those meant to stay unindexed are
        // taken out again here.
        if (!setting.indexed) group->removeFromSAP();
        if (setting.ownCamera) group->setUseCustomCamera(true);
        group->setNeedSort(setting.sorts);
        group->setChildrenUseDynamicZOrder(setting.dynamicZOrder);
    }
}

CCGameScene::~CCGameScene() {
    if (g_destroyObserver) g_destroyObserver(this);
    // The list is moved out before the walk, so a watcher that calls `removeEndWatcher` from its
    // callback changes the emptied member and not the vector being walked.
    for (EndWatcher* watcher : std::exchange(m_endWatchers, {})) watcher->onSceneEnded(this);
    if (m_nCameraBoxId != -1) m_sap.RemoveObject(static_cast<uint32_t>(m_nCameraBoxId));
    // The index goes before the base destructor releases the children, and a node that dies leaves its index: so
    // every node leaves it now, including those that someone else keeps alive.
    removeFromSAP();
}

void CCGameScene::addEndWatcher(EndWatcher* watcher) {
    if (std::ranges::find(m_endWatchers, watcher) == m_endWatchers.end()) m_endWatchers.push_back(watcher);
}

void CCGameScene::removeEndWatcher(EndWatcher* watcher) { std::erase(m_endWatchers, watcher); }

bool CCGameScene::init() { return myCCScene::init(); }

// Groups

void CCGameScene::addToRenderGroup(myCCNode* node, int groupId, int z, int tag) {
    if (myCCRenderGroup* group = ensureRenderGroup(groupId)) group->addChild(node, z, tag);
}

myCCRenderGroup* CCGameScene::getRenderGroup(int groupId) {
    for (const Ref<myCCNode>& child : m_children) {
        auto* group = dynamic_cast<myCCRenderGroup*>(child.get());
        if (group && group->getGroupID() == groupId) return group;
    }
    return nullptr;
}

// The group id doubles as z-order and tag, and sorting by z gives the drawing order. The base
// `addChild` is named explicitly because this class's own overloads do nothing.
myCCRenderGroup* CCGameScene::ensureRenderGroup(int groupId) {
    if (groupId < 0) return nullptr;
    if (myCCRenderGroup* group = getRenderGroup(groupId)) return group;
    myCCRenderGroup* group = myCCRenderGroup::create(groupId);
    group->registerIntoSAP(&m_sap);
    group->setCustomBoundingBox(true, CCRect(-kWorldExtent, -kWorldExtent, 2 * kWorldExtent, 2 * kWorldExtent));
    myCCNode::addChild(group, groupId, groupId);
    return group;
}

// The group with the given id keeps whatever visibility it has.
void CCGameScene::setGroupVisibleExcept(int groupId, bool visible) {
    for (const Ref<myCCNode>& child : m_children) {
        auto* group = dynamic_cast<myCCRenderGroup*>(child.get());
        if (group && group->getGroupID() != groupId) group->setVisible(visible);
    }
}

// Null and the camera already in use are ignored. Otherwise the old camera's box leaves the index
// and a new, empty one is added, which the next `updateCameraSAP` fills.
void CCGameScene::setCamera(myCCCamera* camera) {
    if (!camera || camera == m_pCamera) return;
    if (m_nCameraBoxId != -1) m_sap.RemoveObject(static_cast<uint32_t>(m_nCameraBoxId));
    m_pCamera = camera;
    m_nCameraBoxId = static_cast<int>(m_sap.AddObject(camera, kmAABB{}, kCameraGroup, kCameraMask));
}

// Coordinates

CCPoint CCGameScene::screenToWorld(float x, float y) const {
    // With a visible rectangle at (100, 50) of 800 by 600, screen point (10, 20) gives (110, 630),
    // and `worldToScreen` takes that back to (10, 20).
    return CCPoint(x + m_visibleRect.origin.x, m_visibleRect.origin.y + m_visibleRect.size.height - y);
}

CCPoint CCGameScene::worldToScreen(float x, float y) const {
    return CCPoint(x - m_visibleRect.origin.x, m_visibleRect.size.height + m_visibleRect.origin.y - y);
}

CCPoint CCGameScene::screenToUIWorld(float x, float y) {
    myCCRenderGroup* group = getRenderGroup(kInterfaceGroup);
    myCCCamera* camera = group ? group->getCustomCamera() : nullptr;
    if (!camera) return CCPoint();
    const kmMat4& lookup = camera->getLookupMat();
    const double width = m_visibleRect.size.width, height = m_visibleRect.size.height;
    // For an 800 by 600 rectangle and a look-at without translation, screen point (0, 0) becomes
    // (-400, 300) and (400, 300) becomes (0, 0).
    return CCPoint(static_cast<float>((-double{lookup.mat[12]} - width * 0.5) + x),
                   static_cast<float>((-double{lookup.mat[13]} + height * 0.5) - y));
}

// Reads just the translation of the model-view and the scale terms of the projection, so it fits
// an unrotated view and an orthographic projection centred on the origin. There 1/p[0] is half the
// visible width: p[0] = 0.0025 and mv[12] = -400 give x from 0 to 800.
void CCGameScene::getVisibleWorldRect(const kmMat4& modelView, const kmMat4& projection, kmVec2& min, kmVec2& max) {
    const float* mv = modelView.mat;
    const float* p = projection.mat;
    min = {-mv[12] - 1 / p[0], -mv[13] - 1 / p[5]};
    max = {1 / p[0] - mv[12], 1 / p[5] - mv[13]};
}

// Cameras

void CCGameScene::beginCustomCamera(int groupId) {
    myCCRenderGroup* group = getRenderGroup(groupId);
    if (!group || !group->isUseCustomCamera() || !group->getCustomCamera()) return;
    kmGLPushMatrix();
    kmGLLoadIdentity();
    group->getCustomCamera()->begin();
}

// Repeats the tests of `beginCustomCamera`, so the group's camera settings must stay the same
// between the two calls, or pushes and pops no longer match.
void CCGameScene::endCustomCamera(int groupId) {
    myCCRenderGroup* group = getRenderGroup(groupId);
    if (!group || !group->isUseCustomCamera() || !group->getCustomCamera()) return;
    group->getCustomCamera()->end();
    kmGLPopMatrix();
}

void CCGameScene::applyCameraMatrix(myCCCamera* camera) {
    kmGLLoadIdentity();
    if (camera) {
        camera->locate();
    } else {
        kmGLMultMatrix(kmMat4LookAt({0, 0, myCCDirector::sharedDirector()->getZEye()}, {0, 0, 0}, {0, 1, 0}));
    }
}

// The frame

void CCGameScene::updateCameraSAP() {
    kmVec2 min, max;
    getVisibleWorldRect(kmGLGetMatrix(KM_GL_MODELVIEW), kmGLGetMatrix(KM_GL_PROJECTION), min, max);
    m_visibleRect = CCRect(min.x, min.y, max.x - min.x, max.y - min.y);
    if (m_nCameraBoxId != -1) {
        m_sap.UpdateObject(static_cast<uint32_t>(m_nCameraBoxId), kmAABB{{min.x, min.y, -0.5f}, {max.x, max.y, 0.5f}});
    }
}

void CCGameScene::updateVisibleNodesInSAP() {
    // Commits the pending box changes, so that the pairs read below reflect the camera box just
    // moved.
    m_sap.DumpPairs();
    if (m_nCameraBoxId == -1) return;
    const auto frame = static_cast<int>(myCCDirector::sharedDirector()->getTotalFrames());
    const auto camera = static_cast<uint16_t>(m_nCameraBoxId);
    for (const SweepAndPrune::myPair* pair : m_sap.QueryObjectAssociatePairs(static_cast<uint32_t>(m_nCameraBoxId))) {
        // The camera can be on either side of a pair. Its mask admits node boxes alone, which is
        // why the other side can be cast to a node.
        void* node = pair->id0 == camera ? pair->object1 : pair->object0;
        static_cast<myCCNode*>(node)->setVisibleStamp(frame);
    }
}

void CCGameScene::visit() {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    m_pCamera->begin();
    updateCameraSAP();
    updateVisibleNodesInSAP();
    const float cameraScale = myCCDirector::sharedDirector()->getCameraScaleFactor();
    if (!m_children.empty()) {
        sortAllChildren();
        // The count is read anew each time, and each group is held while it draws: a callback may change the list.
        for (size_t i = 0; i < m_children.size(); ++i) {
            const Ref<myCCNode> child = m_children[i];
            if (auto* group = dynamic_cast<myCCRenderGroup*>(child.get())) visitGroup(group, cameraScale);
        }
        // Layers take touch priorities from the scene's numbering while they are visited, so it is
        // reset after the last group.
        resetPriorityNumbering();
    }
    m_pCamera->end();
    kmGLPopMatrix();
}

// Entered with the scene's camera begun and left the same way, so that the `end` in `visit` has
// its match. A group's own camera takes precedence over the zoom. For group 40 with a camera zoom
// of 1 and a director factor of 2, the camera ends at 1, begins at 2 for the drawing, then returns
// to 1. A factor that `setScale` refuses leaves the group drawn at the old zoom.
void CCGameScene::visitGroup(myCCRenderGroup* group, float cameraScale) {
    myCCCamera* current = m_pCamera;
    const float saved = current->getScale();
    const bool zoomed = followsCameraZoom(group->getGroupID()) && cameraScale != saved;
    const Ref<myCCCamera> own = group->isUseCustomCamera() ? group->getCustomCamera() : nullptr;
    if (own) {
        current->end();
        own->begin();
    } else if (zoomed) {
        current->end();
        current->setScale(cameraScale);
        current->begin();
    }
    group->visit();
    if (own) {
        own->end();
        current->begin();
    } else if (zoomed) {
        current->end();
        current->setScale(saved);
        current->begin();
    }
}

// Picking

void CCGameScene::pick(myCCNode* node, const kmVec3& point, IntersectionVisitor& visitor, bool offer) {
    if (!contains(node->GetAABB(), point) || !node->isVisible()) return;
    if (offer) visitor.OnQueryObject(node, point.x, point.y);
    for (const Ref<myCCNode>& child : node->children()) pick(child, point, visitor, true);
}

void CCGameScene::IntersectQuery(float x, float y, IntersectResult& result, int pickMask) {
    result.clear();
    const CCPoint world = screenToWorld(x, y);
    IntersectionVisitor visitor(result, pickMask);
    for (const Ref<myCCNode>& child : m_children) {
        auto* group = dynamic_cast<myCCRenderGroup*>(child.get());
        // The group is tested for its box and visibility, but only what it holds can be picked.
        if (group && isPickable(group->getGroupID())) pick(group, {world.x, world.y, 0}, visitor, false);
    }
    IntersectionVisitor::sortFrontFirst(result);
}

void CCGameScene::IntersectQueryByAABB(const kmAABB& aabb, int pickMask, IntersectResult& result) {
    result.clear();
    // Committing first takes out the boxes whose removal is pending: their nodes may be gone already.
    m_sap.DumpPairs();
    IntersectionVisitor visitor(result, pickMask);
    // The visitor casts whatever it is offered to a node, hence the query names the node group and
    // not the camera's.
    m_sap.QueryObjectsByAABB(aabb, &visitor, kNodeGroup);
    IntersectionVisitor::sortFrontFirst(result);
}

}  // namespace quellix
