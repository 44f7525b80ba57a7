#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

#include "foundation/geometry/affine_transform.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/prefetch.h"
#include "foundation/object/containers.h"
#include "foundation/object/create.h"
#include "foundation/object/ref.h"
#include "quellix/base/timer.h"
#include "quellix/scene/child_list.h"
#include "quellix/script/script_handler.h"

namespace SweepAndPrune {
class myArraySAP;
}

namespace quellix {

class CCGridBase;
class CCTouch;
class myCCAction;
class myCCActionManager;
class myCCCamera;
class myCCScheduler;

constexpr int kCCNodeTagInvalid = -1;
/// The most levels a scene may nest, itself included: every walk of it (visit, enter and exit, cleanup, destruction)
/// follows the nesting on the GL thread's stack, which a chain of some thousands of nodes would overflow on a device.
/// Real scenes nest a few dozen deep at most.
constexpr size_t kDeepestNodeNesting = 256;

/// What picking reads of a node drawn from one texture, to test the texel under the pick point.
struct TexelPick {
    float textureWidth = 0, textureHeight = 0;  // in pixels
    ccV3F_C4B_T2F_Quad quad;                    // as drawn, before the node's transform
    bool flippedX = false;
};

// Node events that the scripts receive, after enter (0) and exit (1).
constexpr NodeEvent kCCNodeOnEnterTransitionDidFinish{2};
constexpr NodeEvent kCCNodeOnExitTransitionDidStart{3};
constexpr NodeEvent kCCNodeOnCleanup{4};

/// Rounds a translation up to a whole pixel; a value within 0.0001 above an integer goes to that integer.
inline float snapToPixel(double v) { return static_cast<float>(std::ceil(v - 0.0001)); }

/// The base of everything that is drawn: children by z-order, lazy pixel-snapped transforms, actions and timers,
/// the registration in the game scene's index, bones and looks.
///
/// GL thread only. Enter, exit and cleanup handlers may add or remove any node, this one included.
class myCCNode : public CCObject {
public:
    static myCCNode* create() { return createObject<myCCNode>(); }
    static myCCNode* node() { return create(); }

    myCCNode();
    ~myCCNode() override;
    bool init() { return true; }

    CCObject* clone(CCObject* target) override;
    void update(float /*dt*/) override {}
    std::string description() const;
    const char* getTypeName() const { return m_pTypeName; }

    // Geometry
    virtual void SetExtendAABB(const CCPoint& min, const CCPoint& max);
    virtual int getZOrder() { return m_nZOrder; }
    virtual void setZOrder(int z);
    virtual float getVertexZ() { return m_fVertexZ; }
    virtual void setVertexZ(float z) { m_fVertexZ = z; }
    virtual float getScaleX() { return m_fScaleX; }
    virtual void setScaleX(float scale);
    virtual float getScaleY() { return m_fScaleY; }
    virtual void setScaleY(float scale);
    virtual const CCPoint& getPosition() { return m_obPosition; }
    virtual void setPosition(const CCPoint& position);
    void setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
    void getPosition(float* x, float* y) const;
    float getPositionX() const { return m_obPosition.x; }
    float getPositionY() const { return m_obPosition.y; }
    void setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
    void setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
    /// The node's own position object, for the scripts.
    CCPoint& getPositionLua() { return m_obPosition; }
    virtual float getSkewX() { return m_fSkewX; }
    virtual void setSkewX(float degrees);
    virtual float getSkewY() { return m_fSkewY; }
    virtual void setSkewY(float degrees);

    /// A snapshot of the children, autoreleased, for the scripts; native code reads `children()`.
    virtual CCArray* getChildren();
    const ChildList<Ref<myCCNode>>& children() const { return m_children; }
    unsigned getChildrenCount() const { return static_cast<unsigned>(m_children.size()); }
    /// All descendants.
    unsigned getChildrenNodeCount() const;
    virtual myCCCamera* getCamera();
    virtual CCGridBase* getGrid() { return m_pGrid; }
    virtual void setGrid(CCGridBase* grid);
    virtual int getTag() { return m_nTag; }
    virtual void setTag(int tag) { m_nTag = tag; }
    virtual void* getUserData() { return m_pUserData; }
    virtual void setUserData(void* data) { m_pUserData = data; }
    virtual CCObject* getUserObject() { return m_pUserObject; }
    virtual void setUserObject(CCObject* object) { m_pUserObject = object; }
    virtual CCObject* getShaderProgram() { return m_pShaderProgram; }
    virtual void setShaderProgram(CCObject* program) { m_pShaderProgram = program; }
    virtual uint32_t getOrderOfArrival() { return m_uOrderOfArrival; }
    virtual void setOrderOfArrival(uint32_t order) { m_uOrderOfArrival = order; }
    virtual int getGLServerState() { return m_nGLServerState; }
    virtual void setGLServerState(int state) { m_nGLServerState = state; }
    virtual myCCActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(myCCActionManager* manager);
    virtual myCCScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(myCCScheduler* scheduler);
    virtual myCCNode* getParent() { return m_pParent; }
    virtual void setParent(myCCNode* parent);
    virtual const CCPoint& getAnchorPoint() { return m_obAnchorPoint; }
    virtual void setAnchorPoint(const CCPoint& point);
    virtual const CCPoint& getAnchorPointInPoints() { return m_obAnchorPointInPoints; }
    virtual const CCSize& getContentSize() { return m_obContentSize; }
    virtual void setContentSize(const CCSize& size);
    virtual bool isVisible() { return m_bVisible; }
    virtual void setVisible(bool visible);
    virtual bool hasVisibleParents();
    /// The X scale of this node times that of every ancestor; scripts rely on the product.
    virtual float getScale();
    virtual void setScale(float scale);
    virtual float getRotation();
    virtual void setRotation(float degrees);
    virtual float getRotationX() { return m_fRotationX; }
    virtual void setRotationX(float degrees);
    virtual float getRotationY() { return m_fRotationY; }
    virtual void setRotationY(float degrees);
    virtual bool isRunning() { return m_bRunning; }
    virtual bool isIgnoreAnchorPointForPosition() { return m_bIgnoreAnchorPointForPosition; }
    virtual void ignoreAnchorPointForPosition(bool ignore);

    // Lifecycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler() { m_scriptHandler.reset(); }
    int getScriptHandler() const { return m_scriptHandler.id(); }

    // Children
    virtual void addChild(myCCNode* child);
    virtual void addChild(myCCNode* child, int z);
    /// Refused with a failed assertion: null, a child that has a parent, this node or one of its ancestors, and a
    /// child that would make the scene nest deeper than `kDeepestNodeNesting`.
    virtual void addChild(myCCNode* child, int z, int tag);
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(myCCNode* child) { removeChild(child, true); }
    virtual void removeChild(myCCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag) { removeChildByTag(tag, true); }
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(myCCNode* child, int z);
    virtual void sortAllChildren();
    myCCNode* getChildByTag(int tag);
    virtual void cleanup();

    // Drawing
    virtual void draw() {}
    virtual void visit();
    /// Draws without the visibility and culling tests.
    virtual void forcedraw();
    /// Asks for the cache lines that drawing this node reads; the walk over the children asks it of a child that it
    /// will visit a few places on. A class whose draw reads lines of its own adds them.
    virtual void prefetchDraw() const;
    virtual void updateTransform();
    /// Applies the node to the model-view matrix.
    void transform();
    void transformAncestors();
    virtual bool touchHitInside(CCObject* touch);

    // Transforms
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    virtual kmMat4 nodeToParentMat4();
    virtual kmMat4 nodeToWorldMat4();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertToWindowSpace(const CCPoint& nodePoint);
    /// The touch's location in world coordinates, in this node's space.
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);
    /// The touch's location in the UI's world, as the controls take it, in this node's space.
    CCPoint convertTouchToNodeSpaceUI(CCTouch* touch);
    /// The point from which a dynamic z-order is computed.
    virtual CCPoint getPosForZOrder() { return m_obPosition; }

    // Bounding boxes
    virtual CCRect getMyRect();
    CCRect boundingBox();
    void setCustomBoundingBox(bool on, const CCRect& rect);
    /// The world box of `getMyRect`, grown by the extension; z from -0.5 to 0.5.
    kmAABB GetAABB();

    // Looks
    virtual void ToGray();
    virtual void UnGray();
    virtual void ToRed();
    virtual void UnRed();
    virtual void SetRecuOpacity(uint8_t opacity);
    virtual void setDirtyRecursive(bool dirty);

    // Weight sort
    void setSortBeforeDraw(bool sort) { m_bSortBeforeDraw = sort; }
    void SetSortBeforeDraw(bool sort) { setSortBeforeDraw(sort); }
    void setSortWeight(int weight);
    void SetSortWeight(int weight) { setSortWeight(weight); }
    bool isSortBeforeDraw() { return sortWeightBeforeDraw().has_value(); }
    int getSortWeight() { return sortWeightBeforeDraw().value_or(0); }
    /// Both in one walk: the weight of the nearest node, this one or an ancestor, that sorts before drawing; null
    /// when none does. Inline, so that a draw takes the answer from registers rather than through memory.
    std::optional<int> sortWeightBeforeDraw() {
        for (myCCNode* node = this; node; node = node->m_pParent) {
            if (node->m_bSortBeforeDraw) return node->m_nSortWeight;
        }
        return std::nullopt;
    }

    // Index
    void registerIntoSAP(SweepAndPrune::myArraySAP* index);
    void removeFromSAP();
    bool isRegisteredInSAP() const { return m_pSAP && m_nBoxId != -1; }
    SweepAndPrune::myArraySAP* getSAP() const { return m_pSAP; }
    int getBoxId() const { return m_nBoxId; }
    /// The game scene stamps every node that its camera sees with the director's frame counter.
    int getVisibleStamp() const { return m_nVisibleStamp; }
    void setVisibleStamp(int stamp) { m_nVisibleStamp = stamp; }

    // Picking
    int getPickInfo() const { return m_nPickInfo; }
    void setPickInfo(int info) { m_nPickInfo = info; }
    int getPickType() const { return m_nPickType; }
    void setPickType(int type) { m_nPickType = type; }
    /// A node drawn from a texture (a sprite) fills `pick` and answers true; then `hitTestTexel` decides.
    virtual bool getTexelPick(TexelPick* /*pick*/) { return false; }
    /// Whether the texture is solid at the pixel, counted from its top left.
    virtual bool hitTestTexel(int /*px*/, int /*py*/) { return true; }
    bool isUseDynamicZOrder() const { return m_bUseDynamicZOrder; }
    void setUseDynamicZOrder(bool use) {
        m_bUseDynamicZOrder = use;
        if (use && m_pParent) m_pParent->m_bMayHaveDynamicZChild = true;
    }

    // Actions and timers
    myCCAction* runAction(myCCAction* action);
    void stopAllActions();
    void stopAction(myCCAction* action);
    void stopActionByTag(int tag);
    myCCAction* getActionByTag(int tag);
    unsigned numberOfRunningActions();
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, CCTimer::kRepeatForever, 0); }
    void schedule(SEL_SCHEDULE selector) { schedule(selector, 0); }
    void scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Bones
    virtual void SetBonePosition(const CCPoint& point);
    virtual void UpdateBonePosition();
    virtual void ChangePosByBoneManual(const CCPoint& point, bool enable);
    virtual void UpdateAllChildBonePos();
    virtual void SetBoneMode(int mode);
    virtual int GetBoneMode() { return m_nBoneMode; }
    virtual void SetBoneType(int type) { m_nBoneType = type; }
    virtual int GetBoneType() { return m_nBoneType; }
    virtual void EnableManualBoneNextUpdate(bool enable) { m_bManualBoneNextUpdate = enable; }
    /// The bone's handle here, from 1; -1 for null.
    virtual int RegisterBone(myCCNode* bone);
    virtual void UnRegisterBone(int handle);
    virtual void SetBoneHandle(int handle) { m_nBoneHandle = handle; }
    virtual int GetBoneHandle() { return m_nBoneHandle; }
    virtual void SetBoneParent(myCCNode* parent) { m_pBoneParent = parent; }
    virtual myCCNode* GetBoneParent() { return m_pBoneParent; }
    virtual void SetVisibleBeforeBoneUpdate(bool visible) { m_bVisibleBeforeBoneUpdate = visible; }
    virtual CCPoint ReCalPosByBoneModeTop();
    virtual CCPoint ReCalPosByBoneModeRigth() { return m_obBonePosition; }
    virtual CCPoint ReCalPosByBoneModeLeft() { return m_obBonePosition; }
    virtual CCPoint ReCalPosByBoneModeBottom() { return m_obBonePosition; }
    virtual void SetChangeBonePosEnable(bool enable) { m_bChangeBonePosEnabled = enable; }
    virtual bool IsChangeBonePosEnable() { return m_bChangeBonePosEnabled; }
    /// A sprite answers with its frame: the size of its texture rectangle and its unflipped offset from the centre.
    /// Bones on top of it follow the frame's top centre.
    virtual bool getBoneFrame(CCSize* /*frameSize*/, CCPoint* /*offsetFromCenter*/) { return false; }

    /// The debug switch that makes drawing outline nodes; nothing in the base node draws.
    static inline bool isDrawWhiteRect = false;

protected:
    /// Marks the transforms and boxes of this node and its subtree for recomputing.
    void needUpdate();
    void setWorldDirtyRecursive();
    /// The transform to the parent from the rotation's cosines and sines, stored as the node's.
    CCAffineTransform composeTransform(float cx, float sx, float cy, float sy);
    void insertChild(myCCNode* child, int z);
    /// How many levels this node's subtree nests, itself included; the count stops once it passes `most`.
    size_t nestedLevels(size_t most) const;
    void detachChild(size_t index, bool cleanup);
    void visitChildren();
    static void prefetchDrawnChild(const ChildList<Ref<myCCNode>>& children, size_t index, int frame);
    void setDynamicZOrders();
    /// Whether `visit` would return at once: the node is hidden, or out of the camera's sight with its box in the
    /// index up to date, and its class visits as a plain node or sprite does. The walk over the children then
    /// leaves the call out.
    bool visitDoesNothing(int frame) const;
    /// Whether the node is hidden, or out of the camera's sight with its box in the index up to date.
    bool isIdle(int frame) const {
        return !m_bVisible || !m_bVisibleBeforeBoneUpdate ||
               (m_pSAP && !m_bWorldDirty && !m_bIndexBoxDirty && m_nVisibleStamp != frame);
    }
    /// The one class whose idle visit the walk may leave out: a class that visits as its base does names itself here;
    /// any class below it, which does not, is visited every frame.
    virtual const std::type_info& plainVisitClass() const { return typeid(myCCNode); }
    /// Keeps a child that leaves the list while its visit runs alive until that visit returns.
    void keepIfVisited(const Ref<myCCNode>& child);
    void sendScriptEvent(NodeEvent event);
    /// `cleanup` without holding this node, which the destructor needs.
    void cleanupSubtree();
    /// Calls `f` on each child, also on those that `f` adds, and on no child that `f` removed before its turn.
    template <class F>
    void forEachChild(F&& f);

    // What walking the children reads of each one, drawn or culled, sorted or not: kept together after the object's
    // header, so a child out of sight costs one cache line.
    SweepAndPrune::myArraySAP* m_pSAP = nullptr;  // not owned
    int m_nBoxId = -1;
    int m_nVisibleStamp = -1;
    int m_nZOrder = 0;
    uint32_t m_uOrderOfArrival = 0;
    bool m_bVisible = true;
    bool m_bVisibleBeforeBoneUpdate = true;
    bool m_bWorldDirty = false;
    bool m_bIndexBoxDirty = false;
    bool m_bUseDynamicZOrder = false;
    // Whether a child may take its z-order from its position: set when such a child arrives or a child turns to
    // it, cleared by the walk that finds none, so that a node without one skips that walk.
    bool m_bMayHaveDynamicZChild = false;
    // Whether a bone was ever registered here (the bones stay listed once unregistered): moving a node without one
    // reads nothing of its bones.
    bool m_bHasBones = false;

    // What drawing a node reads and moving it writes, next: a moved sprite's visit stays within a few cache lines.
    bool m_bSortBeforeDraw = false;
    int m_nSortWeight = 0;
    bool m_bTransformDirty = false;
    bool m_bInverseDirty = false;
    bool m_bBoundingBoxDirty = false;
    bool m_bIgnoreAnchorPointForPosition = false;
    // A still node's draw reads these, up to its program, and none of what follows them.
    CCAffineTransform m_sTransform;
    float m_fVertexZ = 0;
    Ref<myCCCamera> m_pCamera;
    Ref<CCGridBase> m_pGrid;
    ChildList<Ref<myCCNode>> m_children;
    /// The innermost walk of the children that is running, or null: the list holds the child being visited, and a
    /// child that leaves it meanwhile is moved into the walk, so no child is retained and released around its visit.
    struct ChildVisit;
    ChildVisit* m_pChildVisit = nullptr;
    myCCNode* m_pParent = nullptr;  // not retained
    Ref<CCObject> m_pShaderProgram;
    // What moving a node writes, and computing its transform reads.
    float m_fRotationX = 0;
    float m_fRotationY = 0;
    float m_fScaleX = 1;
    float m_fScaleY = 1;
    float m_fSkewX = 0;
    float m_fSkewY = 0;
    CCPoint m_obPosition;
    CCPoint m_obAnchorPointInPoints;
    std::map<int, myCCNode*> m_bones;  // not retained

    const char* m_pTypeName = "CCNode";
    CCPoint m_obBonePosition;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sWorldTransform;
    CCAffineTransform m_sInverse;
    // Ordered so that they leave no gaps: a node of 64-bit pointers is a whole number of cache lines, and a derived
    // class's drawn fields start on a line of their own.
    int m_nTag = kCCNodeTagInvalid;
    int m_nGLServerState = 0;
    void* m_pUserData = nullptr;  // not owned
    Ref<CCObject> m_pUserObject;
    Ref<myCCScheduler> m_pScheduler;
    Ref<myCCActionManager> m_pActionManager;
    ScriptHandler m_scriptHandler;
    int m_nScriptType = 0;
    bool m_bRunning = false;
    bool m_bReorderChildDirty = false;
    bool m_bCustomBoundingBox = false;
    bool m_bChangeBonePosEnabled = true;
    bool m_bManualBoneNextUpdate = false;
    int m_nPickInfo = 0;
    int m_nPickType = 0;
    int m_nBoneMode = 0;
    int m_nBoneType = 0;
    int m_nBoneHandle = -1;
    int m_nBoneCounter = 0;
    CCRect m_obBoundingBox;
    CCRect m_obCustomBoundingBox;
    myCCNode* m_pBoneParent = nullptr;  // not retained
    std::map<int, int> m_boneActive;
    CCPoint m_obExtendAABBMin;
    CCPoint m_obExtendAABBMax;
};

// Inline, so that a class that adds lines of its own asks for the node's with constant offsets.
inline void myCCNode::prefetchDraw() const { prefetchLines(&m_sTransform, &m_pShaderProgram + 1); }

}  // namespace quellix
