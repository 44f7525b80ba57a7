#include "quellix/scene/node.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/memory/prefetch.h"
#include "foundation/text/format.h"
#include "quellix/actions/action.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/input/touch.h"
#include "quellix/scene/camera.h"
#include "quellix/scene/grid.h"
#include "quellix/scene/scene.h"
#include "quellix/scene/sweep_and_prune.h"

namespace quellix {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Every node pairs with the scene camera's box (group 2, mask 1) and with no other node.
constexpr uint16_t kNodeGroup = 1;
constexpr uint16_t kNodeMask = 2;

/// One counter for all nodes: later arrivals sort after earlier ones of the same z-order.
uint32_t g_globalOrderOfArrival = 1;

void markRunningSceneTouchPriorities() {
    myCCDirector* director = myCCDirector::sharedDirector();
    if (myCCScene* scene = director ? director->getRunningScene() : nullptr) scene->setPriorityDirty(true);
}

/// The draw order of a child from its position: lower on the screen is in front, then further right.
///
/// Formed in unsigned 32 bits and read as signed, so every y from 16385 on lies in front of every y up to 16384;
/// stored layouts depend on this order.
int32_t dynamicZOrder(const CCPoint& position) {
    const auto x = static_cast<uint32_t>(saturate<int32_t>(position.x));
    const auto y = static_cast<uint32_t>(saturate<int32_t>(position.y));
    return static_cast<int32_t>(((0xC000u - y) << 16) | (x + 0x3FFFu));
}

bool differs(float a, float b, float tolerance) { return std::abs(a - b) > tolerance; }

/// Children lie apart in memory, where the processor cannot guess: a walk over them asks early for the first cache
/// line, which holds what walking reads, of the child that it reaches some places on. A walk that skips most
/// children does little for each, so it asks far enough on to cover a read from the last-level cache.
void prefetchChild(const ChildList<Ref<myCCNode>>& children, size_t index) {
    constexpr size_t kAhead = 16;
    if (index + kAhead < children.size()) prefetchLine(children[index + kAhead].get());
}

}  // namespace

myCCNode::myCCNode() {
    // After the end of the game there is no director: such a node runs no actions and no timers.
    if (myCCDirector* director = myCCDirector::sharedDirector()) {
        m_pActionManager = director->getActionManager();
        m_pScheduler = director->getScheduler();
    }
    if (CCScriptEngineProtocol* engine = scriptEngine()) m_nScriptType = static_cast<int>(engine->getScriptType());
}

myCCNode::~myCCNode() {
    cleanupSubtree();
    unregisterScriptHandler();
    for (const auto& [handle, active] : m_boneActive) {
        if (active) UnRegisterBone(handle);
    }
    if (m_pBoneParent) m_pBoneParent->UnRegisterBone(m_nBoneHandle);
    // The index keeps the object until its next commit; a dead node must not be in it.
    removeFromSAP();
    for (const Ref<myCCNode>& child : m_children) child->m_pParent = nullptr;
}

CCObject* myCCNode::clone(CCObject* target) {
    myCCNode* node = target ? static_cast<myCCNode*>(target) : create();
    CCObject::clone(node);
    node->setTag(getTag());
    node->ignoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    node->setContentSize(getContentSize());
    node->setAnchorPoint(getAnchorPoint());
    node->setPosition(getPosition());
    node->setVisible(isVisible());
    node->m_nZOrder = m_nZOrder;
    node->setShaderProgram(getShaderProgram());
    node->setRotation(getRotation());
    // The accumulated scale, as scripts have always received it.
    node->setScale(getScale());
    node->setVertexZ(getVertexZ());
    node->setSkewX(getSkewX());
    node->setSkewY(getSkewY());
    return node;
}

std::string myCCNode::description() const { return formatText("<CCNode | Tag = %d>", m_nTag); }

void myCCNode::setWorldDirtyRecursive() {
    // Below a node that is already dirty everything is dirty too, since a clean node has clean ancestors.
    if (m_bWorldDirty) return;
    m_bWorldDirty = true;
    m_bIndexBoxDirty = true;
    for (const Ref<myCCNode>& child : m_children) child->setWorldDirtyRecursive();
}

void myCCNode::needUpdate() {
    m_bTransformDirty = true;
    m_bInverseDirty = true;
    setWorldDirtyRecursive();
    m_bBoundingBoxDirty = true;
    m_bIndexBoxDirty = true;
    UpdateAllChildBonePos();
}

void myCCNode::SetExtendAABB(const CCPoint& min, const CCPoint& max) {
    m_obExtendAABBMin = min;
    m_obExtendAABBMax = max;
    m_bIndexBoxDirty = true;
}

void myCCNode::setZOrder(int z) {
    if (z == m_nZOrder) return;
    m_nZOrder = z;
    if (m_pParent) m_pParent->reorderChild(this, z);
}

void myCCNode::setScaleX(float scale) {
    if (!differs(scale, m_fScaleX, 0.001f)) return;
    m_fScaleX = scale;
    needUpdate();
}

void myCCNode::setScaleY(float scale) {
    if (!differs(scale, m_fScaleY, 0.001f)) return;
    m_fScaleY = scale;
    needUpdate();
}

void myCCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    needUpdate();
}

float myCCNode::getScale() { return m_fScaleX * (m_pParent ? m_pParent->getScale() : 1.0f); }

void myCCNode::setPosition(const CCPoint& position) {
    if (position.equals(m_obPosition)) return;
    m_obPosition.setPoint(position.x, position.y);
    needUpdate();
}

void myCCNode::getPosition(float* x, float* y) const {
    if (x) *x = m_obPosition.x;
    if (y) *y = m_obPosition.y;
}

void myCCNode::setSkewX(float degrees) {
    m_fSkewX = degrees;
    needUpdate();
}

void myCCNode::setSkewY(float degrees) {
    m_fSkewY = degrees;
    needUpdate();
}

float myCCNode::getRotation() {
    checkThat(m_fRotationX == m_fRotationY, "m_fRotationX == m_fRotationY",
              "CCNode#rotation. RotationX != RotationY. Don't know which one to return");
    return m_fRotationX;
}

void myCCNode::setRotation(float degrees) {
    m_fRotationX = m_fRotationY = degrees;
    needUpdate();
}

void myCCNode::setRotationX(float degrees) {
    if (!differs(degrees, m_fRotationX, 0.001f)) return;
    m_fRotationX = degrees;
    needUpdate();
}

void myCCNode::setRotationY(float degrees) {
    if (!differs(degrees, m_fRotationY, 0.001f)) return;
    m_fRotationY = degrees;
    needUpdate();
}

void myCCNode::setAnchorPoint(const CCPoint& point) {
    if (point.equals(m_obAnchorPoint)) return;
    m_obAnchorPoint.setPoint(point.x, point.y);
    m_obAnchorPointInPoints.setPoint(m_obContentSize.width * point.x, m_obContentSize.height * point.y);
    needUpdate();
}

void myCCNode::setContentSize(const CCSize& size) {
    if (size.equals(m_obContentSize)) return;
    m_obContentSize.setSize(size.width, size.height);
    m_obAnchorPointInPoints.setPoint(size.width * m_obAnchorPoint.x, size.height * m_obAnchorPoint.y);
    needUpdate();
}

void myCCNode::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == m_bIgnoreAnchorPointForPosition) return;
    m_bIgnoreAnchorPointForPosition = ignore;
    needUpdate();
}

void myCCNode::setParent(myCCNode* parent) {
    if (parent == m_pParent) return;
    m_pParent = parent;
    needUpdate();
}

void myCCNode::setVisible(bool visible) {
    m_bVisible = visible;
    setDirtyRecursive(true);
}

void myCCNode::setDirtyRecursive(bool dirty) {
    for (const Ref<myCCNode>& child : m_children) child->setDirtyRecursive(dirty);
}

bool myCCNode::hasVisibleParents() {
    for (myCCNode* parent = m_pParent; parent; parent = parent->m_pParent) {
        if (!parent->isVisible()) return false;
    }
    return true;
}

CCArray* myCCNode::getChildren() { return CCArray::createWithObjects(m_children); }

unsigned myCCNode::getChildrenNodeCount() const {
    unsigned count = 0;
    for (const Ref<myCCNode>& child : m_children) count += 1 + child->getChildrenNodeCount();
    return count;
}

myCCCamera* myCCNode::getCamera() {
    if (!m_pCamera) m_pCamera = Ref<myCCCamera>::adopt(new myCCCamera);
    return m_pCamera;
}

void myCCNode::setGrid(CCGridBase* grid) { m_pGrid = grid; }

void myCCNode::setActionManager(myCCActionManager* manager) {
    // Every action call goes to the manager, so a node is never without one.
    if (!checkThat(manager, "manager != NULL") || manager == m_pActionManager) return;
    stopAllActions();
    m_pActionManager = manager;
}

void myCCNode::setScheduler(myCCScheduler* scheduler) {
    // Every timer call goes to the scheduler, so a node is never without one.
    if (!checkThat(scheduler, "scheduler != NULL") || scheduler == m_pScheduler) return;
    unscheduleAllSelectors();
    m_pScheduler = scheduler;
}

// Children

void myCCNode::addChild(myCCNode* child) {
    if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void myCCNode::addChild(myCCNode* child, int z) {
    if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
    addChild(child, z, child->m_nTag);
}

void myCCNode::addChild(myCCNode* child, int z, int tag) {
    if (!checkThat(child, "child != NULL", "Argument must be non-nil")) return;
    if (!checkThat(!child->m_pParent, "child->m_pParent == NULL", "child already added. It can't be added again")) {
        return;
    }
    // A node among its own ancestors would make the graph a loop, which every walk of it follows forever.
    bool ancestor = false;
    size_t depth = 0;  // of this node, from 1 at its root
    for (const myCCNode* node = this; node && !ancestor; node = node->m_pParent) {
        ancestor = node == child;
        ++depth;
    }
    if (!checkThat(!ancestor, "child != this && !isAncestor(child)", "a node can't be added below itself")) return;
    const size_t levels = child->m_children.empty() ? 1 : child->nestedLevels(kDeepestNodeNesting);
    if (!checkThat(depth + levels <= kDeepestNodeNesting, "depth <= kDeepestNodeNesting",
                   "the scene would nest too deep")) {
        return;
    }
    const Ref<myCCNode> held = child;
    insertChild(child, z);
    child->m_nTag = tag;
    child->setParent(this);
    child->setOrderOfArrival(g_globalOrderOfArrival++);
    if (m_bRunning) {
        child->onEnter();
        if (child->m_pParent == this) child->onEnterTransitionDidFinish();
    }
}

size_t myCCNode::nestedLevels(size_t most) const {
    // Walked with a list of its own rather than the stack, up to `most` levels: a subtree is never deeper than the
    // bound, which every addChild keeps.
    size_t deepest = 0;
    std::vector<std::pair<const myCCNode*, size_t>> pending{{this, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (deepest > most) return deepest;
        for (const Ref<myCCNode>& child : node->m_children) pending.emplace_back(child.get(), level + 1);
    }
    return deepest;
}

void myCCNode::insertChild(myCCNode* child, int z) {
    if (m_children.capacity() == 0) m_children.reserve(4);
    m_bReorderChildDirty = true;
    markRunningSceneTouchPriorities();
    m_children.emplace_back(child);
    child->m_nZOrder = z;
    if (child->m_bUseDynamicZOrder) m_bMayHaveDynamicZChild = true;
}

void myCCNode::reorderChild(myCCNode* child, int z) {
    if (!checkThat(child, "child != NULL", "Child must be non-nil")) return;
    m_bReorderChildDirty = true;
    markRunningSceneTouchPriorities();
    child->setOrderOfArrival(g_globalOrderOfArrival++);
    child->m_nZOrder = z;
}

void myCCNode::removeFromParentAndCleanup(bool cleanup) {
    if (m_pParent) m_pParent->removeChild(this, cleanup);
}

void myCCNode::removeChild(myCCNode* child, bool cleanup) {
    if (!child) return;
    auto position = std::ranges::find(m_children, child, &Ref<myCCNode>::get);
    if (position == m_children.end()) return;
    detachChild(static_cast<size_t>(position - m_children.begin()), cleanup);
}

void myCCNode::detachChild(size_t index, bool cleanup) {
    // The handlers below may remove the child, or this node, themselves.
    const Ref<myCCNode> self = this;
    const Ref<myCCNode> child = m_children[index];
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // A child that leaves while this node is not running has not left the index through `onExit`.
    child->removeFromSAP();
    auto position = std::ranges::find(m_children, child);
    if (position == m_children.end()) return;  // a handler has removed it already
    child->setParent(nullptr);
    keepIfVisited(child);
    m_children.erase(position);
}

void myCCNode::removeChildByTag(int tag, bool cleanup) {
    checkThat(tag != kCCNodeTagInvalid, "tag != kCCNodeTagInvalid", "Invalid tag");
    auto child = std::ranges::find_if(m_children, [&](const Ref<myCCNode>& node) { return node->m_nTag == tag; });
    // Through the removal that subclasses override, which keep records of their children.
    if (child == m_children.end()) return;
    const Ref<myCCNode> held = *child;
    removeChild(held.get(), cleanup);
}

void myCCNode::removeAllChildrenWithCleanup(bool cleanup) {
    const Ref<myCCNode> self = this;
    const std::vector<Ref<myCCNode>> leaving(m_children);
    for (const Ref<myCCNode>& child : leaving) {
        if (child->m_pParent != this) continue;
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->removeFromSAP();
        if (child->m_pParent == this) child->setParent(nullptr);
    }
    // Children that the handlers added meanwhile stay.
    std::vector<const myCCNode*> left;
    left.reserve(leaving.size());
    for (const Ref<myCCNode>& child : leaving) left.push_back(child.get());
    std::ranges::sort(left);
    m_children.eraseIf([&](const Ref<myCCNode>& child) {
        const bool erased = child->m_pParent != this && std::ranges::binary_search(left, child.get());
        if (erased) keepIfVisited(child);
        return erased;
    });
}

myCCNode* myCCNode::getChildByTag(int tag) {
    checkThat(tag != kCCNodeTagInvalid, "aTag != kCCNodeTagInvalid", "Invalid tag");
    for (const Ref<myCCNode>& child : m_children) {
        if (child->m_nTag == tag) return child;
    }
    return nullptr;
}

void myCCNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    // Stable insertion sort: few children move between frames, and equal keys keep their order.
    for (size_t i = 1; i < m_children.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            myCCNode* before = m_children[j - 1];
            myCCNode* after = m_children[j];
            const bool outOfOrder =
                after->m_nZOrder < before->m_nZOrder ||
                (after->m_nZOrder == before->m_nZOrder && after->m_uOrderOfArrival < before->m_uOrderOfArrival);
            if (!outOfOrder) break;
            std::swap(m_children[j - 1], m_children[j]);
        }
    }
    m_bReorderChildDirty = false;
}

// Lifecycle

template <class F>
void myCCNode::forEachChild(F&& f) {
    size_t i = 0;
    while (i < m_children.size()) {
        const Ref<myCCNode> child = m_children[i];
        f(child.get());
        if (i < m_children.size() && m_children[i] == child) {
            ++i;
            continue;
        }
        // The handlers moved the list: go on after the child, or in its place when it is gone.
        auto position = std::ranges::find(m_children, child);
        if (position != m_children.end()) i = static_cast<size_t>(position - m_children.begin()) + 1;
    }
}

void myCCNode::sendScriptEvent(NodeEvent event) {
    if (m_nScriptType != 0) m_scriptHandler.send(&CCScriptEngineProtocol::executeNodeEvent, event);
}

void myCCNode::onEnter() {
    const Ref<myCCNode> self = this;
    if (m_pParent && m_pParent->isRegisteredInSAP()) registerIntoSAP(m_pParent->m_pSAP);
    // So a node is not culled in the frame it entered.
    m_nVisibleStamp = static_cast<int>(myCCDirector::sharedDirector()->getTotalFrames());
    forEachChild([](myCCNode* child) { child->onEnter(); });
    resumeSchedulerAndActions();
    m_bRunning = true;
    sendScriptEvent(NodeEvent::Enter);
}

void myCCNode::onEnterTransitionDidFinish() {
    const Ref<myCCNode> self = this;
    forEachChild([](myCCNode* child) { child->onEnterTransitionDidFinish(); });
    // The scripts receive the transition events only from an engine of type 2; the Lua engine is type 1.
    if (m_nScriptType == 2) sendScriptEvent(kCCNodeOnEnterTransitionDidFinish);
}

void myCCNode::onExitTransitionDidStart() {
    const Ref<myCCNode> self = this;
    forEachChild([](myCCNode* child) { child->onExitTransitionDidStart(); });
    if (m_nScriptType == 2) sendScriptEvent(kCCNodeOnExitTransitionDidStart);
}

void myCCNode::onExit() {
    const Ref<myCCNode> self = this;
    pauseSchedulerAndActions();
    m_bRunning = false;
    sendScriptEvent(NodeEvent::Exit);
    forEachChild([](myCCNode* child) { child->onExit(); });
    if (isRegisteredInSAP()) removeFromSAP();
}

void myCCNode::registerScriptHandler(int handler) {
    unregisterScriptHandler();
    m_scriptHandler.reset(handler);
}

void myCCNode::cleanup() {
    const Ref<myCCNode> self = this;
    cleanupSubtree();
}

void myCCNode::cleanupSubtree() {
    stopAllActions();
    unscheduleAllSelectors();
    sendScriptEvent(kCCNodeOnCleanup);
    forEachChild([](myCCNode* child) { child->cleanup(); });
}

// Drawing

void myCCNode::setDynamicZOrders() {
    if (!m_bMayHaveDynamicZChild) return;
    const auto frame = static_cast<int>(myCCDirector::sharedDirector()->getTotalFrames());
    bool found = false;
    for (size_t i = 0; i < m_children.size(); ++i) {
        prefetchChild(m_children, i);
        myCCNode* child = m_children[i];
        if (!child->m_bUseDynamicZOrder) continue;
        found = true;
        if (child->isRegisteredInSAP() && child->m_nVisibleStamp != frame) continue;
        child->setZOrder(dynamicZOrder(child->getPosForZOrder()));
    }
    if (!found) m_bMayHaveDynamicZChild = false;
}

/// A walk of a node's children, registered with the node while it runs; walks nest when a visit walks the same node.
struct myCCNode::ChildVisit {
    explicit ChildVisit(myCCNode* node) : node(node), outer(node->m_pChildVisit) { node->m_pChildVisit = this; }
    ChildVisit(const ChildVisit&) = delete;
    ChildVisit& operator=(const ChildVisit&) = delete;
    ~ChildVisit() { node->m_pChildVisit = outer; }

    void visit(myCCNode* child, int frame) {
        if (child->visitDoesNothing(frame)) return;
        visited = child;
        child->visit();
        visited = nullptr;
        if (kept) kept = nullptr;
    }

    myCCNode* node;
    ChildVisit* outer;
    myCCNode* visited = nullptr;  // held by the list, or by `kept` once it has left
    Ref<myCCNode> kept;
};

void myCCNode::keepIfVisited(const Ref<myCCNode>& child) {
    for (ChildVisit* walk = m_pChildVisit; walk; walk = walk->outer) {
        if (walk->visited == child.get() && !walk->kept) walk->kept = child;
    }
}

bool myCCNode::visitDoesNothing(int frame) const {
    if (!isIdle(frame)) return false;
    // Only where the visit is the plain one: a class of its own may do work in `visit` while hidden or out of sight
    // (a label makes its texture, a parallax node moves its children, a layer takes its touch priority, a particle
    // technique moves its box in the index). Addresses, since unequal type names would be compared.
    return &typeid(*this) == &plainVisitClass();
}

/// The same for the walk that draws: the first line four times as far on, as far as a walk over children out of sight
/// needs, and, for the child a few places on whose first line tells that it will be visited, the lines that drawing
/// it reads.
void myCCNode::prefetchDrawnChild(const ChildList<Ref<myCCNode>>& children, size_t index, int frame) {
    constexpr size_t kAhead = 6;
    if (index + 4 * kAhead < children.size()) prefetchLine(children[index + 4 * kAhead].get());
    if (index + kAhead < children.size()) {
        const myCCNode* child = children[index + kAhead];
        if (!child->isIdle(frame)) child->prefetchDraw();
    }
}

void myCCNode::visitChildren() {
    sortAllChildren();
    const auto frame = static_cast<int>(myCCDirector::sharedDirector()->getTotalFrames());
    // The count is read anew each time: a child's visit may change the list.
    ChildVisit walk(this);
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_nZOrder < 0; ++i) {
        prefetchDrawnChild(m_children, i, frame);
        walk.visit(m_children[i], frame);
    }
    draw();
    for (; i < m_children.size(); ++i) {
        prefetchDrawnChild(m_children, i, frame);
        walk.visit(m_children[i], frame);
    }
}

void myCCNode::visit() {
    if (!m_bVisible || !m_bVisibleBeforeBoneUpdate) return;
    if (isRegisteredInSAP()) {
        if (m_bWorldDirty || m_bIndexBoxDirty) {
            m_pSAP->UpdateObject(static_cast<uint32_t>(m_nBoxId), GetAABB());
            m_bIndexBoxDirty = false;
        }
        // Out of the camera's sight, with the whole subtree.
        if (m_nVisibleStamp != static_cast<int>(myCCDirector::sharedDirector()->getTotalFrames())) return;
    }
    // A forced draw keeps the children's z-orders; a visit first takes them from their positions.
    if (!m_children.empty()) setDynamicZOrders();
    forcedraw();
}

void myCCNode::forcedraw() {
    const MatrixScope matrix;
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) m_pGrid->beforeDraw();
    transform();
    if (m_children.empty()) {
        draw();
    } else {
        visitChildren();
    }
    m_uOrderOfArrival = 0;
    if (gridActive && m_pGrid) m_pGrid->afterDraw(this);
}

void myCCNode::updateTransform() {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updateTransform();
}

void myCCNode::transform() {
    kmGLMultAffine(nodeToParentTransform(), m_fVertexZ);
    if (!m_pCamera || (m_pGrid && m_pGrid->isActive())) return;
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    if (ax == 0 && ay == 0) {
        m_pCamera->locate();
        return;
    }
    kmGLMultMatrix(kmMat4Translation({snapToPixel(ax), snapToPixel(ay), 0}));
    m_pCamera->locate();
    kmGLMultMatrix(kmMat4Translation({snapToPixel(-ax), snapToPixel(-ay), 0}));
}

void myCCNode::transformAncestors() {
    if (!m_pParent) return;
    m_pParent->transformAncestors();
    m_pParent->transform();
}

bool myCCNode::touchHitInside(CCObject* touch) { return m_pParent ? m_pParent->touchHitInside(touch) : true; }

// Transforms

// Inline in both calls, so that the constants of the first fold in.
[[gnu::always_inline]] inline CCAffineTransform myCCNode::composeTransform(float cx, float sx, float cy, float sy) {
    double x = m_obPosition.x;
    double y = m_obPosition.y;
    if (m_bIgnoreAnchorPointForPosition) {
        x += m_obAnchorPointInPoints.x;
        y += m_obAnchorPointInPoints.y;
    }
    const bool needsSkew = m_fSkewX != 0 || m_fSkewY != 0;
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    const bool hasAnchor = !m_obAnchorPointInPoints.equals(CCPointZero);
    if (!needsSkew && hasAnchor) {
        x += -ax * cy * m_fScaleX + ay * sx * m_fScaleY;
        y += -ax * sy * m_fScaleX - ay * cx * m_fScaleY;
    }
    const CCAffineTransform transform{.a = cy * m_fScaleX,
                                      .b = sy * m_fScaleX,
                                      .c = -sx * m_fScaleY,
                                      .d = cx * m_fScaleY,
                                      .tx = snapToPixel(x),
                                      .ty = snapToPixel(y)};
    m_bTransformDirty = false;
    if (!needsSkew) {
        // Stored and returned from the same registers: the stored fields read back at once would wait on their
        // stores.
        m_sTransform = transform;
        return transform;
    }
    const CCAffineTransform skew{
        .a = 1, .b = std::tan(m_fSkewY * kDegreesToRadians), .c = std::tan(m_fSkewX * kDegreesToRadians), .d = 1};
    m_sTransform = CCAffineTransformConcat(skew, transform);
    if (hasAnchor) m_sTransform = CCAffineTransformTranslate(m_sTransform, -snapToPixel(ax), -snapToPixel(ay));
    return m_sTransform;
}

CCAffineTransform myCCNode::nodeToParentTransform() {
    if (!m_bTransformDirty) return m_sTransform;
    // A node that does not rotate takes the same steps with its cosines 1 and sines 0 as constants, which leaves out
    // the products by 1 and keeps the rotation's calls away from its registers.
    if (m_fRotationX == 0 && m_fRotationY == 0) return composeTransform(1, 0, 1, 0);
    const float radiansX = -m_fRotationX * kDegreesToRadians;
    const float radiansY = -m_fRotationY * kDegreesToRadians;
    return composeTransform(std::cos(radiansX), std::sin(radiansX), std::cos(radiansY), std::sin(radiansY));
}

CCAffineTransform myCCNode::parentToNodeTransform() {
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform myCCNode::nodeToWorldTransform() {
    const CCAffineTransform local = nodeToParentTransform();
    if (m_bWorldDirty) {
        m_sWorldTransform = m_pParent ? CCAffineTransformConcat(local, m_pParent->nodeToWorldTransform()) : local;
        m_bWorldDirty = false;
    }
    return m_sWorldTransform;
}

CCAffineTransform myCCNode::worldToNodeTransform() { return CCAffineTransformInvert(nodeToWorldTransform()); }

kmMat4 myCCNode::nodeToParentMat4() {
    kmMat4 matrix = CGAffineToGL(nodeToParentTransform());
    matrix.mat[14] = m_fVertexZ;
    return matrix;
}

kmMat4 myCCNode::nodeToWorldMat4() {
    kmMat4 matrix = CGAffineToGL(nodeToWorldTransform());
    matrix.mat[14] = m_fVertexZ;
    return matrix;
}

CCPoint myCCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint myCCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint myCCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint myCCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint myCCNode::convertToWindowSpace(const CCPoint& nodePoint) {
    return myCCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CCPoint myCCNode::convertTouchToNodeSpace(CCTouch* touch) {
    if (!checkThat(touch, "touch != NULL")) return CCPoint();
    return convertToNodeSpace(touch->getLocation());
}

CCPoint myCCNode::convertTouchToNodeSpaceUI(CCTouch* touch) {
    if (!checkThat(touch, "touch != NULL")) return CCPoint();
    return convertToNodeSpace(touch->getLocationUI());
}

CCPoint myCCNode::convertTouchToNodeSpaceAR(CCTouch* touch) {
    if (!checkThat(touch, "touch != NULL")) return CCPoint();
    return convertToNodeSpaceAR(touch->getLocation());
}

// Bounding boxes

CCRect myCCNode::getMyRect() {
    if (m_bCustomBoundingBox) return m_obCustomBoundingBox;
    return {0, 0, m_obContentSize.width, m_obContentSize.height};
}

CCRect myCCNode::boundingBox() {
    if (m_bBoundingBoxDirty) {
        m_obBoundingBox = CCRectApplyAffineTransform(getMyRect(), nodeToParentTransform());
        m_bBoundingBoxDirty = false;
    }
    return m_obBoundingBox;
}

void myCCNode::setCustomBoundingBox(bool on, const CCRect& rect) {
    if (on == m_bCustomBoundingBox && (!on || rect.equals(m_obCustomBoundingBox))) return;
    m_bCustomBoundingBox = on;
    m_obCustomBoundingBox = rect;
    m_bBoundingBoxDirty = true;
    m_bIndexBoxDirty = true;
}

kmAABB myCCNode::GetAABB() {
    const CCRect world = CCRectApplyAffineTransform(getMyRect(), nodeToWorldTransform());
    return {.min = {world.getMinX() - m_obExtendAABBMin.x, world.getMinY() - m_obExtendAABBMin.y, -0.5f},
            .max = {world.getMaxX() + m_obExtendAABBMax.x, world.getMaxY() + m_obExtendAABBMax.y, 0.5f}};
}

// Looks

void myCCNode::ToGray() {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->ToGray();
}

void myCCNode::UnGray() {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UnGray();
}

void myCCNode::ToRed() {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->ToRed();
}

void myCCNode::UnRed() {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UnRed();
}

void myCCNode::SetRecuOpacity(uint8_t opacity) {
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->SetRecuOpacity(opacity);
}

// Weight sort

void myCCNode::setSortWeight(int weight) {
    m_bSortBeforeDraw = true;
    m_nSortWeight = weight;
}

// Index

void myCCNode::registerIntoSAP(SweepAndPrune::myArraySAP* index) {
    if (!index) return;
    if (!isRegisteredInSAP()) {
        // Entered where the node stands: boxes that all began at the origin would each pass every other one on
        // their first move, which made a large map's first frame quadratic in its nodes.
        const uint32_t id = index->AddObject(this, GetAABB(), kNodeGroup, kNodeMask);
        if (id == SweepAndPrune::myArraySAP::kNoBox) {
            CCLog(kLogError, "registerIntoSAP: the index is full; the node and its subtree stay out of it");
            return;
        }
        m_pSAP = index;
        m_nBoxId = static_cast<int>(id);
        // The next visit follows whatever moved meanwhile.
        m_bIndexBoxDirty = true;
    }
    for (const Ref<myCCNode>& child : m_children) child->registerIntoSAP(index);
}

void myCCNode::removeFromSAP() {
    if (isRegisteredInSAP()) {
        m_pSAP->RemoveObject(static_cast<uint32_t>(m_nBoxId));
        m_nBoxId = -1;
        m_pSAP = nullptr;
    }
    for (const Ref<myCCNode>& child : m_children) child->removeFromSAP();
}

// Actions and timers

myCCAction* myCCNode::runAction(myCCAction* action) {
    if (!checkThat(action, "action != NULL", "Argument must be non-nil") || !m_pActionManager) return nullptr;
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void myCCNode::stopAllActions() {
    if (m_pActionManager) m_pActionManager->removeAllActionsFromTarget(this);
}

void myCCNode::stopAction(myCCAction* action) {
    if (m_pActionManager) m_pActionManager->removeAction(action);
}

void myCCNode::stopActionByTag(int tag) {
    checkThat(tag != kCCActionTagInvalid, "tag != kCCActionTagInvalid", "Invalid tag");
    if (m_pActionManager) m_pActionManager->removeActionByTag(tag, this);
}

myCCAction* myCCNode::getActionByTag(int tag) {
    checkThat(tag != kCCActionTagInvalid, "tag != kCCActionTagInvalid", "Invalid tag");
    return m_pActionManager ? m_pActionManager->getActionByTag(tag, this) : nullptr;
}

unsigned myCCNode::numberOfRunningActions() {
    return m_pActionManager ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

void myCCNode::scheduleUpdateWithPriority(int priority) {
    if (m_pScheduler) m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void myCCNode::unscheduleUpdate() {
    if (m_pScheduler) m_pScheduler->unscheduleUpdateForTarget(this);
}

void myCCNode::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay) {
    if (!checkThat(selector, "selector", "Argument must be non-nil")) return;
    checkThat(interval >= 0, "interval >=0", "Argument must be positive");
    if (m_pScheduler) m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void myCCNode::unschedule(SEL_SCHEDULE selector) {
    if (m_pScheduler) m_pScheduler->unscheduleSelector(selector, this);
}

void myCCNode::unscheduleAllSelectors() {
    if (m_pScheduler) m_pScheduler->unscheduleAllForTarget(this);
}

void myCCNode::pauseSchedulerAndActions() {
    if (m_pScheduler) m_pScheduler->pauseTarget(this);
    if (m_pActionManager) m_pActionManager->pauseTarget(this);
}

void myCCNode::resumeSchedulerAndActions() {
    if (m_pScheduler) m_pScheduler->resumeTarget(this);
    if (m_pActionManager) m_pActionManager->resumeTarget(this);
}

// Bones

void myCCNode::SetBonePosition(const CCPoint& point) {
    m_obBonePosition.setPoint(point.x, point.y);
    UpdateBonePosition();
}

void myCCNode::SetBoneMode(int mode) {
    if (mode == m_nBoneMode) return;
    m_nBoneMode = mode;
    UpdateBonePosition();
}

void myCCNode::UpdateBonePosition() {
    if (!m_bChangeBonePosEnabled || !m_pBoneParent) return;
    CCPoint point;
    switch (m_nBoneMode) {
    case 2: point = ReCalPosByBoneModeBottom(); break;
    case 4: point = ReCalPosByBoneModeLeft(); break;
    case 6: point = ReCalPosByBoneModeRigth(); break;
    case 8: point = ReCalPosByBoneModeTop(); break;
    default: point = m_obBonePosition; break;
    }
    m_bVisibleBeforeBoneUpdate = true;
    switch (m_nBoneType) {
    case 1: ChangePosByBoneManual(point, false); break;
    case 2: ChangePosByBoneManual(point, true); break;
    default: setPosition(point); break;
    }
}

void myCCNode::ChangePosByBoneManual(const CCPoint& point, bool enable) {
    if (m_bChangeBonePosEnabled) setPosition(point);
    m_bChangeBonePosEnabled = enable;
}

CCPoint myCCNode::ReCalPosByBoneModeTop() {
    CCSize frame;
    CCPoint offset;
    if (!m_pBoneParent || !m_pBoneParent->getBoneFrame(&frame, &offset)) return CCPoint();
    const CCPoint& anchor = m_pBoneParent->getAnchorPoint();
    const double x = 0.5 * frame.width - frame.width * anchor.x + m_obBonePosition.x;
    const float y = frame.height - frame.height * anchor.y + m_obBonePosition.y + offset.y;
    return CCPoint(static_cast<float>(x), y);
}

void myCCNode::UpdateAllChildBonePos() {
    if (!m_bHasBones) return;
    // A bone may move, register or unregister others; each handle is looked up as it comes.
    for (auto bone = m_bones.begin(); bone != m_bones.end(); ++bone) {
        if (m_boneActive[bone->first] == 0) continue;
        myCCNode* node = bone->second;
        const int type = node->GetBoneType();
        if ((type == 1 || type == 2) && !m_bManualBoneNextUpdate) continue;
        node->UpdateBonePosition();
    }
    m_bManualBoneNextUpdate = false;
}

int myCCNode::RegisterBone(myCCNode* bone) {
    if (!bone) return -1;
    // A bone follows one parent: the old one forgets it, or it would dangle there once the bone dies.
    if (myCCNode* previous = bone->GetBoneParent()) previous->UnRegisterBone(bone->GetBoneHandle());
    const int handle = ++m_nBoneCounter;
    m_bones[handle] = bone;
    m_bHasBones = true;
    m_boneActive[handle] = 1;
    bone->SetBoneHandle(handle);
    bone->SetBoneParent(this);
    return handle;
}

void myCCNode::UnRegisterBone(int handle) {
    if (handle == -1) return;
    auto active = m_boneActive.find(handle);
    if (active == m_boneActive.end() || active->second == 0) return;
    myCCNode* bone = m_bones[handle];
    bone->SetBoneHandle(-1);
    bone->SetBoneParent(nullptr);
    active->second = 0;
}

}  // namespace quellix
