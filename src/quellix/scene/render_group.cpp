/*
 * Brackets the drawing of a group's children with queued marker commands that change renderer
 * state. The constructor gives each marker its callback, init supplies the id and statistics name,
 * and visit queues start markers, children and end markers in that order. Queuing a marker
 * switches nothing by itself; the renderer calls happen when its callback runs. Since visit
 * chooses the markers by id, init has to come first.
 */
#include "quellix/scene/render_group.h"

#include "quellix/base/director.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/camera.h"

namespace quellix {
namespace {

constexpr int kWeightSortGroup = 60;

bool sortsByMaterial(int id) { return id == 58 || id == 59 || id == 61 || id == 62; }

myRenderer* renderer() { return myCCDirector::sharedDirector()->getRenderer(); }

}  // namespace

myCCRenderGroup::myCCRenderGroup() {
    m_pTypeName = "CCRenderGroup";
    m_sortStart.setName("CCRenderGroup-custom_sort_start");
    m_sortStart.func = [] { renderer()->setMaterialSort(true); };
    m_sortEnd.setName("CCRenderGroup-custom_sort_end");
    m_sortEnd.func = [] { renderer()->setMaterialSort(false); };
    m_weightSortStart.setName("CCRenderGroup-custom_sort_by_weight_start");
    m_weightSortStart.func = [] { renderer()->sortByWeightStart(); };
    m_weightSortEnd.setName("CCRenderGroup-custom_sort_by_weight_end");
    m_weightSortEnd.func = [] { renderer()->sortByWeightEnd(); };
    // The end marker has to run while the weight sort collects, or it would be collected itself.
    m_weightSortEnd.setRunAtOnce(true);
    m_statStart.setName("CCRenderGroup-custom_stat_start");
    m_statStart.func = [this] { renderer()->statPerformaceStart(m_nGroupId, m_statName); };
    m_statEnd.setName("CCRenderGroup-custom_stat_end");
    m_statEnd.func = [] { renderer()->statPerformaceEnd(); };
}

bool myCCRenderGroup::init(int groupId) {
    m_nGroupId = groupId;
    m_nZOrder = groupId;
    m_statName = "group_" + std::to_string(groupId);
    return true;
}

void myCCRenderGroup::setUseCustomCamera(bool use) {
    m_bUseCustomCamera = use;
    // A camera given through setCustomCamera before this call is kept, since one is created only
    // when none is held.
    if (use && !m_pCustomCamera) {
        m_pCustomCamera = createScreenCamera();
    } else if (!use) {
        m_pCustomCamera = nullptr;
    }
}

void myCCRenderGroup::setCustomCamera(myCCCamera* camera) {
    // Null is ignored, so dropping the camera takes setUseCustomCamera(false); the use flag stays
    // unchanged here.
    if (!camera || camera == m_pCustomCamera) return;
    m_pCustomCamera = camera;
}

void myCCRenderGroup::addChild(myCCNode* child, int z, int tag) {
    // Applied once, on adding: a later setChildrenUseDynamicZOrder does not reach children already
    // here.
    if (child) child->setUseDynamicZOrder(m_bChildrenUseDynamicZOrder);
    myCCNode::addChild(child, z, tag);
}

void myCCRenderGroup::sortAllChildren() {
    if (m_bNeedSort) myCCNode::sortAllChildren();
}

void myCCRenderGroup::queue(CustomCommand& marker) { myCCDirector::sharedDirector()->addCommand(&marker); }

void myCCRenderGroup::visit() {
    const bool weightSort = m_nGroupId == kWeightSortGroup;
    const bool materialSort = sortsByMaterial(m_nGroupId);
    // Id 60 queues weight start, statistics start, children, statistics end, weight end; id 57
    // gets the statistics pair alone.
    if (weightSort) queue(m_weightSortStart);
    if (materialSort) queue(m_sortStart);
    queue(m_statStart);
    myCCNode::visit();
    queue(m_statEnd);
    if (weightSort) queue(m_weightSortEnd);
    if (materialSort) queue(m_sortEnd);
}

}  // namespace quellix
